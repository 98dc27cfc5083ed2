// The income-tax instalment dialog (form 130) driven offscreen: opened from its menu item,
// activity and coefficient controls, quarter moves, the currency switch and "&Presentar".
#include "core/barraestado.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "frame/lanzadores.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/treasury/documentos_prueba.h"
#include "tests/treasury/instalacion_modelos.h"
#include "treasury/liquidarirpf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using pruebas::Doc;
using pruebas::Documento;
using pruebas::Empresa;
using pruebas::Instalacion;

namespace {

const QString TextoSoloEuros =
    QStringLiteral("Los modelos de hacienda deben presentarse obligatoriamente en euros.");

QDate F(int a, int m, int d) { return QDate(a, m, d); }

// Runs the event loop until the dialog stops calculating, for 30 seconds at most. Figures must be
// read only after this, as they are filled in while events are processed. Events are handled at
// least once, even if no calculation is under way on entry. ASSERT_FALSE requires a void function
// and, on failure, leaves only this helper.
void Esperar(const TVLiqIRPF &dialogo)
{
    QDeadlineTimer limite(30000);
    do
        QCoreApplication::processEvents();
    while (dialogo.Calculando() && !limite.hasExpired());
    ASSERT_FALSE(dialogo.Calculando());
}

} // namespace

