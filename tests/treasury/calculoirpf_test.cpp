// The income-tax instalment (form 130): hand-made quarters to the cent, and generated years
// settled by the program and, apart, by a script over python3-dbfread.
#include "core/estado.h"
#include "platform/db/table.h"
#include "tests/treasury/documentos_prueba.h"
#include "treasury/amortizacion.h"
#include "treasury/calculoirpf.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>
#include <iostream>
#include <random>

#include <gtest/gtest.h>

using pruebas::Doc;
using pruebas::Documento;
using pruebas::Empresa;

namespace {

QDate F(int a, int m, int d) { return QDate(a, m, d); }
// Brings both sides of a comparison to whole cents, so the noise of binary fractions cannot tell
// equal amounts apart.
qint64 Centimos(double v) { return RedondearEntero(v * 100); }

// Quarters count from 0 to 3. Fields not set here keep their defaults; the cases below depend on
// counter sales being included and on an agricultural percentage of 2.
TEntradasIRPF Entradas(int ano, int trimestre)
{
    TEntradasIRPF e;
    e.Ano = ano;
    e.Trimestre = trimestre;
    return e;
}

// The schedule text of a good as the editor stores it.
QString Linea(const QDate &comienzo, double valor, const QString &porcentaje,
              TMoneda moneda = moEuros)
{
    TDatosAmortizacion d;
    d.Comienzo = comienzo;
    d.Valor = valor;
    d.Moneda = moneda;
    d.Porcentajes = {porcentaje};
    // Takes for granted that the schedule fits in the stored text, which holds for the constant
    // percentages used here because equal years are grouped.
    return EscribirLinea(CalcularAmortizacion(d).Filas).value();
}

} // namespace

TEST(TCalculoIRPF, MinoracionByYearQuarterAndYield)
{
    // From 2010 on, the expected values follow the yield multiplied by the quarters from the
    // current one to the year's end. In quarter 2 of 2011, 5,000 x 2 = 10,000, so (400 - 0.1 x
    // 2,000) / 4 = 50. For 2008 and 2009 the yield plays no part.
    const struct {
        int ano, trimestre;
        double rendimiento;
        TMoneda moneda;
        double esperada;
    } casos[] = {
        {2007, 1, 0, moEuros, 0},           {2008, 0, 0, moEuros, 0},
        {2008, 1, 0, moEuros, 200},         {2008, 2, 0, moEuros, 100},
        {2008, 3, 0, moEuros, 100},         {2009, 0, 99999, moEuros, 100},
        {2010, 0, 2000, moEuros, 100}, // 8.000 a year
        {2010, 0, 2500, moEuros, 50}, // 10.000 a year
        {2011, 2, 5000, moEuros, 50}, // 5.000 x 2 quarters left
        {2012, 0, 3000, moEuros, 0}, // exactly 12.000
        {2012, 0, 2999.99, moEuros, 0}, // (400 - 399,996) / 4 = 0,001
        {2012, 0, 3000.01, moEuros, 0}, // above 12.000
        {2013, 3, 9000.04, moEuros, 75}, // (400 - 100,004) / 4 = 74,999
        {2010, 0, 415965, moPesetas, 8319}, // 2.500 euros in pesetas: 50 euros
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.ano) + " " + std::to_string(c.trimestre) + " " +
                     std::to_string(c.rendimiento));
        EXPECT_DOUBLE_EQ(TCalculoIRPF::Minoracion(c.ano, c.trimestre, c.rendimiento, c.moneda),
                         c.esperada);
    }
}

