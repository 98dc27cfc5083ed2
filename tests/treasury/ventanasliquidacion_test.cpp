// The settlement dialogs driven offscreen as a user would: period moves, changes while the tables
// are read, the currency switch, "&Presentar" and the carry-over pictures.
#include "core/barraestado.h"
#include "core/editnum.h"
#include "core/empresaini.h"
#include "core/epigrafes.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/treasury/documentos_prueba.h"
#include "tests/treasury/instalacion_modelos.h"
#include "treasury/liquidariva.h"
#include "treasury/liquidarretenciones.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using pruebas::Doc;
using pruebas::Documento;
using pruebas::Empresa;
using pruebas::Instalacion;

namespace {

// Drives the VAT and withholding dialogs over a temporary company and compares their labels, grids
// and form lines with totals worked out by hand. Each test fills the tables first, then shows a
// dialog. Showing it, or changing the year, period or currency, starts a calculation that goes on
// in the event loop, so a test calls Esperar before reading figures. Messages are captured instead
// of shown, and Instalacion returns the lines that "&Presentar" produced. Main window, company
// code and epigraph list are globals shared with the dialogs, so they are set before the dialogs
// are built.
const QString TextoSoloEuros =
    QStringLiteral("Los modelos de hacienda deben presentarse obligatoriamente en euros.");

QDate F(int a, int m, int d) { return QDate(a, m, d); }

// A template because the dialogs are separate classes that share only Calculando(). The fatal
// assertion needs a void function, and on failure it leaves Esperar alone: the calling test goes
// on, already marked as failed.
template <typename D>
void Esperar(const D &dialogo)
{
    // Twenty seconds bound the wait, so a calculation that never ends fails the test instead of
    // hanging it.
    QDeadlineTimer limite(20000);
    // The body runs before the condition, so pending events are handled at least once even when
    // nothing is being calculated.
    do
        QCoreApplication::processEvents();
    while (dialogo.Calculando() && !limite.hasExpired());
    ASSERT_FALSE(dialogo.Calculando());
}

// Many invoices of the first quarter written in one go.
void Muchas(int numero)
{
    // The table is opened, not created, so the test must declare its Empresa before calling this.
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(QStringLiteral("INGRESO1"));
    t.open();
    for (int i = 0; i < numero; ++i) {
        t.append();
        // Offsets 0 to 89 from 1 January 2024 end on 30 March, as that February has 29 days. Every
        // invoice therefore stays in the first quarter however many are asked for.
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(F(2024, 1, 1).addDays(i % 90));
        // The odd cent makes rounding visible: 21 % of 10,01 is 2,1021, so 3000 invoices rounded
        // one by one would give 6.300,00 and not the 6.306,30 expected below.
        t.fieldByName(QStringLiteral("BASE1")).setAsFloat(10.01);
        t.fieldByName(QStringLiteral("IVA1")).setAsFloat(21);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        t.post();
    }
}

} // namespace

