// TVBienes and TEdBie offscreen, opened from the menu item: a good taken from its expense, its
// schedule changed, disposed of by sale, stored and reopened; the refusals of Aceptar.
#include "treasury/edbienes.h"

#include "core/barraestado.h"
#include "core/dm1.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"
#include "platform/db/table.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dialogo_contado.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/bienes.h"
#include "treasury/librobienes.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Works the window of investment goods and its editor as a user would, against tables in a test
// data root. The fixture sets up the globals, runs the registered launcher and keeps the window in
// ventana, which each test checks first. Opening the editor blocks until it closes, so a test
// queues the user's actions with AlMostrarse before calling Insertar or Modificar. Those actions
// copy what they see into locals of the test, which are compared afterwards along with the stored
// table. The last two tests follow the way from a good to its book, by menu and by dropping a row.
class Bienes : public ::testing::Test {
protected:
    // The application must exist before any widget, and RegistrarBienes must run before the
    // launcher is looked up. If the launcher is missing or its action returns false, ventana stays
    // null, which is why the tests assert it before using it.
    Bienes()
    {
        AplicacionDeWidgets();
        DM1 = &dm_;
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        for (const char *t : {"GASTOS1", "BIENES1"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        // The handler that ends the program is swapped for one that does nothing, and the previous
        // one is kept for the destructor.
        anteriorFin_ = FijarTerminarPrograma([] {});
        RegistrarBienes();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        const TLanzador l = Lanzador(QStringLiteral("Bienes1"));
        EXPECT_TRUE(l.Accion);
        if (l.Accion && l.Accion(nullptr))
            ventana = VentanaBienes();
    }
    ~Bienes() override
    {
        // The hook is global and would outlive the test, along with any local its lambda refers
        // to.
        LibroBienesConAno() = nullptr;
        // Opening the company moved the working folder into the data root, which goes now.
        QDir::setCurrent(carpetaAntes_);
        // The main window goes while the handler that does nothing is still in place; only then is
        // the previous one put back.
        vqn_.reset();
        // DM1 is cleared only if it still points to this fixture's own object, which is about to
        // be destroyed.
        FijarTerminarPrograma(anteriorFin_);
        if (DM1 == &dm_)
            DM1 = nullptr;
    }

    // Only the first VAT group is filled. The number is stored padded, so "A  2400001" here is
    // what the editor takes as "A/2400001". The editor accepts an expense with deducible 2 and
    // refuses one with 0.
    static void Gasto(const QString &numero, const QDate &fecha, double base, double iva,
                      int deducible)
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("GASTOS1.DBF"));
        t.append();
        t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
        t.fieldByName(QStringLiteral("BASE1")).setAsFloat(base);
        t.fieldByName(QStringLiteral("IVA1")).setAsFloat(iva);
        t.fieldByName(QStringLiteral("DEDUCIBLE")).setAsInteger(deducible);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        t.post();
    }
    // Counts in the table itself, opened apart from the window's own, so it shows what was really
    // stored.
    static int CuentaBienes()
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("BIENES1.DBF"), QString(), db::Table::Access::ReadOnly);
        return int(t.recordCount());
    }
    // What the user does once the editor is up; closed with Cancelar when left open.
    void AlMostrarse(std::function<void(TEdBie &)> accion)
    {
        // The editor already exists before it is shown. The timer fires once its event loop runs,
        // and having the editor as context drops the call if the editor is destroyed first.
        TEdBie *editor = ventana->EdBie;
        QTimer::singleShot(0, editor, [editor, accion] {
            // ASSERT_TRUE leaves only this lambda, not the test; accion is then skipped.
            ASSERT_TRUE(editor->isVisible());
            editor->activateWindow();
            (void)QTest::qWaitForWindowActive(editor);
            accion(*editor);
            // Without this, the call that opened the editor would never return.
            if (editor->isVisible())
                editor->reject();
        });
    }
    // Types as a user would, including entering and leaving the field, because the editor reacts
    // on leaving: an invoice number brings its data only then. An empty texto just clears the
    // field.
    static void Escribir(QLineEdit *edit, const QString &texto)
    {
        edit->setFocus(Qt::TabFocusReason);
        // The focus event is sent by hand when setFocus did not give the field the focus, so
        // entering it is not skipped.
        if (!edit->hasFocus()) {
            QFocusEvent entrar(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &entrar);
        }
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, texto);
        // Only the event is sent; the real focus does not move.
        QFocusEvent salir(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &salir);
    }
    // Gives each row as year, percentage and amount as displayed, for example "2024|10|502,73".
    static QStringList Rejilla(const TEdBie &e)
    {
        QStringList filas;
        const QAbstractItemModel *m = e.Grid->model();
        for (int f = 0; f < m->rowCount(); ++f)
            filas.append(m->index(f, 0).data().toString() + u'|' +
                         m->index(f, 1).data().toString() + u'|' +
                         m->index(f, 2).data().toString());
        return filas;
    }

    // Declared first, so the folder is noted before the other members are built and can change it.
    const QString carpetaAntes_ = QDir::currentPath();
    RaizDePrueba raiz_;
    TDM1 dm_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    TFinPrograma anteriorFin_;
    TVBienes *ventana = nullptr;
};