TEST(TCalculoIRPF, AGoodStartedOnFirstJulyFallsInTheThirdAndFourthQuarters)
{
    const QString linea = Linea(F(2024, 7, 1), 10000, QStringLiteral("10"));
    // The figures below depend on this first row of 502.73, so the test stops here if the schedule
    // text changes.
    ASSERT_TRUE(linea.startsWith(QStringLiteral("2024#1/10/502,73/9/10/1000/")));
    std::array<double, 4> cuotas{};
    TEntradasIRPF e = Entradas(2024, 3);
    // The third quarter is 1,000 x 92 / 366 = 251.37. The fourth gets what the year's row still
    // allows, 502.73 - 251.37 = 251.36.
    TCalculoIRPF::Amortizar(e, F(2024, 7, 1), linea, 10000, 21, true, cuotas);
    // The 182 days before the start absorb the first two quarters' shares, bar a cent.
    EXPECT_DOUBLE_EQ(cuotas[0], 0);
    EXPECT_DOUBLE_EQ(cuotas[1], 0);
    EXPECT_DOUBLE_EQ(cuotas[2], 251.37);
    EXPECT_DOUBLE_EQ(cuotas[3], 251.36);
    EXPECT_DOUBLE_EQ(cuotas[2] + cuotas[3], 502.73); // the year's ceiling
    // The next year: the 1.000 by the quarters' days. Beyond the schedule, or before the start:
    // nothing.
    cuotas = {};
    // Quarters of 90, 91, 92 and 92 days: the first is 1,000 x 90 / 365 = 246.58. The four add up
    // to exactly 1,000, so the rounding differences do not pile up.
    e.Ano = 2025;
    TCalculoIRPF::Amortizar(e, F(2024, 7, 1), linea, 10000, 21, true, cuotas);
    EXPECT_EQ(cuotas, (std::array<double, 4>{246.58, 249.31, 252.06, 252.05}));
    // The schedule runs from 2024 to 2034, so these are the year before its first row and the year
    // after its last.
    for (const int ano : {2023, 2035}) {
        cuotas = {};
        e.Ano = ano;
        TCalculoIRPF::Amortizar(e, F(2024, 7, 1), linea, 10000, 21, true, cuotas);
        EXPECT_EQ(cuotas, (std::array<double, 4>{})) << ano;
    }
    // A ceiling below the share caps the year; a zero ceiling or no row gives nothing.
    cuotas = {};
    // The row for 2020 allows 300, although 10 % of 10,000 is 1,000. The first quarter takes 1,000
    // x 91 / 366 = 248.63, the second the 51.37 that remain, and the others nothing.
    e.Ano = 2020;
    TCalculoIRPF::Amortizar(e, F(2019, 1, 1), QStringLiteral("2019/10/100/2020/10/300/"), 10000, 21,
                            true, cuotas);
    EXPECT_EQ(cuotas, (std::array<double, 4>{248.63, 51.37, 0, 0}));
    cuotas = {};
    TCalculoIRPF::Amortizar(e, F(2019, 1, 1), QStringLiteral("2019#2/10/0/"), 10000, 21, true,
                            cuotas);
    EXPECT_EQ(cuotas, (std::array<double, 4>{}));
    // A good in pesetas shown in euros: each quarter converted and rounded.
    cuotas = {};
    // The year's 100,000 pesetas x 90 / 365 give 24,658, rounded in pesetas first and then divided
    // by 166.386.
    e.Ano = 2001;
    e.Trimestre = 0;
    TCalculoIRPF::Amortizar(e, F(2000, 1, 1), QStringLiteral("2000#5/10/100000/"), 1000000, 16,
                            false, cuotas);
    EXPECT_DOUBLE_EQ(cuotas[0], 148.2); // 24.658 pesetas
}

namespace {

// The documents are a function and not a list because they have to be written into a company that
// does not exist until the case runs.
struct CasoIRPF {
    const char *porque;
    std::function<void(Empresa &)> documentos;
    TEntradasIRPF entradas;
    std::function<void(const TResultadoIRPF &)> comprobar;
};

} // namespace

