/*
 * These tests first prove the layout checker, then use it on the real root tables and on the
 * per-activity copies of a layout. ErroresDeEstructura returns a list of faults, empty for a sound
 * layout. Sana supplies the sound layout that the fault cases damage and the per-activity test
 * renames.
 */
#include "core/estructuras.h"
#include "tests/comun/comprobar_estructura.h"

#include <gtest/gtest.h>

using comprobar::ErroresDeEstructura;

namespace {

// The fault cases reach into this layout by position: fields 1, 2 and 3 are NOMBRE, FECHA and
// IMPORTE, and index 0 is the CODIGO tag. Reordering them would change what each case damages.
db::TableLayout Sana()
{
    db::TableLayout t;
    t.name = QStringLiteral("PRUEBA");
    t.fields = {CampoC("CODIGO", 6), CampoC("NOMBRE", 40), CampoD("FECHA"),
                CampoN("IMPORTE", 14, 2)};
    t.indexes = {Etiqueta("CODIGO", "CODIGO"), Etiqueta("NOMBRE", "UPPER(NOMBRE)+CODIGO"),
                 Etiqueta("FECHA", "DTOS(FECHA)+STR(IMPORTE,14,2)"),
                 Etiqueta("IMPORTE", "IMPORTE")};
    return t;
}

} // namespace

// The checker the other folders rely on must itself catch each kind of fault.
TEST(ComprobarEstructura, AcceptsASoundLayoutAndCatchesEachFault)
{
    // The sound layout must pass first, since otherwise every damaged copy would report faults
    // whatever its case changed.
    ASSERT_TRUE(ErroresDeEstructura(Sana()).isEmpty())
        << ErroresDeEstructura(Sana()).join(u'\n').toStdString();

    struct Caso {
        const char *porque;
        std::function<void(db::TableLayout &)> estropear;
    };
    // Some cases sit just past a limit. Widening NOMBRE to 95 makes the key UPPER(NOMBRE)+CODIGO
    // 95 + 6 = 101 bytes, over the 100 allowed.
    const Caso casos[] = {
        {"table name longer than a file name",
         [](auto &t) { t.name = QStringLiteral("DEMASIADO"); }},
        {"lower-case table name", [](auto &t) { t.name = QStringLiteral("Prueba"); }},
        {"field name of 11", [](auto &t) { t.fields[1].name = QStringLiteral("NOMBRELARGO"); }},
        {"repeated field", [](auto &t) { t.fields[1].name = QStringLiteral("CODIGO"); }},
        {"character of 255", [](auto &t) { t.fields[1].width = 255; }},
        {"numeric of 21", [](auto &t) { t.fields[3].width = 21; }},
        {"decimals without room", [](auto &t) { t.fields[3] = CampoN("IMPORTE", 3, 2); }},
        {"date of 10", [](auto &t) { t.fields[2].width = 10; }},
        {"key on a missing field",
         [](auto &t) { t.indexes[0].expression = QStringLiteral("CLAVE"); }},
        {"unsupported function",
         [](auto &t) { t.indexes[0].expression = QStringLiteral("LOWER(NOMBRE)"); }},
        {"DTOS of a text",
         [](auto &t) { t.indexes[0].expression = QStringLiteral("DTOS(NOMBRE)"); }},
        {"date joined without DTOS",
         [](auto &t) { t.indexes[0].expression = QStringLiteral("CODIGO+FECHA"); }},
        {"key over 100 bytes", [](auto &t) { t.fields[1].width = 95; }},
        {"repeated tag", [](auto &t) { t.indexes[1].name = QStringLiteral("CODIGO"); }},
        {"record over 4000 bytes",
         [](auto &t) {
             // Sixteen fields of 254 bytes add 4064, which passes 4000 by itself while each field
             // keeps a valid width and a distinct name, T0 to T15.
             for (int i = 0; i < 16; ++i)
                 t.fields.append(CampoC(QStringLiteral("T%1").arg(i).toLatin1().constData(), 254));
         }},
    };
    for (const Caso &c : casos) {
        // Each case damages a fresh copy, so faults do not pile up. The check asks for at least
        // one fault, not for a particular one.
        db::TableLayout t = Sana();
        c.estropear(t);
        EXPECT_FALSE(ErroresDeEstructura(t).isEmpty()) << c.porque;
    }
}

TEST(EstructurasRaiz, AreSound)
{
    for (const db::TableLayout *t : {&EstructuraEMPRESA(), &EstructuraRED(), &EstructuraNRBE()})
        EXPECT_TRUE(ErroresDeEstructura(*t).isEmpty())
            << ErroresDeEstructura(*t).join(u'\n').toStdString();
}

TEST(EstructurasRaiz, CompanyCodeIsTheFirstFieldAndNamesTheFolder)
{
    // The next company code is taken from the first field, and the code is a five-digit folder name.
    const db::TableLayout &t = EstructuraEMPRESA();
    // Stops the test here on an empty list, because first() requires an element.
    ASSERT_FALSE(t.fields.isEmpty());
    EXPECT_EQ(t.fields.first().name, u"CODIGO"_qs);
    EXPECT_EQ(t.fields.first().width, 5);
}

TEST(EstructuraDeActividad, AppendsTheDigitAndKeepsTheLayout)
{
    db::TableLayout base = Sana();
    // Seven letters leave room for the digit: CONTENI1 has eight characters, while the nine of
    // DEMASIADO are rejected above.
    base.name = QStringLiteral("CONTENI");
    for (QChar d : {u'1', u'2', u'3'}) {
        const db::TableLayout t = EstructuraDeActividad(base, d);
        EXPECT_EQ(t.name, QStringLiteral("CONTENI") + d);
        EXPECT_EQ(t.fields.size(), base.fields.size());
        EXPECT_EQ(t.indexes.size(), base.indexes.size());
        EXPECT_TRUE(ErroresDeEstructura(t).isEmpty());
    }
}
