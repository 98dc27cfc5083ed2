// Size, colour and batch keys: fitting sizes and keys, normalising colour codes and composing the
// CTC of a line under each choice of sizes and colours.
#include "core/tallasycolores.h"

#include "core/estado.h"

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
