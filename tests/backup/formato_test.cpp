// The backup set's names and descriptor: what a backup writes and what a restore must still read
// (sets written on Windows included).
#include "backup/formato.h"

#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace resguardo;

// A marker name is five digits, a sign and a two-digit volume from 01 to 99. "+" says that more
// volumes follow and "¬" marks the last one.
TEST(LeerMarcador, ReadsTheNamesOfEveryVolumeAndRefusesLookAlikes)
{
    struct Caso {
        QByteArray nombre;
        std::optional<Marcador> esperado;
        const char *por_que;
    };
    // The sign ¬ is the bytes C2 AC in UTF-8 and the single byte AC in Windows-1252, so a valid
    // name has 8 or 9 bytes and length alone decides nothing: "00003+012" has 9 as well. C2 AD
    // shares just the first byte of the sign. The literals are cut because the digits after an
    // escape would be read as part of it.
    const Caso casos[] = {
        {"00003+01", Marcador{"00003", 1, false}, "first volume of several"},
        {"00003\xC2\xAC"
         "02",
         Marcador{"00003", 2, true}, "last volume, UTF-8 sign"},
        {"00003\xAC"
         "03",
         Marcador{"00003", 3, true}, "last volume, Windows-1252 byte"},
        {"12345+99", Marcador{"12345", 99, false}, "highest volume number"},
        {"00003+00", std::nullopt, "volumes count from 01"},
        {"0003+01", std::nullopt, "four-digit code"},
        {"0000A+01", std::nullopt, "code not digits"},
        {"00003-01", std::nullopt, "another sign"},
        {"00003+1X", std::nullopt, "number not digits"},
        {"00003+012", std::nullopt, "too long"},
        {"00003\xC2\xAD"
         "01",
         std::nullopt, "another UTF-8 character"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(LeerMarcador(c.nombre), c.esperado) << c.por_que;
}

TEST(NombreMarcador, WritesTheNamesThatLeerMarcadorReadsBack)
{
    for (const Marcador &m : {Marcador{"00003", 1, true}, Marcador{"00042", 7, false}}) {
        const QString nombre = NombreMarcador(m);
        EXPECT_EQ(nombre.size(), 8);
        // encodeName gives the bytes the name has on disk, which is the form LeerMarcador takes;
        // the size above counts characters, where ¬ is one.
        EXPECT_EQ(LeerMarcador(QFile::encodeName(nombre)), m) << qPrintable(nombre);
    }
    EXPECT_EQ(NombreMarcador({"00003", 1, true}), QStringLiteral("00003\u00AC01"));
}

TEST(NombreFichero, ReadsUtf8NamesAndWindowsNamesAlike)
{
    // The same name must result from both encodings. The second literal holds a lone F1, which
    // cannot be UTF-8 before an "a" and so has to be read as Windows-1252.
    EXPECT_EQ(NombreFichero("Peña.ini"), QStringLiteral("Peña.ini"));
    EXPECT_EQ(NombreFichero("Pe\xF1"
                            "a.ini"),
              QStringLiteral("Peña.ini"));
}

TEST(Descriptor, EveryFieldTextAndTheFileListComeBackAsWritten)
{
    Descriptor d;
    d.version = VersionCopia;
    d.numFicheros = 4;
    // Values that a careless reader or writer would alter: inner apostrophes, spaces at both ends,
    // an empty text and a decimal comma.
    d.campos = {{"NOMBRE", "Peñalver & Hijos, S.L. 'El Cruce'"},
                {"DIRECCION", "  C/ Mayor, 3  "},
                {"CIUDAD", ""},
                {"ALTA", "01/02/2003"},
                {"RETENCION", "15,5"},
                {"RE", "True"},
                {"TIPORET", "False"}};
    // An entry is written as size, CRC and name, as in 1=10,0A,A.DBF. With the name last, a comma
    // inside it can be told from the separators. An empty file has CRC 0, and 0000002A tests a
    // value with leading zeros.
    d.ficheros = QList<FicheroCopia>{{"CLIENTE.DBF", 4097, 0xDEADBEEF},
                                     {"Vacío, con coma.txt", 0, 0},
                                     {"Empresa.ini", 4096, 0x0000002A}};
    const Descriptor leido = DecodificarDescriptor(CodificarDescriptor(d));
    EXPECT_EQ(leido.version, d.version);
    EXPECT_EQ(leido.numFicheros, 4);
    EXPECT_EQ(leido.campos, d.campos);
    EXPECT_EQ(leido.ficheros, d.ficheros);
    EXPECT_FALSE(leido.listaDanada);
    // Lookup ignores case, and a field that is absent gives nullopt, which is different from
    // CIUDAD, present and empty.
    EXPECT_EQ(leido.Campo("nombre"), d.campos[0].second);
    EXPECT_EQ(leido.Campo("CIF"), std::nullopt);
}

TEST(Descriptor, ASetWrittenOnWindowsReadsWithoutAFileList)
{
    const QByteArray bytes = "[EMPRESA]\r\nVERSION=Zidividir 5\r\nNUM_FICHEROS=3\r\n"
                             "NOMBRE='Pe\xF1"
                             "alver S.L.'\r\nALTA='31/12/2004'\r\n"
                             "RETENCION='7,5'\r\nre='TRUE'\r\n";
    const Descriptor d = DecodificarDescriptor(bytes);
    EXPECT_EQ(d.version, VersionCopia);
    EXPECT_EQ(d.numFicheros, 3);
    EXPECT_EQ(d.Campo("NOMBRE"), QStringLiteral("Peñalver S.L."));
    EXPECT_EQ(d.Campo("ALTA"), QStringLiteral("31/12/2004"));
    EXPECT_EQ(d.Campo("RETENCION"), QStringLiteral("7,5"));
    EXPECT_EQ(d.Campo("RE"), QStringLiteral("TRUE"));
    // No list at all is a valid state of an older set, kept apart from a damaged list: ficheros
    // has no value and listaDanada stays false.
    EXPECT_FALSE(d.ficheros.has_value());
    EXPECT_FALSE(d.listaDanada);
}

TEST(Descriptor, MissingOrDamagedEntriesAreToldApart)
{
    const Descriptor vacio = DecodificarDescriptor("");
    EXPECT_TRUE(vacio.version.isEmpty());
    // -1 stands for a count that is missing and, below, for one that is not a number ("tres"), so
    // neither can be taken for a real count of 0.
    EXPECT_EQ(vacio.numFicheros, -1);

    const Descriptor danado = DecodificarDescriptor(
        "[EMPRESA]\nVERSION=Zidividir 5\nNUM_FICHEROS=tres\n[FICHEROS]\n1=10,0A,A.DBF\n2=x,y\n");
    EXPECT_EQ(danado.numFicheros, -1);
    EXPECT_TRUE(danado.listaDanada);

    // In the round trip above a count of 4 goes with three listed files; here 3 goes with two
    // entries. The count therefore agrees, and the repeated name is the one thing that gives the
    // damage away.
    const Descriptor repetido = DecodificarDescriptor(
        "[EMPRESA]\nVERSION=Zidividir 5\nNUM_FICHEROS=3\n[FICHEROS]\n1=10,0A,A.DBF\n"
        "2=10,0A,A.DBF\n");
    EXPECT_TRUE(repetido.listaDanada) << "a name listed twice leaves another file unchecked";
}

TEST(Crc32, IsTheCrcOfZipAndContinuesAcrossPieces)
{
    const QByteArray texto = "123456789";
    // CBF43926 is the published check value of CRC-32 for "123456789". The second call feeds 4
    // bytes and then 5, passing the first result on, as happens with a file read in pieces.
    EXPECT_EQ(Crc32(0, texto.constData(), texto.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32(Crc32(0, texto.constData(), 4), texto.constData() + 4, 5), 0xCBF43926u);
}
