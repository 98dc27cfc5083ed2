// The bank-account windows of an open company, driven as a user does: accounts created, opened,
// renamed and deleted from "&Abrir una cuenta...", movements entered under the euro rule, the
// balance and the statement computed in slices and restarted by a change, and every account
// window closed when another company is opened.
#include "treasury/bancos.h"

#include "core/barraestado.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/serviciosventanas.h"
#include "frame/empresas.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dbfread.h"
#include "tests/frame/empresa_prueba.h"
#include "treasury/cuentas.h"
#include "treasury/vsaldos.h"

#include "platform/db/table.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QAction>
#include <QMdiArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BancosEnEmpresa : public ConEmpresas {
protected:
    // Both companies must exist before the first is opened, and the bank windows are registered
    // before that too, so the opening already finds them.
    void SetUp() override
    {
        ConEmpresas::SetUp();
        RegistrarBancos();
        for (const char *codigo : {"00001", "00002"})
            Empresa({QString::fromLatin1(codigo),
                     QStringLiteral("Empresa ") + QString::fromLatin1(codigo),
                     {QStringLiteral("Tienda")}});
        Abrir(QStringLiteral("00001"));
    }
    // Sets the new company's code and moves to its record before activating it, because the
    // activation is given the table and not the code.
    void Abrir(const QString &codigo)
    {
        CodigoEmpresaNueva = codigo;
        IrA(codigo);
        ::ActivarEmpresa(fichero.tabla, true);
    }
    // Runs the action in the accounts dialog opened from the menu.
    void EnDialogo(std::function<void(TVAbrirCta &)> accion)
    {
        // The handler has to be in place before the action is triggered: the dialog is modal, so
        // trigger() does not return until it closes. Rejecting it when the action leaves it open
        // keeps the test from hanging.
        CuandoModal<TVAbrirCta>([accion](TVAbrirCta &d) {
            accion(d);
            if (d.isVisible())
                d.reject();
        });
        vqn->Opcion(QStringLiteral("AbrirCta1"))->trigger();
    }
    // Writes straight into the account's table, without the editor and its euro rule, so a test
    // can set up the movements it needs.
    static void Movimiento(const QString &cuenta, QDate fecha, double importe, bool euro = true)
    {
        db::Table t;
        t.open(DirDatos, FicheroCuenta(cuenta));
        t.append();
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
        t.fieldByName(QStringLiteral("CONCEPTO")).setAsString(QStringLiteral("Recibo"));
        t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(importe);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
        t.post();
    }
    // Sorted, so the comparisons do not depend on the order in which the windows were opened.
    static QStringList Titulos()
    {
        QStringList r;
        for (QWidget *w : VentanasCuenta())
            r << w->windowTitle();
        r.sort();
        return r;
    }
};

