// Size, colour and batch keys: fitting sizes and keys, normalising colour codes and composing the
// CTC of a line under each choice of sizes and colours.
#include "core/tallasycolores.h"

#include "core/estado.h"
#include "core/reloj.h"

#include <gtest/gtest.h>

namespace {

// Sets the size and colour switches for a test and clears them at the end.
class TallasYColoresEnUso {
public:
    TallasYColoresEnUso(bool tallas, bool colores)
    {
        UsarTallas = tallas;
        UsarColores = colores;
        UsarTallasOColores = tallas || colores;
    }
    ~TallasYColoresEnUso() { UsarTallas = UsarColores = UsarTallasOColores = false; }
};

} // namespace

TEST(NormalizarColor, KeepsTheMarksAndMakesEveryOtherCodeSevenValidCharacters)
{
    struct Caso {
        const char *codigo, *esperado;
    } casos[] = {
        {"5abc12x", "0ABC120"}, {"#######", "#######"},  {"       ", "       "},
        {"1fff00f", "1FFF00F"}, {"4ABCD", "4ABCD00"},    {"0FF0000extra", "0FF0000"},
        {"", "0000000"},        {"#######x", "#######"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(NormalizarColor(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.esperado))
            << c.codigo;
}

TEST(AjustarTalla, PadsOrCutsToFourAndCTCToTwentyFive)
{
    EXPECT_EQ(AjustarTalla(QStringLiteral("S")), QStringLiteral("S   "));
    EXPECT_EQ(AjustarTalla(QStringLiteral("XXXLL")), QStringLiteral("XXXL"));
    EXPECT_EQ(AjustarTalla(QString()), QStringLiteral("    "));
    EXPECT_EQ(AjustarCTC(QStringLiteral("CAMISA")).size(), 25);
    EXPECT_EQ(AjustarCTC(QStringLiteral("CAMISA")), QStringLiteral("CAMISA") + QString(19, u' '));
    EXPECT_EQ(AjustarCTC(QString(30, u'A')), QString(25, u'A'));
}

TEST(ComponerCTC, FollowsTheSwitchesAndBlanksSizeAndColourTogether)
{
    struct Caso {
        bool tallas, colores;
        const char *talla, *color, *esperado;
    } casos[] = {
        {true, true, "M", "0ff0000", "CAMISA        M   0FF0000"},
        {true, false, "M", "0ff0000", "CAMISA        M   #######"},
        {false, true, "M", "0ff0000", "CAMISA        ####0FF0000"},
        {true, true, "", "0ff0000", "CAMISA                   "}, // a blank size blanks the colour
        {true, true, "M", "", "CAMISA                   "}, // an empty colour cell is blank
        {true, true, "M", "       ", "CAMISA                   "},
        {true, true, "####", "#######", "CAMISA        ###########"},
    };
    for (const Caso &c : casos) {
        TallasYColoresEnUso enUso(c.tallas, c.colores);
        EXPECT_EQ(ComponerCTC(QStringLiteral("CAMISA"), QString::fromUtf8(c.talla),
                              QString::fromUtf8(c.color)),
                  QString::fromUtf8(c.esperado))
            << c.tallas << c.colores << " '" << c.talla << "' '" << c.color << "'";
    }
}

TEST(NombreColor, NamesACodeFromTheCompanysColourList)
{
    ListaColores = {QStringLiteral("0FFFFFFBlanco"), QStringLiteral("1FFF00FListas rojas"),
                    QStringLiteral("1FFF00FOtra")};
    EXPECT_EQ(NombreColor(QStringLiteral("1FFF00F")),
              QStringLiteral("Listas rojas")); // the first entry
    EXPECT_EQ(NombreColor(QStringLiteral("0FFFFFFx")),
              QStringLiteral("Blanco")); // 7 characters count
    EXPECT_EQ(NombreColor(QStringLiteral("#######")), QStringLiteral("(Genérico)"));
    EXPECT_EQ(NombreColor(QStringLiteral("0ffffff")), QString()); // exactly, case included
    EXPECT_EQ(NombreOCodigoColor(QStringLiteral("0123456")), QStringLiteral("(0123456)"));
    EXPECT_EQ(NombreOCodigoColor(QStringLiteral("0FFFFFF")), QStringLiteral("Blanco"));
    ListaColores.clear();
}

TEST(SiguienteCodigoAlfanumerico, StepsTheLastCharacterAndCarriesLeftKeepingTheLength)
{
    struct Caso {
        const char *codigo, *esperado;
    } casos[] = {{"A9", "B0"},           {"Z", "A"}, {"1-9", "2-0"},         {"99", "00"},
                 {"AZ9", "BA0"},         {"", ""},   {"AA-0009", "AA-0010"}, {"AA-9999", "AB-0000"},
                 {"AA-0000", "AA-0001"}, {"a", "a"}};
    for (const Caso &c : casos)
        EXPECT_EQ(SiguienteCodigoAlfanumerico(QString::fromLatin1(c.codigo)),
                  QString::fromLatin1(c.esperado))
            << c.codigo;
}

TEST(ValorColor, ReadsTheSixDigitsAsOneColourNumber)
{
    EXPECT_EQ(ValorColor(QStringLiteral("#######")), 0xFFFFFF);
    EXPECT_EQ(ValorColor(QStringLiteral("00000FF")), 0x0000FF); // red
    EXPECT_EQ(ValorColor(QStringLiteral("0FF0000")), 0xFF0000); // blue
    EXPECT_EQ(ValorColor(QStringLiteral("1FFF00F")), 0xFFF00F); // both colours packed
    EXPECT_EQ(ValorColor(QStringLiteral("0abcxyz")), 0xABC000); // normalised first
}

TEST(DecodificarColor, SplitsPlainAndPatternedCodesForDrawing)
{
    struct Caso {
        const char *codigo;
        int patron;
        TColor primero, segundo;
    } casos[] = {
        {"#######", 0, 0xFFFFFF, 0},        {"00000FF", 0, 0x0000FF, 0},
        {"1FFF00F", 1, 0xF0F0F0, 0x0000F0}, {"400F8FF", 4, 0x0000F0, 0x80F0F0},
        {"3123456", 3, 0x102030, 0x405060},
    };
    for (const Caso &c : casos) {
        int patron = -1;
        TColor primero = 1, segundo = 1;
        DecodificarColor(QString::fromLatin1(c.codigo), patron, primero, segundo);
        EXPECT_EQ(patron, c.patron) << c.codigo;
        EXPECT_EQ(primero, c.primero) << c.codigo;
        EXPECT_EQ(segundo, c.segundo) << c.codigo;
    }
    int patron = 0;
    TColor a = 0, b = 0;
    DecodificarColor(QStringLiteral("       "), patron, a, b);
    EXPECT_TRUE(patron < 0 || patron > 4); // a blank code has no pattern to draw
}

TEST(ColorComplementario, TurnsEachDigitIntoFifteenMinusItAsTheHighBits)
{
    EXPECT_EQ(ColorComplementario(QStringLiteral("F00")), 0x00F0F0);
    EXPECT_EQ(ColorComplementario(QStringLiteral("000")), 0xF0F0F0);
    EXPECT_EQ(ColorComplementario(QStringLiteral("8a1")), 0x7050E0);
}

namespace {

// A grid whose list holds some entries; records what it was asked.
class RejillaFalsa : public TRejillaLotes {
public:
    explicit RejillaFalsa(QStringList lista) : lista_(std::move(lista)) {}
    bool ElegirEntradaLista(const QString &entrada) override
    {
        preguntas.append(entrada);
        if (!lista_.contains(entrada))
            return false;
        elegida = entrada;
        return true;
    }
    QStringList preguntas;
    QString elegida;

private:
    QStringList lista_;
};

} // namespace

TEST(LeerLoteCaducidad, ReadsTheBatchAndAnExpiryInsideItsWindowByTheFirstOrderThatFits)
{
    const RelojFijo reloj(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    struct Caso {
        const char *leido;
        int maximo;
        bool resultado;
        const char *lote;
        QDate caducidad;
        const char *por;
    } casos[] = {
        {"20261231L0452", 10, true, "L0452", QDate(2026, 12, 31), "Amd at the start"},
        {"20261231", 10, true, "20261231", QDate(2026, 12, 31),
         "only the date: it is the batch too"},
        {"L045231122026", 10, true, "L0452", QDate(2026, 12, 31), "dmA at the end"},
        {"261231l9", 10, true, "L9", QDate(2026, 12, 31), "amd: two-digit year, batch in capitals"},
        {"20261231ABCDEFGHIJKL", 10, true, "ABCDEFGHIJ", QDate(2026, 12, 31),
         "a batch is 10 at most"},
        {"20261231ABCDEFGHIJKL", 4, true, "ABCD", QDate(2026, 12, 31), "and the caller's maximum"},
        {"20260503X", 10, true, "X", QDate(2026, 5, 3), "29 days old"},
        {"20260502X", 10, false, "", QDate(), "30 days old"},
        {"20360529X", 10, true, "X", QDate(2036, 5, 29), "3650 days ahead"},
        {"20360601X", 10, false, "", QDate(), "3653 days ahead"},
        {"20261331X", 10, false, "", QDate(), "no such month in any order"},
        {"2026", 10, false, "", QDate(), "shorter than any date"},
        {"", 10, false, "", QDate(), "nothing scanned"},
    };
    for (const Caso &c : casos) {
        QString lote = QStringLiteral("previo");
        QDate caducidad(2000, 1, 1);
        EXPECT_EQ(
            LeerLoteCaducidad(QString::fromLatin1(c.leido), nullptr, lote, c.maximo, caducidad),
            c.resultado)
            << c.por;
        EXPECT_EQ(lote, QString::fromLatin1(c.lote)) << c.por;
        EXPECT_EQ(caducidad, c.caducidad) << c.por;
    }
}

TEST(LeerLoteCaducidad, WithAGridTakesTheListEntryBuiltFromTheParts)
{
    const RelojFijo reloj(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    QString lote;
    QDate caducidad;
    RejillaFalsa rejilla({QStringLiteral("L0452 (31/12/2026)"), QStringLiteral("L9 (31/12/2026)")});
    EXPECT_TRUE(LeerLoteCaducidad(QStringLiteral("20261231L0452"), &rejilla, lote, 10, caducidad));
    EXPECT_EQ(rejilla.elegida, QStringLiteral("L0452 (31/12/2026)"));
    EXPECT_EQ(rejilla.preguntas.size(), 1);
    // No date check with a grid: an expiry long past is taken when the list holds it.
    RejillaFalsa antigua({QStringLiteral("AA-0000 (01/01/1000)")});
    EXPECT_TRUE(
        LeerLoteCaducidad(QStringLiteral("10000101AA-0000"), &antigua, lote, 10, caducidad));
    // Every order is asked for before giving up.
    RejillaFalsa vacia({});
    EXPECT_FALSE(LeerLoteCaducidad(QStringLiteral("20261231L0452"), &vacia, lote, 10, caducidad));
    EXPECT_EQ(vacia.preguntas.size(), 12);
    EXPECT_EQ(vacia.preguntas.first(), QStringLiteral("L0452 (31/12/2026)"));
}