TEST(TCalculoIRPF, HandMadeQuartersToTheCent)
{
    const std::vector<CasoIRPF> casos = {
        {"coefficient on income",
         [](Empresa &e) {
             // The coefficient adds 5 % of the income to the expenses: 2,000 + 500 = 2,500. That
             // leaves 7,500, of which 20 % is 1,500.
             e.Ingreso(Doc(F(2024, 2, 1), 10000, 21));
             e.Gasto(Doc(F(2024, 2, 2), 2000, 21));
         },
         [] {
             // This function is called on the spot, which lets a case change a few fields within
             // the list.
             TEntradasIRPF x = Entradas(2024, 0);
             x.Coeficiente = 5;
             return x;
         }(),
         [](const TResultadoIRPF &r) {
             EXPECT_DOUBLE_EQ(r.Gastos, 2500);
             EXPECT_DOUBLE_EQ(r.Diferencia, 7500);
             EXPECT_DOUBLE_EQ(r.Veinte, 1500);
         }},
        {"coefficient on the difference",
         [](Empresa &e) {
             e.Ingreso(Doc(F(2024, 2, 1), 10000, 21));
             e.Gasto(Doc(F(2024, 2, 2), 2000, 21));
         },
         [] {
             TEntradasIRPF x = Entradas(2024, 0);
             x.Coeficiente = 5;
             x.SobreDiferencia = true;
             return x;
         }(),
         [](const TResultadoIRPF &r) {
             // Here the 5 % applies to income less expenses: 8,000 x 5 % = 400. The yield is 7,600
             // and 20 % of it is 1,520.
             EXPECT_DOUBLE_EQ(r.Gastos, 2400);
             EXPECT_DOUBLE_EQ(r.Veinte, 1520);
         }},
        {"2011: a yearly yield of 10.000 gives 50, kept while the cumulative yield stays low",
         [](Empresa &e) {
             // One document is reused with new dates. The one of August lies beyond the quarter
             // asked for and must not count.
             Documento d = Doc(F(2011, 2, 1), 2500, 18);
             e.Ingreso(d);
             d.fecha = F(2011, 5, 1);
             e.Ingreso(d);
             d.fecha = F(2011, 8, 1);
             d.base[0] = 7500;
             e.Ingreso(d);
         },
         Entradas(2011, 1),
         [](const TResultadoIRPF &r) {
             // Amounts run from January: 5,000 up to June gives 1,000, from which the 500 of the
             // first quarter are taken. The reduction of 50 then leaves 450.
             EXPECT_DOUBLE_EQ(r.Veinte, 1000);
             EXPECT_DOUBLE_EQ(r.Anteriores, 500);
             EXPECT_DOUBLE_EQ(r.Cuota, 500);
             EXPECT_DOUBLE_EQ(r.Minoracion, 50);
             EXPECT_DOUBLE_EQ(r.Resultado, 450);
         }},
        {"2011: a cumulative yield above 12.000 gives 0 from then on",
         [](Empresa &e) {
             Documento d = Doc(F(2011, 2, 1), 2500, 18);
             e.Ingreso(d);
             d.fecha = F(2011, 5, 1);
             e.Ingreso(d);
             d.fecha = F(2011, 8, 1);
             d.base[0] = 7500;
             e.Ingreso(d);
         },
         Entradas(2011, 3),
         [](const TResultadoIRPF &r) {
             // Up to September the income is 12,500 and 20 % of it is 2,500, already covered by
             // the earlier quarters. With no new income in the fourth there is nothing to pay.
             EXPECT_DOUBLE_EQ(r.Anteriores, 2500);
             EXPECT_DOUBLE_EQ(r.Cuota, 0);
             EXPECT_DOUBLE_EQ(r.Minoracion, 0);
             EXPECT_DOUBLE_EQ(r.Resultado, 0);
         }},
        {"2009: a first quarter's loss leaves 100 of negative results for the second",
         [](Empresa &e) {
             // The loss gives no instalment in the first quarter, but its reduction of 100 still
             // makes that result -100.
             e.Gasto(Doc(F(2009, 1, 5), 1000, 16));
             e.Ingreso(Doc(F(2009, 4, 5), 3000, 16));
         },
         Entradas(2009, 1),
         [](const TResultadoIRPF &r) {
             EXPECT_DOUBLE_EQ(r.Diferencia, 2000);
             EXPECT_DOUBLE_EQ(r.Cuota, 400);
             EXPECT_DOUBLE_EQ(r.Minoracion, 100);
             EXPECT_DOUBLE_EQ(r.DiferenciaIII, 300);
             EXPECT_DOUBLE_EQ(r.Negativos, 100);
             // 20 % of the cumulative 2,000 is 400. Less the reduction it is 300, and less the
             // first quarter's negative result 200.
             EXPECT_DOUBLE_EQ(r.Resultado, 200);
         }},
        {"2008: the first quarter has no reduction, the second 200",
         [](Empresa &e) { e.Ingreso(Doc(F(2008, 1, 5), 3000, 16)); }, Entradas(2008, 1),
         [](const TResultadoIRPF &r) {
             EXPECT_DOUBLE_EQ(r.Cuota, 0); // 600 paid in the first quarter
             EXPECT_DOUBLE_EQ(r.Minoracion, 200);
             // With no quota in the quarter the reduction alone makes the result negative, and it
             // is not cut off at 0.
             EXPECT_DOUBLE_EQ(r.Resultado, -200);
         }},
        {"agricultural at 2 %: invoices only, earlier payments set against the reduction",
         [](Empresa &e) {
             // The first quarter gives 5,000 x 2 % = 100, less 50 withheld. The reduction of 100
             // turns that 50 into -50, which is set off in the second quarter.
             Documento d = Doc(F(2009, 2, 1), 5000, 7);
             d.retenido = 50;
             e.Ingreso(d);
             d = Doc(F(2009, 5, 1), 10000, 7);
             d.retenido = 20;
             e.Ingreso(d);
             e.Gasto(Doc(F(2009, 5, 2), 99999, 7)); // never read
             e.Tique(Doc(F(2009, 5, 2), 99999, 7));
         },
         [] {
             TEntradasIRPF x = Entradas(2009, 1);
             x.Agricola = true;
             return x;
         }(),
         [](const TResultadoIRPF &r) {
             EXPECT_DOUBLE_EQ(r.Ingresos, 0);
             // This section counts the quarter's own invoices, 10,000, and not the 15,000 since
             // January. Then 200 - 20 = 180, less 100 is 80, and less the earlier 50 is 30.
             EXPECT_DOUBLE_EQ(r.IIIngresos, 10000);
             EXPECT_DOUBLE_EQ(r.IIPorcentaje, 200);
             EXPECT_DOUBLE_EQ(r.IIRetenciones, 20);
             EXPECT_DOUBLE_EQ(r.IICuota, 180);
             EXPECT_DOUBLE_EQ(r.DiferenciaIII, 80);
             EXPECT_DOUBLE_EQ(r.Negativos, 50);
             EXPECT_DOUBLE_EQ(r.Resultado, 30);
         }},
        {"surcharge company: taxes count with the bases; only \"Sí\" expenses; pending tickets",
         [](Empresa &e) {
             // Base, VAT and surcharge all count: 1,000 + 210 + 52 = 1,262. The expense of 100
             // likewise counts as 126.20.
             e.Ingreso(Doc(F(2024, 1, 5), 1000, 21, 5.2));
             e.Gasto(Doc(F(2024, 1, 6), 100, 21, 5.2));
             // Neither of these two kinds may reach the expenses, and 5,000 each would show at
             // once.
             for (const int deducible : {1, 2}) {
                 Documento d = Doc(F(2024, 1, 7), 5000, 21);
                 d.deducible = deducible;
                 e.Gasto(d);
             }
             e.Tique(Doc(F(2024, 1, 8), 100, 21));
             Documento facturado = Doc(F(2024, 1, 9), 700, 21);
             // A ticket already invoiced is left out of the counter sales, which stay at 100 + 21
             // = 121.
             facturado.facturado = true;
             e.Tique(facturado);
             Documento pesetas = Doc(F(2024, 1, 10), 10000, 21);
             pesetas.euro = false; // 60,10 + 12,62 (2.100 pesetas)
             e.Ingreso(pesetas);
         },
         [] {
             TEntradasIRPF x = Entradas(2024, 0);
             x.Recargo = true;
             return x;
         }(),
         [](const TResultadoIRPF &r) {
             EXPECT_DOUBLE_EQ(r.Ingresos, 1262 + 121 + 72.72);
             EXPECT_DOUBLE_EQ(r.Mostradores, 121);
             EXPECT_DOUBLE_EQ(r.Gastos, 126.2);
         }},
        {"counter sales off",
         [](Empresa &e) {
             e.Ingreso(Doc(F(2024, 1, 5), 1000, 21));
             e.Tique(Doc(F(2024, 1, 8), 100, 21));
         },
         [] {
             // With the option off the ticket disappears from the total income as well as from its
             // own figure.
             TEntradasIRPF x = Entradas(2024, 0);
             x.Mostradores = false;
             return x;
         }(),
         [](const TResultadoIRPF &r) {
             EXPECT_DOUBLE_EQ(r.Ingresos, 1000);
             EXPECT_DOUBLE_EQ(r.Mostradores, 0);
         }},
        {"the depreciation of the goods counts as expenses, a later good not at all",
         [](Empresa &e) {
             // There are no expense documents, so the expenses equal the depreciation. The good of
             // 2025 adds nothing to 2024.
             e.Ingreso(Doc(F(2024, 1, 5), 1000, 21));
             e.Bien(F(2024, 7, 1), 10000, 21, true,
                    Linea(F(2024, 7, 1), 10000, QStringLiteral("10")));
             e.Bien(F(2025, 1, 1), 10000, 21, true,
                    Linea(F(2025, 1, 1), 10000, QStringLiteral("10")));
         },
         Entradas(2024, 2),
         [](const TResultadoIRPF &r) {
             EXPECT_DOUBLE_EQ(r.Amortizaciones, 251.37);
             EXPECT_DOUBLE_EQ(r.Gastos, 251.37);
         }},
    };
    for (const CasoIRPF &c : casos) {
        SCOPED_TRACE(c.porque);
        // Each case gets a root of its own, created before the company that is written into it, so
        // no document passes from one case to the next.
        RaizDePrueba raiz;
        Empresa e;
        c.documentos(e);
        // Built after the documents are in the tables, since the calculation takes its figures
        // from them.
        TCalculoIRPF calculo(c.entradas);
        c.comprobar(calculo.Calcular());
    }
}