TEST_F(BancosEnEmpresa, AccountsAreCreatedOpenedOnceAndClosedWithTheCompany)
{
    EXPECT_TRUE(vqn->Opcion(QStringLiteral("AbrirCta1"))->isEnabled());
    // Answers Yes to each question and keeps its text, which lets the creation go ahead and the
    // wording be checked afterwards.
    pruebas::CapturaMensajes mensajes(mrYes);
    EnDialogo([](TVAbrirCta &d) {
        d.EditNombre->setText(QStringLiteral("Caja"));
        EXPECT_TRUE(d.BtnCrear->isEnabled());
        EXPECT_FALSE(d.BtnAbrir->isEnabled());
        d.BtnCrear->click();
    });
    // value(0) gives an empty text when no message was shown, so a missing question fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(mensajes.textos.value(0), QStringLiteral("¿Está seguro de querer crear la cuenta "
                                                       "\"Caja\"?"));
    EXPECT_TRUE(QFile::exists(DirDatos + QStringLiteral("_Caja.DBF")));
    // The structure is read back through dbfread and not through the program's own table class, so
    // the check covers what is really on disk.
    EXPECT_EQ(dbfread::LeerTabla(DirDatos, QStringLiteral("_Caja")).campos,
              (QStringList{QStringLiteral("FECHA"), QStringLiteral("CONCEPTO"),
                           QStringLiteral("IMPORTE"), QStringLiteral("EURO")}));
    EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Caja")});
    // With an account open, the balance and the statement can be chosen from the menu.
    EXPECT_TRUE(vqn->Opcion(QStringLiteral("Saldo1"))->isEnabled());
    EXPECT_TRUE(vqn->Opcion(QStringLiteral("Extracto1"))->isEnabled());

    // "CAJA" names the account there: it is opened, not created, and its window comes forward.
    EnDialogo([](TVAbrirCta &d) {
        EXPECT_EQ(d.Disponibles->count(), 1);
        d.EditNombre->setText(QStringLiteral("CAJA"));
        EXPECT_FALSE(d.BtnCrear->isEnabled());
        EXPECT_TRUE(d.BtnAbrir->isEnabled());
        d.BtnAbrir->click();
        // The same dialog goes on to create a second account, after the existing one has been
        // brought forward. Two titles, not three, show that "CAJA" opened no second window.
        d.EditNombre->setText(QStringLiteral("Banco"));
        d.BtnCrear->click();
    });
    EXPECT_EQ(Titulos(), (QStringList{QStringLiteral("Banco"), QStringLiteral("Caja")}));
    Guardar(VentanasCuenta().first(), QStringLiteral("bancos"));

    // Opening the other company must close both account windows left from the first.
    Abrir(QStringLiteral("00002"));
    EXPECT_TRUE(VentanasCuenta().isEmpty());
    // Lets queued events run before the frames of the windows are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(vqn->AreaMdi()->subWindowList().isEmpty()) << "no empty frame is left behind";
}

TEST_F(BancosEnEmpresa, RenamesThatWouldLoseAnAccountAreRefused)
{
    CrearCuenta(QStringLiteral("Caja"));
    CrearCuenta(QStringLiteral("Banco"));
    Movimiento(QStringLiteral("Caja"), QDate(2026, 1, 2), 10);
    TVAbrirCta::AbrirCuenta(QStringLiteral("Caja"));
    pruebas::CapturaMensajes mensajes(mrYes);
    // The names try a path to another folder, a dot, and an existing account written in another
    // case. Each would put the file out of place or over another account.
    for (const char *nuevo : {"../x", "a.b", "banco"}) {
        EnDialogo([nuevo](TVAbrirCta &d) {
            // Stands in for the prompt: it fills in the new name and returns true, as if the user
            // had accepted it.
            d.PedirNombre = [nuevo](QString &n) {
                n = QString::fromLatin1(nuevo);
                return true;
            };
            // Lower case on purpose: the account to rename is found whatever the case of the text.
            d.EditNombre->setText(QStringLiteral("caja"));
            d.BtnRenombrar->click();
        });
        EXPECT_EQ(ListarCuentas(), (QStringList{QStringLiteral("Banco"), QStringLiteral("Caja")}))
            << nuevo;
    }
    // One message for each refused name.
    EXPECT_EQ(mensajes.textos.size(), 3);
    // The single movement must survive the refusals, which shows that no file was replaced by an
    // empty one.
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("_Caja")).size(), 1);
    // An accepted rename leaves the new name in the edit, and the deletion then acts on that name.
    // Only "Banco" can remain, since "Caja" has become the deleted "Caja Chica".
    EnDialogo([](TVAbrirCta &d) {
        d.PedirNombre = [](QString &n) {
            n = QStringLiteral("Caja Chica");
            return true;
        };
        d.EditNombre->setText(QStringLiteral("Caja"));
        d.BtnRenombrar->click();
        EXPECT_EQ(d.EditNombre->text(), QStringLiteral("Caja Chica"));
        d.BtnBorrar->click();
    });
    EXPECT_EQ(ListarCuentas(), QStringList{QStringLiteral("Banco")});
    EXPECT_TRUE(VentanasCuenta().isEmpty()) << "the renamed account's window is closed";
}

