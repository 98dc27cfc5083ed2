/*
 * Checks the bank directory the program carries and the reader that parses one from text. The
 * directory is tested as a whole, row by row against the rules and the table it must fit, and then
 * for a few known entries. The reader is tested on short texts built in memory, with faulty rows
 * that it must refuse and good ones that it must sort.
 */
#include "core/estructuras.h"
#include "core/nrbe.h"

#include <gtest/gtest.h>

#include "platform/text/codepage.h"

TEST(DirectorioBancario, ShippedDataIsCompleteAndFitsItsTable)
{
    const QList<EntidadBancaria> &directorio = DirectorioBancario();
    // A minimum rather than an exact count, so adding banks does not break the test.
    ASSERT_GE(directorio.size(), 138);
    const db::TableLayout &nrbe = EstructuraNRBE();
    // Fatal on failure, because the loop below indexes fields[2] for the width of the name.
    ASSERT_EQ(nrbe.fields.size(), 3);
    for (int i = 0; i < directorio.size(); ++i) {
        const EntidadBancaria &e = directorio[i];
        if (i > 0) {
            EXPECT_LT(directorio[i - 1].nrbe, e.nrbe); // in code order, no repeats
        }
        // Characters 5 and 6 of a BIC are the country code: BSCHESMMXXX gives ES.
        EXPECT_EQ(e.bic.mid(4, 2), u"ES"_qs) << e.nrbe.toStdString();
        EXPECT_LE(e.nombre.size(), nrbe.fields[2].width) << e.nrbe.toStdString();
        // The table stores Windows-1252: every name must survive it.
        bool representable = false;
        text::fromUnicode(e.nombre, text::CodePage::Windows1252, &representable);
        EXPECT_TRUE(representable) << e.nrbe.toStdString();
    }
}

TEST(DirectorioBancario, KnownInstitutionsAreThere)
{
    // A few that every Spanish user meets; their codes and BICs are public and stable.
    const struct {
        const char *nrbe, *bic;
    } casos[] = {
        {"0049", "BSCHESMMXXX"},
        {"0182", "BBVAESMMXXX"},
        {"2100", "CAIXESBBXXX"},
        {"3058", "CCRIES2AXXX"},
    };
    for (const auto &c : casos) {
        const auto &d = DirectorioBancario();
        const auto it = std::find_if(d.begin(), d.end(), [&](const EntidadBancaria &e) {
            return e.nrbe == QLatin1String(c.nrbe);
        });
        // Must stop here when the code is absent, since the next line dereferences the iterator.
        ASSERT_NE(it, d.end()) << c.nrbe;
        EXPECT_EQ(it->bic, QLatin1String(c.bic));
    }
}

TEST(LeerDirectorioBancario, RefusesFaultyRowsNamingTheLine)
{
    const QByteArray cabecera = "# comentario\nNRBE;BIC11;NOMBRE\n";
    const struct {
        QByteArray filas;
        const char *porque;
    } malos[] = {
        {"049;BSCHESMMXXX;Banco\n", "code of three digits"},
        {"004A;BSCHESMMXXX;Banco\n", "code with a letter"},
        {"0049;BSCHESMM;Banco\n", "BIC of eight"},
        {"0049;bschesmmxxx;Banco\n", "lower-case BIC"},
        {"0049;BSCHESMMXXX;\n", "no name"},
        {"0049;BSCHESMMXXX\n", "two fields"},
        {"0049;BSCHESMMXXX;A\n0049;BSCHESMMXXX;B\n", "repeated code"},
    };
    // The header is valid in each case, so a refusal can come from the rows alone. In the repeated
    // case both rows are well formed and just the second 0049 is at fault.
    for (const auto &m : malos) {
        QString error;
        EXPECT_FALSE(LeerDirectorioBancario(cabecera + m.filas, &error)) << m.porque;
        EXPECT_TRUE(error.startsWith(u"línea "_qs)) << m.porque;
    }
    // The row is good but the header line is missing, which is enough to refuse the text.
    EXPECT_FALSE(LeerDirectorioBancario("0049;BSCHESMMXXX;Banco\n"));

    // The rows go in descending order, 3058 before 0049, to show the sorting, and the comma in the
    // name must not split the field.
    const auto bueno =
        LeerDirectorioBancario(cabecera + "3058;CCRIES2AXXX;Caja\n0049;BSCHESMMXXX;Banco, S.A.\n");
    ASSERT_TRUE(bueno);
    ASSERT_EQ(bueno->size(), 2);
    EXPECT_EQ(bueno->at(0).nrbe, u"0049"_qs); // sorted by code
    EXPECT_EQ(bueno->at(0).nombre, u"Banco, S.A."_qs);
}