namespace {

// A year of documents drawn from a seed: pesetas, surcharges, every deductible kind, invoiced and
// pending tickets, withholdings on income, a first quarter of heavy expenses (negative results)
// and capital goods in both schedule forms, one started on 1 July of the year and one in pesetas.
void AnoGenerado(int ano, unsigned semilla, int escala)
{
    std::mt19937 azar(semilla);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    const QDate enero(ano, 1, 1);
    const int dias = enero.daysInYear();
    // The company comes first because its tables must exist before the loop opens them.
    Empresa e;
    for (const char *nombre : {"INGRESO1", "GASTOS1", "MOSTRAD1"}) {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QString::fromLatin1(nombre));
        t.open();
        const bool gasto = QLatin1String(nombre) == QLatin1String("GASTOS1");
        const bool tique = QLatin1String(nombre) == QLatin1String("MOSTRAD1");
        const bool ingreso = !gasto && !tique;
        const int numero = gasto ? 200 : tique ? 120 : 300;
        // Income and tickets are dated from 20 days before 1 January to 6 January of the next
        // year, so some fall outside the year and have to be filtered out. Half of the expenses
        // fall in its first 90 days.
        for (int n = 0; n < numero; ++n) {
            // Expenses crowd the first quarter.
            const QDate fecha =
                enero.addDays(gasto && n % 2 == 0 ? entre(0, 89) : entre(-20, dias + 5));
            const bool euro = entre(0, 9) != 0;
            t.append();
            t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
            // The number of groups is drawn once, in the loop's first clause; drawing it in the
            // condition would give a new limit at each turn.
            for (int i = 0, grupos = entre(1, 3); i < grupos; ++i) {
                // The scale is the highest base in euros, with cents. A scale of 500 gives up to
                // 500.00 euros, or up to 166 x 500 / 100 = 830 whole pesetas.
                const double base =
                    euro ? entre(1, 100 * escala) / 100.0 : entre(1, 166 * escala / 100);
                const double iva = QList<double>{21, 10, 4, 0}[entre(0, 3)];
                t.fieldByName(QStringLiteral("BASE%1").arg(i + 1)).setAsFloat(base);
                t.fieldByName(QStringLiteral("IVA%1").arg(i + 1)).setAsFloat(iva);
                // The surcharge is drawn for each base, so one document can mix bases with and
                // without it. It is 5.2 for any rate but 0, where it is 0.
                if (!tique && entre(0, 4) == 0)
                    t.fieldByName(QStringLiteral("RE%1").arg(i + 1)).setAsFloat(iva ? 5.2 : 0);
            }
            if (gasto)
                t.fieldByName(QStringLiteral("DEDUCIBLE")).setAsInteger(entre(0, 2));
            // About a third of the invoices carry a withholding, 15 % of the first base alone and
            // rounded in the document's currency.
            if (ingreso && entre(0, 2) == 0)
                t.fieldByName(QStringLiteral("RETENIDO"))
                    .setAsFloat(
                        RedondearImporte(euro ? moEuros : moPesetas,
                                         t.fieldByName(QStringLiteral("BASE1")).asFloat() * 0.15));
            if (tique)
                t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(entre(0, 2) == 0);
            t.post();
        }
    }
    e.Bien(F(ano, 7, 1), 10000, 21, true, Linea(F(ano, 7, 1), 10000, QStringLiteral("10")));
    // In its third year, with a decimal percentage, so the year under test is a full one in the
    // middle of the schedule.
    e.Bien(F(ano - 2, 3, 15), 4321.09, 21, true,
           Linea(F(ano - 2, 3, 15), 4321.09, QStringLiteral("12,5")));
    // The schedule is computed in pesetas as well, so its rows are whole pesetas that the
    // settlement has to convert.
    e.Bien(F(ano - 1, 10, 3), 1500000, 16, false,
           Linea(F(ano - 1, 10, 3), 1500000, QStringLiteral("20"), moPesetas));
    // The year's row allows 600, less than the 25 % share of 750, so the ceiling comes into play.
    e.Bien(F(ano - 1, 1, 1), 3000, 21, true,
           QStringLiteral("%1/25/750/%2/25/600/").arg(ano - 1).arg(ano)); // earlier form
    // This good, which starts a year later, and the next one, whose schedule text is empty, must
    // add nothing.
    e.Bien(F(ano + 1, 1, 1), 9999, 21, true, Linea(F(ano + 1, 1, 1), 9999, QStringLiteral("10")));
    e.Bien(F(ano, 2, 1), 800, 21, true, QString()); // no schedule
}

