/*
 * Checks how amounts in pesetas and euros are rounded, converted, written as text and read back,
 * mostly from tables that pair an input with its expected result. Rounding is also checked against
 * a second computation in exact integers: DecimalDe takes the shortest text of a double apart,
 * RedondeoExacto rounds those digits in two steps, and DobleDe turns the result into the nearest
 * double. Because both paths must end on the same double, those comparisons use plain equality
 * with no tolerance. The tests on the locale and on the tax table touch state of the whole
 * process, so one restores it at its end and the other resets it before reading.
 */
#include "core/basico.h"
#include "core/estado.h"
#include "platform/text/numformat.h"

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(RedondearEntero, RedondearEnteroRoundsTheSixDecimalTextAwayFromZero)
{
    struct Case {
        double valor;
        qint64 esperado;
        const char *porque;
    };
    // The expected values follow from two steps, first to six decimals and then to a whole number.
    // 2.4999996 becomes 2.500000 and then 3, while 2.4999994 becomes 2.499999 and then 2. A value
    // that no qint64 can hold (the largest is about 9.22e18), an infinity or a NaN gives 0, so a
    // caller cannot tell these from a real zero.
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

TEST(RedondearImporte, RoundsToTheDecimalsOfEachCurrency)
{
    struct Case {
        TMoneda moneda;
        double valor;
        double esperado;
    };
    // Euros keep two decimals, pesetas and moNinguna none. The amounts ending in half a cent
    // matter most: rounding the stored binary value of 1.005 directly would give 1.00, so 1.01 is
    // reached only by working from its decimal digits.
    const Case cases[] = {
        {moEuros, 1.005, 1.01},
        {moEuros, 2.675, 2.68},
        {moEuros, -1.005, -1.01},
        {moEuros, -2.675, -2.68},
        {moEuros, 1.004, 1.00},
        {moEuros, 0.125, 0.13},
        {moEuros, 123456789.125, 123456789.13}, // the integer part is kept apart
        {moEuros, 30000000000.005, 30000000000.01},
        {moPesetas, 1663.5, 1664},
        {moPesetas, -1663.5, -1664},
        {moPesetas, 1663.49, 1663},
        {moNinguna, 2.5, 3},
        {moEuros, 10 * 166.386, 1663.86},
    };
    // EXPECT_DOUBLE_EQ accepts a difference of four units in the last place, so this table settles
    // which decimal is right; the tests below demand the exact double.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RedondearImporte(c.moneda, c.valor), c.esperado) << c.valor;
}

TEST(RedondearImporte, KeepsEveryWholeCentAndTakesEveryHalfCentAwayFromZero)
{
    // Every amount of whole cents stays as it is, and every half cent goes away from zero, whatever
    // error its double carries.
    for (int c = 0; c < 200000; ++c) {
        // Dividing two exactly held integers gives the double nearest the true quotient, the same
        // one the literal would give, which is why strict equality can be asked for. With c = 0
        // the negated value is -0.0, which compares equal to 0.
        const double exacto = c / 100.0;
        // ASSERT stops at the first wrong amount; EXPECT could print hundreds of thousands of
        // failures.
        ASSERT_EQ(RedondearImporte(moEuros, exacto), exacto) << c;
        ASSERT_EQ(RedondearImporte(moEuros, -exacto), -exacto) << c;
        // Half a cent above c cents: c = 267 gives 535 / 200 = 2.675, and the expected result is
        // 268 / 100 = 2.68.
        const double mitad = (2 * c + 1) / 200.0;
        ASSERT_EQ(RedondearImporte(moEuros, mitad), (c + 1) / 100.0) << mitad;
        ASSERT_EQ(RedondearImporte(moEuros, -mitad), -(c + 1) / 100.0) << mitad;
    }
}

// An amount written as a decimal text: digits and the power of ten that scales them.
struct Decimal {
    // The sign is kept apart so that the rounding works on the magnitude, which makes halves go
    // away from zero for both signs.
    bool negativo = false;
    // Needs more than 64 bits once it is scaled: 999999999999.995 taken to eight decimals is
    // 99999999999999500000, above the qint64 limit.
    __int128 mantisa = 0;
    int exponente = 0; // valor = mantisa x 10^exponente
};

// The shortest decimal text of a double (the digits a person reads), taken apart by hand.
Decimal DecimalDe(double valor)
{
    // The value must be finite, since the loop below takes each character before the 'e', other
    // than the point, for a digit. to_chars writes no terminating zero, so fin marks the end of
    // the text.
    char buf[64];
    const auto fin = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific).ptr;
    Decimal d;
    const char *p = buf;
    if (*p == '-') {
        d.negativo = true;
        ++p;
    }
    int decimales = 0;
    bool trasPunto = false;
    // Traced with 1663.5, whose text is "1.6635e+03": the digits give mantisa 16635 and decimales
    // 4, the exponent read afterwards is 3, and the result is 16635 x 10^-1.
    for (; p < fin && *p != 'e'; ++p) {
        if (*p == '.') {
            trasPunto = true;
            continue;
        }
        d.mantisa = d.mantisa * 10 + (*p - '0');
        decimales += trasPunto;
    }
    int exponente = 0;
    // p stands on the 'e'. from_chars accepts a minus sign but not a plus, so a plus has to be
    // stepped over first.
    std::from_chars(p + 1 + (p[1] == '+'), fin, exponente);
    d.exponente = exponente - decimales;
    return d;
}