TEST(TVLiqIVA, ShowsThePeriodsFiguresAndMovesThroughPeriods)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    // The dialog takes its opening period from the clock: on 20 May 2024 it opens on the first
    // quarter of 2024. Without a fixed date the expected year and quarter would change with the
    // day of the run.
    RelojFijo reloj(QDateTime(F(2024, 5, 20), QTime(10, 0)));
    Empresa e;
    Documento f = Doc(F(2024, 1, 10), 100.10, 21, 5.2);
    // A second base at 0 % must appear as exempt and add neither tax nor a row to the first grid.
    f.base[1] = 50, f.iva[1] = 0;
    e.Ingreso(f);
    e.Gasto(Doc(F(2024, 3, 1), 200, 21));
    // Lies outside 2024 so that the move back to the previous quarter has a figure of its own: 10
    // % of 100 is 10,00.
    e.Ingreso(Doc(F(2023, 11, 2), 100, 10));
    pruebas::CapturaMensajes mensajes;
    TVLiqIVA d;
    d.show();
    Esperar(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Liquidación del IVA (modelo 303)"));
    EXPECT_EQ(ValorEntero(d.EditNum1), 2024);
    // 21 % of 100,10 is 21,021 and the 5,2 % surcharge is 5,2052; in cents 21,02 and 5,21.
    EXPECT_EQ(d.LabelDevengado->text(), QStringLiteral("26,23")); // 21,02 + 5,21
    EXPECT_EQ(d.LabelDeducible->text(), QStringLiteral("42,00"));
    // Tax charged less tax deductible: 26,23 - 42,00. The 50,00 exempt does not enter into it.
    EXPECT_EQ(d.LabelDiferencia->text(), QStringLiteral("-15,77"));
    EXPECT_EQ(d.LabelExenta->text(), QStringLiteral("50,00"));
    EXPECT_EQ(d.LabelResultado->text(), QStringLiteral("-15,77 Euros"));
    EXPECT_FALSE(d.StringGrid1->isHidden());
    EXPECT_EQ(d.StringGrid1->rowCount(), 1);
    EXPECT_EQ(d.StringGrid1->item(0, 2)->text(), QStringLiteral("21,02"));
    EXPECT_FALSE(d.StringGrid3->isHidden());
    EXPECT_TRUE(d.BtnAeat->isEnabled());
    EXPECT_TRUE(d.RadioGroup1->isEnabled()); // negative: to set off or to give back
    EXPECT_TRUE(d.Image2->isHidden()); // not the last period

    // "&Anterior" from the first quarter: the fourth of the year before.
    d.BitBtn5->click();
    Esperar(d);
    EXPECT_EQ(ValorEntero(d.EditNum1), 2023);
    EXPECT_EQ(d.ComboBox1->currentIndex(), 3);
    EXPECT_EQ(d.LabelResultado->text(), QStringLiteral("10,00 Euros"));
    // The only expense is from March 2024, so this quarter has nothing deductible and the grid
    // goes away.
    EXPECT_TRUE(d.StringGrid3->isHidden());
    d.BitBtn6->click();
    Esperar(d);
    EXPECT_EQ(ValorEntero(d.EditNum1), 2024);
    EXPECT_EQ(d.ComboBox1->currentIndex(), 0);

    // Monthly: January holds it all.
    d.RadioButton2->click();
    Esperar(d);
    EXPECT_FALSE(d.ComboBox2->isHidden());
    EXPECT_TRUE(d.ComboBox1->isHidden());
    EXPECT_EQ(d.LabelDevengado->text(), QStringLiteral("26,23"));
    // The expense is dated 1 March, so it counts in the quarter but not in January.
    EXPECT_EQ(d.LabelDeducible->text(), QStringLiteral("0,00"));
    // An empty year stops the work and disables the moves.
    d.EditNum1->setText(QString());
    EXPECT_FALSE(d.BitBtn5->isEnabled());
    // Checked without calling Esperar: clearing the year has to stop the work within the change
    // itself, not at a later turn of the event loop.
    EXPECT_FALSE(d.Calculando());
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST(TVLiqIVA, AChangeWhileTheTablesAreReadRestartsWithTheNewInputs)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa e;
    // Enough rows to keep the reading unfinished when the next input arrives. With a handful of
    // invoices the checks on Calculando() could find the work already done.
    Muchas(3000);
    e.Ingreso(Doc(F(2024, 5, 1), 100, 21));
    pruebas::CapturaMensajes mensajes;
    TVLiqIVA d;
    d.EditNum1->setText(QString::number(2024));
    d.show(); // starts reading the first quarter
    ASSERT_TRUE(d.Calculando());
    // Changes the period with no event handled since show(), so the first reading is still under
    // way and has to be abandoned.
    d.ComboBox1->setCurrentIndex(1);
    Esperar(d);
    EXPECT_EQ(d.LabelDevengado->text(), QStringLiteral("21,00"));
    EXPECT_EQ(d.StringGrid1->rowCount(), 1);
    // The base shows that nothing read for the first quarter was carried into the restarted sum:
    // only the May invoice of 100 remains.
    EXPECT_EQ(d.StringGrid1->item(0, 0)->text(), QStringLiteral("100,00"));
    // Back to the first quarter: 3000 × 10,01 at 21 %.
    d.ComboBox1->setCurrentIndex(0);
    Esperar(d);
    EXPECT_EQ(d.LabelDevengado->text(), QStringLiteral("6.306,30"));
    EXPECT_FALSE(d.BarraDeEstado1->HayProgreso());

    // A click on the progress removes it and stops the reading: nothing to present.
    d.ComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(d.Calculando());
    ASSERT_TRUE(d.BarraDeEstado1->HayProgreso());
    d.BarraDeEstado1->TerminarProgreso();
    Esperar(d);
    // A reading that was cut short must not leave partial totals that could be presented, so the
    // button is off and the figures are zero.
    EXPECT_FALSE(d.BtnAeat->isEnabled());
    EXPECT_EQ(d.LabelDevengado->text(), QStringLiteral("0,00"));
    // Asked again, the period is read whole.
    d.ComboBox1->setCurrentIndex(0);
    Esperar(d);
    EXPECT_EQ(d.LabelDevengado->text(), QStringLiteral("6.306,30"));
    // Closing the dialog while it reads stops the work; shown again, it reads afresh.
    d.ComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(d.Calculando());
    d.hide();
    // No events are handled between hide() and this check, so the work must end inside hide()
    // itself.
    EXPECT_FALSE(d.Calculando());
    EXPECT_FALSE(d.BarraDeEstado1->HayProgreso());
    d.show();
    Esperar(d);
    EXPECT_EQ(d.LabelDevengado->text(), QStringLiteral("21,00"));
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST(TVLiqIVA, TheCurrencySwitchRecomputesAndPresentingGoesOnlyInEuros)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    EmpresaCodigo = QStringLiteral("00001");
    QWidget principal;
    // The previous main window is kept and put back at the end, because principal is a local and
    // the global pointer would outlive it.
    QWidget *antes = FijarVentanaPrincipal(&principal);
    Empresa e;
    e.Ingreso(Doc(F(2024, 2, 1), 100, 21));
    Instalacion i;
    pruebas::CapturaMensajes mensajes;
    {
        TVLiqIVA d;
        d.EditNum1->setText(QString::number(2024));
        d.show();
        Esperar(d);
        d.BarraDeEstado1->setEuros(false);
        Esperar(d);
        // At 166,386 pesetas to the euro, 100 euros are 16.638,6, shown as 16.639. The tax comes
        // to 3.494,19 and pesetas carry no decimals.
        EXPECT_EQ(d.LabelDevengado->text(), QStringLiteral("3.494")); // 16.639 × 21 %
        EXPECT_EQ(d.LabelResultado->text(), QStringLiteral("3.494 Ptas"));
        d.BtnAeat->click();
        EXPECT_EQ(mensajes.textos, QStringList{TextoSoloEuros});
        // The refusal still closes the dialog as accepted; only the form is withheld, as the empty
        // list of lines shows.
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_TRUE(i.Lineas().isEmpty());
    }
    // Drops the refusal so that the second dialog is judged by its own messages alone.
    mensajes.textos.clear();
    {
        TVLiqIVA d;
        d.EditNum1->setText(QString::number(2024));
        d.show();
        Esperar(d);
        d.BtnAeat->click();
        EXPECT_TRUE(mensajes.textos.isEmpty());
        const QStringList lineas = i.Lineas();
        ASSERT_EQ(lineas.size(), 3);
        // The surcharge grid is hidden and goes with its header only.
        EXPECT_TRUE(lineas[1].endsWith(
            QStringLiteral("|2024|1|tabla=1:Base Imponible/Tipo %/Cuota;100,00/21/21,00"
                           "|tabla=0:Base Imponible/Tipo %/Cuota"
                           "|tabla=0:Base Imponible/Cuota|0.000000|0.000000|impresora=")))
            << lineas[1].toStdString();
    }
    FijarVentanaPrincipal(antes);
}