TEST_F(BancosEnEmpresa, PesetasAreStoredOnlyBeforeTheEuro)
{
    CrearCuenta(QStringLiteral("Caja"));
    TVBancos *b = TVAbrirCta::AbrirCuenta(QStringLiteral("Caja"));
    pruebas::CapturaMensajes mensajes;
    // The last day on which pesetas are accepted and the first on which they are not.
    for (const char *fecha : {"31/12/2001", "01/01/2002"}) {
        CuandoModal<TEdBan>([fecha](TEdBan &e) {
            // The currency is chosen before the amount is typed, so 1000 is entered as pesetas
            // from the start.
            e.BarraDeEstado1->setEuros(false);
            // Focus moves from field to field as it would for a user, so whatever runs on leaving
            // a field runs here too.
            e.EditFecha->setFocus();
            QTest::keyClicks(e.EditFecha, QString::fromLatin1(fecha));
            e.ComboConcepto->setFocus();
            QTest::keyClicks(e.ComboConcepto, QStringLiteral("Cheque"));
            e.EditImporte->setFocus();
            QTest::keyClicks(e.EditImporte, QStringLiteral("1000"));
            e.BtnAceptar->click();
            // After a refusal the editor stays open. It must be cancelled, or Insertar would never
            // return.
            if (e.isVisible())
                e.BtnCancelar->click();
        });
        b->EdBan->Insertar();
    }
    const QJsonArray filas = dbfread::Leer(DirDatos, QStringLiteral("_Caja"));
    // The second entry has left no row, and on a failure the captured messages are printed to show
    // why.
    ASSERT_EQ(filas.size(), 1) << mensajes.textos.join(u'|').toStdString();
    EXPECT_EQ(filas[0].toObject().value(QStringLiteral("FECHA")).toString(),
              QStringLiteral("31/12/2001"));
    // The amount is stored as typed, 1000, with the currency flag off: it is not converted to
    // euros.
    EXPECT_FALSE(filas[0].toObject().value(QStringLiteral("EURO")).toBool());
    EXPECT_EQ(filas[0].toObject().value(QStringLiteral("IMPORTE")).toDouble(), 1000);
    EXPECT_EQ(filas[0].toObject().value(QStringLiteral("CONCEPTO")).toString(),
              QStringLiteral("Cheque"));
    EXPECT_TRUE(mensajes.textos.contains(QStringLiteral(
        "Los asientos con fecha 01/01/2002 o posterior sólo pueden ser almacenados en euros.")))
        << mensajes.textos.join(u'|').toStdString();
}

TEST_F(BancosEnEmpresa, TheBalanceRestartsOnAChangeOfDateOrCurrency)
{
    CrearCuenta(QStringLiteral("Caja"));
    {
        // The inner block destroys the table object before the balance window reads the same file.
        db::Table t;
        t.open(DirDatos, FicheroCuenta(QStringLiteral("Caja")));
        // The integer division puts four movements on each of 200 days, from 01/01/2020 to
        // 18/07/2020. All 800 add up to 808.00 euros.
        for (int i = 0; i < 800; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2020, 1, 1).addDays(i / 4));
            t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(1.01);
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            t.post();
        }
    }
    TVSaldo d(vqn.get());
    d.FijarCuenta(FicheroCuenta(QStringLiteral("Caja")));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Saldo en CAJA"));
    // The balance includes the chosen day: nothing up to 31/12/2019, 4 x 1.01 = 4.04 on the first
    // day, and everything on a far date.
    const struct {
        const char *fecha;
        const char *saldo;
    } casos[] = {
        {"31/12/2019", "0,00 Euros"},
        {"01/01/2020", "4,04 Euros"},
        {"31/12/2099", "808,00 Euros"},
    };
    for (const auto &c : casos) {
        d.EditFecha->setText(QString::fromLatin1(c.fecha));
        // The figures are read in slices, so the work must be run to its end before the label is
        // compared.
        d.Completar();
        EXPECT_EQ(d.LabelSaldo->text(), QString::fromLatin1(c.saldo)) << c.fecha;
    }
    // A date changed while the figures are being read: only the new date's figure shows.
    d.EditFecha->setText(QStringLiteral("31/12/2020"));
    EXPECT_EQ(d.LabelSaldo->text(), QStringLiteral("Calculando..."));
    // Arrives while the previous date is still being computed, so the sum begun for it must be
    // dropped. Up to 02/01/2020 there are eight movements, 8.08 euros.
    d.EditFecha->setText(QStringLiteral("02/01/2020"));
    d.Completar();
    EXPECT_EQ(d.LabelSaldo->text(), QStringLiteral("8,08 Euros"));
    // Pesetas: each movement of 1,01 euros is 168 pesetas.
    d.BarraDeEstado1->setEuros(false);
    // The date is still 02/01/2020, so eight movements count: 8 x 168 = 1,344 pesetas.
    d.Completar();
    EXPECT_EQ(d.LabelSaldo->text(), QStringLiteral("1.344 Ptas"));
    // Without a date there is nothing to compute, and the earlier figure must not stay on show.
    d.EditFecha->clear();
    EXPECT_TRUE(d.LabelSaldo->text().isEmpty());
}

