// The profit chart offscreen: from the menu and from the invoices and expenses browses with their
// boxes, the totals and the drawing (profit = income − expenses at every point), swatches that
// follow their sub-boxes, and "&Beneficio" showing or hiding without a new computation.
#include "listings/beneficio.h"
#include "listings/listados.h"

#include "core/opcionesdm.h"
#include "documents/vdocumentos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "listings/grafest.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/listings/listados_prueba.h"
#include "treasury/estructuras.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using lpruebas::Empresa;

// Fills the year 2024 with income and expenses whose sums are easy to follow, opens the profit
// dialog and compares its labels, swatches and drawn series with them. The checks run inside a
// callback set by AlAbrir() before the dialog is opened, and the counter it is given proves that
// they ran at all. Inside it, a change that starts a computation is followed by Esperar() before a
// total is read. Series 0 is income, 1 expenses and 2 the profit.
QString U(const char *t) { return QString::fromUtf8(t); }

class VBeneficio : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        // The capital goods table has to exist before the row for BIENES1 is written below.
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraBIENES(), u'1'));
        RegistrarListados();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        vqn_->PrimeraEmpresaAbierta();
        vqn_->ActualizarMenus();
        // Writes a header with 21 as its rate; resto adds or sets further fields. n is padded to
        // five digits after the 24, so 3 gives "   2400003".
        const auto doc = [](const char *tabla, int n, QDate fecha, double base,
                            QVariantMap resto = {}) {
            Empresa::Cabecera(QString::fromLatin1(tabla),
                              QStringLiteral("   24%1").arg(n, 5, 10, QLatin1Char('0')), fecha,
                              U("X"), base, 21, resto);
        };
        // Income each month, expenses every other month, a capital good in June.
        for (int m = 1; m <= 12; ++m) {
            // 100 + 200 + ... + 1200 = 7800 over the year. The six even months bring 6 × 150 = 900
            // of expenses.
            doc("INGRESO1", m, QDate(2024, m, 15), 100.0 * m);
            if (m % 2 == 0)
                doc("GASTOS1", m, QDate(2024, m, 20), 150);
        }
        doc("ALBARAN1", 1, QDate(2024, 3, 3), 40);
        // Already invoiced, so it must stay out of the income. Its 4000 is large enough to show at
        // once in the total if it were counted.
        doc("ALBARAN1", 2, QDate(2024, 3, 4), 4000, {{QStringLiteral("FACTURADO"), true}});
        doc("MOSTRAD1", 1, QDate(2024, 4, 4), 7);
        Empresa::Escribir(QStringLiteral("BIENES1"),
                          {{QStringLiteral("FCOMIENZO"), QDate(2024, 6, 1)},
                           {QStringLiteral("BASE"), 500.0},
                           {QStringLiteral("IVA"), 21.0},
                           {QStringLiteral("EURO"), true}});
    }
    void TearDown() override
    {
        // The window goes first, then the document services are emptied, so that a later test does
        // not start with those registered here.
        vqn_.reset();
        FijarServiciosDocumentos({});
    }
    static void AlAbrir(std::function<void(TVBeneficio &)> mirar, int *vistos)
    {
        AlAbrirModal(std::move(mirar), vistos);
    }
    // Runs the event loop until the computation ends, for ten seconds at most. A timeout is
    // recorded as a failure but does not end the test, so the checks after it may fail as well.
    static void Esperar(TVBeneficio &d)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Calculando(); }, 10000));
    }
    // The series that a layout would draw now, by number. They are sorted because the order of
    // drawing is not what the tests are about.
    static QList<int> Mostradas(TVBeneficio &d)
    {
        QList<int> series;
        for (const TSerieDibujada &s : d.GrafEst1->Disponer(false, {}, {}).series)
            series << s.serie;
        std::sort(series.begin(), series.end());
        return series;
    }
    // A swatch is a checkable button that works the other way round from a box: checked means
    // lowered, its series hidden.
    static bool Levantada(QPushButton *muestra) { return !muestra->isChecked(); }

    RaizDePrueba raiz_;
    Empresa empresa_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
};

