// Form 390's computation on small companies, one case per behaviour of the boxes, and the chain
// of dependent values on the boxes' model.
#include "tests/taxforms/vorm390/empresa390.h"
#include "platform/text/inifile.h"
#include "taxforms/vorm390/calculo390.h"

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

using pruebas390::D;
using pruebas390::Documento;
using pruebas390::Empresa390;

namespace {

// Records dated in Y - 1 and Y + 1 test the limits of the year, and the balance carried in is
// stored under the key of Y - 1, "Compensar 2011".
constexpr int Y = 2012;
// The month alone picks the quarter a record falls in: Fecha(2) is in the first, Fecha(11) in the
// fourth.
QDate Fecha(int mes, int dia = 10) { return QDate(Y, mes, dia); }

// One row is one company built from nothing. Only the boxes named in esperado are compared, so a
// box left out of a row is not checked there.
struct Caso {
    const char *porque;
    std::function<void(Empresa390 &)> datos;
    QString compensarAnterior; // "Compensar 2011", empty: no settings file
    // This is what the callback returns if it is called; a row can set it to true and still expect
    // no question at all.
    bool tiques; // the answer to the ticket question
    std::vector<std::pair<const char *, double>> esperado;
    int preguntas = -1; // how many times the ticket question is asked (-1: not checked)
    bool falla = false;
};

// The callback keeps the pointer and not a copy of the counter, so the caller's int has to outlive
// the returned inputs.
TEntradas390 Entradas(const QString &ini, bool tiques, int *preguntas)
{
    TEntradas390 e;
    e.DirDatos = DirDatos;
    // Must match the activity digit with which Empresa390 creates its tables, INGRESO1, GASTOS1,
    // MOSTRAD1 and BIENES1.
    e.Digito = QLatin1Char('1');
    e.Ano = Y;
    e.FicheroIni = ini;
    e.PreguntarTiques = [tiques, preguntas] {
        ++*preguntas;
        return tiques;
    };
    return e;
}

} // namespace