TEST_F(Bienes, AGoodFromItsExpenseChangedSoldStoredAndReopenedWithTheSameGrid)
{
    ASSERT_TRUE(ventana);
    Gasto(QStringLiteral("A  2400001"), QDate(2024, 7, 1), 10000, 21, 2);
    pruebas::CapturaMensajes mensajes;
    QStringList grid, gridVendido;
    QString patrimonio;
    AlMostrarse([&](TEdBie &e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Edición de Bienes de inversión"));
        EXPECT_DOUBLE_EQ(e.EditIVA->Valor(), 21); // the fourth rate
        // Leaving the field looks up the expense and fills in the start date, the base and the
        // rate; 21 % of 10.000 is the 2.100,00 shown.
        Escribir(e.EditFACTURA, QStringLiteral("A/2400001"));
        EXPECT_EQ(e.EditFCOMIENZO->text(), QStringLiteral("01/07/2024"));
        EXPECT_DOUBLE_EQ(e.EditBASE->Valor(), 10000);
        EXPECT_EQ(e.LabelIVA->text(), QStringLiteral("2.100,00 Euros"));
        Escribir(e.EditDESCRIPCIO, QStringLiteral("Furgoneta"));
        // Taken before the changes below, to check the schedule the invoice alone produces.
        grid = Rejilla(e);
        // The start moved to 1 January, then 20 % from the third year on.
        Escribir(e.EditFCOMIENZO, QStringLiteral("01/01/2024"));
        const QModelIndex tercero = e.Modelo->index(2, 1);
        e.Modelo->setData(tercero, QStringLiteral("20"), Qt::EditRole);
        // Sold on 30/06/2027 for 5.000.
        e.RadioButton2->click();
        EXPECT_TRUE(e.EditVENTA->isEnabled());
        EXPECT_TRUE(e.EditFBAJA->isEnabled());
        EXPECT_FALSE(e.EditOTRO->isEnabled());
        Escribir(e.EditFBAJA, QStringLiteral("30/06/2027"));
        Escribir(e.EditVENTA, QStringLiteral("5000"));
        gridVendido = Rejilla(e);
        patrimonio = e.LabelPATRIMONIO->text();
        Guardar(&e, QStringLiteral("edicion_bienes"));
        e.BtnAceptar->click();
    });
    ventana->Insertar();
    // No message means that Aceptar refused nothing.
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'/').toStdString();
    // First the invoice's 01/07/2024: 184/366 of the year.
    ASSERT_FALSE(grid.isEmpty());
    // 10 % of 10.000 is 1.000, and 1.000 x 184/366 = 502,73.
    EXPECT_EQ(grid.first(), QStringLiteral("2024|10|502,73"));
    // The short first year and nine full ones cover 9.502,73, which leaves 497,27 for an eleventh
    // row.
    EXPECT_EQ(grid.size(), 11);
    // 2024 1.000, 2025 1.000, 2026 2.000, 2027 half of 2.000 to 30/06 (181/365).
    EXPECT_EQ(gridVendido,
              (QStringList{QStringLiteral("2024|10|1.000,00"), QStringLiteral("2025|10|1.000,00"),
                           QStringLiteral("2026|20|2.000,00"), QStringLiteral("2027|20|991,78")}));
    // Pending 10.000 - 4.991,78 = 5.008,22; sold for 5.000.
    EXPECT_EQ(patrimonio, QStringLiteral("-8,22 Euros"));
    db::Table t;
    t.open(DirDatos, QStringLiteral("BIENES1.DBF"), QString(), db::Table::Access::ReadOnly);
    ASSERT_EQ(t.recordCount(), 1);
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("FACTURA")).asString(), QStringLiteral("A/2400001"));
    // The first year, then runs of count, percentage and amount. 2024 and 2025 are equal and share
    // the run 2/10/1000; 2026 and 2027 have the same percentage but different amounts, so each
    // gets its own.
    EXPECT_EQ(t.fieldByName(QStringLiteral("LINEA")).asString(),
              QStringLiteral("2024#2/10/1000/1/20/2000/1/20/991,78/"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("MOTIVO")).asInteger(), 1);
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("VARPATRI")).asFloat(), -8.22);
    EXPECT_TRUE(t.fieldByName(QStringLiteral("EURO")).asBoolean());
    t.close();

    // Reopened: the same grid, read from LINEA.
    QStringList reabierta;
    QString patrimonioReabierto;
    bool ventaHabilitada = false;
    // Queued again for the second opening; nothing is changed, so what it reads comes from the
    // stored record.
    AlMostrarse([&](TEdBie &e) {
        reabierta = Rejilla(e);
        patrimonioReabierto = e.LabelPATRIMONIO->text();
        ventaHabilitada = e.EditVENTA->isEnabled() && e.RadioButton2->isChecked();
        e.BtnCancelar->click();
    });
    // The window's table has to see the new row and stand on it, since Modificar opens the current
    // good.
    ventana->Tabla.refresh();
    ventana->Tabla.first();
    ventana->Modificar();
    EXPECT_EQ(reabierta, gridVendido);
    EXPECT_EQ(patrimonioReabierto, QStringLiteral("-8,22 Euros"));
    EXPECT_TRUE(ventaHabilitada);
}