TEST(TVLiqIRPF, OpensFromItsMenuItemAndShowsTheSectionsOfTheQuarter)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    // Fixed before the dialog is created, because the opening period depends on the date: on 20
    // May 2009, in the second quarter, it opens on 2009 with index 0, the first.
    RelojFijo reloj(QDateTime(F(2009, 5, 20), QTime(10, 0)));
    GuardaLanzadores guarda;
    RegistrarLiquidarIRPF();
    Empresa e;
    e.Gasto(Doc(F(2009, 1, 5), 1000, 16));
    // The second quarter gets 3,000 invoiced with 30 withheld, plus a 100 counter sale. The first
    // has only the 1,000 expense, so the cumulative figures and the carried negative result can be
    // told apart.
    Documento d = Doc(F(2009, 4, 5), 3000, 16);
    d.retenido = 30;
    e.Ingreso(d);
    e.Tique(Doc(F(2009, 4, 6), 100, 16));
    pruebas::CapturaMensajes mensajes;
    QWidget principal;
    // Declared after `principal` so that it is destroyed first; were the dialog a child of that
    // widget, the reverse order would delete it twice.
    std::unique_ptr<QDialog> creado(Lanzador(QStringLiteral("LiqIRPF1")).Dialogo(&principal));
    auto *dlg = qobject_cast<TVLiqIRPF *>(creado.get());
    ASSERT_NE(dlg, nullptr);
    TVLiqIRPF &v = *dlg;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Pago fraccionado del IRPF (modelo 130)"));
    EXPECT_EQ(ValorEntero(v.EditNum1), 2009);
    EXPECT_EQ(v.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(v.ComboPorc->currentText(), QStringLiteral("2%"));
    // isHidden() and not isVisible(): before show() every control of the dialog counts as not
    // visible, so only the explicit hidden flag says anything.
    EXPECT_TRUE(v.Nota1->isHidden());
    EXPECT_FALSE(v.RadioButton1->isEnabled());
    v.show();
    Esperar(v);
    // First quarter: a loss; the reduction of 2009 leaves a negative result.
    EXPECT_EQ(v.IGastos->text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(v.ICuota->text(), QStringLiteral("0,00 Euros")); // 20 % of a loss is 0
    EXPECT_EQ(v.IIIMinoracion->text(), QStringLiteral("100,00"));
    EXPECT_EQ(v.IIIResultado->text(), QStringLiteral("-100,00 Euros"));
    EXPECT_TRUE(v.BtnAeat->isEnabled());

    // "&Siguiente": the second quarter sets off the first's negative result.
    v.BitBtn6->click();
    Esperar(v);
    EXPECT_EQ(v.ComboBox1->currentIndex(), 1);
    // Figures accumulate from January: 3,100 income less the first quarter's 1,000 leaves 2,100;
    // 20 % is 420, less 30 withheld is 390, less the 100 reduction is 290, less the 100 carried
    // over is 190.
    EXPECT_EQ(v.IIngresos->text(), QStringLiteral("3.100,00"));
    EXPECT_EQ(v.IMostradores->text(), QStringLiteral("100,00"));
    EXPECT_EQ(v.IDiferencia->text(), QStringLiteral("2.100,00"));
    EXPECT_EQ(v.I20->text(), QStringLiteral("420,00"));
    EXPECT_EQ(v.IRetenciones->text(), QStringLiteral("30,00"));
    EXPECT_EQ(v.ICuota->text(), QStringLiteral("390,00 Euros"));
    EXPECT_EQ(v.IIIDiferencia->text(), QStringLiteral("290,00"));
    EXPECT_EQ(v.IIIResNeg->text(), QStringLiteral("100,00"));
    EXPECT_EQ(v.IIIResultado->text(), QStringLiteral("190,00 Euros"));
    Guardar(&v, QStringLiteral("liquidacion_irpf"));

    // Counter sales off.
    v.CheckMostradores->click();
    Esperar(v);
    EXPECT_EQ(v.IIngresos->text(), QStringLiteral("3.000,00"));
    EXPECT_EQ(v.IMostradores->text(), QStringLiteral("0,00"));
    // Switched back on so that the coefficient below works on the 2,100 difference again.
    v.CheckMostradores->click();
    Esperar(v);

    // A coefficient shows the note and enables its base; on the difference it takes 5 % of it.
    v.EditNum2->setText(QStringLiteral("5"));
    EXPECT_FALSE(v.Nota1->isHidden());
    EXPECT_TRUE(v.RadioButton2->isEnabled());
    v.RadioButton2->click();
    Esperar(v);
    EXPECT_EQ(v.IGastos->text(), QStringLiteral("1.105,00")); // 1.000 + 5 % of 2.100
    v.EditNum2->setText(QStringLiteral("0"));
    EXPECT_TRUE(v.Nota1->isHidden());
    EXPECT_FALSE(v.RadioButton1->isEnabled());

    // Agricultural: the coefficient goes off, section I stays at 0, section II fills.
    v.RadioAgricola->click();
    Esperar(v);
    EXPECT_FALSE(v.EditNum2->isEnabled());
    EXPECT_EQ(v.IIngresos->text(), QStringLiteral("0,00"));
    // Counter sales are ticked again, yet the 100 is not in this section's income. 2 % of 3,000 is
    // 60, and the 30 withheld leaves 30.
    EXPECT_EQ(v.IIIngresos->text(), QStringLiteral("3.000,00"));
    EXPECT_EQ(v.II2->text(), QStringLiteral("60,00"));
    EXPECT_EQ(v.IICuota->text(), QStringLiteral("30,00 Euros"));
    // The first entry is 1 %, so 3,000 gives 30 where the initial 2 % gave 60.
    v.ComboPorc->setCurrentIndex(0);
    Esperar(v);
    EXPECT_EQ(v.II2->text(), QStringLiteral("30,00"));

    // "&Anterior" from the first quarter goes to the fourth of the year before.
    v.RadioEmpresarial->click();
    // Two moves without waiting between them: second quarter to first, then across the year to
    // index 3 of 2008. A move must therefore work while a calculation is still running.
    v.BitBtn5->click();
    v.BitBtn5->click();
    Esperar(v);
    EXPECT_EQ(ValorEntero(v.EditNum1), 2008);
    EXPECT_EQ(v.ComboBox1->currentIndex(), 3);
    // An empty year stops the work and disables the moves.
    v.EditNum1->setText(QString());
    EXPECT_FALSE(v.BitBtn5->isEnabled());
    EXPECT_FALSE(v.Calculando());
    // Messages have been captured since before the dialog was created, so this covers the whole
    // walk, the emptied year included.
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST(TVLiqIRPF, PresentingHandsTheFiguresShownAndGoesOnlyInEuros)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    EmpresaCodigo = QStringLiteral("00001");
    QWidget principal;
    // The previous main window is kept and restored at the end, since `principal` dies with this
    // test.
    QWidget *antes = FijarVentanaPrincipal(&principal);
    Empresa e;
    e.Gasto(Doc(F(2009, 1, 5), 1000, 16));
    Documento d = Doc(F(2009, 4, 5), 3000, 16);
    d.retenido = 30;
    e.Ingreso(d);
    pruebas::CapturaMensajes mensajes;
    {
        // No library: the not-installed notice, nothing passed.
        Instalacion sin{QString()};
        TVLiqIRPF v;
        v.EditNum1->setText(QStringLiteral("2009"));
        v.show();
        Esperar(v);
        v.BtnAeat->click();
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_TRUE(mensajes.textos[0].contains(QStringLiteral("no está instalada")));
        EXPECT_TRUE(sin.Lineas().isEmpty());
    }
    mensajes.textos.clear();
    Instalacion i;
    {
        TVLiqIRPF v;
        v.EditNum1->setText(QStringLiteral("2009"));
        v.ComboBox1->setCurrentIndex(1);
        v.show();
        Esperar(v);
        v.BarraDeEstado1->setEuros(false);
        Esperar(v);
        // Agrees with rounding each amount to whole pesetas before subtracting: 66,554 quota less
        // 4,992 withheld, less 16,639 twice, is 28,284. Converting the final 170 euros at 166.386
        // would give 28,286.
        EXPECT_EQ(v.IIIResultado->text(), QStringLiteral("28.284 Ptas"));
        v.BtnAeat->click();
        EXPECT_EQ(mensajes.textos, QStringList{TextoSoloEuros});
        // A new dialog's result is Rejected, so Accepted shows that the click closed it, although
        // only the notice appeared and no figures were passed.
        EXPECT_EQ(v.result(), int(QDialog::Accepted));
        EXPECT_TRUE(i.Lineas().isEmpty());
    }
    mensajes.textos.clear();
    {
        TVLiqIRPF v;
        v.EditNum1->setText(QStringLiteral("2009"));
        v.ComboBox1->setCurrentIndex(1);
        v.show();
        Esperar(v);
        v.BtnAeat->click();
        EXPECT_TRUE(mensajes.textos.isEmpty());
        // Year, quarter 0-3, regime, income, expenses, earlier payments, withholdings,
        // negative results, reduction.
        EXPECT_TRUE(i.Lineas().join(u'\n').contains(
            QStringLiteral("|2009|1|0|3000.000000|1000.000000|0.000000|30.000000|100.000000|"
                           "100.000000|")));
    }
    {
        TVLiqIRPF v;
        v.EditNum1->setText(QStringLiteral("2009"));
        v.ComboBox1->setCurrentIndex(1);
        v.RadioAgricola->click();
        v.ComboPorc->setCurrentIndex(0);
        v.show();
        Esperar(v);
        v.BtnAeat->click();
        // Lineas() may still hold the previous presentation, so the match relies on regime 2 in
        // place of 0. The agricultural activity passes the same income and withholding, but zero
        // expenses and zero negative results.
        EXPECT_TRUE(i.Lineas().join(u'\n').contains(
            QStringLiteral("|2009|1|2|3000.000000|0.000000|0.000000|30.000000|0.000000|"
                           "100.000000|")));
    }
    FijarVentanaPrincipal(antes);
}
