// Exact decimals: reading doubles and texts as written, rounding half away from zero on the exact
// value (where a double product lands a hair below the half), division, limits.
#include "core/decimal.h"

#include "core/basico.h"
#include "core/errores.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

std::string T(const TDecimal &d) { return d.Texto().toStdString(); }

} // namespace

TEST(TDecimal, ReadsDoublesAndTextsAsWritten)
{
    struct Caso {
        double valor;
        const char *esperado;
    } casos[] = {
        {0.1, "0.1"},
        {12.1, "12.1"},
        {-3.5, "-3.5"},
        {1663.86, "1663.86"},
        {0.1 + 0.2, "0.3"},
        {-0.0, "0"},
        {1e-13, "0"},
        {123456789.12345, "123456789.12345"},
        {5e-13, "0.000000000001"}, // a half of the twelfth decimal goes away from zero
    };
    for (const Caso &c : casos)
        EXPECT_EQ(T(TDecimal::DeReal(c.valor)), c.esperado) << c.valor;
    EXPECT_EQ(T(TDecimal::DeTexto(QStringLiteral("1.234,50 Euros"))), "1234.5");
    EXPECT_EQ(T(TDecimal::DeTexto(QStringLiteral("-3,5 %"))), "-3.5");
    EXPECT_EQ(T(TDecimal::DeTexto(QString())), "0");
    EXPECT_EQ(T(TDecimal::DeUnidades(-5, 3)), "-0.005");
    EXPECT_TRUE(TDecimal::DeReal(std::nan("")).EsCero());
}

TEST(TDecimal, RoundsHalfAwayFromZeroAsRedondearImporteDoes)
{
    struct Caso {
        double valor;
        TMoneda moneda;
        double esperado;
    } casos[] = {
        {1.005, moEuros, 1.01},
        {2.675, moEuros, 2.68},
        {-1.005, moEuros, -1.01},
        {1663.5, moPesetas, 1664},
        {-0.5, moPesetas, -1},
        {0.125, moEuros, 0.13},
        {1234.5, moNinguna, 1235},
        {0.004, moEuros, 0},
        // Six more decimals first: a value whose eighth decimal rounds to a half is a half.
        {5.694999995, moEuros, 5.70},
        {5.694999994, moEuros, 5.69},
        {2.4999996, moPesetas, 3},
        {2.4999994, moPesetas, 2},
        {67108864.085, moEuros, 67108864.09},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(RedondearExacto(c.moneda, TDecimal::DeReal(c.valor)), c.esperado) << c.valor;
        EXPECT_EQ(RedondearExacto(c.moneda, TDecimal::DeReal(c.valor)),
                  RedondearImporte(c.moneda, c.valor))
            << c.valor;
    }
}

TEST(TDecimal, RoundsTheExactProductNotItsDouble)
{
    // Each product is a half cent on paper; as doubles they come out a hair below it
    // (695,9 × 0,15 = 104.38499999999999).
    struct Caso {
        const char *a, *b;
        double esperado;
    } casos[] = {
        {"695,9", "0,15", 104.39},
        {"441,7", "0,95", 419.62},
        {"624,5", "1,97", 1230.27},
        {"-879,92", "1,1875", -1044.91},
    };
    for (const Caso &c : casos) {
        const TDecimal producto =
            TDecimal::DeTexto(QString::fromUtf8(c.a)) * TDecimal::DeTexto(QString::fromUtf8(c.b));
        EXPECT_EQ(RedondearExacto(moEuros, producto), c.esperado) << c.a << " × " << c.b;
    }
}

TEST(TDecimal, AddsMultipliesAndComparesExactly)
{
    TDecimal suma;
    for (int i = 0; i < 10; ++i)
        suma += TDecimal::DeReal(0.1);
    EXPECT_EQ(suma, TDecimal(1));
    EXPECT_EQ(T(TDecimal::DeReal(12.5) * TDecimal::DeReal(0.08)), "1");
    EXPECT_EQ(T(TDecimal::DeReal(1.5) - TDecimal::DeReal(2.25)), "-0.75");
    EXPECT_LT(TDecimal::DeReal(0.29), TDecimal::DeReal(0.3));
    EXPECT_GT(TDecimal(-1), TDecimal::DeReal(-1.01));
    EXPECT_EQ(TDecimal::DeReal(12.50), TDecimal::DeTexto(QStringLiteral("12,5000")));
    EXPECT_EQ(TDecimal::DeReal(12.5).Decimales(), 1);
}

TEST(TDecimal, DividesRoundingOnceAtTheEnd)
{
    struct Caso {
        const char *a, *b;
        int decimales;
        const char *esperado;
    } casos
        [] =
            {
                {"100", "3", 2, "33.33"},
                {"66,67", "2", 2, "33.34"}, // 33,335 goes up
                {"-66,67", "2", 2, "-33.34"},
                {"1", "-2", 0, "-1"},
                {"121", "1,21", 2, "100"},
                {"108,9", "1,21", 2, "90"},
                {"1000", "166,386", 2, "6.01"},
                {"2", "3", 5, "0.66667"},
                {"0,02", "3", 2, "0.01"},
                {"1", "200,00004", 2, "0.01"}, // 0,0049999990…: a half once at eight decimals
                {"1", "200,0003", 2, "0"}, // 0,0049999925…
            };
    for (const Caso &c : casos)
        EXPECT_EQ(T(TDecimal::DeTexto(QString::fromUtf8(c.a))
                        .Dividido(TDecimal::DeTexto(QString::fromUtf8(c.b)), c.decimales)),
                  c.esperado)
            << c.a << " / " << c.b;
    EXPECT_THROW(TDecimal(1).Dividido(TDecimal(), 2), EQuantoria);
}

TEST(TDecimal, GivesTheDoubleRedondearImporteGives)
{
    QRandomGenerator azar(30);
    for (int i = 0; i < 20000; ++i) {
        const qint64 centimos =
            qint64(azar.bounded(2000000000)) * (azar.bounded(2) ? 1 : -1) * (i % 3 == 0 ? 1000 : 1);
        const TDecimal d = TDecimal::DeUnidades(centimos, 2);
        EXPECT_EQ(d.AReal(), double(centimos) / 100) << centimos;
        EXPECT_EQ(d.AReal(), RedondearImporte(moEuros, d.AReal())) << centimos;
        EXPECT_EQ(d.Unidades(2), centimos);
    }
}

TEST(TDecimal, RefusesFiguresItCannotHoldWithAMessage)
{
    EXPECT_THROW(TDecimal::DeReal(1e30), EQuantoria);
    const TDecimal grande = TDecimal::DeReal(9e23);
    try {
        (void)(grande * grande);
        FAIL() << "no failure";
    } catch (const EQuantoria &e) {
        EXPECT_EQ(e.mensaje(), TextoCifraExcesiva());
    }
    EXPECT_NO_THROW((void)(grande * TDecimal::DeReal(100000)));
}