TEST_F(Bienes, AceptarRefusesWithItsMessageFocusesTheControlAndStoresNothing)
{
    ASSERT_TRUE(ventana);
    Gasto(QStringLiteral("   0000001"), QDate(2024, 3, 1), 1000, 21, 0); // not "Sólo el IVA"
    Gasto(QStringLiteral("   0000002"), QDate(2024, 3, 1), 1000, 21, 2);
    // Each case spoils the form in one way and names the message expected and the control that
    // should get the focus. control is a function because it needs the editor, and is null where
    // no focus is checked.
    struct Caso {
        const char *porque;
        std::function<void(TEdBie &)> preparar;
        QString mensaje;
        std::function<QWidget *(TEdBie &)> control;
    };
    // Fills in a form that would be accepted. The invoice goes first, because leaving that field
    // fills in others, which are then overwritten with known values.
    auto base = [](TEdBie &e, const QString &factura) {
        Escribir(e.EditFACTURA, factura);
        Escribir(e.EditFCOMIENZO, QStringLiteral("01/03/2024"));
        Escribir(e.EditDESCRIPCIO, QStringLiteral("Torno"));
        Escribir(e.EditBASE, QStringLiteral("1000"));
    };
    const std::vector<Caso> casos = {
        {"no invoice", [](TEdBie &) {},
         TVEditor::TextoCampoObligatorio(QStringLiteral("Factura de procedencia")),
         [](TEdBie &e) { return e.EditFACTURA; }},
        {"no description",
         [&](TEdBie &e) {
             base(e, QStringLiteral("0000002"));
             Escribir(e.EditDESCRIPCIO, QString());
         },
         TVEditor::TextoCampoObligatorio(QStringLiteral("Descripción")),
         [](TEdBie &e) { return e.EditDESCRIPCIO; }},
        {"an invoice that is not there", [&](TEdBie &e) { base(e, QStringLiteral("B/9")); },
         TextoFacturaNoEncontrada, [](TEdBie &e) { return e.EditFACTURA; }},
        {"an invoice not marked \"Sólo el IVA\"",
         [&](TEdBie &e) { base(e, QStringLiteral("0000001")); }, TextoFacturaNoSoloIVA,
         [](TEdBie &e) { return e.EditFACTURA; }},
        {"a zero base",
         [&](TEdBie &e) {
             base(e, QStringLiteral("0000002"));
             Escribir(e.EditBASE, QStringLiteral("0"));
         },
         QStringLiteral("El campo \"Base imponible\" no puede ser cero."),
         [](TEdBie &e) { return e.EditBASE; }},
        {"a sale without its date",
         [&](TEdBie &e) {
             base(e, QStringLiteral("0000002"));
             // The sale value is missing too, but the date is the one reported, so it is checked
             // first. A later case gives the date in order to reach the check of the value.
             e.RadioButton2->click();
         },
         TVEditor::TextoCampoObligatorio(QStringLiteral("Fecha de baja")),
         [](TEdBie &e) { return e.EditFBAJA; }},
        {"a disposal before the start",
         [&](TEdBie &e) {
             base(e, QStringLiteral("0000002"));
             e.RadioButton3->click();
             Escribir(e.EditOTRO, QStringLiteral("Robo"));
             Escribir(e.EditFBAJA, QStringLiteral("28/02/2024"));
         },
         QStringLiteral("El campo \"Fecha de baja\" no puede ser anterior a \"Comienzo de uso\"."),
         [](TEdBie &e) { return e.EditFBAJA; }},
        {"a sale of no value",
         [&](TEdBie &e) {
             base(e, QStringLiteral("0000002"));
             e.RadioButton2->click();
             Escribir(e.EditFBAJA, QStringLiteral("01/05/2025"));
         },
         QStringLiteral("El campo \"Valor de venta\" no puede ser cero."),
         [](TEdBie &e) { return e.EditVENTA; }},
        {"pesetas after 2001",
         [&](TEdBie &e) {
             base(e, QStringLiteral("0000002"));
             e.BarraDeEstado1->setEuros(false);
         },
         QStringLiteral("Los bienes de inversión con fecha de comienzo de uso 01/01/2002 o "
                        "posterior sólo pueden ser almacenados en euros."),
         nullptr},
        {"a schedule too long for LINEA",
         [&](TEdBie &e) {
             base(e, QStringLiteral("0000002"));
             // 3,33333 a year: a hundred and one rows of 3,33 and 3,34 in turn.
             Escribir(e.EditBASE, QStringLiteral("1001"));
             // The base of 1001 is what makes the amounts alternate. With 1000 each full year
             // would be 3,33 and they would all fit in one run of LINEA; alternating, equal years
             // are never next to each other and the text grows with each row.
             e.Modelo->setData(e.Modelo->index(0, 1), QStringLiteral("0,333"), Qt::EditRole);
         },
         TextoDemasiadasLineas, [](TEdBie &e) { return e.Grid; }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // A new capture for each case, so the first message is this case's own.
        pruebas::CapturaMensajes mensajes;
        QWidget *enfocado = nullptr, *esperado = nullptr;
        bool abierto = false;
        AlMostrarse([&](TEdBie &e) {
            c.preparar(e);
            e.BtnAceptar->click();
            // Read inside the action, because AlMostrarse closes the editor right afterwards and
            // the focus goes with it.
            abierto = e.isVisible();
            enfocado = QApplication::focusWidget();
            esperado = c.control ? c.control(e) : nullptr;
        });
        ventana->Insertar();
        EXPECT_TRUE(abierto);
        // value(0) gives an empty string when there was no message, so the comparison fails
        // instead of reading past the end.
        EXPECT_EQ(mensajes.textos.value(0), c.mensaje);
        if (esperado)
            EXPECT_EQ(enfocado, esperado);
        EXPECT_EQ(CuentaBienes(), 0);
    }
}

TEST_F(Bienes, TheBookIsOfferedWhileItsItemIsEnabledAndADroppedRowOpensItOnTheGoodsYear)
{
    ASSERT_TRUE(ventana);
    {
        // The block lets go of the table before the window reads it again.
        db::Table t;
        t.open(DirDatos, QStringLiteral("BIENES1.DBF"));
        t.append();
        t.fieldByName(QStringLiteral("FCOMIENZO")).setAsDate(QDate(2019, 5, 2));
        t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QStringLiteral("Torno"));
        t.post();
    }
    ventana->Tabla.refresh();
    ventana->Tabla.first();
    // -1 means that the stored schedule text has no column in the window.
    EXPECT_EQ(ventana->ColumnaDeCampo(QStringLiteral("LINEA")), -1);
    ventana->MenuPopup();
    EXPECT_FALSE(ventana->Libro1->isEnabled()) << "no book built";
    // The dragged row belongs to the test and is reused: refused now, accepted by the same button
    // once the book is registered.
    std::unique_ptr<QMimeData> fila(ventana->DBGrid1->DatosArrastre());
    EXPECT_FALSE(ventana->AceptaArrastre(fila.get(), 0));

    int libros = 0;
    QList<int> anos;
    vqn_->PrimeraEmpresaAbierta();
    // Registered before the menus are updated, so the update finds the item. libros counts how
    // many times the book is opened.
    RegistrarDialogo(QStringLiteral("LibroBienes1"),
                     [&](QWidget *p) { return new pruebas::DialogoContado(p, libros); });
    vqn_->ActualizarMenus();
    ventana->Activada();
    EXPECT_TRUE(vqn_->BotonHerramientas(0)->isEnabled());
    ventana->MenuPopup();
    ASSERT_TRUE(ventana->Libro1->isEnabled());
    ventana->Libro1->trigger();
    EXPECT_EQ(libros, 1);
    EXPECT_TRUE(ventana->AceptaArrastre(fila.get(), 0));
    // Only button 0 takes the row.
    EXPECT_FALSE(ventana->AceptaArrastre(fila.get(), 1));
    // Until the book's unit fills the year hook, a drop runs the item.
    ventana->SoltarEnBoton(fila.get(), 0);
    // One opening from the menu item and one from the drop.
    EXPECT_EQ(libros, 2);
    LibroBienesConAno() = [&anos](int ano) { anos.append(ano); };
    ventana->SoltarEnBoton(fila.get(), 0);
    // Cleared before anos goes out of scope, because the hook's lambda refers to it.
    LibroBienesConAno() = nullptr;
    // The year comes from the good's FCOMIENZO.
    EXPECT_EQ(anos, QList<int>{2019});
}

