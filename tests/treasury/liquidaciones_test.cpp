// The VAT and withholding settlements' figures, to the cent, from tables written directly.
#include "core/empresaini.h"
#include "core/errores.h"
#include "core/estado.h"
#include "platform/text/inifile.h"
#include "tests/treasury/documentos_prueba.h"
#include "treasury/calculoiva.h"
#include "treasury/calculoretenciones.h"

#include <QFile>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using pruebas::Doc;
using pruebas::Documento;
using pruebas::Empresa;

namespace {

QDate F(int a, int m, int d) { return QDate(a, m, d); }

// One expected row of a rate table, in the order rate, base, tax.
struct Fila {
    double tipo, base, cuota;
};

// One settlement with its input and expected figures. The cases fill it by position, so a member
// added or moved here shifts the meaning of the bare numbers in every case below.
struct CasoIVA {
    const char *nombre;
    // Writes the case's documents into a company created just for it.
    std::function<void(Empresa &)> documentos;
    TEntradasIVA entradas;
    std::vector<Fila> devengado, recargo;
    double baseCorrientes, cuotaCorrientes, baseBienes, cuotaBienes;
    // A negative resultado means that deductible tax and carry-over exceed the tax charged.
    double exenta, compensar, resultado;
    // Last and with a default, so that cases without a carry-over can leave it out. At 0 nothing
    // is stored at all.
    double compensarAnterior = 0; // stored for the year before
};

// Quarters count from 0, so q = 2 is July to September.
TEntradasIVA Trimestre(int ano, int q, TMoneda moneda = moEuros)
{
    TEntradasIVA e;
    e.Ano = ano;
    e.Indice = q;
    e.Moneda = moneda;
    return e;
}

// Months count from 0 as well, so December is 11.
TEntradasIVA Mes(int ano, int m)
{
    TEntradasIVA e;
    e.Ano = ano;
    e.Mensual = true;
    e.Indice = m;
    return e;
}

// Rows are matched by position. In the cases below the expected order is that in which the rates
// first appear among the documents.
void ComprobarFilas(const TTablaTipos &t, const std::vector<Fila> &esperadas)
{
    ASSERT_EQ(t.Numero(), int(esperadas.size()));
    for (int i = 0; i < t.Numero(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(t.Huecos[i].Tipo, esperadas[i].tipo);
        EXPECT_DOUBLE_EQ(t.Huecos[i].Base, esperadas[i].base);
        EXPECT_DOUBLE_EQ(t.Huecos[i].Cuota, esperadas[i].cuota);
    }
}

} // namespace

TEST(TCalculoIVA, EveryFigureOfThePeriodToTheCent)
{
    const std::vector<CasoIVA> casos = {
        {"rates, surcharge, exempt base, tickets, deductible kinds",
         [](Empresa &e) {
             // The surcharge gets its own table: 5.2% of 100.10 is 5.2052, rounded to 5.21. It
             // adds to the tax charged but not to the 21% row.
             Documento f = Doc(F(2024, 1, 10), 100.10, 21, 5.2);
             f.base[1] = 33.33, f.iva[1] = 10;
             // A base at rate 0 goes to Exenta and makes no row in the rate table.
             f.base[2] = 50, f.iva[2] = 0; // exempt
             e.Ingreso(f);
             // The ticket joins the invoice's row: 100.10 + 10.05 = 110.15, whose 21% is 23.1315,
             // so 23.13.
             e.Tique(Doc(F(2024, 2, 3), 10.05, 21));
             Documento facturado = Doc(F(2024, 2, 4), 999, 21);
             facturado.facturado = true; // its invoice counts already
             e.Tique(facturado);
             e.Gasto(Doc(F(2024, 3, 1), 200, 21));
             Documento no = Doc(F(2024, 3, 2), 500, 21);
             // With 1 the expense counts nowhere: the current figures stay at the 200 and 42 of
             // the expense before it.
             no.deducible = 1;
             e.Gasto(no);
             Documento soloIva = Doc(F(2024, 3, 3), 60.05, 21);
             // With 2 the expense is expected under BaseBienes and CuotaBienes: 21% of 60.05 is
             // 12.6105, so 12.61. The result is then 31.67 charged less 54.61 deducted, or -22.94.
             soloIva.deducible = 2;
             e.Gasto(soloIva);
             e.Ingreso(Doc(F(2024, 4, 1), 1000, 21)); // next quarter
         },
         Trimestre(2024, 0),
         {{21, 110.15, 23.13}, {10, 33.33, 3.33}},
         {{5.2, 100.10, 5.21}},
         200,
         42,
         60.05,
         12.61,
         50,
         0,
         -22.94},
        {"the tax of a rate is rounded once on the period's base",
         [](Empresa &e) {
             // Rounding each document would give three times 0.01. The rate's whole base, 0.15,
             // gives 0.015 and so 0.02.
             for (int i = 0; i < 3; ++i)
                 e.Ingreso(Doc(F(2024, 5, 1 + i), 0.05, 10));
             e.Ingreso(Doc(F(2024, 5, 9), 0.50, 21)); // 0,105 goes away from zero
         },
         Trimestre(2024, 1),
         {{10, 0.15, 0.02}, {21, 0.50, 0.11}},
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         0.13},
        {"expense surcharge is deductible, each addend rounded",
         [](Empresa &e) {
             // Each document yields 2.63, so two make 5.26. Rounding only the sum, 5.2662, would
             // give 5.27.
             e.Gasto(Doc(F(2024, 7, 1), 10.05, 21, 5.2)); // 2,1105 + 0,5226: 2,11 + 0,52
             e.Gasto(Doc(F(2024, 7, 2), 10.05, 21, 5.2));
         },
         Trimestre(2024, 2),
         {},
         {},
         20.10,
         5.26,
         0,
         0,
         0,
         0,
         -5.26},
        {"carry-over 100, then +60 and -30, leaves 70 for the third quarter",
         [](Empresa &e) {
             // The stored 100 falls to 40 after the first quarter and rises to 70 after the
             // second. The third has no documents, so its result is just that amount with a minus
             // sign.
             e.Ingreso(Doc(F(2024, 2, 1), 600, 10)); // Q1 +60
             e.Gasto(Doc(F(2024, 5, 1), 300, 10)); // Q2 -30
         },
         Trimestre(2024, 2),
         {},
         {},
         0,
         0,
         0,
         0,
         0,
         70,
         -70,
         100},
        {"a carry-over spent by earlier periods stays at 0",
         [](Empresa &e) {
             // The 200 due uses up the whole 100, and the balance stops at 0 instead of going
             // negative. The further +10 leaves it there.
             e.Ingreso(Doc(F(2024, 2, 1), 2000, 10)); // Q1 +200
             e.Ingreso(Doc(F(2024, 5, 1), 100, 10)); // Q2 +10
         },
         Trimestre(2024, 2),
         {},
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         100},
        {"the fourth quarter ends on 1 January",
         [](Empresa &e) {
             // The end of the period is exclusive: 31 December counts and the next day does not.
             // The September document only enters the carry-over, where a positive quarter leaves
             // nothing.
             e.Ingreso(Doc(F(2024, 12, 31), 100, 21));
             e.Ingreso(Doc(F(2025, 1, 1), 100, 21));
             e.Ingreso(Doc(F(2024, 9, 30), 100, 4)); // Q3
         },
         Trimestre(2024, 3),
         {{21, 100, 21}},
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         21},
        {"December ends on 1 January",
         [](Empresa &e) {
             // The month that crosses the year must cut at the same point as the fourth quarter.
             e.Ingreso(Doc(F(2024, 12, 31), 100, 21));
             e.Ingreso(Doc(F(2025, 1, 1), 100, 21));
             e.Ingreso(Doc(F(2024, 11, 30), 10, 21)); // November: +2,10, nothing to carry
         },
         Mes(2024, 11),
         {{21, 100, 21}},
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         21},
        {"an exempt base of an earlier period counts nowhere",
         [](Empresa &e) {
             // The January base must reach neither this quarter's Exenta nor the carry-over,
             // leaving only the 40 of April.
             e.Ingreso(Doc(F(2024, 1, 15), 300, 0));
             e.Ingreso(Doc(F(2024, 4, 15), 40, 0));
         },
         Trimestre(2024, 1),
         {},
         {},
         0,
         0,
         0,
         0,
         40,
         0,
         0},
        {"the third quarter of 2012 merges 18 into 21 at the mean rate, and 8 into 10",
         [](Empresa &e) {
             // The merged rate is the joint tax over the joint base: 18 + 21 on 200 gives 19.5%.
             // The surcharges merge in the same way, 4 + 5.2 on 200 giving 4.6%.
             e.Ingreso(Doc(F(2012, 8, 1), 100, 18, 4));
             e.Ingreso(Doc(F(2012, 9, 1), 100, 21, 5.2));
             e.Ingreso(Doc(F(2012, 8, 2), 100, 8));
             // Unequal bases show that the mean is weighted: 8 + 30 on 400 is 9.5%, where a plain
             // average would be 9%.
             e.Ingreso(Doc(F(2012, 9, 2), 300, 10));
         },
         Trimestre(2012, 2),
         {{19.5, 200, 39}, {9.5, 400, 38}},
         {{4.6, 200, 9.2}},
         0,
         0,
         0,
         0,
         0,
         0,
         86.2},
        {"the second quarter of 2012 keeps its rates apart",
         [](Empresa &e) {
             // The same old rates as in the merging case, but a quarter earlier, so each must keep
             // its own row.
             e.Ingreso(Doc(F(2012, 5, 1), 100, 18));
             e.Ingreso(Doc(F(2012, 5, 2), 100, 8));
         },
         Trimestre(2012, 1),
         {{18, 100, 18}, {8, 100, 8}},
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         26},
        {"euro documents shown in pesetas",
         [](Empresa &e) {
             // Pesetas have no decimals, so amounts round to whole units: 16% of 16639 is 2662.24,
             // shown as 2662, and 2662 - 266 leaves 2396.
             e.Ingreso(Doc(F(2001, 2, 1), 100, 16)); // 16.638,6 -> 16.639
             e.Gasto(Doc(F(2001, 2, 2), 10, 16)); // 1.663,86 -> 1.664; 1,6 -> 266,2176 -> 266
         },
         Trimestre(2001, 0, moPesetas),
         {{16, 16639, 2662}},
         {},
         1664,
         266,
         0,
         0,
         0,
         0,
         2396},
        {"peseta documents shown in euros",
         [](Empresa &e) {
             // The tax charged comes from the converted base: 16% of 60.10 is 9.616, so 9.62.
             Documento f = Doc(F(2001, 2, 1), 10000, 16); // 60,101... -> 60,10
             // Marks the amounts as pesetas, which are converted at 166.386 to the euro.
             f.euro = false;
             e.Ingreso(f);
             Documento g = Doc(F(2001, 2, 2), 5000, 16); // 30,05 and 4,81 (800 pesetas)
             g.euro = false;
             e.Gasto(g);
         },
         Trimestre(2001, 0),
         {{16, 60.10, 9.62}},
         {},
         30.05,
         4.81,
         0,
         0,
         0,
         0,
         4.81},
        {"capital goods up to 2008, in the period of their start of use",
         [](Empresa &e) {
             // Only this one falls in the first quarter. The other two must stay out of its
             // figures, and the one from 2007 must not turn into a carry-over either.
             e.Bien(F(2008, 2, 1), 1000, 16);
             e.Bien(F(2008, 5, 1), 1000, 16); // Q2
             e.Bien(F(2007, 12, 31), 1000, 16); // the year before
         },
         Trimestre(2008, 0),
         {},
         {},
         0,
         0,
         1000,
         160,
         0,
         0,
         -160},
        {"capital goods are not read from 2009",
         [](Empresa &e) { e.Bien(F(2009, 2, 1), 1000, 16); },
         Trimestre(2009, 0),
         {},
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         0},
    };
    for (const CasoIVA &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new root and company for each case keep the documents and the stored carry-over of one
        // from reaching the next.
        RaizDePrueba raiz;
        Empresa empresa;
        c.documentos(empresa);
        // Must precede Calcular, which reads the amount kept under the year before the one being
        // settled.
        if (c.compensarAnterior != 0)
            GuardarCompensacion(c.entradas.Ano - 1, c.compensarAnterior);
        TCalculoIVA calculo(c.entradas);
        const TResultadoIVA &r = calculo.Calcular();
        ComprobarFilas(r.Devengado, c.devengado);
        ComprobarFilas(r.Recargo, c.recargo);
        EXPECT_DOUBLE_EQ(r.BaseCorrientes, c.baseCorrientes);
        EXPECT_DOUBLE_EQ(r.CuotaCorrientes, c.cuotaCorrientes);
        EXPECT_DOUBLE_EQ(r.BaseBienes, c.baseBienes);
        EXPECT_DOUBLE_EQ(r.CuotaBienes, c.cuotaBienes);
        EXPECT_DOUBLE_EQ(r.Exenta, c.exenta);
        EXPECT_DOUBLE_EQ(r.Compensar, c.compensar);
        EXPECT_DOUBLE_EQ(r.Resultado, c.resultado);
        // Diferencia leaves the carry-over out: in the case that carries 70 it is 0 while
        // Resultado is -70.
        EXPECT_DOUBLE_EQ(r.Diferencia, r.TotalDevengado - r.TotalDeducible);
    }
}

// The table holds six rates, and that many can be calculated but not presented. One more makes
// Calcular throw rather than drop or merge a rate.
TEST(TCalculoIVA, SixRatesAreNotPresentableAndASeventhStops)
{
    RaizDePrueba raiz;
    Empresa empresa;
    // The loop variable serves as both day and rate, giving six distinct rates from 1 to 6.
    for (int i = 1; i <= 6; ++i)
        empresa.Ingreso(Doc(F(2024, 1, i), 10, i));
    TCalculoIVA seis(Trimestre(2024, 0));
    EXPECT_EQ(seis.Calcular().Devengado.Numero(), 6);
    EXPECT_FALSE(seis.Resultado().Presentable());

    // Added to the same company, so a new calculation over the quarter finds all seven rates.
    empresa.Ingreso(Doc(F(2024, 2, 1), 10, 7));
    TCalculoIVA siete(Trimestre(2024, 0));
    try {
        siete.Calcular();
        // Without this the test would pass when nothing is thrown, since the check on the message
        // sits in the handler.
        FAIL() << "a seventh rate was accepted";
    } catch (const EQuantoria &e) {
        // The text tells this stop apart from any other EQuantoria.
        EXPECT_EQ(e.mensaje(), TextoDemasiadosTipos);
    }
}

TEST(TCalculoIVA, MergeKeepsTheNewRateWhenTheMeanFallsOutside)
{
    // A base without tax would pull the mean below the old rate.
    TTablaTipos t;
    // The merge is tried on a bare table, with no company or files. Rows are added in this order,
    // so 18 is at index 0 and 21 at index 1.
    TCalculoIVA::AcumularTipo(t, 18, 100);
    TCalculoIVA::AcumularTipo(t, 21, 100);
    // The taxes are set by hand to force the odd mean: 21 on a joint base of 200 is 10.5%, below
    // both rates. The merged row must then take 21 and still keep the whole base.
    t.Huecos[0].Cuota = 0;
    t.Huecos[1].Cuota = 21;
    TCalculoIVA::FusionarTipos(t, 18, 21);
    ASSERT_EQ(t.Numero(), 1);
    EXPECT_DOUBLE_EQ(t.Huecos[0].Tipo, 21);
    EXPECT_DOUBLE_EQ(t.Huecos[0].Base, 200);
    // Only one of the two rates: nothing moves.
    TCalculoIVA::FusionarTipos(t, 8, 10);
    EXPECT_EQ(t.Numero(), 1);
    // A zero base is ignored.
    TCalculoIVA::AcumularTipo(t, 4, 0);
    EXPECT_EQ(t.Numero(), 1);
}

TEST(Compensacion, IsWrittenAsItsOwnKeyAndSurvivesAnotherWorkstationsSave)
{
    RaizDePrueba raiz;
    // Another workstation read the file before our write and saves its own key after it.
    text::IniFile otro(FicheroEmpresaIni());
    // The text uses a decimal comma, at most two decimals, no trailing zeros and no thousands
    // separator. An amount that rounds to nothing is written as "0", without a minus sign.
    const struct {
        double importe;
        const char *texto;
    } casos[] = {{70, "70"}, {70.5, "70,5"}, {1234.567, "1234,57"}, {-0.001, "0"}, {0, "0"}};
    for (const auto &c : casos) {
        GuardarCompensacion(2011, c.importe);
        // A new IniFile is opened for each check, so the text comes from what was saved and not
        // from an object already in memory.
        EXPECT_EQ(text::IniFile(FicheroEmpresaIni())
                      .readString(QStringLiteral("Zareroz"), QStringLiteral("Compensar 2011")),
                  QString::fromUtf8(c.texto));
    }
    GuardarCompensacion(2011, 70.5);
    // otro still holds the file as it was before the carry-over was written. Its save must add
    // only its own key, because writing back its whole old copy would lose Compensar 2011.
    otro.writeString(QStringLiteral("Funcionamiento"), QStringLiteral("Otra"), QStringLiteral("1"));
    ASSERT_TRUE(otro.updateFile());
    EXPECT_DOUBLE_EQ(LeerCompensacion(2011), 70.5);
    // A year that was never stored reads as 0, not as an error.
    EXPECT_DOUBLE_EQ(LeerCompensacion(2010), 0);
}

TEST(Compensacion, AStoredTextThatIsNoNumberStopsTheSettlement)
{
    RaizDePrueba raiz;
    Empresa empresa;
    text::IniFile ini(FicheroEmpresaIni());
    // The key is for 2023 because the settlement of 2024 takes its carry-over from there.
    ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Compensar 2023"),
                    QStringLiteral("cien"));
    ASSERT_TRUE(ini.updateFile());
    TCalculoIVA calculo(Trimestre(2024, 0));
    // The company has no documents, so the bad text alone must stop the calculation. Reading it as
    // 0 would silently lose an amount to compensate.
    EXPECT_THROW(calculo.Calcular(), EQuantoria);
}

