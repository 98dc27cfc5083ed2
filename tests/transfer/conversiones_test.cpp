// The plain conversions of the transfer: target codes, MS-DOS texts, pesetas, percentages, the VAT
// groups rebuilt from lines and the old settings file.
#include "instalacion205.h"

#include "transfer/traspaso205.h"
#include "transfer/traspasador.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the conversions over small tables of cases: a loop passes each input to the function,
// compares the result with the expected value and adds the case's text or number to a failure. Two
// tests depend on order instead: the VAT groups build up in one object call by call, and the
// settings reader is tried first without a file and then on one rewritten for each case. Old texts
// and settings come from the antigua helpers, so the functions get code page 850 bytes and the old
// file layout.
TEST(CodigoDestino, KeepsAValidCodeAndOtherwiseTakesTheFirstFreeWithItsMessage)
{
    struct Caso {
        const char *origen;
        bool sobreescribir;
        QSet<QString> usados;
        const char *codigo;
        const char *aviso; // start of the message, empty for none
        const char *por_que;
    };
    const QSet<QString> uno_y_dos = {QStringLiteral("00001"), QStringLiteral("00002")};
    const Caso casos[] = {
        {"1", false, {}, "00001", "", "padded with zeros on the left"},
        {"00003", true, {QStringLiteral("00003")}, "00003", "", "overwrite keeps a code in use"},
        {"00001", false, uno_y_dos, "00003", "La empresa 00001 ya existe", "code in use"},
        {"12A45",
         true,
         {},
         "00001",
         "El código 12A45 no es válido",
         "a non-digit takes the first free code even when overwriting"},
        {"ABC", false, uno_y_dos, "00003", "El código ABC no es válido", "padded, still invalid"},
        {"123456", false, {}, "12345", "", "only the first five characters count"},
    };
    for (const Caso &c : casos) {
        // Declared inside the loop so that a message from one case cannot reach the emptiness
        // check of the next.
        QString aviso;
        const QString codigo = CodigoDestinoLibre(
            QString::fromLatin1(c.origen), c.sobreescribir,
            [&](const QString &k) { return c.usados.contains(k); }, &aviso);
        EXPECT_EQ(codigo, QString::fromLatin1(c.codigo)) << c.por_que;
        if (*c.aviso == 0) {
            EXPECT_TRUE(aviso.isEmpty()) << c.por_que;
        } else {
            EXPECT_TRUE(aviso.startsWith(QString::fromUtf8(c.aviso))) << c.por_que;
            // The message must end with the same code the call returned: for 00001 with 00001 and
            // 00002 in use, both say 00003.
            EXPECT_TRUE(aviso.endsWith(
                QStringLiteral(
                    " en Zidividir 5. Para el traspaso de dicha empresa se utilizará el primer "
                    "código libre: %1.")
                    .arg(codigo)))
                << aviso.toStdString();
        }
    }
}