TEST_F(Bienes, ADroppedGoodOpensTheKeptBookOnItsStartYearAndBecomesTheLastOption)
{
    ASSERT_TRUE(ventana);
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("BIENES1.DBF"));
        t.append();
        t.fieldByName(QStringLiteral("FCOMIENZO")).setAsDate(QDate(2017, 9, 4));
        t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QStringLiteral("Fresadora"));
        t.post();
    }
    ventana->Tabla.refresh();
    ventana->Tabla.first();
    // Registers the real book this time, so the drop has to open it on 2017, the year the good's
    // use began.
    RegistrarLibroBienes();
    vqn_->PrimeraEmpresaAbierta();
    vqn_->ActualizarMenus();
    ventana->Activada();
    std::unique_ptr<QMimeData> fila(ventana->DBGrid1->DatosArrastre());
    ASSERT_TRUE(ventana->AceptaArrastre(fila.get(), 0));
    // A QPointer turns null when its window is deleted. The first one still being set after the
    // second opening proves that the window was kept, where a plain pointer could match a new
    // window at the same address.
    QList<QPointer<TVLibroBienes>> vistos;
    QList<int> anos;
    // Has to be called before each opening, which blocks until the queued call closes the book. If
    // no book is in front, a null goes into vistos and no year is noted.
    auto cerrar = [&] {
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<TVLibroBienes *>(QApplication::activeModalWidget());
            vistos << d;
            if (d) {
                anos << d->Ano();
                d->reject();
            }
        });
    };
    cerrar();
    ventana->SoltarEnBoton(fila.get(), 0);
    // The menu item opens the same window, kept, with the year it had.
    cerrar();
    vqn_->Opcion(QStringLiteral("LibroBienes1"))->trigger();
    ASSERT_EQ(vistos.size(), 2);
    ASSERT_TRUE(vistos[0]);
    EXPECT_EQ(vistos[0], vistos[1]);
    // The second opening gives no year, so 2017 again shows that the kept window held on to its
    // own.
    EXPECT_EQ(anos, (QList<int>{2017, 2017}));
    ASSERT_TRUE(vqn_->Repeticion());
    EXPECT_EQ(vqn_->Repeticion()->objectName(), QStringLiteral("LibroBienes1"));
}

} // namespace