TEST(Calcular390, FillsEachBoxAsTheStoredDocumentsGiveIt)
{
    const std::vector<Caso> casos = {
        {"21 % and 10 % in Q1 and 21 % in Q4: one 21 % box, quarterly slots apart",
         [](Empresa390 &e) {
             // The two 21 % lines fall in different quarters and still end in one box: 1000 + 500
             // = 1500, with a quota of 315. The 10 % line adds 20, which gives 335 to pay.
             e.Ingreso(D(Fecha(1), 1000, 21));
             e.Ingreso(D(Fecha(2), 200, 10));
             e.Ingreso(D(Fecha(11), 500, 21));
         },
         {},
         false,
         {{"ROB5", 1500},
          {"ROC5", 315},
          {"ROB4", 200},
          {"ROC4", 20},
          {"VO1", 1700},
          {"EditTotIng", 335},
          {"LabelCuota1", 335},
          {"LabelRG", 335}}},
        {"a 16 % line counts in VO1 and the settlement but in no rate box",
         [](Empresa390 &e) { e.Ingreso(D(Fecha(3), 1000, 16)); },
         {},
         false,
         {{"ROB1", 0},
          {"ROB3", 0},
          {"ROB5", 0},
          {"VO1", 1000},
          {"EditTotIng", 160},
          {"LabelCuota1", 0}}},
        {"six rates in one quarter pass",
         [](Empresa390 &e) {
             // Six lines of 100 make VO1 600, while the five rate boxes checked account for 500 of
             // it. Together with the seven-rate test below, this fixes the limit at six different
             // rates in a quarter.
             for (double t : {4, 7, 8, 10, 18, 21})
                 e.Ingreso(D(Fecha(4), 100, t));
         },
         {},
         false,
         {{"ROB1", 100}, {"ROB2", 100}, {"ROB3", 100}, {"ROB4", 100}, {"ROB5", 100}, {"VO1", 600}}},
        {"166386 pesetas are exactly 1.000,00 euros",
         [](Empresa390 &e) {
             // At 166.386 pesetas to the euro, 166386 / 166.386 = 1000. D leaves euro set, so the
             // flag is cleared before the record is written.
             Documento d = D(Fecha(5), 166386, 21);
             d.euro = false;
             e.Ingreso(d);
         },
         {},
         false,
         {{"ROB5", 1000}, {"ROC5", 210}}},
        {"exempt lines go to VO3, surcharge to its own rate and VO9",
         [](Empresa390 &e) {
             // A zero rate is what makes a line exempt. The surcharges are 52 and 0.5, and VO9
             // adds only the bases that bear one, 1000 + 100. LabelCuota2 is ordinary quota plus
             // surcharge: 210 + 4 + 52 + 0.5 = 266.5.
             e.Ingreso(D(Fecha(6), 300));
             e.Ingreso(D(Fecha(6), 1000, 21, 5.2));
             e.Ingreso(D(Fecha(6), 100, 4, 0.5));
         },
         {},
         false,
         {{"VO3", 300},
          {"RQB5", 1000},
          {"RQC5", 52},
          {"RQB1", 100},
          {"RQC1", 0.5},
          {"VO9", 1100},
          {"LabelCuota2", 266.5}}},
        {"DEDUCIBLE 1 changes nothing; 0 current goods; 2 capital goods and BIENES unread",
         [](Empresa390 &e) {
             // The base of 5000 would stand out in any box if this record were counted. The next
             // expense keeps the default 0 and gives 21, the capital good gives 210, and 21 + 210
             // = 231 is left in the company's favour.
             Documento no = D(Fecha(2), 5000, 21);
             no.deducible = 1;
             e.Gasto(no);
             e.Gasto(D(Fecha(2), 100, 21));
             Documento inv = D(Fecha(8), 1000, 21);
             inv.deducible = 2;
             e.Gasto(inv);
             // An expense marked 2 already exists, so this record must not reach BDB2, which stays
             // at 1000.
             e.Bien(Fecha(9), 7777, 21);
         },
         {},
         false,
         {{"BDB1", 100},
          {"BDC1", 21},
          {"BDB2", 1000},
          {"BDC2", 210},
          {"LabelCuota3", 231},
          {"LabelRG", -231},
          {"EditADev", 231},
          {"EditTotIng", 0}}},
        {"BIENES when no expense is a capital good, by the quarter of FCOMIENZO",
         [](Empresa390 &e) {
             // No expense is a capital good here, so BDB2 is filled from this table. The next two
             // records lie one day outside the year at either end and must not count. Sale and
             // purchase share the third quarter: 630 - 420 = 210 to pay.
             e.Bien(Fecha(9), 2000, 21);
             e.Bien(QDate(Y - 1, 12, 31), 9999, 21);
             e.Bien(QDate(Y + 1, 1, 1), 9999, 21);
             e.Ingreso(D(Fecha(7), 3000, 21));
         },
         {},
         false,
         {{"BDB2", 2000}, {"BDC2", 420}, {"EditTotIng", 210}, {"EditADev", 0}}},
        {"no ticket in the year: no question",
         [](Empresa390 &e) {
             // Both tickets lie outside the year, so the question is expected 0 times even though
             // the row's answer would be Yes.
             e.Tique(D(QDate(Y - 1, 6, 1), 100, 21));
             e.Tique(D(QDate(Y + 1, 1, 1), 100, 21));
         },
         {},
         true,
         {{"ROB5", 0}},
         0},
        {"tickets counted on Yes, invoiced ones left out, exempt ones to VO3",
         [](Empresa390 &e) {
             // Three tickets in the year still mean a single question. If the invoiced one were
             // counted, ROB5 would be 1000 instead of 100.
             e.Tique(D(Fecha(1), 100, 21));
             Documento f = D(Fecha(1), 900, 21);
             f.facturado = true;
             e.Tique(f);
             e.Tique(D(Fecha(2), 50));
         },
         {},
         true,
         {{"ROB5", 100}, {"VO3", 50}},
         1},
        {"tickets left out on No",
         [](Empresa390 &e) { e.Tique(D(Fecha(1), 100, 21)); },
         {},
         false,
         {{"ROB5", 0}, {"VO3", 0}},
         1},
        {"carried 100 and results 150, -30, 20, 40: 80 paid, nothing left",
         [](Empresa390 &e) {
             // Quarter by quarter: 150 - 100 carried pays 50; -30 is carried on; 20 - 30 leaves
             // -10; 40 - 10 pays 30. That is 50 + 30 = 80. The yearly sum agrees: 150 - 30 + 20 +
             // 40 = 180 in LabelRG, less the 100 carried in.
             e.Ingreso(D(Fecha(1), 1500, 10));
             e.Gasto(D(Fecha(4), 300, 10));
             e.Ingreso(D(Fecha(7), 200, 10));
             e.Ingreso(D(Fecha(10), 400, 10));
         },
         QStringLiteral("100"),
         false,
         {{"EditTotIng", 80},
          {"EditADev", 0},
          {"EditCompensacion1", 100},
          {"EditCompensacion2", 100},
          {"LabelRG", 180},
          {"LabelLiquidacion", 80}}},
        {"results -50, -20, 0, 0 with nothing carried: 0 paid, 70 left",
         [](Empresa390 &e) {
             // Negative quarters add up, 50 + 20 = 70, and the two quarters without records leave
             // that balance as it is.
             e.Gasto(D(Fecha(1), 500, 10));
             e.Gasto(D(Fecha(4), 200, 10));
         },
         {},
         false,
         {{"EditTotIng", 0}, {"EditADev", 70}}},
        {"a carried balance with the decimal comma",
         [](Empresa390 &e) { e.Ingreso(D(Fecha(1), 100, 21)); },
         QStringLiteral("12,5"),
         false,
         {{"EditTotIng", 8.5}, {"EditCompensacion1", 12.5}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // Declared before the company and therefore destroyed after it, so ~Empresa390 closes its
        // tables while the test root still exists.
        RaizDePrueba raiz;
        Empresa390 e;
        c.datos(e);
        // Calcular390 is given a folder and a digit, not these table objects, so the records are
        // posted and their tables closed before it runs.
        e.Cerrar();
        QString ini;
        // Without a carried balance ini stays an empty string, and that is how a row runs with no
        // settings file.
        if (!c.compensarAnterior.isEmpty()) {
            ini = DirDatos + QStringLiteral("Empresa.ini");
            text::IniFile f(ini);
            f.writeString(QStringLiteral("Zareroz"), QStringLiteral("Compensar %1").arg(Y - 1),
                          c.compensarAnterior);
            // Only the path is handed to the computation, so the value has to be in the file
            // before the call.
            f.updateFile();
        }
        int preguntas = 0;
        TModelo390 m;
        Calcular390(Entradas(ini, c.tiques, &preguntas), m);
        for (const auto &[casilla, valor] : c.esperado)
            EXPECT_DOUBLE_EQ(m.Valor(QString::fromLatin1(casilla)), valor) << casilla;
        if (c.preguntas >= 0) {
            EXPECT_EQ(preguntas, c.preguntas);
        }
    }
}

TEST(Calcular390, SeventhRateInAQuarterStopsAndEmptiesTheComputedBoxes)
{
    RaizDePrueba raiz;
    Empresa390 e;
    // The same six rates that pass in the table above, plus 16 as the seventh, all in the second
    // quarter.
    for (double t : {4, 7, 8, 10, 18, 21, 16})
        e.Ingreso(D(Fecha(4), 100, t));
    e.Cerrar();
    TModelo390 m;
    m.Fijar(QStringLiteral("ROB5"), 999); // another year's figure
    m.Fijar(QStringLiteral("VO1"), 999);
    m.Fijar(QStringLiteral("AIB1"), 50); // typed, not computed: stays
    int preguntas = 0;
    try {
        Calcular390(Entradas({}, false, &preguntas), m);
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test through the framework.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &ex) {
        EXPECT_EQ(QString::fromUtf8(ex.what()), TextoDemasiadosTipos390(Y));
    }
    EXPECT_EQ(m.Valor(QStringLiteral("ROB5")), 0);
    EXPECT_EQ(m.Valor(QStringLiteral("ROC5")), 0);
    EXPECT_EQ(m.Valor(QStringLiteral("VO1")), 0);
    EXPECT_EQ(m.Valor(QStringLiteral("AIB1")), 50);
    // The total is worked out again after the clearing: the 999 of ROB5 is gone from it and only
    // the typed 50 of AIB1 remains.
    EXPECT_EQ(m.Valor(QStringLiteral("LabelBase1")), 50);
}

TEST(Calcular390, MissingTableStopsWithTheEnginesErrorAndEmptiesTheBoxes)
{
    RaizDePrueba raiz;
    {
        // The company lives only long enough for its constructor to create the four empty tables,
        // one of which is then removed.
        Empresa390 e;
    }
    QFile::remove(DirDatos + QStringLiteral("GASTOS1.DBF"));
    TModelo390 m;
    // Left in place, this figure would also show in LabelCuota3, so both the box and its total are
    // checked after the failure.
    m.Fijar(QStringLiteral("BDC1"), 40);
    int preguntas = 0;
    EXPECT_ANY_THROW(Calcular390(Entradas({}, false, &preguntas), m));
    EXPECT_EQ(m.Valor(QStringLiteral("BDC1")), 0);
    EXPECT_EQ(m.Valor(QStringLiteral("LabelCuota3")), 0);
}

TEST(TModelo390, DependentValuesFollowEveryBoxSetByProgram)
{
    struct C {
        const char *porque;
        std::vector<std::pair<const char *, double>> fijar;
        int admon;
        std::vector<std::pair<const char *, double>> esperado;
    };
    // The territory row: 1000 at 21 % is 210, 100 - 30 - 20 leaves 50 % or 105, and less 5
    // compensated that is 100. The quota row: 10 + 3 + 1 = 14, less 4 + 2, gives 8. The volume
    // row: 100 + 5 - 30 - 20 = 55. The rounding row: 10.13 at 4 % is 0.4052 and becomes 0.41, 0.05
    // at 10 % is 0.005 and becomes 0.01, and the total adds the rounded quotas.
    const std::vector<C> casos = {
        {"pro rata 856 of 1000 is 86 %", {{"ProO1", 1000}, {"ProD1", 856}}, 0, {{"ProPorc1", 86}}},
        {"deductible above the total is 100 %",
         {{"ProO2", 1000}, {"ProD2", 1200}},
         0,
         {{"ProPorc2", 100}}},
        {"no total and 5 deductible is 100 %", {{"ProD3", 5}}, 0, {{"ProPorc3", 100}}},
        {"nothing deductible is 0 %", {{"ProO4", 1000}, {"ProD4", 0}}, 0, {{"ProPorc4", 0}}},
        {"territories 30 and 20 leave half to the common one",
         {{"ROB5", 1000}, {"EditAlava", 30}, {"EditNavarra", 20}, {"EditCompensacion2", 5}},
         1,
         {{"LabelRG", 210}, {"LabelTerCom", 50}, {"LabelResCom", 105}, {"LabelLiquidacion", 100}}},
        {"quota boxes, surcharge boxes and deductions reach the result",
         {{"ISC1", 10}, {"MBB1", 7}, {"RQB2", 300}, {"MRC1", 1}, {"BDC9", 4}, {"BDC3", 2}},
         0,
         {{"LabelBase1", 7},
          {"LabelCuota1", 10},
          {"RQC2", 3},
          {"LabelCuota2", 14},
          {"LabelCuota3", 6},
          {"LabelRG", 8},
          {"LabelLiquidacion", 8}}},
        {"the volume total subtracts VO12 and VO13",
         {{"VO1", 100}, {"VO11", 5}, {"VO12", 30}, {"VO13", 20}},
         0,
         {{"LabelTotVol", 55}}},
        {"rate rows round their quota to the cent",
         {{"ROB1", 10.13}, {"REB4", 0.05}, {"AVB1", 1}, {"AIB5", 2}},
         0,
         {{"ROC1", 0.41}, {"REC4", 0.01}, {"AVC1", 0.18}, {"AIC5", 0.42}, {"LabelCuota1", 1.02}}},
    };
    for (const C &c : casos) {
        SCOPED_TRACE(c.porque);
        TModelo390 m;
        // Set before the boxes, so the territory percentages arrive in a model that already has
        // its administration chosen.
        m.FijarAdmon(c.admon);
        for (const auto &[n, v] : c.fijar)
            m.Fijar(QString::fromLatin1(n), v);
        for (const auto &[n, v] : c.esperado)
            EXPECT_DOUBLE_EQ(m.Valor(QString::fromLatin1(n)), v) << n;
    }
    // A fresh model for the texts: percentages are shown as whole numbers with a blank before the
    // sign.
    TModelo390 m;
    m.Fijar(QStringLiteral("ProO1"), 1000);
    m.Fijar(QStringLiteral("ProD1"), 856);
    EXPECT_EQ(m.TextoPorcentaje(1), QStringLiteral("86 %"));
    m.FijarAdmon(1);
    m.Fijar(QStringLiteral("EditAlava"), 30);
    m.Fijar(QStringLiteral("EditNavarra"), 20);
    EXPECT_EQ(m.TextoEtiqueta(QStringLiteral("LabelTerCom")), QStringLiteral("50 %"));
}
