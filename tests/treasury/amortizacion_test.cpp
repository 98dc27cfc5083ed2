// The capital goods' schedule and its stored text: every row to the cent against a computation
// done apart here (whole cents, each year's share of the initial value carried over).
#include "treasury/amortizacion.h"

#include <QDate>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

QDate F(int a, int m, int d) { return QDate(a, m, d); }

// The schedule apart: integer units of the currency's smallest step (cents or pesetas), the
// share of each year as an exact fraction rounded half away from zero, the remainder of each
// year's rounding kept for the next.
struct Esperado {
    std::vector<std::pair<int, long long>> filas; // year, amount in units
    // Stays 0 unless a disposal ends the schedule, even when the row limit stops it with value
    // still to depreciate.
    long long pendiente = 0;
};

// Rounding is symmetric around zero: 2.5 gives 3 and -2.5 gives -3. A negative argument can arise
// because the remainder carried from one year may be below zero.
long long Redondeo(long double x) { return x < 0 ? -std::llround(-x) : std::llround(x); }

// Works in whole units, so the rows and the remaining value add up exactly to the initial value.
// The percentages are taken by value because the loop extends its own copy while it runs.
Esperado Aparte(const QDate &comienzo, int motivo, const QDate &baja, long long valor,
                std::vector<double> porcentajes)
{
    Esperado e;
    long long resto = valor;
    long double devengado = 0;
    // Without a disposal the final year is 0, which no year of the loop matches, so neither the
    // prorating to the disposal date nor the early exit applies.
    const int anoFin = motivo ? baja.year() : 0;
    // Three things end the schedule: nothing left to depreciate, 101 rows written, or the disposal
    // year reached. A value of 0 gives no rows at all.
    for (int fila = 0, ano = comienzo.year(); resto != 0 && fila < 101; ++fila, ++ano) {
        // A year beyond the given percentages repeats the previous one, or takes 10 when that was
        // 0. With {10, 0} the rows go 10, 0, 10, 10 and so on.
        if (fila >= int(porcentajes.size()))
            porcentajes.push_back(fila > 0 && porcentajes[fila - 1] > 0 ? porcentajes[fila - 1]
                                                                        : 10);
        const double p = porcentajes[fila];
        long long cuota;
        const long double dias = QDate::isLeapYear(ano) ? 366 : 365;
        // A 100 is not a share of the initial value: it takes whatever remains, with no prorating
        // by days. 5,000 at {10, 100} gives 500 and then 4,500.
        if (p == 100)
            cuota = resto;
        else {
            // The share is taken from the initial value, not from what is left, so full years at
            // one percentage stay equal apart from rounding.
            const long double anual = (long double)p * valor / 100;
            if (ano == anoFin) {
                // A good disposed of in its first year counts from its start, not from 1 January.
                // From 15/03/2021 to 30/09/2021, both days included, there are 200 days:
                // 194,444.25 cents a year x 200 / 365 gives 106,545.
                const QDate desde = std::max(QDate(ano, 1, 1), comienzo);
                devengado += anual * (desde.daysTo(baja) + 1) / dias;
            } else if (ano == comienzo.year())
                devengado += anual * (comienzo.daysTo(QDate(ano, 12, 31)) + 1) / dias;
            else
                devengado += anual;
            // The accrued amount already includes the remainder of earlier years, and the cap
            // stops the last row from exceeding what is left. For 1,000.01 at 33.33 % from
            // 10/02/2022 the rows in cents are 29,678, 33,330, 33,330 and a capped 3,663.
            cuota = std::min(Redondeo(devengado), resto);
        }
        e.filas.push_back({ano, cuota});
        resto -= cuota;
        // What remains is the rounding difference, positive or negative, that goes into the next
        // year. Accruing 29,677.69 and writing 29,678 carries -0.31.
        devengado -= cuota;
        // The disposal closes the schedule in its own year whatever is left; that rest is the
        // pending value.
        if (ano == anoFin) {
            e.pendiente = resto;
            break;
        }
    }
    return e;
}

struct Caso {
    const char *porque;
    QDate comienzo;
    // 0 means no disposal, 1 a sale and 2 another reason. With 0 the disposal date is left null.
    int motivo;
    QDate baja;
    double valor; // in the currency
    TMoneda moneda;
    QStringList porcentajes;
    // Written by hand, so a mistake in the number of rows shared by the program and Aparte would
    // still show up.
    int filas; // expected number of rows
};

} // namespace