TEST(TVLiqIVA, TheCarryOverPicturesWriteTheKeyAtOnce)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa e;
    e.Gasto(Doc(F(2024, 11, 1), 1000, 21)); // the fourth quarter gives back 210
    // The amount is stored under the year it comes from, 2023, and the dialog for 2024 looks it up
    // there.
    GuardarCompensacion(2023, 100);
    pruebas::CapturaMensajes mensajes(mrYes);
    TVLiqIVA d;
    d.EditNum1->setText(QString::number(2024));
    d.ComboBox1->setCurrentIndex(3);
    d.show();
    Esperar(d);
    EXPECT_EQ(d.LabelCompensar->text(), QStringLiteral("100,00"));
    // The quarter's -210 and the 100 brought in from 2023 add up to -310.
    EXPECT_EQ(d.LabelResultado->text(), QStringLiteral("-310,00 Euros"));
    ASSERT_FALSE(d.Image1->isHidden());
    EXPECT_EQ(d.Image1->toolTip(), QStringLiteral("Clic para no compensar del ejercicio 2023"));
    ASSERT_FALSE(d.Image2->isHidden());
    EXPECT_EQ(d.Image2->toolTip(), QStringLiteral("Clic para compensar en ejercicio 2025"));

    // Another workstation read the file before and saves its own key after our write.
    text::IniFile otro(FicheroEmpresaIni());
    d.Image2->click();
    EXPECT_EQ(mensajes.textos.value(0),
              QStringLiteral("¿Desea compensar 310,00 Euros en el ejercicio 2025?"));
    EXPECT_TRUE(d.Image2->isHidden());
    otro.writeString(QStringLiteral("Funcionamiento"), QStringLiteral("Otra"), QStringLiteral("1"));
    ASSERT_TRUE(otro.updateFile());
    // A fresh IniFile reads what is really on disk, not the copy held by otro.
    EXPECT_EQ(text::IniFile(FicheroEmpresaIni())
                  .readString(QStringLiteral("Zareroz"), QStringLiteral("Compensar 2024")),
              QStringLiteral("310"));

    // No more carry-in from 2023: recomputed without it.
    d.Image1->click();
    EXPECT_EQ(mensajes.textos.value(1),
              QStringLiteral("¿Desea dejar de compensar del ejercicio 2023?"));
    Esperar(d);
    EXPECT_DOUBLE_EQ(LeerCompensacion(2023), 0);
    EXPECT_EQ(d.LabelCompensar->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(d.Image1->isHidden());
    // The result (-210) differs from the carry stored (310): the picture offers it again.
    EXPECT_EQ(d.LabelResultado->text(), QStringLiteral("-210,00 Euros"));
    EXPECT_FALSE(d.Image2->isHidden());
}