TEST_F(BancosEnEmpresa, TheStatementShowsItsPeriodAndKeepsItsFiguresForABadOne)
{
    CrearCuenta(QStringLiteral("Caja"));
    // One movement before the period asked for and one inside it, so the previous and final
    // balances differ.
    Movimiento(QStringLiteral("Caja"), QDate(2026, 1, 5), 100);
    Movimiento(QStringLiteral("Caja"), QDate(2026, 2, 5), -30.5);
    TVExtracto d(vqn.get());
    d.FijarCuenta(FicheroCuenta(QStringLiteral("Caja")));
    d.EditInicial->setText(QStringLiteral("01/02/2026"));
    d.EditFinal->setText(QStringLiteral("28/02/2026"));
    // Finishes the calculation that the dates started; before this the labels need not hold the
    // final figures.
    d.Agilizar();
    EXPECT_EQ(d.LabelAnterior->text(), QStringLiteral("100,00 Euros"));
    EXPECT_EQ(d.LabelFinal->text(), QStringLiteral("69,50 Euros"));
    // The January movement counts in the previous balance alone: 100.00 - 30.50 = 69.50. In the
    // grid the withdrawal shows without its sign, and column 4 holds the balance after it.
    EXPECT_EQ(d.Rejilla->model()->rowCount(), 1);
    EXPECT_EQ(d.Rejilla->model()->index(0, 2).data().toString(), QStringLiteral("30,50"));
    EXPECT_EQ(d.Rejilla->model()->index(0, 4).data().toString(), QStringLiteral("69,50"));
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());

    // A final date before the initial: no output, the figures stay.
    d.EditFinal->setText(QStringLiteral("01/01/2026"));
    EXPECT_FALSE(d.BtnVisualizar->isEnabled());
    // An impossible period does not even start a calculation, which is why the earlier figures can
    // stay.
    EXPECT_FALSE(d.Calculando());
    EXPECT_EQ(d.LabelFinal->text(), QStringLiteral("69,50 Euros"));

    // An empty period: the one balance twice and an empty grid.
    d.EditFinal->setText(QStringLiteral("03/02/2026"));
    d.Agilizar();
    EXPECT_EQ(d.LabelAnterior->text(), QStringLiteral("100,00 Euros"));
    EXPECT_EQ(d.LabelFinal->text(), QStringLiteral("100,00 Euros"));
    // A period without movements still has one row in the grid, and that row is blank.
    EXPECT_EQ(d.Rejilla->model()->rowCount(), 1);
    EXPECT_TRUE(d.Rejilla->model()->index(0, 0).data().toString().isEmpty());
    d.resize(d.sizeHint());
    Guardar(&d, QStringLiteral("extracto"));
}

} // namespace