TEST(CalcularAmortizacion, EveryRowToTheCentAgainstAComputationApart)
{
    // Two of the counts are easy to misjudge. The good in pesetas has 292 days in its first year,
    // so 18,667 of a yearly 23,333.31, then thirteen full years and a last partial one: 15 rows.
    // At 0.5 % a year 101 rows cover just 5,050 of the 10,000, so it is the row limit that ends
    // the schedule.
    const std::vector<Caso> casos = {
        {"start 01/07 of a leap year: 184/366 of the year, nine of 1000, the rest last",
         F(2024, 7, 1),
         0,
         {},
         10000,
         moEuros,
         {QStringLiteral("10")},
         11},
        {"a \"100\" row takes everything left in its year",
         F(2023, 1, 1),
         0,
         {},
         5000,
         moEuros,
         {QStringLiteral("10"), QStringLiteral("100")},
         2},
        {"sold in the third year: the third row prorated to the disposal date",
         F(2020, 1, 1),
         1,
         F(2022, 6, 30),
         10000,
         moEuros,
         {QStringLiteral("10")},
         3},
        {"other reason in its first year",
         F(2021, 3, 15),
         2,
         F(2021, 9, 30),
         7777.77,
         moEuros,
         {QStringLiteral("25")},
         1},
        {"a 0 % row gives 0 and the following rows go on at 10 %",
         F(2023, 1, 1),
         0,
         {},
         1000,
         moEuros,
         {QStringLiteral("10"), QStringLiteral("0")},
         11},
        {"rounding remainders carried: 1/3 of the value each year",
         F(2022, 2, 10),
         0,
         {},
         1000.01,
         moEuros,
         {QStringLiteral("33,33")},
         4},
        {"a good in pesetas rounds to whole pesetas",
         F(2001, 3, 15),
         0,
         {},
         333333,
         moPesetas,
         {QStringLiteral("7")},
         15},
        {"empty percentage is 10", F(2019, 1, 1), 0, {}, 200, moEuros, {QString()}, 10},
        {"at 0,5 % the schedule stops at 101 rows",
         F(1990, 1, 1),
         0,
         {},
         10000,
         moEuros,
         {QStringLiteral("0,5")},
         101},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        TDatosAmortizacion d;
        d.Comienzo = c.comienzo;
        d.Motivo = c.motivo;
        d.Baja = c.baja;
        d.Valor = c.valor;
        d.Moneda = c.moneda;
        d.Porcentajes = c.porcentajes;
        const TCalendarioAmortizacion r = CalcularAmortizacion(d);
        // Euros are compared in cents and pesetas in whole pesetas, the steps to which each
        // currency is rounded.
        const double unidad = c.moneda == moEuros ? 100 : 1;
        std::vector<double> ps;
        // The texts carry a decimal comma, as in "33,33", and an empty one stands for 10; Aparte
        // gets plain numbers.
        for (const QString &p : c.porcentajes)
            ps.push_back(p.isEmpty() ? 10 : TextoAReal(p));
        // Rounding after the multiplication is needed because an amount such as 1000.01 has no
        // exact binary form, and cutting the decimals off could lose a cent.
        const Esperado e = Aparte(c.comienzo, c.motivo, c.baja, std::llround(c.valor * unidad), ps);
        ASSERT_TRUE(r.Valido);
        ASSERT_EQ(r.Filas.size(), c.filas);
        // Must stop the case on a mismatch, since the loop below uses the index of one list to
        // read the other.
        ASSERT_EQ(r.Filas.size(), qsizetype(e.filas.size()));
        for (qsizetype i = 0; i < r.Filas.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(r.Filas[i].Ano, e.filas[size_t(i)].first);
            // Converted back to whole units, the amounts are compared as integers, with no
            // tolerance.
            EXPECT_EQ(std::llround(r.Filas[i].Cuota * unidad), e.filas[size_t(i)].second);
        }
        EXPECT_EQ(std::llround(r.Pendiente * unidad), e.pendiente);
        // The result holds a percentage for each row, including those that were filled in beyond
        // the ones given.
        EXPECT_EQ(r.Porcentajes.size(), r.Filas.size());
    }
}