// Gives 1 for n of zero or less. The largest power that fits a signed 128-bit integer is 10^38.
__int128 Potencia(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// mantisa x 10^-k rounded to a whole number, half away from zero (on the magnitude).
__int128 DividirRedondeando(__int128 mantisa, int k)
{
    // With k of zero or less there are no digits to drop, so the number is scaled up exactly and
    // nothing is rounded.
    if (k <= 0)
        return mantisa * Potencia(-k);
    const __int128 divisor = Potencia(k);
    // Expects a mantisa that is not negative. Doubling the remainder compares it with half the
    // divisor without fractions: 2675 with k = 1 gives 267 and remainder 5, and 2 x 5 >= 10 makes
    // it 268.
    return mantisa / divisor + (2 * (mantisa % divisor) >= divisor ? 1 : 0);
}

// The rounding of amounts computed apart from the program, in exact integers: the shortest text
// of the value to decimales + 6 decimals, then to decimales. The result is the rounded amount in
// units of 10^-decimales, with its sign.
__int128 RedondeoExacto(double valor, int decimales)
{
    // Traced with 5.694999995 in euros: 5694999995 x 10^-9 loses one digit to reach eight
    // decimals, giving 569500000, and six more give 570, that is 5.70. With 5.694999994 the first
    // step gives 569499999 and the second 569.
    const Decimal d = DecimalDe(valor);
    const __int128 conSeis = DividirRedondeando(d.mantisa, -(d.exponente + decimales + 6));
    const __int128 r = DividirRedondeando(conSeis, 6);
    return d.negativo ? -r : r;
}

std::string Texto(__int128 v)
{
    // The standard library has no to_string for __int128, hence the digits by hand; zero goes
    // apart because the loop would leave its text empty.
    if (v == 0)
        return "0";
    std::string s;
    const bool negativo = v < 0;
    for (__int128 m = negativo ? -v : v; m > 0; m /= 10)
        s.insert(s.begin(), char('0' + int(m % 10)));
    return negativo ? '-' + s : s;
}

// The double nearest the amount of `unidades` x 10^-decimales.
double DobleDe(__int128 unidades, int decimales)
{
    // The amount is parsed from a text such as "268e-2" because from_chars yields the nearest
    // double. The minus of the exponent is written here, so decimales must not be negative.
    const std::string s = Texto(unidades) + "e-" + std::to_string(decimales);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Decimals written in the shortest text of the value.
int DecimalesDelTexto(double valor) { return std::max(0, -DecimalDe(valor).exponente); }

TEST(RedondearImporte, AgreesWithTheTwoDecimalDisplayAndWithRedondearEntero)
{
    struct Caso {
        TMoneda moneda;
        double valor;
        const char *cifras; // FormatoNumero of the rounded amount
        const char *porque;
    };
    const Caso casos[] = {
        {moEuros, 67108864.085, "67.108.864,09", "a half cent at 2^26 euros"},
        {moEuros, 100224518.615, "100.224.518,62", "a half cent above 10^8 euros"},
        {moEuros, 9876543210.125, "9.876.543.210,13", "a half cent above 2^33 euros"},
        {moEuros, 999999999999.995, "1.000.000.000.000,00",
         "a half cent that carries into the units"},
        {moEuros, -100224518.615, "-100.224.518,62", "negative halves go away from zero"},
        {moEuros, 5.694999995, "5,70", "the sixth decimal of the cents already makes a half"},
        {moEuros, 5.694999994, "5,69", "below the half at the sixth decimal of the cents"},
        {moEuros, 2.4999995, "2,50", "no half in the cents"},
        {moEuros, 1.005, "1,01", "a half cent whose double lies below it"},
        {moEuros, 2.675, "2,68", "a half cent whose double lies below it"},
        {moEuros, -1.005, "-1,01", "negative half cent"},
        {moEuros, 0.005, "0,01", "the smallest half cent"},
        {moEuros, -0.004, "0,00", "nothing left shows no sign"},
        {moEuros, 10 * 166.386, "1.663,86", "a product with a representation error"},
        {moPesetas, 2.4999995, "3",
         "the sixth decimal already makes a half, as in RedondearEntero"},
        {moPesetas, 2.4999994, "2", "below the half at six decimals"},
        {moPesetas, 1663.5, "1.664", "half a peseta"},
        {moPesetas, -1663.5, "-1.664", "negative half a peseta"},
        {moPesetas, 67108864.5, "67.108.865", "half a peseta at 2^26"},
        {moPesetas, 100224518.5, "100.224.519", "half a peseta above 10^8"},
        {moPesetas, 4503599627370495.5, "4.503.599.627.370.496", "half a peseta at 2^52"},
        {moNinguna, 2.4999996, "3", "quantities round as pesetas"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(::testing::Message() << c.porque << ": " << c.valor);
        const double redondeado = RedondearImporte(c.moneda, c.valor);
        // FormatoNumero writes further decimals when the amount has them (2.675 gives "2,675"), so
        // this text also exposes an amount that was left unrounded.
        EXPECT_EQ(FormatoNumero(c.moneda, redondeado).toStdString(), c.cifras);
        const int decimales = c.moneda == moEuros ? 2 : 0;
        // The rounded amount is the nearest double to the rounded decimal.
        EXPECT_EQ(redondeado, DobleDe(RedondeoExacto(c.valor, decimales), decimales));
        if (c.moneda != moEuros) {
            EXPECT_EQ(redondeado, double(RedondearEntero(c.valor)));
        } else {
            // The cents are RedondearEntero of the amount in cents (the decimal text shifted, not
            // a product that carries its own error).
            const Decimal d = DecimalDe(c.valor);
            // Adding 2 to the exponent multiplies by 100 without arithmetic on doubles: 1.005 is
            // 1005 x 10^-3, its text becomes "1005e-1", and RedondearEntero(100.5) gives 101
            // cents.
            const std::string enCentimos =
                Texto(d.negativo ? -d.mantisa : d.mantisa) + "e" + std::to_string(d.exponente + 2);
            double centimos = 0;
            std::from_chars(enCentimos.data(), enCentimos.data() + enCentimos.size(), centimos);
            EXPECT_EQ(redondeado, DobleDe(RedondearEntero(centimos), 2));
        }
        // The display of the amount itself with the currency's decimals (Format "%.2n" in
        // euros) says the same figures wherever its text has at most six decimals more than the
        // currency; beyond them the six-decimal step decides, as it does in RedondearEntero.
        if (DecimalesDelTexto(c.valor) <= decimales + 6) {
            // 5.694999995 has nine decimals, more than the eight allowed in euros, so it is left
            // out: written directly with two decimals it would be 5,69, while the two steps give
            // 5,70.
            EXPECT_EQ(text::formatFixed(c.valor, decimales, true).toStdString(), c.cifras);
        }
    }
}

// Random amounts against the exact decimal computation above: half cents and near-halves at every
// magnitude up to 10^13, and arbitrary doubles whose texts carry seventeen digits.
TEST(RedondearImporte, AgreesWithExactDecimalArithmeticOnRandomAmounts)
{
    // The fixed seed lets a failing amount come back on the next run of the same build.
    std::mt19937_64 azar(17);
    // Endings put after the two digits of the cents. "5" is an exact half cent; "4999995" is
    // 0.4999995 cents, which reaches the half only through the six-decimal step; "0049999995"
    // stays well below it.
    const char *colas[] = {"5",          "49999995", "4999999", "4999995", "5000001", "9999995",
                           "0049999995", "",         "1",       "995",     "99999999"};
    int mitades = 0;
    for (int i = 0; i < 300000; ++i) {
        double valor;
        if (i % 3 == 2) {
            // One round in three takes a random 53-bit fraction, the full precision of a double,
            // from 0 up to but not including 1, and scales it by a power of ten from 10^0 to
            // 10^13.
            const double escala = std::pow(10.0, double(azar() % 14));
            valor = std::ldexp(double(azar() >> 11), -53) * escala;
        } else {
            // The whole part has up to 13 digits. Adding 100 and dropping the first character
            // keeps the leading zero of the cents: 7 becomes "107" and then "07".
            const std::string texto =
                std::to_string(azar() % quint64(Potencia(1 + int(azar() % 13)))) + '.' +
                std::to_string(azar() % 100 + 100).substr(1) + colas[azar() % std::size(colas)];
            std::from_chars(texto.data(), texto.data() + texto.size(), valor);
            mitades += texto.back() == '5';
        }
        if (azar() % 2)
            valor = -valor;
        for (TMoneda moneda : {moEuros, moPesetas}) {
            const int decimales = moneda == moEuros ? 2 : 0;
            const __int128 esperado = RedondeoExacto(valor, decimales);
            const double redondeado = RedondearImporte(moneda, valor);
            ASSERT_EQ(redondeado, DobleDe(esperado, decimales))
                << valor << " moneda " << int(moneda);
            if (moneda == moPesetas) {
                ASSERT_EQ(RedondearEntero(valor), qint64(esperado)) << valor;
            }
            if (DecimalesDelTexto(valor) <= decimales + 6) {
                ASSERT_EQ(FormatoNumero(moneda, redondeado).toStdString(),
                          text::formatFixed(valor, decimales, true).toStdString())
                    << valor;
            }
        }
    }
    // Guards the generator itself. Two rounds in three build a text and six of the eleven endings
    // finish in 5, so the count should be near 110000; a far smaller one would mean the halves are
    // hardly being tried.
    EXPECT_GT(mitades, 10000);
}

TEST(Basico, AjustarEnteroSnapsNearIntegersAndEqualityHasATolerance)
{
    // A value 0.0009 away from an integer is moved onto it, one 0.002 away comes back unchanged.
    // For ImportesIguales, a difference of 0.000009 still counts as equal and one of 0.00001 does
    // not.
    EXPECT_EQ(AjustarEntero(2.9995), 3);
    EXPECT_EQ(AjustarEntero(-2.9995), -3);
    EXPECT_EQ(AjustarEntero(2.998), 2.998);
    EXPECT_EQ(AjustarEntero(3.0009), 3);
    EXPECT_TRUE(ImportesIguales(1, 1.000009));
    EXPECT_FALSE(ImportesIguales(1, 1.00002));
    EXPECT_FALSE(ImportesIguales(1, 1.00001));
    EXPECT_TRUE(ImportesIguales(-5, -5));
}

TEST(Basico, ExchangeRateAndConversionBetweenPesetasAndEuros)
{
    // The first argument is the currency the amount is in, and the result is in the other one.
    // moNinguna converts as euros do.
    EXPECT_DOUBLE_EQ(CambioMoneda(moPesetas, 166.386), 1);
    EXPECT_DOUBLE_EQ(CambioMoneda(moEuros, 1), 166.386);
    EXPECT_DOUBLE_EQ(CambioMoneda(moNinguna, 1), 166.386);
    // The flags say whether the source and then the target are euros; equal flags leave the amount
    // as it is. The result is not rounded, so callers round it themselves.
    EXPECT_DOUBLE_EQ(ConvertirMoneda(true, true, 12.34), 12.34);
    EXPECT_DOUBLE_EQ(ConvertirMoneda(false, false, 1000), 1000);
    EXPECT_DOUBLE_EQ(ConvertirMoneda(false, true, 1000), 1000 / 166.386);
    EXPECT_DOUBLE_EQ(ConvertirMoneda(true, false, 6.01), 6.01 * 166.386);
    // Round trips through both currencies land on the same rounded amount.
    for (double euros : {0.01, 6.01, 19.99, 1234.56, 3000.0}) {
        const double pesetas = RedondearImporte(moPesetas, CambioMoneda(moEuros, euros));
        EXPECT_DOUBLE_EQ(RedondearImporte(moEuros, CambioMoneda(moPesetas, pesetas)), euros)
            << euros;
    }
    EXPECT_EQ(OtraMoneda(moNinguna), moNinguna);
    EXPECT_EQ(OtraMoneda(moPesetas), moEuros);
    EXPECT_EQ(OtraMoneda(moEuros), moPesetas);
    EXPECT_EQ(MonedaDeEuro(false), moPesetas);
    EXPECT_EQ(MonedaDeEuro(true), moEuros);
    // moNinguna and moPesetas both give false, so going through the flag and back with
    // MonedaDeEuro turns moNinguna into moPesetas.
    EXPECT_FALSE(EuroDeMoneda(moNinguna));
    EXPECT_FALSE(EuroDeMoneda(moPesetas));
    EXPECT_TRUE(EuroDeMoneda(moEuros));
}

TEST(Basico, NumberAndAmountTextsOfEachCurrency)
{
    struct Case {
        TMoneda moneda;
        double valor;
        const char *numero;
        const char *importe;
        const char *sinMiles;
    };
    // Formatting does not round to the currency: euros show at least two decimals (7 is "7,00")
    // and up to five here (0.123456 is "0,12346"), and pesetas show decimals if there are some. A
    // value that rounds away to nothing loses its sign too, as -0.0001 does.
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
        EXPECT_EQ(FormatoNumeroSinMiles(c.moneda, c.valor), QString::fromUtf8(c.sinMiles))
            << c.valor;
    }
    EXPECT_EQ(FormatoCantidad(1234.5678), u"1.234,568");
}

TEST(Basico, CounterValuesShowTheOtherCurrency)
{
    // The converted amount is rounded to the decimals of the other currency before it is written:
    // 10 euros are 1663.86 pesetas, shown as 1.664 and not as 1.663,86.
    EXPECT_EQ(FormatoContravalor(moEuros, 1), u"166");
    EXPECT_EQ(FormatoContravalor(moPesetas, 1000), u"6,01");
    EXPECT_EQ(FormatoContravalor(moEuros, 10), u"1.664");
    EXPECT_EQ(FormatoContravalor(moPesetas, 166386), u"1.000,00");
    EXPECT_EQ(FormatoImporteContravalor(moEuros, 1), u"166 Ptas");
    EXPECT_EQ(FormatoImporteContravalor(moPesetas, 1000), u"6,01 Euros");
}

TEST(Basico, TextoARealIsForgivingOfWhatIsTyped)
{
    struct Case {
        const char *texto;
        double valor;
    };
    // Points and spaces are dropped, the comma marks the decimals, and words or signs after the
    // number are ignored. Text that is still no number gives 0 without an error, so the result
    // alone does not tell "abc" from a typed zero.
    const Case cases[] = {
        {"", 0},
        {"1.234,50 Euros", 1234.5},
        {"-3,5 %", -3.5},
        {"+7", 7},
        {"  1 500 Ptas", 1500},
        {"0,5", 0.5},
        {",5", 0.5},
        {"abc", 0},
        {"1,2,3", 0}, // still not a number once cleaned
        {"5-", 0},
        {"-", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TextoAReal(QString::fromUtf8(c.texto)), c.valor) << c.texto;
    EXPECT_EQ(TextoAEntero(u"2,5"_qs), 3);
    EXPECT_EQ(TextoAEntero(u"-2,5"_qs), -3);
    EXPECT_EQ(TextoAEntero(u"3.000.000.000"_qs), 3000000000LL);
}

TEST(Basico, DecimalesEscritosCountsTheTypedDecimals)
{
    // Trailing zeros count, so this has to look at the text: once read as a number, 1.234,500 is
    // 1234.5 and the three typed decimals are lost.
    EXPECT_EQ(DecimalesEscritos(u"1.234,500"_qs), 3);
    EXPECT_EQ(DecimalesEscritos(u"12"_qs), 0);
    EXPECT_EQ(DecimalesEscritos(u"12,"_qs), 0);
    EXPECT_EQ(DecimalesEscritos(u"0,25 Euros"_qs), 2);
    EXPECT_EQ(DecimalesEscritos(u""_qs), 0);
}

TEST(Basico, TheProgramsFormatsReachQtsControls)
{
    // A default-built QLocale copies the current default, so it must be taken before the call that
    // replaces it. The checks use EXPECT because a failed ASSERT would leave the test before the
    // old locale is restored.
    const QLocale anterior;
    FijarFormatosDelPrograma();
    EXPECT_EQ(QLocale().decimalPoint(), u",");
    EXPECT_EQ(QLocale().groupSeparator(), u".");
    EXPECT_EQ(QLocale().monthName(3), u"marzo");
    QLocale::setDefault(anterior);
}

TEST(Basico, TheInitialVATTableAndCurrencyNames)
{
    // The table is shared by the process, so it is reset first and the values do not depend on
    // what ran earlier.
    RestablecerTiposIVA();
    EXPECT_EQ(NombreIVA, u"IVA");
    EXPECT_EQ(NombreRE, u"RE");
    EXPECT_EQ(TiposIVA[1].IVA, 4);
    EXPECT_EQ(TiposIVA[1].RE, 0.5);
    EXPECT_EQ(TiposIVA[3].IVA, 21);
    EXPECT_EQ(TiposIVA[3].RE, 5.2);
    // The form of the name is the first index and the currency the second.
    EXPECT_EQ(QString(NombresMoneda[nmCorto][moPesetas]), u"Ptas");
    EXPECT_EQ(QString(NombresMoneda[nmLargo][moPesetas]), u"Pesetas");
    EXPECT_EQ(QString(NombresMoneda[nmLargo][moEuros]), u"Euros");
}

} // namespace