TEST_F(VBeneficio, TheChartTotalsEverySourceAndItsProfitIsIncomeLessExpensesAtEveryPoint)
{
    int vistos = 0;
    AlAbrir(
        [](TVBeneficio &d) {
            EXPECT_EQ(d.windowTitle(), U("Beneficio"));
            d.Edit3->setText(QStringLiteral("01/01/2024"));
            d.Edit4->setText(QStringLiteral("31/12/2024"));
            Esperar(d);
            // 7.800 of invoices, 40 of the note not invoiced, 7 of the ticket; 900 of expenses
            // and 500 of the good (bases: no surcharge).
            EXPECT_EQ(d.LabelI->text(), U("7.847,00 Euros"));
            EXPECT_EQ(d.LabelG->text(), U("1.400,00 Euros"));
            EXPECT_EQ(d.LabelB->text(), U("6.447,00 Euros"));
            EXPECT_EQ(d.Panel4->text(), U("Beneficio desde el 01/01/2024 hasta el 31/12/2024"));
            EXPECT_TRUE(d.BtnImpGraf->isEnabled());
            const TGrafEst &g = *d.GrafEst1;
            double ingresos = 0, gastos = 0;
            d.GrafEst1->Disponer(false, {}, {}); // the balance is made by a layout
            // The profit is compared point by point, as a shift between points would leave the
            // three sums intact. The sums then tie the drawing to the labels: 7847 and 1400.
            for (int k = 0; k < g.NumPuntos; ++k) {
                ingresos += g.Valor(0, k);
                gastos += g.Valor(1, k);
                EXPECT_NEAR(g.Valor(2, k), g.Valor(0, k) - g.Valor(1, k), 1e-9) << k;
            }
            EXPECT_NEAR(ingresos, 7847, 1e-6);
            EXPECT_NEAR(gastos, 1400, 1e-6);
            EXPECT_EQ(Mostradas(d), (QList<int>{0, 1, 2}));
            d.resize(700, 440);
            Guardar(&d, QStringLiteral("beneficio"));

            // "&Beneficio" hides and shows the profit without a new computation.
            d.CheckBal->setChecked(false);
            // Read straight after the change, with no wait: a new computation would show here as
            // running.
            EXPECT_FALSE(d.Calculando());
            EXPECT_TRUE(d.PanelBal->isChecked()) << "its swatch lowered";
            EXPECT_EQ(Mostradas(d), (QList<int>{0, 1}));
            // The swatch and the box drive one another, so a click on the lowered swatch checks
            // the box again.
            d.PanelBal->click();
            EXPECT_TRUE(d.CheckBal->isChecked());
            EXPECT_FALSE(d.Calculando());
            EXPECT_EQ(Mostradas(d), (QList<int>{0, 1, 2}));

            // The income boxes: all three off lowers the swatch and counts no income.
            for (QCheckBox *c : {d.CheckSal, d.CheckAlb, d.CheckTiq})
                c->setChecked(false);
            EXPECT_FALSE(Levantada(d.PanelSal));
            Esperar(d);
            EXPECT_EQ(d.LabelI->text(), U("0,00 Euros"));
            // Income leaves the drawing once its three boxes are off, but the profit stays, now
            // made of expenses alone.
            EXPECT_EQ(Mostradas(d), (QList<int>{1, 2}));
            d.CheckAlb->setChecked(true);
            EXPECT_TRUE(Levantada(d.PanelSal)) << "one sub-box raises it";
            Esperar(d);
            // Just the delivery notes count now, and of those the 40; the invoiced 4000 stays out
            // here too.
            EXPECT_EQ(d.LabelI->text(), U("40,00 Euros"));
            EXPECT_EQ(Mostradas(d), (QList<int>{0, 1, 2}));

            // A click on the expense swatch takes both expense boxes with it.
            d.PanelEnt->click();
            EXPECT_FALSE(d.CheckEnt->isChecked());
            EXPECT_FALSE(d.CheckBie->isChecked());
            Esperar(d);
            EXPECT_EQ(d.LabelG->text(), U("0,00 Euros"));
            // The second click undoes the first: both boxes come back, and with them 900 + 500.
            d.PanelEnt->click();
            EXPECT_TRUE(d.CheckEnt->isChecked());
            EXPECT_TRUE(d.CheckBie->isChecked());
            Esperar(d);
            EXPECT_EQ(d.LabelG->text(), U("1.400,00 Euros"));

            // A period with nothing: every total 0, the final date before the initial stops.
            d.Edit3->setText(QStringLiteral("01/01/2030"));
            d.Edit4->setText(QStringLiteral("31/01/2030"));
            Esperar(d);
            EXPECT_EQ(d.LabelB->text(), U("0,00 Euros"));
            // The initial date is still 01/01/2030, so the period is now reversed and the button
            // must go off without any wait.
            d.Edit4->setText(QStringLiteral("01/01/2029"));
            EXPECT_FALSE(d.BtnAgilizar->isEnabled());
        },
        &vistos);
    // The callback above runs during this call, which is why the counter can be checked on the
    // next line. The option is also left as the one to repeat.
    vqn_->Opcion(QStringLiteral("Beneficio1"))->trigger();
    EXPECT_EQ(vistos, 1);
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("Beneficio1")));
}

TEST_F(VBeneficio, EachBrowseOpensItWithItsBoxes)
{
    // The service is called below, so without it the test has to stop here.
    ASSERT_TRUE(ServiciosDocumentos().Estadistica);
    const struct {
        int tipo;
        bool ingresos;
        const char *total;
    } casos[] = {{0, true, "7.800,00 Euros"}, {tdGastos, false, "900,00 Euros"}};
    for (const auto &c : casos) {
        int vistos = 0;
        AlAbrir(
            [&](TVBeneficio &d) {
                EXPECT_EQ(d.CheckSal->isChecked(), c.ingresos);
                EXPECT_EQ(d.CheckEnt->isChecked(), !c.ingresos);
                for (QCheckBox *b : {d.CheckAlb, d.CheckTiq, d.CheckBie, d.CheckBal})
                    EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
                EXPECT_EQ(Levantada(d.PanelSal), c.ingresos);
                EXPECT_EQ(Levantada(d.PanelEnt), !c.ingresos);
                d.Edit3->setText(QStringLiteral("01/01/2024"));
                d.Edit4->setText(QStringLiteral("31/12/2024"));
                Esperar(d);
                EXPECT_EQ((c.ingresos ? d.LabelI : d.LabelG)->text(), U(c.total));
                // The profit box is off when opened from a browse, so one series is drawn: income
                // for invoices, expenses for the expenses browse.
                EXPECT_EQ(Mostradas(d), (QList<int>{c.ingresos ? 0 : 1}));
            },
            &vistos);
        // Opens the dialog as the browse would, with its document type; c is still in scope while
        // the callback uses it.
        ServiciosDocumentos().Estadistica(c.tipo);
        EXPECT_EQ(vistos, 1) << c.tipo;
    }
}

} // namespace