TEST(CalcularAmortizacion, ThePartsFiguresAndTheVariationOfWealth)
{
    // Reason and currency are left at their defaults, which the expected figures take to be no
    // disposal and euros.
    TDatosAmortizacion d;
    d.Comienzo = F(2024, 7, 1);
    d.Valor = 10000;
    d.Porcentajes = {QStringLiteral("10")};
    TCalendarioAmortizacion r = CalcularAmortizacion(d);
    ASSERT_EQ(r.Filas.size(), 11);
    EXPECT_DOUBLE_EQ(r.Filas[0].Cuota, 502.73); // 10.000 x 10 % x 184 / 366
    for (int i = 1; i <= 9; ++i)
        EXPECT_DOUBLE_EQ(r.Filas[i].Cuota, 1000);
    // What the other rows leave: 10,000 - 502.73 - 9 x 1,000. Since the first year was a partial
    // one, an eleventh row is needed.
    EXPECT_DOUBLE_EQ(r.Filas[10].Cuota, 497.27);
    EXPECT_EQ(r.Filas[10].Ano, 2034);

    // Sold on 30/06 of its third year for 8.500: 2.495,89 depreciated, 7.504,11 pending.
    d.Comienzo = F(2020, 1, 1);
    d.Motivo = 1;
    // 30 June is day 181 of 2022, so the third row is 1,000 x 181 / 365 = 495.89. The first year
    // starts on 1 January and counts in full.
    d.Baja = F(2022, 6, 30);
    r = CalcularAmortizacion(d);
    ASSERT_EQ(r.Filas.size(), 3);
    EXPECT_DOUBLE_EQ(r.Filas[2].Cuota, 495.89);
    EXPECT_DOUBLE_EQ(r.Pendiente, 7504.11);
    // On a sale the variation is the price less the pending value: 8,500 - 7,504.11. For the other
    // reason the price is ignored and the whole pending value is a loss, and without a disposal
    // the result is 0.
    EXPECT_DOUBLE_EQ(VariacionPatrimonial(1, 8500, r.Pendiente, moEuros), 995.89);
    EXPECT_DOUBLE_EQ(VariacionPatrimonial(2, 8500, r.Pendiente, moEuros), -7504.11);
    EXPECT_DOUBLE_EQ(VariacionPatrimonial(0, 8500, r.Pendiente, moEuros), 0);

    // A surcharge company depreciates base plus VAT.
    EXPECT_DOUBLE_EQ(ValorAmortizable(1000.05, 21, true, moEuros), 1210.06);
    // Without the surcharge flag the VAT stays out of the value. With it, 1,000.05 x 1.21 =
    // 1,210.0605 is rounded to the cent.
    EXPECT_DOUBLE_EQ(ValorAmortizable(1000.05, 21, false, moEuros), 1000.05);
    // Clears the reason and disposal date of the sale above, which would otherwise make the next
    // schedule invalid, as the disposal would precede the start.
    d = {};
    d.Comienzo = F(2023, 1, 1);
    d.Valor = ValorAmortizable(1000, 21, true, moEuros);
    d.Porcentajes = {QStringLiteral("10")};
    EXPECT_DOUBLE_EQ(CalcularAmortizacion(d).Filas[0].Cuota, 121);
}

TEST(CalcularAmortizacion, NoStartOrNoUsableDisposalDateGivesNoSchedule)
{
    // The same data are completed step by step, so each check differs from the previous one in a
    // single missing or unusable date.
    TDatosAmortizacion d;
    d.Valor = 1000;
    EXPECT_FALSE(CalcularAmortizacion(d).Valido); // no start
    d.Comienzo = F(2020, 5, 1);
    d.Motivo = 1;
    EXPECT_FALSE(CalcularAmortizacion(d).Valido); // sale without date
    d.Baja = F(2020, 4, 30);
    EXPECT_FALSE(CalcularAmortizacion(d).Valido); // disposal before the start
    // Disposal on the very day of the start is the earliest accepted one. Both ends count, which
    // gives one day and not zero.
    d.Baja = F(2020, 5, 1);
    const TCalendarioAmortizacion r = CalcularAmortizacion(d);
    ASSERT_TRUE(r.Valido);
    EXPECT_DOUBLE_EQ(r.Filas[0].Cuota, 0.27); // one day of 100 a year in a leap year
}