// The result is indexed first by settings, in the order given, and then by quarter from 0 to 3.
QJsonArray Independiente(int ano, const QJsonArray &ajustes)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/treasury/irpf_independiente.py"),
             QDir::cleanPath(DirDatos), QString::number(ano),
             QString::fromUtf8(QJsonDocument(ajustes).toJson(QJsonDocument::Compact))});
    // Neither check ends the test. After a failure the array may come back empty, so a caller must
    // check its size before indexing it.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

} // namespace

TEST(LiquidacionIRPF, EveryQuarterOfAGeneratedYearAgreesWithAnIndependentComputation)
{
    struct Ajuste {
        bool agricola;
        double coeficiente;
        bool diferencia;
        int porcentaje;
        bool mostradores, recargo;
    };
    // The position in this list ties the two computations together: the script gets the same
    // order, and its answers are looked up by the same index.
    const Ajuste ajustes[] = {
        {false, 0, false, 2, true, false}, {false, 5, false, 2, false, true},
        {false, 7, true, 2, true, false},  {true, 0, false, 2, true, false},
        {true, 0, false, 1, true, true},
    };
    QJsonArray json;
    // The coefficient goes as text, which lets the script read it as an exact decimal and not as a
    // binary fraction.
    for (const Ajuste &a : ajustes)
        json.append(QJsonObject{{"agricola", a.agricola},
                                {"coeficiente", QString::number(a.coeficiente)},
                                {"diferencia", a.diferencia},
                                {"porcentaje", a.porcentaje},
                                {"mostradores", a.mostradores},
                                {"recargo", a.recargo}});
    // 2008 and 2009 by their fixed reductions; 2011 and 2016 by the yield, small and large.
    for (const auto &[ano, escala] : {std::pair{2008, 500}, {2009, 300}, {2011, 40}, {2016, 150}}) {
        SCOPED_TRACE(ano);
        // A new root for each year keeps the tables of one year out of the next. The year also
        // serves as the seed, so the years differ in their documents.
        RaizDePrueba raiz;
        AnoGenerado(ano, unsigned(ano), escala);
        const QJsonArray esperado = Independiente(ano, json);
        // Fatal, because the loops below index this array by settings.
        ASSERT_EQ(esperado.size(), json.size());
        int conReduccion = 0, conNegativos = 0;
        // Each quarter is computed from scratch with its own inputs, so the earlier payments and
        // negative results must come from the tables and not from a previous turn of the loop.
        for (qsizetype n = 0; n < json.size(); ++n)
            for (int q = 0; q < 4; ++q) {
                SCOPED_TRACE(std::to_string(n) + " T" + std::to_string(q));
                const Ajuste &a = ajustes[n];
                TEntradasIRPF e = Entradas(ano, q);
                e.Agricola = a.agricola;
                e.Coeficiente = a.coeficiente;
                e.SobreDiferencia = a.diferencia;
                e.PorcentajeAgricola = a.porcentaje;
                e.Mostradores = a.mostradores;
                e.Recargo = a.recargo;
                TCalculoIRPF calculo(e);
                const TResultadoIRPF &r = calculo.Calcular();
                const QJsonObject x = esperado[n].toArray()[q].toObject();
                // Compares whole cents. A key that is absent from the script's answer reads as 0,
                // so the names here must match those of the script exactly.
                auto igual = [&](const char *clave, double valor) {
                    EXPECT_EQ(Centimos(valor), x.value(QLatin1String(clave)).toInteger()) << clave;
                };
                // The two kinds of activity fill different sections of the form, so each is
                // checked on its own figures. The lines from the sum to the result are common to
                // both.
                if (!a.agricola) {
                    igual("ingresos", r.Ingresos);
                    igual("mostradores", r.Mostradores);
                    igual("gastos", r.Gastos);
                    igual("amortizaciones", r.Amortizaciones);
                    igual("diferencia", r.Diferencia);
                    igual("veinte", r.Veinte);
                    igual("anteriores", r.Anteriores);
                    igual("retenciones", r.Retenciones);
                    igual("cuota", r.Cuota);
                } else {
                    igual("iiingresos", r.IIIngresos);
                    igual("iiporcentaje", r.IIPorcentaje);
                    igual("iiretenciones", r.IIRetenciones);
                    igual("iicuota", r.IICuota);
                }
                igual("suma", r.Suma);
                igual("minoracion", r.Minoracion);
                igual("diferenciaiii", r.DiferenciaIII);
                igual("negativos", r.Negativos);
                igual("resultado", r.Resultado);
                // Counts the quarters in which a reduction or a set-off took place, so that
                // agreement on zeros alone does not pass unnoticed.
                conReduccion += r.Minoracion != 0;
                conNegativos += r.Negativos != 0;
            }
        // The data reach the paths the year is meant to try.
        if (ano != 2016)
            EXPECT_GT(conReduccion, 0);
        // The quarters with negative results are printed but not required, as they depend on the
        // documents drawn.
        std::cout << ano << ": " << conReduccion << " quarters with a reduction, " << conNegativos
                  << " with negative results set off\n";
    }
}
