#include "core/basico.h"

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

namespace {

TEST(Basico, RedondearEnteroRoundsTheSixDecimalTextAwayFromZero)
{
    struct Case { double valor; qint64 esperado; const char *porque; };
    const Case cases[] = {
        {2.4999996, 3, "the sixth decimal already makes a half"},
        {2.4999994, 2, "below the half at six decimals"},
        {-2.5, -3, "negative halves go away from zero"},
        {-0.5, -1, "negative half below one"},
        {0.5, 1, "positive half"},
        {0.49999999, 1, "0.500000 at six decimals"},
        {-2.4999996, -3, "negative, sixth decimal"},
        {67.49999999999997, 68, "2.675 euros times 100"},
        {3000000000.0, 3000000000LL, "above 32 bits is kept"},
        {21474836.48 * 100, 2147483648LL, "21,47 million euros in cents"},
        {-3000000000.4, -3000000000LL, "large negative"},
        {9.3e18, 0, "beyond 64 bits"},
        {-9.3e18, 0, "beyond 64 bits, negative"},
        {std::numeric_limits<double>::infinity(), 0, "infinity"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "not a number"},
        {0, 0, "zero"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RedondearEntero(c.valor), c.esperado) << c.porque;
}

TEST(Basico, RedondearImporteByCurrency)
{
    struct Case { TMoneda moneda; double valor; double esperado; };
    const Case cases[] = {
        {moEuros, 1.005, 1.01},
        {moEuros, 2.675, 2.68},
        {moEuros, -1.005, -1.01},
        {moEuros, -2.675, -2.68},
        {moEuros, 1.004, 1.00},
        {moEuros, 0.125, 0.13},
        {moEuros, 123456789.125, 123456789.13},   // the integer part is kept apart
        {moEuros, 30000000000.005, 30000000000.01},
        {moPesetas, 1663.5, 1664},
        {moPesetas, -1663.5, -1664},
        {moPesetas, 1663.49, 1663},
        {moNinguna, 2.5, 3},
        {moEuros, 10 * 166.386, 1663.86},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RedondearImporte(c.moneda, c.valor), c.esperado) << c.valor;
}

TEST(Basico, RedondearImporteEnTodosLosCentimosYSusMitades)
{
    // Every amount of whole cents stays as it is, and every half cent goes away from zero, whatever
    // error its double carries.
    for (int c = 0; c < 200000; ++c) {
        const double exacto = c / 100.0;
        ASSERT_EQ(RedondearImporte(moEuros, exacto), exacto) << c;
        ASSERT_EQ(RedondearImporte(moEuros, -exacto), -exacto) << c;
        const double mitad = (2 * c + 1) / 200.0;
        ASSERT_EQ(RedondearImporte(moEuros, mitad), (c + 1) / 100.0) << mitad;
        ASSERT_EQ(RedondearImporte(moEuros, -mitad), -(c + 1) / 100.0) << mitad;
    }
}

TEST(Basico, AjustarEnteroEIgualdad)
{
    EXPECT_EQ(AjustarEntero(2.9995), 3);
    EXPECT_EQ(AjustarEntero(-2.9995), -3);
    EXPECT_EQ(AjustarEntero(2.998), 2.998);
    EXPECT_EQ(AjustarEntero(3.0009), 3);
    EXPECT_TRUE(ImportesIguales(1, 1.000009));
    EXPECT_FALSE(ImportesIguales(1, 1.00002));
    EXPECT_FALSE(ImportesIguales(1, 1.00001));
    EXPECT_TRUE(ImportesIguales(-5, -5));
}

TEST(Basico, CambioYConversion)
{
    EXPECT_DOUBLE_EQ(CambioMoneda(moPesetas, 166.386), 1);
    EXPECT_DOUBLE_EQ(CambioMoneda(moEuros, 1), 166.386);
    EXPECT_DOUBLE_EQ(CambioMoneda(moNinguna, 1), 166.386);
    EXPECT_DOUBLE_EQ(ConvertirMoneda(true, true, 12.34), 12.34);
    EXPECT_DOUBLE_EQ(ConvertirMoneda(false, false, 1000), 1000);
    EXPECT_DOUBLE_EQ(ConvertirMoneda(false, true, 1000), 1000 / 166.386);
    EXPECT_DOUBLE_EQ(ConvertirMoneda(true, false, 6.01), 6.01 * 166.386);
    // Round trips through both currencies land on the same rounded amount.
    for (double euros : {0.01, 6.01, 19.99, 1234.56, 3000.0}) {
        const double pesetas = RedondearImporte(moPesetas, CambioMoneda(moEuros, euros));
        EXPECT_DOUBLE_EQ(RedondearImporte(moEuros, CambioMoneda(moPesetas, pesetas)), euros) << euros;
    }
    EXPECT_EQ(OtraMoneda(moNinguna), moNinguna);
    EXPECT_EQ(OtraMoneda(moPesetas), moEuros);
    EXPECT_EQ(OtraMoneda(moEuros), moPesetas);
    EXPECT_EQ(MonedaDeEuro(false), moPesetas);
    EXPECT_EQ(MonedaDeEuro(true), moEuros);
    EXPECT_FALSE(EuroDeMoneda(moNinguna));
    EXPECT_FALSE(EuroDeMoneda(moPesetas));
    EXPECT_TRUE(EuroDeMoneda(moEuros));
}

TEST(Basico, TextosDeNumeros)
{
    struct Case { TMoneda moneda; double valor; const char *numero; const char *importe; const char *sinMiles; };
    const Case cases[] = {
        {moEuros, 1234.5, "1.234,50", "1.234,50 Euros", "1234,50"},
        {moEuros, 0.12345, "0,12345", "0,12345 Euros", "0,12345"},
        {moEuros, 0.123456, "0,12346", "0,12346 Euros", "0,12346"},
        {moEuros, 7, "7,00", "7,00 Euros", "7,00"},
        {moEuros, -1234567.891, "-1.234.567,891", "-1.234.567,891 Euros", "-1234567,891"},
        {moEuros, 2.675, "2,675", "2,675 Euros", "2,675"},
        {moPesetas, 1500, "1.500", "1.500 Ptas", "1500"},
        {moPesetas, 2.5, "2,5", "2,5 Ptas", "2,5"},
        {moPesetas, 1000000, "1.000.000", "1.000.000 Ptas", "1000000"},
        {moNinguna, 2.125, "2,125", "2,125", "2,125"},
        {moNinguna, 0, "0", "0", "0"},
        {moNinguna, 3, "3", "3", "3"},
        {moNinguna, -0.0001, "0", "0", "0"},
        {moNinguna, 10.1, "10,1", "10,1", "10,1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatoNumero(c.moneda, c.valor), QString::fromUtf8(c.numero)) << c.valor;
        EXPECT_EQ(FormatoImporte(c.moneda, c.valor), QString::fromUtf8(c.importe)) << c.valor;
        EXPECT_EQ(FormatoNumeroSinMiles(c.moneda, c.valor), QString::fromUtf8(c.sinMiles)) << c.valor;
    }
    EXPECT_EQ(FormatoCantidad(1234.5678), u"1.234,568");
}

TEST(Basico, Contravalores)
{
    EXPECT_EQ(FormatoContravalor(moEuros, 1), u"166");
    EXPECT_EQ(FormatoContravalor(moPesetas, 1000), u"6,01");
    EXPECT_EQ(FormatoContravalor(moEuros, 10), u"1.664");
    EXPECT_EQ(FormatoContravalor(moPesetas, 166386), u"1.000,00");
    EXPECT_EQ(FormatoImporteContravalor(moEuros, 1), u"166 Ptas");
    EXPECT_EQ(FormatoImporteContravalor(moPesetas, 1000), u"6,01 Euros");
}

TEST(Basico, TextoARealEsIndulgente)
{
    struct Case { const char *texto; double valor; };
    const Case cases[] = {
        {"", 0},
        {"1.234,50 Euros", 1234.5},
        {"-3,5 %", -3.5},
        {"+7", 7},
        {"  1 500 Ptas", 1500},
        {"0,5", 0.5},
        {",5", 0.5},
        {"abc", 0},
        {"1,2,3", 0},   // still not a number once cleaned
        {"5-", 0},
        {"-", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TextoAReal(QString::fromUtf8(c.texto)), c.valor) << c.texto;
    EXPECT_EQ(TextoAEntero(u"2,5"_qs), 3);
    EXPECT_EQ(TextoAEntero(u"-2,5"_qs), -3);
    EXPECT_EQ(TextoAEntero(u"3.000.000.000"_qs), 3000000000LL);
}

TEST(Basico, DecimalesEscritos)
{
    EXPECT_EQ(DecimalesEscritos(u"1.234,500"_qs), 3);
    EXPECT_EQ(DecimalesEscritos(u"12"_qs), 0);
    EXPECT_EQ(DecimalesEscritos(u"12,"_qs), 0);
    EXPECT_EQ(DecimalesEscritos(u"0,25 Euros"_qs), 2);
    EXPECT_EQ(DecimalesEscritos(u""_qs), 0);
}

TEST(Basico, FormatosDelProgramaParaLosControlesDeQt)
{
    const QLocale anterior;
    FijarFormatosDelPrograma();
    EXPECT_EQ(QLocale().decimalPoint(), u",");
    EXPECT_EQ(QLocale().groupSeparator(), u".");
    EXPECT_EQ(QLocale().monthName(3), u"marzo");
    QLocale::setDefault(anterior);
}

TEST(Basico, TablaDeIVAInicial)
{
    RestablecerTiposIVA();
    EXPECT_EQ(NombreIVA, u"IVA");
    EXPECT_EQ(NombreRE, u"RE");
    EXPECT_EQ(TiposIVA[1].IVA, 4);
    EXPECT_EQ(TiposIVA[1].RE, 0.5);
    EXPECT_EQ(TiposIVA[3].IVA, 21);
    EXPECT_EQ(TiposIVA[3].RE, 5.2);
    EXPECT_EQ(QString(NombresMoneda[nmCorto][moPesetas]), u"Ptas");
    EXPECT_EQ(QString(NombresMoneda[nmLargo][moPesetas]), u"Pesetas");
    EXPECT_EQ(QString(NombresMoneda[nmLargo][moEuros]), u"Euros");
}

} // namespace