// ---- Withholdings ----

namespace {

// An expense with a withholding. Its 21% VAT never enters the expected bases, which are sums of
// base alone.
Documento Gasto(const QDate &fecha, double base, int epigrafe, double retenido,
                const QString &nombre)
{
    Documento d = Doc(fecha, base, 21);
    d.epigrafe = epigrafe;
    d.retenido = retenido;
    d.nombre = nombre;
    return d;
}

// Arbitrary headings handed to the calculation through its input. Heading 5, used below, is
// neither of them.
constexpr int kSueldos = 2, kAlquileres = 3;

} // namespace

TEST(TCalculoRetenciones, GroupsPayeesBasesAndWithholdingsOfThePeriod)
{
    RaizDePrueba raiz;
    Empresa e;
    // A wage counts even with nothing withheld: its 1500 is part of the expected 4200.55.
    e.Gasto(Gasto(F(2024, 1, 31), 1500, kSueldos, 0, QStringLiteral("Ana"))); // wage, nothing held
    // Names differing only in case are one payee, listed with the spelling met first.
    e.Gasto(Gasto(F(2024, 2, 28), 1500.55, kSueldos, 225.08, QStringLiteral("ANA")));
    e.Gasto(Gasto(F(2024, 2, 28), 1200, kSueldos, 180, QStringLiteral("Luis")));
    // An expense under neither heading goes to the second group only if something was withheld, so
    // this one enters and the next does not.
    e.Gasto(Gasto(F(2024, 3, 1), 800, 5, 120, QStringLiteral("Gestoría"))); // professional
    e.Gasto(Gasto(F(2024, 3, 2), 80, 5, 0, QStringLiteral("Papelería"))); // nothing held
    // Rentals stay out of both groups of the first form and are settled by the second.
    e.Gasto(Gasto(F(2024, 3, 5), 600, kAlquileres, 114, QStringLiteral("Casero")));
    e.Gasto(Gasto(F(2024, 3, 6), 600, kAlquileres, 114, QStringLiteral("casero")));
    e.Gasto(Gasto(F(2024, 3, 7), 50, kAlquileres, 0, QStringLiteral("Trastero"))); // not held
    e.Gasto(Gasto(F(2024, 4, 1), 999, kSueldos, 99, QStringLiteral("Abril")));
    Documento pesetas = Gasto(F(2024, 3, 8), 10000, 5, 1500, QStringLiteral("Perito"));
    pesetas.euro = false; // 60,10 and 9,02 (9,0152)
    e.Gasto(pesetas);

    TEntradasRetenciones r111;
    r111.Ano = 24; // two digits: 2024
    r111.EpigrafeSueldos = kSueldos;
    r111.EpigrafeAlquileres = kAlquileres;
    TCalculoRetenciones m111(r111);
    m111.Calcular();
    EXPECT_EQ(m111.Ano(), 2024);
    const auto &g = m111.Grupos();
    // The third Ana/ANA/Luis document adds an amount but no new payee: 225.08 + 180 gives the
    // 405.08 held.
    EXPECT_EQ(g[0].Perceptores, (QStringList{"Ana", "Luis"}));
    EXPECT_DOUBLE_EQ(g[0].Base, 4200.55);
    EXPECT_DOUBLE_EQ(g[0].Retenido, 405.08);
    EXPECT_EQ(g[1].Perceptores, (QStringList{"Gestoría", "Perito"}));
    EXPECT_DOUBLE_EQ(g[1].Base, 860.10);
    // 120 plus the converted 9.02. Together with the 405.08 of wages it makes the 534.10 below.
    EXPECT_DOUBLE_EQ(g[1].Retenido, 129.02);
    EXPECT_DOUBLE_EQ(m111.TotalRetenido(), 534.10);

    TEntradasRetenciones r115 = r111;
    r115.DosGrupos = false;
    TCalculoRetenciones m115(r115);
    m115.Calcular();
    // Both spellings of the landlord merge, and Trastero is left out because a rental needs a
    // withholding to count here.
    EXPECT_EQ(m115.Grupos()[0].Perceptores, QStringList{"Casero"}); // one landlord
    EXPECT_DOUBLE_EQ(m115.Grupos()[0].Base, 1200);
    EXPECT_DOUBLE_EQ(m115.Grupos()[0].Retenido, 228);
    EXPECT_TRUE(m115.Grupos()[1].Perceptores.isEmpty());

    // No wages heading: the professionals are still settled.
    TEntradasRetenciones sin = r111;
    // No document has heading 10, so the former wages are judged like any other expense and need a
    // withholding to enter.
    sin.EpigrafeSueldos = 10;
    TCalculoRetenciones m(sin);
    m.Calcular();
    EXPECT_TRUE(m.Grupos()[0].Perceptores.isEmpty());
    // The unheld wage of Ana drops out, so the spelling kept is now ANA. The names come sorted,
    // not in the order written, where Luis precedes Gestoría.
    EXPECT_EQ(m.Grupos()[1].Perceptores, (QStringList{"ANA", "Gestoría", "Luis", "Perito"}));
}

TEST(TCalculoRetenciones, PeriodsAndTwoDigitYears)
{
    // Two-digit years up to at least 89 belong to the 2000s, while 95 means 1995. The end is the
    // first day after the period, so the last period of a year ends in the next one.
    const struct {
        int ano;
        bool mensual;
        int indice;
        QDate inicio, fin;
    } casos[] = {
        {12, false, 0, F(2012, 1, 1), F(2012, 4, 1)},
        {89, false, 3, F(2089, 10, 1), F(2090, 1, 1)},
        {95, true, 11, F(1995, 12, 1), F(1996, 1, 1)},
        {2024, true, 1, F(2024, 2, 1), F(2024, 3, 1)},
    };
    for (const auto &c : casos) {
        TEntradasRetenciones e;
        e.Ano = c.ano;
        e.Mensual = c.mensual;
        e.Indice = c.indice;
        // The constructor alone fixes the dates: no Calcular is called and no company is set up.
        TCalculoRetenciones calculo(e);
        EXPECT_EQ(calculo.InicioPeriodo(), c.inicio) << c.ano;
        EXPECT_EQ(calculo.FinPeriodo(), c.fin) << c.ano;
    }
}