TEST(TextoDOS, ConvertsCodePage850AndFixesTheCaseOfNamesAndSentences)
{
    struct Caso {
        QByteArray oem;
        bool frase;
        const char *esperado;
    };
    // In names a letter after an apostrophe goes to lower case but one after a hyphen stays a
    // capital. As a sentence, "x" stays as it came: the first letter is kept, not raised.
    const Caso casos[] = {
        {antigua::T("JOSÉ MUÑOZ GARCÍA"), false, "José Muñoz García"},
        {antigua::T("O'DONNELL Y CÍA"), false, "O'donnell Y Cía"},
        {antigua::T("C/ MAYOR, 3-B"), false, "C/ Mayor, 3-B"},
        {antigua::T("28001 MADRID"), false, "28001 Madrid"},
        {antigua::T("ÁGUILA ÑANDÚ"), false, "Águila Ñandú"},
        {antigua::T("CAFÉ MOLIDO, 250 G."), true, "Café molido, 250 g."},
        {antigua::T("ÚLTIMO AÑO"), true, "Último año"},
        {antigua::T("x"), true, "x"},
        {QByteArray(), false, ""},
        // Bytes of code page 850 that Windows-1252 places elsewhere.
        {QByteArray("\x80\xA5\x90", 3), false, "Çñé"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TextoDOS(QByteArrayView(c.oem), c.frase), QString::fromUtf8(c.esperado))
            << c.esperado;
}

TEST(PesetasAEuros, KeepsTwoMoreDecimalsThanThePesetasShowed)
{
    struct Caso {
        double valor;
        const char *texto;
        double euros;
    };
    // The decimals of the text set those of the result: "1000" has none, so 1000 / 166.386 =
    // 6.0101 gives 6.01; "12,5" has one, so 0.0751 keeps three and gives 0.075.
    const Caso casos[] = {
        {1000, "1000", 6.01}, {12.5, "12,5", 0.075},   {166386, "166386", 1000},
        {0, "0", 0},          {-1000, "-1000", -6.01}, {1, "1", 0.01},
        {100, "100", 0.6},    {2500, "2500", 15.03},
    };
    for (const Caso &c : casos)
        EXPECT_DOUBLE_EQ(PesetasAEuros(c.valor, QString::fromLatin1(c.texto)), c.euros) << c.texto;
}

TEST(RedondearPorcentaje, RoundsToOneDecimalHalfAwayFromZero)
{
    // 12.25 is exact in binary, so 12.3 rules out rounding halves to even, which would give 12.2;
    // -7.45 checks the negative side.
    const std::pair<double, double> casos[] = {
        {5, 5}, {4.95, 5}, {4.94, 4.9}, {12.25, 12.3}, {-7.45, -7.5}, {0.04, 0}, {33.333333, 33.3},
    };
    for (const auto &[x, r] : casos)
        EXPECT_DOUBLE_EQ(RedondearPorcentaje(x), r) << x;
}

TEST(GrupoIVA, GroupsRatesUpToThreeAndSendsAFourthToTheFirst)
{
    TGruposIVA g;
    // Starts as true so that the first call has to write false for the check to pass.
    bool excedido = true;
    EXPECT_EQ(g.Grupo(16, &excedido), 1);
    EXPECT_FALSE(excedido);
    EXPECT_EQ(g.Grupo(7), 2);
    EXPECT_EQ(g.Grupo(16), 1);
    EXPECT_EQ(g.Grupo(4), 3);
    // With 16, 7 and 4 taken, 28 falls into group 1 without replacing its rate, as the checks on
    // cuenta and tipos confirm.
    EXPECT_EQ(g.Grupo(28, &excedido), 1);
    EXPECT_TRUE(excedido);
    // A known rate must also clear the flag that the call before left set.
    EXPECT_EQ(g.Grupo(7, &excedido), 2);
    EXPECT_FALSE(excedido);
    EXPECT_EQ(g.cuenta, 3);
    EXPECT_DOUBLE_EQ(g.tipos[0], 16);
    EXPECT_DOUBLE_EQ(g.tipos[1], 7);
    EXPECT_DOUBLE_EQ(g.tipos[2], 4);
}

TEST(RecargoDeIVA, GivesTheSurchargeOfEachRateOfThoseYears)
{
    // The last three rates have no surcharge of their own and must give 0.
    const std::pair<double, double> casos[] = {{0, 0},  {4, 0.5}, {7, 1},  {16, 4},
                                               {28, 7}, {6, 0},   {12, 0}, {33, 0}};
    for (const auto &[tipo, recargo] : casos)
        EXPECT_DOUBLE_EQ(RecargoDeIVA(tipo), recargo) << tipo;
}

TEST(LeerModoRetencion, ReadsTheByteThirtyTwoPlacesAfterTheSettingsName)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.path() + QStringLiteral("/qn.CFG");
    struct Caso {
        QByteArray contenido;
        bool total;
        const char *por_que;
    };
    // The name starts at byte 40 and its value is at 72; the cut leaves 60 bytes, so the name is
    // there but the value is not.
    QByteArray cortado = antigua::Configuracion(2);
    cortado.truncate(cortado.indexOf("CF_RETMODE") + 20);
    const Caso casos[] = {
        {antigua::Configuracion(2), true, "value 2"},
        {antigua::Configuracion(1), false, "value 1"},
        {antigua::Configuracion(0), false, "value 0"},
        {QByteArray("CF_EMPRESA").leftJustified(80, '\2'), false, "no such setting"},
        {cortado, false, "file ends before the value"},
    };
    // Must run before the loop, which creates the file.
    EXPECT_FALSE(LeerModoRetencion(carpeta.path())) << "no file";
    for (const Caso &c : casos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.contenido);
        // Closed before the call so that the bytes are on disk when the function reads them.
        f.close();
        EXPECT_EQ(LeerModoRetencion(carpeta.path()), c.total) << c.por_que;
    }
}