TEST(TVLiqRet, FormsGetTheYearComputedAndTheirPeriods)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    // The epigraph numbers given to the expenses below depend on this list, so it is set before
    // any dialog sorts them.
    ListaEpigrafes = EpigrafesPorOmision; // wages 0, rents 4
    QWidget principal;
    QWidget *antes = FijarVentanaPrincipal(&principal);
    Empresa e;
    auto gasto = [&](const QDate &fecha, double base, int epigrafe, double retenido,
                     const QString &nombre) {
        Documento d = Doc(fecha, base, 21);
        d.epigrafe = epigrafe, d.retenido = retenido, d.nombre = nombre;
        e.Gasto(d);
    };
    gasto(F(2012, 12, 5), 600, 4, 114, QStringLiteral("Casero"));
    // The same landlord in capitals: the dialog must count one recipient, with 600 + 600 paid and
    // 114 + 114 withheld.
    gasto(F(2012, 12, 6), 600, 4, 114, QStringLiteral("CASERO"));
    // Wages with nothing withheld still count as a recipient and add 1500 to the base of form 110.
    gasto(F(2012, 11, 5), 1500, 0, 0, QStringLiteral("Ana"));
    gasto(F(2012, 11, 6), 800, 7, 120, QStringLiteral("Gestoría"));
    Instalacion i;
    pruebas::CapturaMensajes mensajes;
    {
        TVLiq115 d;
        d.show();
        // Two digits are enough: "12" reaches the form as 2012. Each change after show() restarts
        // the calculation, so one wait after the last of them is enough.
        d.EditNum1->setText(QStringLiteral("12"));
        d.RadioButton2->click();
        d.ComboBox2->setCurrentIndex(11);
        Esperar(d);
        EXPECT_EQ(d.Label1Num->text(), QStringLiteral("1"));
        EXPECT_EQ(d.Label1Per->text(), QStringLiteral("1.200,00 Euros"));
        EXPECT_EQ(d.Label1Ret->text(), QStringLiteral("228,00 Euros"));
        EXPECT_EQ(d.LabelTotal->text(), QStringLiteral("228,00 Euros"));
        d.BtnAeat->click();
        // December, index 11 of the monthly list, goes to the form as period 15, while the fourth
        // quarter in the next block goes as 4.
        EXPECT_TRUE(
            i.Lineas().value(1).contains(QStringLiteral("|2012|15|1|1200.000000|228.000000|")));
    }
    {
        TVLiq110 d;
        d.show();
        d.EditNum1->setText(QStringLiteral("12"));
        d.ComboBox1->setCurrentIndex(3);
        Esperar(d);
        EXPECT_EQ(d.Label1Num->text(), QStringLiteral("1"));
        EXPECT_EQ(d.Label2Num->text(), QStringLiteral("1"));
        // Only the 120 withheld from the epigraph 7 expense: the rents belong to form 115 and are
        // left out here.
        EXPECT_EQ(d.LabelTotal->text(), QStringLiteral("120,00 Euros"));
        d.BtnAeat->click();
        EXPECT_TRUE(i.Lineas().value(1).contains(
            QStringLiteral("|2012|4|1|1500.000000|0.000000|1|800.000000|120.000000|")));
        // Pesetas are refused.
        d.show();
        d.BarraDeEstado1->setEuros(false);
        Esperar(d);
        // 120 × 166,386 = 19.966,32, shown without decimals.
        EXPECT_EQ(d.LabelTotal->text(), QStringLiteral("19.966 Ptas"));
        d.BtnAeat->click();
        EXPECT_EQ(mensajes.textos, QStringList{TextoSoloEuros});
        // Empty although this dialog presented in euros before: Lineas() gives only what was added
        // since it was last called.
        EXPECT_TRUE(i.Lineas().isEmpty());
    }
    FijarVentanaPrincipal(antes);
}