TEST(Linea, RoundTripsInBothFormsAndRefusesMoreThan200Characters)
{
    // In this form the first year stands before the "#" and groups of count, percentage and amount
    // follow. The years are implied: 1 + 8 + 1 rows run from 2005 to 2014.
    const QString ejemplo = QStringLiteral("2005#1/10/1234,56/8/10/2500/1/10/1265,44/");
    const QList<TFilaAmortizacion> filas = LeerLinea(ejemplo);
    ASSERT_EQ(filas.size(), 10);
    EXPECT_EQ(filas[0], (TFilaAmortizacion{2005, 10, 1234.56}));
    // Index 5 lies inside the group of eight, so its year comes from counting on from 2005.
    EXPECT_EQ(filas[5], (TFilaAmortizacion{2010, 10, 2500}));
    EXPECT_EQ(filas[9], (TFilaAmortizacion{2014, 10, 1265.44}));
    EXPECT_EQ(EscribirLinea(filas).value(), ejemplo);

    // The other form repeats the year in each row and has no "#". Both are read, but writing gives
    // the grouped form, where the equal rows of 1999 and 2000 become one group with a count of 2.
    const QString vieja = QStringLiteral("1999/12,5/125000/2000/12,5/125000/2001/100/750000/");
    const QList<TFilaAmortizacion> viejas = LeerLinea(vieja);
    ASSERT_EQ(viejas.size(), 3);
    EXPECT_EQ(viejas[2], (TFilaAmortizacion{2001, 100, 750000}));
    EXPECT_EQ(EscribirLinea(viejas).value(), QStringLiteral("1999#2/12,5/125000/1/100/750000/"));
    EXPECT_EQ(LeerLinea(EscribirLinea(viejas).value()), viejas);

    // The years just before and just after each schedule are included, since a lookup that is off
    // by one would fail there first. Empty or unreadable text gives no row instead of an error.
    const struct {
        QString linea;
        int ano;
        bool hay;
        double porcentaje, tope;
    } anos[] = {
        {ejemplo, 2004, false, 0, 0},
        {ejemplo, 2005, true, 10, 1234.56},
        {ejemplo, 2013, true, 10, 2500},
        {ejemplo, 2014, true, 10, 1265.44},
        {ejemplo, 2015, false, 0, 0},
        {vieja, 2000, true, 12.5, 125000},
        {vieja, 2002, false, 0, 0},
        {QString(), 2020, false, 0, 0},
        {QStringLiteral("basura"), 2020, false, 0, 0},
    };
    for (const auto &a : anos) {
        SCOPED_TRACE(a.linea.toStdString() + " " + std::to_string(a.ano));
        const auto f = AmortizacionDelAno(a.linea, a.ano);
        // Has to be fatal, because the checks below dereference the result when a row is expected.
        ASSERT_EQ(f.has_value(), a.hay);
        if (a.hay) {
            EXPECT_DOUBLE_EQ(f->Porcentaje, a.porcentaje);
            EXPECT_DOUBLE_EQ(f->Cuota, a.tope);
        }
    }

    // A hostile count does not build millions of rows.
    EXPECT_EQ(LeerLinea(QStringLiteral("2000#999999999/10/1/")).size(), 1000);
    // Year 9000 is far beyond the 1,000 rows that LeerLinea returns for this text, so the lookup
    // of a single year must not depend on that list.
    EXPECT_TRUE(AmortizacionDelAno(QStringLiteral("2000#999999999/10/1/"), 9000).has_value());

    // 101 rows of different amounts do not fit.
    QList<TFilaAmortizacion> largas;
    // Each amount differs from the one before, so no two rows can share a group. 101 groups such
    // as "1/1/100/" take 808 characters, far over the limit.
    for (int i = 0; i < 101; ++i)
        largas.append({2000 + i, 1, 100.0 + i});
    EXPECT_FALSE(EscribirLinea(largas).has_value());
    EXPECT_EQ(TextoDemasiadasLineas, QStringLiteral("Hay demasiadas líneas de amortización."));
    // An empty list is not a refusal: it gives an empty text that is present, unlike the missing
    // value of a schedule that is too long.
    EXPECT_EQ(EscribirLinea({}).value(), QString());
    EXPECT_EQ(NumeroLinea(12.5), QStringLiteral("12,5"));
    // Negative zero must lose its sign, or the stored text would hold "-0".
    EXPECT_EQ(NumeroLinea(-0.0), QStringLiteral("0"));
}

TEST(Linea, StrictReadingRefusesWhatTheLenientOneCutsShort)
{
    struct Caso {
        const char *linea;
        // Kept apart from the number of rows because an empty text is valid with no rows, while a
        // refused one has no list at all.
        bool valida;
        int filas;
    } casos[] = {
        {"", true, 0},
        {"2010#3/75/100,50/2/80/20/", true, 5},
        {"2011/75/100,5/2012/80/20/", true, 2},
        {"2010#3/75/100,50/2/80/", false, 0}, // a group cut short
        {"2010#0/75/1/", false, 0}, // a count below 1
        {"2010#x/75/1/", false, 0},
        {"2011/75/abc/", false, 0},
        {"2010#2000/10/1/", false, 0}, // more rows than any reader accepts
    };
    for (const Caso &c : casos) {
        // A single bad piece makes the whole text refused; the rows before it are not returned.
        const auto filas = LeerLineaEstricta(QString::fromLatin1(c.linea));
        EXPECT_EQ(filas.has_value(), c.valida) << c.linea;
        if (filas)
            EXPECT_EQ(filas->size(), c.filas) << c.linea;
    }
    const auto filas = LeerLineaEstricta(QStringLiteral("2010#3/75/100,50/2/80/20/"));
    ASSERT_TRUE(filas);
    // The third row closes the first group and the fourth opens the second, so the years must run
    // on from 2012 to 2013 across the boundary.
    EXPECT_EQ(filas->at(2), (TFilaAmortizacion{2012, 75, 100.5}));
    EXPECT_EQ(filas->at(3), (TFilaAmortizacion{2013, 80, 20}));
}
