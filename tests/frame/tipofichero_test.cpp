// TFicheros: a small browse window over a test table, inside the main window, driven offscreen as
// a user drives it: opening through the registry, the search edits by each kind of key, the key
// routing and commands, the layout kept in the program INI, the failure policy of the open.
#include "frame/tipofichero.h"

#include "core/ayudateclado.h"
#include "core/barraestado.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "frame/barrabandas.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "ficheros_prueba.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/puesto_prueba.h"
#include "tests/core/raiz_prueba.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Google Test finds this printer by argument-dependent lookup, so it has to sit in the global
// namespace beside QString and not in the anonymous one below. With it, a failed comparison prints
// the text in quotes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The fixture has the same name as the browse class it exercises. Inside the tests the plain name
// means the fixture, so the browse class has to be written ::TFicheros.
class TFicheros : public ::testing::Test {
protected:
    // The order counts: the application object must exist before any widget, the table must be on
    // disk before a window opens it, and the end-of-program hook is in place before the main
    // window is built. The main window comes last because it relies on all of this.
    TFicheros()
    {
        AplicacionDeWidgets();
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
        db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA")));
        // The hook counts requests to end the program instead of ending it, so a test can check
        // that a failed open asked for it. The handler it replaces is kept for the destructor to
        // put back.
        anteriorFin_ = FijarTerminarPrograma([this] { ++terminado_; });
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    // Clearing the pointer destroys nothing; it just forgets the window. The main window then goes
    // while the counting hook, which captures this fixture, is still valid, and only afterwards is
    // the earlier handler put back.
    ~TFicheros() override
    {
        ventana_.clear();
        vqn_.reset();
        FijarTerminarPrograma(anteriorFin_);
        LiberarTablaRed();
    }

    // Returns null when the open fails, because ventana_ is then empty. Passing the same pointer
    // on each call is what lets a second call come back with the window already open.
    TVPruebas *Abrir()
    {
        AbrirVentanaFichero(ventana_);
        return ventana_.data();
    }
    // Writes straight to the files of PRUEBA in the current DirDatos, behind any window already
    // open. Such a window needs Actualizar before its buttons follow. Tests on another table or
    // folder call LlenarPrueba themselves.
    void Llenar(const QList<TFilaPrueba> &filas)
    {
        LlenarPrueba(DirDatos, QStringLiteral("PRUEBA"), filas);
    }
    // What the user does once the window's editor is up.
    void AlMostrarEditor(std::function<void(TVEdPrueba &)> accion)
    {
        // The editor is modal and the click that opens it does not return until it closes, so the
        // action has to be queued before that click. The zero timer then fires inside the editor's
        // own event loop. With the window as context, the call is dropped if the window is
        // destroyed first.
        QTimer::singleShot(0, ventana_.data(), [this, accion] {
            auto *e = static_cast<TVEdPrueba *>(ventana_->Editor);
            // A failed assertion here leaves the lambda and not the test, so the action is skipped
            // while the editor stays as it is.
            ASSERT_TRUE(e->isVisible());
            accion(*e);
        });
    }
    // Reads through a table object of its own, so it reports what is stored and leaves the
    // window's cursor alone. Records come in CODIGO order as "000001=Uno". The default folder is
    // evaluated at each call, so it follows a change of DirDatos.
    QStringList Registros(const QString &carpeta = DirDatos)
    {
        QStringList r;
        db::Table t;
        t.open(carpeta, TVPruebas::NombreTabla, QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        for (t.first(); !t.eof(); t.next())
            r << t.fieldByName(QStringLiteral("CODIGO")).asString() + u'=' +
                     t.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed();
        return r;
    }
    // The code of the record the window's own cursor stands on, which is how the tests see where a
    // search, a key or an editor left the browse.
    QString Actual() const
    {
        return ventana_->Tabla.fieldByName(QStringLiteral("CODIGO")).asString();
    }
    // Holds a guarded pointer because the window is destroyed some time after close() returns, and
    // waits for it to turn null. The window must not be pinned: a pinned one is minimised instead,
    // and the wait would fail.
    void Cerrar()
    {
        QPointer<TVPruebas> v = ventana_;
        v->SubVentana()->close();
        EXPECT_TRUE(EsperarHasta([&] { return v.isNull(); }));
    }

    // Declared first, so it is built before the other members and destroyed after them: the data
    // folder outlasts the windows that have tables open in it.
    RaizDePrueba raiz_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    // Becomes null by itself when the window is deleted, which is what the tests wait for after a
    // close. It does not own the window.
    QPointer<TVPruebas> ventana_;
    TFinPrograma anteriorFin_;
    // How many times the program would have ended since the last reset.
    int terminado_ = 0;
};

TEST_F(TFicheros, OpeningTheSameClassTwiceBringsTheWindowForwardAndCreatesNothing)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    TVPruebas *primera = Abrir();
    ASSERT_TRUE(primera);
    // The result is the window's place in the registry counted from 1; 0 means that no window of
    // the class is open.
    EXPECT_EQ(VentanaFicheroAbierta(TVPruebas::staticMetaObject), 1);
    EXPECT_EQ(vqn_->AreaMdi()->subWindowList().size(), 1);
    // Minimised first, so that the second open has something to undo and bringing the window
    // forward can be seen.
    primera->SubVentana()->showMinimized();
    EXPECT_EQ(Abrir(), primera);
    EXPECT_EQ(vqn_->AreaMdi()->subWindowList().size(), 1);
    EXPECT_FALSE(primera->SubVentana()->isMinimized());
    EXPECT_EQ(vqn_->FicheroActivo(), static_cast<TOperacionesFicheros *>(primera));

    Cerrar();
    EXPECT_EQ(VentanaFicheroAbierta(TVPruebas::staticMetaObject), 0);
}

TEST_F(TFicheros, AThirtyFirstClassIsRefusedAndClosingOneFreesAPlaceKeepingTheOrder)
{
    // Thirty classes of their own: distinct class references.
    static std::array<QMetaObject, 31> clases;
    std::array<QPointer<::TFicheros>, 31> ventanas;
    // The copies are equal in content and differ just in their address, so the registry has to
    // tell classes apart by address for thirty windows of one real class to take thirty places.
    for (QMetaObject &c : clases)
        c = TVPruebas::staticMetaObject;
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    pruebas::CapturaMensajes mensajes;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(AbrirVentanaFicheroDe(clases[size_t(i)], ventanas[size_t(i)],
                                          [](QWidget *p) { return new TVPruebas(p); }));
    EXPECT_TRUE(mensajes.textos.isEmpty());
    // The limit is reached here: the refusal gives one message, leaves the caller's pointer null
    // and does not disturb the thirty windows already registered.
    EXPECT_FALSE(AbrirVentanaFicheroDe(clases[30], ventanas[30],
                                       [](QWidget *p) { return new TVPruebas(p); }));
    EXPECT_EQ(mensajes.textos, QStringList{TextoDemasiadasVentanas});
    EXPECT_TRUE(ventanas[30].isNull());
    EXPECT_EQ(VentanasFichero().size(), 30);

    // The window at index 4 holds place 5. Once it has gone, the one at index 3 keeps place 4, the
    // one at index 5 moves from 6 to 5, and the class refused before is added at the end, as place
    // 30.
    ventanas[4]->SubVentana()->close();
    ASSERT_TRUE(EsperarHasta([&] { return ventanas[4].isNull(); }));
    EXPECT_EQ(VentanaFicheroAbierta(clases[3]), 4);
    EXPECT_EQ(VentanaFicheroAbierta(clases[4]), 0);
    EXPECT_EQ(VentanaFicheroAbierta(clases[5]), 5);
    EXPECT_TRUE(AbrirVentanaFicheroDe(clases[30], ventanas[30],
                                      [](QWidget *p) { return new TVPruebas(p); }));
    EXPECT_EQ(VentanaFicheroAbierta(clases[30]), 30);
    // Deleted directly, without going through close(). The pointer of the window closed above is
    // null, and deleting null does nothing.
    for (auto &v : ventanas)
        delete v.data();
}

TEST_F(TFicheros, EachSearchEditFindsTheNearestRecordByItsKindOfKey)
{
    Llenar({{QStringLiteral("000003"), QStringLiteral("PEREZ"), QDate(2026, 3, 1)},
            {QStringLiteral("000012"), QStringLiteral("ALONSO"), QDate(2026, 1, 20)},
            {QStringLiteral("000020"), QStringLiteral("MARTIN"), QDate(2026, 2, 15)},
            {QStringLiteral("000007"), QStringLiteral("ÑUÑEZ"), QDate(2025, 12, 31)}});
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    struct Caso {
        int edit;
        int tipo;
        const char *campo;
        QString texto;
        const char *esperado;
    };
    // A search stops at the first key equal to or after the one typed. By name the order is
    // ALONSO, MARTIN, ÑUÑEZ, PEREZ, so "N" stops at ÑUÑEZ (000007) and "O" goes on to PEREZ
    // (000003). By date, 1/1/26 has no record: 31 December 2025 lies before it, and 20 January
    // 2026 (000012) is the next.
    const Caso casos[] = {
        {1, tbCodigo, "CODIGO", QStringLiteral("12"), "000012"}, // padded with zeros
        {1, tbCodigo, "CODIGO", QStringLiteral("13"), "000020"}, // the next one
        {2, tbTexto, "NOMBRE", QStringLiteral("mar"), "000020"}, // letter case ignored
        {2, tbTexto, "NOMBRE", QStringLiteral("O"), "000003"}, // Ñ sorts before O
        {2, tbTexto, "NOMBRE", QStringLiteral("N"), "000007"},
        {2, tbFecha, "FECHA", QStringLiteral("15/02/2026"), "000020"},
        {2, tbFecha, "FECHA", QStringLiteral("1/1/26"), "000012"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        // Each case starts from the end of the current order and not from the record the previous
        // case found.
        v->Tabla.last();
        // The second edit serves several kinds of key here by changing its field and kind between
        // cases. Edits are numbered from 1 but TipoBusqueda is indexed from 0, so edit 2 uses
        // element 1.
        if (c.edit == 2) {
            v->CampoBusqueda2 = QString::fromLatin1(c.campo);
            v->TipoBusqueda[1] = c.tipo;
        }
        // The cast gives both branches of the conditional one common type, as Edit2 is declared
        // with a different class from Edit1.
        QLineEdit *edit = c.edit == 1 ? v->Edit1 : static_cast<QLineEdit *>(v->Edit2);
        // QLineEdit signals just a text that differs from the one it had, so emptying it first
        // makes sure that the next line counts as a change.
        edit->clear();
        edit->setText(c.texto);
        // The search also switches the table to the index of the edit's field; without that the
        // nearest key would be looked for in the wrong order.
        EXPECT_EQ(v->Tabla.indexName(), QString::fromLatin1(c.campo));
        EXPECT_EQ(Actual(), QString::fromLatin1(c.esperado));
        // The grid shows the found row at the table's position in the order.
        EXPECT_EQ(v->DBGrid1->Modelo()->currentRow(), int(v->Tabla.seqNo()) - 1);
    }
    // A date that does not exist searches nothing.
    v->TipoBusqueda[1] = tbFecha;
    v->Tabla.first();
    const QString antes = Actual();
    // The text parses as day and month, but February has no 31st, so no key is built and the
    // cursor stays where it was.
    v->Edit2->setText(QStringLiteral("31/02"));
    EXPECT_EQ(Actual(), antes);
}

TEST_F(TFicheros, TypedCharactersGoToTheEditThatTakesThemAndKeysMoveTheTable)
{
    // Codes run from 000001 to 000040 and the names repeat by i % 4, which gives four groups of
    // ten records for the group jumps further down.
    QList<TFilaPrueba> filas;
    for (int i = 1; i <= 40; ++i)
        filas.append({QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')),
                      QStringLiteral("NOMBRE %1").arg(i % 4)});
    Llenar(filas);
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    // Keyboard focus needs a shown and active window. Without this the focus checks and the key
    // routing that depends on them could not work.
    ASSERT_TRUE(MostrarActiva(vqn_.get()));
    Enfocar(v->Edit1);
    ASSERT_TRUE(v->Edit1->hasFocus());
    // The status bar tells the keys of the focused control, as a browse with records has them.
    EXPECT_FALSE(v->BarraDeEstado1->TextoAyuda().isEmpty());
    EXPECT_EQ(v->BarraDeEstado1->TextoAyuda(), TextoAyudaTeclado(v->Edit1));

    // A letter in the code edit goes to the text edit, which takes the focus with it.
    QTest::keyClick(v->Edit1, Qt::Key_N, Qt::NoModifier);
    EXPECT_TRUE(v->Edit1->text().isEmpty());
    // A key click without modifiers types the lower-case letter, and it arrives in the second edit
    // as if typed there, which starts a search by name.
    EXPECT_EQ(v->Edit2->text(), QStringLiteral("n"));
    EXPECT_TRUE(v->Edit2->hasFocus());
    EXPECT_EQ(v->Tabla.indexName(), QStringLiteral("NOMBRE"));
    // A digit typed in the text edit stays there.
    QTest::keyClick(v->Edit2, Qt::Key_O);
    // Digits are valid in a text key, so the edit that has the focus keeps them. The grid has no
    // text of its own, and the same digit is sent from there to the code edit.
    QTest::keyClick(v->Edit2, Qt::Key_2);
    EXPECT_EQ(v->Edit2->text(), QStringLiteral("no2"));
    // A digit typed on the grid goes to the code edit.
    Enfocar(v->DBGrid1);
    QTest::keyClick(v->DBGrid1, Qt::Key_2);
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("2"));
    // Starting a search in one edit empties the other, so the text shown is that of the search in
    // force.
    EXPECT_TRUE(v->Edit2->text().isEmpty());
    EXPECT_EQ(Actual(), QStringLiteral("000002"));

    // Keys: each move empties the search edits.
    struct Caso {
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        const char *esperado;
    };
    v->EntrarEdit(1);
    v->Tabla.first();
    // The steps build on each other from 000001: End goes to 000040, Up to 000039, Home to 000001,
    // Up stays there, and Down goes to 000002.
    const Caso casos[] = {
        {Qt::Key_End, Qt::NoModifier, "000040"},
        {Qt::Key_Up, Qt::NoModifier, "000039"},
        {Qt::Key_Home, Qt::NoModifier, "000001"},
        {Qt::Key_Up, Qt::NoModifier, "000001"}, // at the beginning nothing moves
        {Qt::Key_Down, Qt::NoModifier, "000002"},
    };
    Enfocar(v->Edit1);
    for (const Caso &c : casos) {
        {
            // Puts text in the edit without starting a search. With the signal let through, "0"
            // would be padded to 000000 and find 000001, so the Up that follows End would stay at
            // 000001 instead of reaching 000039. The text has to be there to show that the key
            // empties it.
            const QSignalBlocker sinBuscar(v->Edit1);
            v->Edit1->setText(QStringLiteral("0"));
        }
        QTest::keyClick(v->Edit1, c.tecla, c.mods);
        EXPECT_EQ(Actual(), QString::fromLatin1(c.esperado)) << c.tecla;
        EXPECT_TRUE(v->Edit1->text().isEmpty());
    }
    // Ctrl+Down skips to the next group of the current index.
    v->Tabla.setIndexName(QStringLiteral("NOMBRE"));
    v->Tabla.first(); // "NOMBRE 0": 4, 8, ... 40
    Enfocar(v->DBGrid1);
    // The cursor stands on the first of ten records named "NOMBRE 0", so a plain Down would remain
    // in that group. With Ctrl it passes the rest of them and reaches "NOMBRE 1".
    QTest::keyClick(v->DBGrid1, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(v->Tabla.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed(),
              QStringLiteral("NOMBRE 1"));
    QTest::keyClick(v->DBGrid1, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(v->Tabla.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed(),
              QStringLiteral("NOMBRE 0"));
    // Delete with text selected in a search edit deletes the text, not the record.
    Enfocar(v->Edit2);
    v->Edit2->setText(QStringLiteral("NOM"));
    // The selection decides who gets the key: with text selected, Delete belongs to the edit. The
    // record count below shows that the browse did not take it as its own command.
    v->Edit2->selectAll();
    QTest::keyClick(v->Edit2, Qt::Key_Delete);
    EXPECT_TRUE(v->Edit2->text().isEmpty());
    EXPECT_EQ(v->Tabla.recordCount(), 40u);
}

TEST_F(TFicheros, EmptyTableLeavesOnlyInsertAndSelectionIsOfferedOnlyInAPick)
{
    // The fixture creates the table without records, so the window opens on an empty one.
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->ToolButton1->isEnabled());
    for (QToolButton *b : {v->ToolButton2, v->ToolButton3, v->ToolButton4, v->ToolButton5})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(v->TablaVacia());

    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    // The record was written behind the window, whose buttons still reflect an empty table until
    // this call.
    v->Actualizar();
    EXPECT_TRUE(v->ToolButton2->isEnabled());
    EXPECT_TRUE(v->ToolButton4->isEnabled()); // the search dialog, installed with the main window
    EXPECT_FALSE(v->ToolButton5->isEnabled()); // a list window: no selection
    int buscadas = 0;
    // The replacement counts a call just when it is handed this very window. It captures a local
    // by reference, so the previous handler must be put back before the test ends.
    const TBuscarEnFichero anterior =
        FijarBuscarEnFichero([&](::TFicheros &f) { buscadas += &f == v; });
    v->ActualizaBotones();
    EXPECT_TRUE(v->ToolButton4->isEnabled());
    // Leaves text in the edit so that the check after the click can show that opening the search
    // dialog empties it.
    v->Edit2->setText(QStringLiteral("U"));
    v->ToolButton4->click();
    EXPECT_EQ(buscadas, 1);
    EXPECT_TRUE(v->Edit2->text().isEmpty());
    FijarBuscarEnFichero(anterior);
    v->Global = true;
    v->ActualizaBotones();
    EXPECT_TRUE(v->ToolButton5->isEnabled()); // the companies browse offers it
    // Turned off again so that the next check depends on the form style alone: there the select
    // button is enabled because the window has become a pick.
    v->Global = false;
    // The same window object leaves the MDI area and loses its subwindow; it is not created again.
    // The way back below gives it a subwindow once more.
    v->CambiaFormStyle(TEstiloFichero::Normal);
    EXPECT_EQ(v->SubVentana(), nullptr);
    EXPECT_TRUE(v->ToolButton5->isEnabled()); // a modal pick
    int resultado = -1;
    QObject::connect(v, &::TFicheros::resultadoModal, [&](int r) { resultado = r; });
    // In a pick a double click selects the record, and the choice is reported through the
    // resultadoModal signal with mrOk.
    v->DobleClic();
    EXPECT_EQ(resultado, mrOk);
    v->CambiaFormStyle(TEstiloFichero::HijaMdi);
    EXPECT_NE(v->SubVentana(), nullptr);
    EXPECT_FALSE(v->ToolButton5->isEnabled());
}

TEST_F(TFicheros, ACountOfRecordsIsShownWithThousandsSeparators)
{
    // 1234 records are enough to need a thousands separator, which gives 1.234 in the message.
    QList<TFilaPrueba> filas;
    for (int i = 1; i <= 1234; ++i)
        filas.append({QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("X")});
    Llenar(filas);
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    pruebas::CapturaMensajes mensajes;
    v->Cuentaregistros1->trigger();
    EXPECT_EQ(mensajes.textos, QStringList{QStringLiteral("Hay 1.234 registro(s) en el fichero.")});
    // The first argument chooses the wording for documents of a series instead of records of a
    // file. The "(s)" stays even for a count of one.
    EXPECT_EQ(TextoCuentaRegistros(true, 1), QStringLiteral("Hay 1 documento(s) en la serie."));
}

TEST_F(TFicheros, TheEditorInsertsModifiesAndDeletesFromTheBrowseAskingWhereItShould)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    // Turns on the question asked when an editor with changes is cancelled, which the second part
    // of the test depends on.
    PreguntarCancelar = true;
    // Answers are taken from the front, and mrOk is given when none are left. The capture holds
    // this list by reference, so each step can load its own answers, and the list must be declared
    // before the capture that uses it.
    QList<TModalResult> respuestas;
    pruebas::CapturaMensajes mensajes([&](const PeticionMensaje &) {
        return respuestas.isEmpty() ? mrOk : respuestas.takeFirst();
    });

    // Insert: the empty name is refused and the editor stays open on it; then the next code.
    AlMostrarEditor([](TVEdPrueba &e) {
        e.BtnAceptar->click();
        EXPECT_TRUE(e.isVisible());
        e.Nombre->setText(QStringLiteral("Dos"));
        e.BtnAceptar->click();
    });
    // The whole editor session queued above runs inside this click, so the lines after it already
    // see its result.
    v->ToolButton1->click();
    EXPECT_EQ(mensajes.textos,
              QStringList{::TVEditor::TextoCampoObligatorio(QStringLiteral("Nombre"))});
    EXPECT_EQ(Registros(),
              (QStringList{QStringLiteral("000001=Uno"), QStringLiteral("000002=Dos")}));
    EXPECT_EQ(Actual(), QStringLiteral("000002")); // the browse stands on the new record
    EXPECT_TRUE(v->ToolButton2->isEnabled());

    // Modify, then cancel with its question: No keeps the editor open, Yes drops the change.
    mensajes.textos.clear();
    // The insert left the browse on 000002, and the change is meant for 000001.
    v->Tabla.first();
    AlMostrarEditor([&](TVEdPrueba &e) {
        e.Nombre->setText(QStringLiteral("Cambiado"));
        // The first cancel takes mrNo and the editor stays open; the second takes mrYes and closes
        // it without storing. Hence exactly two questions are expected below.
        respuestas = {mrNo, mrYes};
        e.BtnCancelar->click();
        EXPECT_TRUE(e.isVisible());
        e.BtnCancelar->click();
    });
    v->ToolButton2->click();
    EXPECT_EQ(mensajes.textos, QStringList(2, ::TVEditor::TextoPreguntarCancelar));
    EXPECT_EQ(Registros().first(), QStringLiteral("000001=Uno"));
    AlMostrarEditor([](TVEdPrueba &e) {
        e.Nombre->setText(QStringLiteral("Primero"));
        e.BtnAceptar->click();
    });
    v->ToolButton2->click();
    EXPECT_EQ(Registros().first(), QStringLiteral("000001=Primero"));

    // Delete: the delete view is the confirmation; Cancelar there deletes nothing and asks nothing.
    mensajes.textos.clear();
    AlMostrarEditor([](TVEdPrueba &e) {
        EXPECT_TRUE(e.BtnBorrar->isVisible());
        e.BtnCancelar->click();
    });
    v->ToolButton3->click();
    // No message appears although PreguntarCancelar is still on: there is no edited text to lose
    // in the delete view.
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_EQ(Registros().size(), 2);
    AlMostrarEditor([](TVEdPrueba &e) { e.BtnBorrar->click(); });
    v->ToolButton3->click();
    EXPECT_EQ(Registros(), QStringList{QStringLiteral("000002=Dos")});
    // After the deletion the browse stands on the record that remains, not on the place of the one
    // that has gone.
    EXPECT_EQ(Actual(), QStringLiteral("000002"));
}

TEST_F(TFicheros, AKeyAnotherWorkstationStoredMeanwhileIsRenumberedAndReported)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    pruebas::CapturaMensajes mensajes;
    QStringList otro;
    AlMostrarEditor([&](TVEdPrueba &e) {
        // The code is proposed when the editor opens, one after the last, and is not reserved.
        // That leaves the gap in which another workstation can store the same code.
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("CODIGO")).asString(),
                  QStringLiteral("000002"));
        // Another workstation stores the proposed key while this editor is open.
        Puesto puesto(QStringLiteral(FRAMEWORKER_PATH),
                      {QStringLiteral("grabar"), DirRed, DirDatos, TVPruebas::NombreTabla,
                       QStringLiteral("000002"), QStringLiteral("Del otro")});
        // The other process must have finished before the accept below. Its output shows that it
        // stored 000002, so this editor meets a key that is already taken.
        otro = puesto.Terminar();
        e.Nombre->setText(QStringLiteral("Mio"));
        e.BtnAceptar->click();
    });
    v->ToolButton1->click();
    EXPECT_EQ(otro, QStringList{QStringLiteral("grabado 000002")});
    // The save does not fail and does not overwrite: the record moves on to the next free code,
    // 000003, and the user is told the new number.
    EXPECT_EQ(mensajes.textos, QStringList{TEdTable::TextoRenumerado(QStringLiteral("000003"))});
    EXPECT_EQ(Registros(),
              (QStringList{QStringLiteral("000001=Uno"), QStringLiteral("000002=Del otro"),
                           QStringLiteral("000003=Mio")}));
    EXPECT_EQ(Actual(), QStringLiteral("000003"));
    // The grid also picks up the record of the other workstation, so it shows three rows and not
    // just the two this window knew of.
    EXPECT_EQ(v->DBGrid1->Modelo()->rowCount(), 3);
}

TEST_F(TFicheros, TheLayoutIsSavedUnderTheCaptionAndRestoredWithTheRecordOfTheCompany)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")},
            {QStringLiteral("000020"), QStringLiteral("Veinte")},
            {QStringLiteral("000030"), QStringLiteral("Treinta")}});
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    // The user moves "Nombre" before "Código", widens it, hides the labels and the "Nombre" band.
    QHeaderView *cabecera = v->DBGrid1->horizontalHeader();
    // The move has to come before the resize. QHeaderView takes a logical index in resizeSection,
    // and the width saved further down as NOMBRE=123 depends on section 0 being "Nombre" by then.
    cabecera->moveSection(1, 0);
    cabecera->resizeSection(0, 123);
    EXPECT_EQ(v->CampoDeColumna(0), QStringLiteral("NOMBRE"));
    v->Etiquetas1->trigger();
    v->QuitarBanda(QStringLiteral("Nombre"));
    // Searches for 000020, a record other than the first, so that finding it again after reopening
    // proves that it was restored.
    v->Edit1->setText(QStringLiteral("20"));
    ASSERT_EQ(Actual(), QStringLiteral("000020"));

    // Pinned, the close box only minimises the window.
    v->Siemprevisible1->trigger();
    v->SubVentana()->close();
    // Lets the events posted by the close run before checking that the window is still alive and
    // merely minimised.
    QCoreApplication::processEvents();
    ASSERT_TRUE(ventana_);
    EXPECT_TRUE(v->SubVentana()->isMinimized());
    // Saves while the window is open and pinned, which is the state in which its entry under
    // "Ficheros" has to exist.
    ASSERT_TRUE(v->GuardarPerfil(EmpresaCodigo));
    {
        const text::IniFile ini(FicheroIni);
        EXPECT_EQ(ini.readString(QStringLiteral("Ficheros"), QStringLiteral("Pruebas")),
                  QStringLiteral("siempre visible"));
    }
    // Unpinned again, as otherwise Cerrar would just minimise the window. It also makes the save
    // on closing remove the "siempre visible" entry.
    v->Siemprevisible1->trigger();
    Cerrar();
    const text::IniFile ini(FicheroIni);
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Ficheros"), QStringLiteral("Pruebas")));
    // The order of the keys matters: the layout keys, which start with an underscore, come first,
    // and then one key for each column in display order. That order is what puts "Nombre" before
    // "Código" when the window is opened again.
    const QStringList claves = ini.readSection(QStringLiteral("Pruebas"));
    EXPECT_EQ(claves.mid(0, 5),
              (QStringList{"_Etiquetas", "_Banda1", "_Banda2", "_Banda3", "_Banda4"}));
    EXPECT_EQ(claves.mid(5, 2), (QStringList{"NOMBRE", "CODIGO"}));
    EXPECT_EQ(ini.readString(QStringLiteral("Pruebas"), QStringLiteral("_Etiquetas")),
              QStringLiteral("Oculta"));
    EXPECT_EQ(ini.readString(QStringLiteral("Pruebas"), QStringLiteral("_Banda1")),
              QStringLiteral("Navegador,Visible,Sigue,144"));
    EXPECT_EQ(ini.readString(QStringLiteral("Pruebas"), QStringLiteral("_Banda4")),
              QStringLiteral("Nombre,Oculta,Sigue,0"));
    EXPECT_EQ(ini.readString(QStringLiteral("Pruebas"), QStringLiteral("NOMBRE")),
              QStringLiteral("123"));
    // The record is kept under the company code with the caption as key, apart from the layout,
    // which is under the caption itself. Companies thus share a layout but each keeps its own
    // record.
    EXPECT_EQ(ini.readString(QStringLiteral("00001"), QStringLiteral("Pruebas")),
              QStringLiteral("000020"));

    // Opened again: the same columns, labels, bands and record.
    v = Abrir();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->CampoDeColumna(0), QStringLiteral("NOMBRE"));
    EXPECT_EQ(v->CampoDeColumna(1), QStringLiteral("CODIGO"));
    EXPECT_EQ(v->DBGrid1->horizontalHeader()->sectionSize(0), 123);
    // The search column follows the code field to its new position: column 1, now that "Nombre" is
    // column 0.
    EXPECT_EQ(v->ColumnaBusqueda1, 1);
    EXPECT_FALSE(v->Etiquetas1->isChecked());
    // Bands are counted from 0 in the bar and from 1 in the INI, so this is the one saved as
    // _Banda4.
    EXPECT_FALSE(v->CoolBar1->Visible(3));
    EXPECT_EQ(Actual(), QStringLiteral("000020"));
    EXPECT_FALSE(v->SiempreVisible);
}

TEST_F(TFicheros, ASavedColumnTheTableNoLongerHasIsSkipped)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    {
        // Written before the window exists because the layout is read when it opens. VIEJO is not
        // a field of the table, and the values given to _Banda1 and FECHA do not have the expected
        // form.
        text::IniFile ini(FicheroIni);
        ini.writeString(QStringLiteral("Pruebas"), QStringLiteral("VIEJO"), QStringLiteral("50"));
        ini.writeString(QStringLiteral("Pruebas"), QStringLiteral("IMPORTE"), QStringLiteral("70"));
        ini.writeString(QStringLiteral("Pruebas"), QStringLiteral("_Banda1"),
                        QStringLiteral("Nada"));
        ini.writeString(QStringLiteral("Pruebas"), QStringLiteral("FECHA"),
                        QStringLiteral("ancho"));
        ASSERT_TRUE(ini.updateFile());
    }
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    // VIEJO came first in the file but takes no position, so IMPORTE becomes column 0 with its
    // width of 70.
    EXPECT_EQ(v->CampoDeColumna(0), QStringLiteral("IMPORTE"));
    EXPECT_EQ(v->DBGrid1->horizontalHeader()->sectionSize(0), 70);
    EXPECT_EQ(v->CampoDeColumna(1), QStringLiteral("FECHA")); // a width that is no number: kept
    // Columns that the INI does not mention follow those it does.
    EXPECT_EQ(v->CampoDeColumna(2), QStringLiteral("CODIGO"));
    // A band entry that cannot be read is ignored, and the band keeps its default.
    EXPECT_EQ(v->CoolBar1->Nombre(0), QStringLiteral("Navegador"));
}

TEST_F(TFicheros, HidingTheSeriesBandAsksAndAHiddenRowStartPassesItsBreakOn)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    // Renames the third band so that the window has one called "Serie", the name that makes hiding
    // it ask for confirmation.
    v->TextoBanda(2, QStringLiteral("Serie"));
    pruebas::CapturaMensajes no(mrNo);
    v->QuitarBanda(QStringLiteral("Serie"));
    EXPECT_EQ(no.peticiones.size(), 1);
    EXPECT_TRUE(v->CoolBar1->Visible(2));
    {
        // This inner capture answers Yes while it lives, so the second attempt goes through where
        // the first was refused.
        pruebas::CapturaMensajes si(mrYes);
        // The name is matched without regard to the ampersand that marks a shortcut letter in a
        // caption.
        v->QuitarBanda(QStringLiteral("&Serie"));
    }
    EXPECT_FALSE(v->CoolBar1->Visible(2));
    // The band started the second row: the next band starts it now.
    EXPECT_TRUE(v->CoolBar1->Inicia(3));
    // The same call works as a toggle: on a hidden band it shows it again, and the band gets its
    // row start back.
    v->QuitarBanda(QStringLiteral("Serie"));
    EXPECT_TRUE(v->CoolBar1->Visible(2));
    EXPECT_TRUE(v->CoolBar1->Inicia(2));
    v->QuitarBanda(QStringLiteral("No existe")); // nothing happens
}

TEST_F(TFicheros, ADamagedIndexIsRebuiltAndTheWindowOpens)
{
    // Stored out of order on purpose. Standing on 000001 after the open shows that the order comes
    // from the rebuilt index and not from the sequence in the file.
    Llenar({{QStringLiteral("000002"), QStringLiteral("Dos")},
            {QStringLiteral("000001"), QStringLiteral("Uno")}});
    // The empty template the rebuild starts from, in the data root.
    db::createTable(DirRed, DisenoPrueba(QStringLiteral("PRUEBA")));
    QDir red(DirRed);
    // The rebuild looks for its template under these altered extensions, so a plain .DBF and .MDX
    // pair in the root would not be found.
    ASSERT_TRUE(red.rename(QStringLiteral("PRUEBA.DBF"), QStringLiteral("PRUEBA._BF")));
    ASSERT_TRUE(red.rename(QStringLiteral("PRUEBA.MDX"), QStringLiteral("PRUEBA._DX")));
    QFile mdx(QDir(DirDatos).filePath(QStringLiteral("PRUEBA.MDX")));
    // Opened without truncating, so just the first 40 bytes are overwritten and the rest of the
    // index file stays as it was.
    ASSERT_TRUE(mdx.open(QIODevice::ReadWrite));
    mdx.write(QByteArray(40, '\x55'));
    mdx.close();

    pruebas::CapturaMensajes mensajes;
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    // A damage that can be repaired must not reach the failure path that ends the program.
    EXPECT_EQ(terminado_, 0);
    EXPECT_EQ(mensajes.textos.size(), 2); // the rebuild's warning and its report
    EXPECT_EQ(Actual(), QStringLiteral("000001"));
    // The list names the indexes at fault, so an empty one means that the rebuilt index agrees
    // with the table.
    EXPECT_EQ(v->Tabla.checkIndexes(), QStringList());
}

TEST_F(TFicheros, ATableThatCannotBeOpenedEndsTheProgramWithItsMessage)
{
    struct Caso {
        const char *nombre;
        QByteArray dbf;
        bool indice; // damaged index with no template to rebuild it from
    };
    const Caso casos[] = {
        {"not a table", QByteArray("esto no es una tabla"), false},
        {"index beyond repair", QByteArray(), true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        terminado_ = 0;
        // Made anew in each round, since the previous case leaves one of the files overwritten.
        db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA")), {true});
        const QString ruta = QDir(DirDatos).filePath(c.indice ? QStringLiteral("PRUEBA.MDX")
                                                              : QStringLiteral("PRUEBA.DBF"));
        QFile f(ruta);
        // Here the whole file is replaced, unlike the partial damage of the test before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.indice ? QByteArray(64, '\x55') : c.dbf);
        f.close();
        pruebas::CapturaMensajes mensajes;
        // A failed open leaves nothing behind: a null result, one request to end the program, no
        // place taken in the registry and no subwindow in the area.
        EXPECT_EQ(Abrir(), nullptr);
        EXPECT_EQ(terminado_, 1);
        EXPECT_EQ(VentanaFicheroAbierta(TVPruebas::staticMetaObject), 0);
        EXPECT_TRUE(vqn_->AreaMdi()->subWindowList().isEmpty());
        ASSERT_FALSE(mensajes.textos.isEmpty());
        // An unreadable table gets the general message with the cause at its end. When the index
        // rebuild fails, the rebuild has already given its own message, and the general one would
        // just repeat the failure.
        if (!c.indice)
            EXPECT_TRUE(mensajes.textos.last().startsWith(
                QStringLiteral("Ha sido imposible abrir «PRUEBA» (pruebe a optimizar).\rQuantoria "
                               "no puede continuar y se cerrará.\r\rError: «")))
                << mensajes.textos.last().toStdString();
        else // the rebuild says why; nothing more
            EXPECT_FALSE(mensajes.textos.last().startsWith(QStringLiteral("Ha sido imposible")));
    }
}

TEST_F(TFicheros, ACompanyChangeSavesTheRecordUnderTheOldCompanyAndRepointsTheWindow)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")},
            {QStringLiteral("000002"), QStringLiteral("Dos")}});
    const QString segunda = DirRed + QStringLiteral("00002/");
    QDir().mkpath(segunda);
    db::createTable(segunda, DisenoPrueba(QStringLiteral("PRUEBA")));
    LlenarPrueba(segunda, QStringLiteral("PRUEBA"),
                 {{QStringLiteral("000005"), QStringLiteral("Cinco")},
                  {QStringLiteral("000009"), QStringLiteral("Nueve")}});
    {
        // Gives the second company a saved record that is not its first, so that standing on
        // 000009 after the change proves that it was read from the INI.
        text::IniFile ini(FicheroIni);
        ini.writeString(QStringLiteral("00002"), QStringLiteral("Pruebas"),
                        QStringLiteral("000009"));
        ASSERT_TRUE(ini.updateFile());
    }
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    v->Edit1->setText(QStringLiteral("2"));
    ASSERT_EQ(Actual(), QStringLiteral("000002"));

    // The globals change first and the windows are told afterwards, so the call has to carry the
    // code of the company being left. Otherwise record 000002 would be saved under 00002 and
    // replace the 000009 waiting there.
    EmpresaCodigo = QStringLiteral("00002");
    DirDatos = segunda;
    CambiarEmpresaVentanas(QStringLiteral("00001"));
    EXPECT_EQ(terminado_, 0);
    // Compared as directories and not as text, so that a trailing slash makes no difference.
    EXPECT_EQ(QDir(v->Tabla.databaseName()), QDir(segunda));
    // The editor holds a table of its own. If it were not moved along with the browse, it would
    // store records in the previous company.
    EXPECT_EQ(QDir(v->Editor->Tabla.databaseName()), QDir(segunda));
    EXPECT_EQ(Actual(), QStringLiteral("000009"));
    EXPECT_EQ(v->DBGrid1->Modelo()->rowCount(), 2);
    EXPECT_EQ(
        text::IniFile(FicheroIni).readString(QStringLiteral("00001"), QStringLiteral("Pruebas")),
        QStringLiteral("000002"));

    // The editor works on the new company's table.
    AlMostrarEditor([](TVEdPrueba &e) {
        e.Nombre->setText(QStringLiteral("Diez"));
        e.BtnAceptar->click();
    });
    v->Insertar();
    // The new code follows the last one of this company, 000009, which also shows that the editor
    // numbers from the right table.
    EXPECT_EQ(Registros(segunda).last(), QStringLiteral("000010=Diez"));
    EXPECT_EQ(Registros(raiz_.raiz() + QStringLiteral("/00001/")).size(), 2);

    // A company whose table cannot be opened ends the program.
    const QString tercera = DirRed + QStringLiteral("00003/");
    // The folder exists but has no table in it, which is what makes the change fail.
    QDir().mkpath(tercera);
    DirDatos = tercera;
    pruebas::CapturaMensajes mensajes;
    CambiarEmpresaVentanas(QStringLiteral("00002"));
    EXPECT_EQ(terminado_, 1);
    EXPECT_EQ(mensajes.textos.size(), 1);
}

TEST_F(TFicheros, AnActivitySwitchRepointsAWindowOnAPerActivityTableAndLeavesTheOthers)
{
    // A table name that ends in a digit belongs to one activity. Activities are counted from 0 and
    // the names from 1, so CambiarActividad(1) leads from PRUEBA1 to PRUEBA2.
    TVPruebas::NombreTabla = QStringLiteral("PRUEBA1");
    db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA1")));
    db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA2")));
    LlenarPrueba(DirDatos, QStringLiteral("PRUEBA1"),
                 {{QStringLiteral("000001"), QStringLiteral("Uno")}});
    LlenarPrueba(DirDatos, QStringLiteral("PRUEBA2"),
                 {{QStringLiteral("000007"), QStringLiteral("Siete")},
                  {QStringLiteral("000008"), QStringLiteral("Ocho")}});
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    EXPECT_EQ(Actual(), QStringLiteral("000001"));

    vqn_->CambiarActividad(1);
    EXPECT_EQ(v->Tabla.tableName().toUpper(), QStringLiteral("PRUEBA2"));
    // The editor's table has to change along with the browse's, as in a change of company.
    EXPECT_EQ(v->Editor->Tabla.tableName().toUpper(), QStringLiteral("PRUEBA2"));
    EXPECT_EQ(v->DBGrid1->Modelo()->rowCount(), 2);
    EXPECT_EQ(Actual(), QStringLiteral("000007"));
    // The record of the first activity was saved before the switch.
    EXPECT_EQ(
        text::IniFile(FicheroIni).readString(QStringLiteral("00001"), QStringLiteral("Pruebas")),
        QStringLiteral("000001"));

    // A window on a table of no activity stays where it is.
    TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
    // The first window stays on the per-activity table until it is closed; the new name counts for
    // the next one opened.
    Cerrar();
    Llenar({{QStringLiteral("000003"), QStringLiteral("Tres")}});
    v = Abrir();
    // PRUEBA carries no activity digit, so the switch must leave the window on it, with the table
    // open.
    vqn_->CambiarActividad(2);
    EXPECT_EQ(v->Tabla.tableName(), QStringLiteral("PRUEBA"));
    EXPECT_TRUE(v->Tabla.isOpen());
}

TEST_F(TFicheros, AClassKnownOnlyByItsNameOpensItsWindow)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    // Until the class is registered its name means nothing, even though the class is part of the
    // program.
    EXPECT_EQ(AbrirVentanaFicheroPorNombre(QStringLiteral("TVPruebas")), nullptr);
    // Ties the class name to this pointer, so opening by name and opening by type lead to one and
    // the same window.
    RegistrarClaseFichero(ventana_);
    ::TFicheros *v = AbrirVentanaFicheroPorNombre(QStringLiteral("TVPruebas"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v, ventana_.data());
    EXPECT_EQ(AbrirVentanaFicheroPorNombre(QStringLiteral("TVPruebas")), v); // the same window
    // The name must match exactly, including letter case.
    EXPECT_EQ(AbrirVentanaFicheroPorNombre(QStringLiteral("tvpruebas")), nullptr);
    // Registering an empty opener withdraws the name. The lookup gives null from then on, even
    // with the window still open.
    RegistrarClaseFichero(QStringLiteral("TVPruebas"), {});
    EXPECT_EQ(AbrirVentanaFicheroPorNombre(QStringLiteral("TVPruebas")), nullptr);
}

TEST_F(TFicheros, BrowseWindowsOpenByNumberThroughTheLaunchersOfTheFileItems)
{
    InstalarFicheros();
    int abiertas = 0;
    // Replaces the action of one menu item with one that counts its calls and reports whether a
    // window was opened.
    RegistrarAccion(QStringLiteral("Clientes1"), [&](QAction *) {
        ++abiertas;
        return AbrirVentanaFichero(ventana_) != nullptr;
    });
    pruebas::CapturaMensajes mensajes;
    AbrirVentanaPorNumero(3);
    EXPECT_EQ(abiertas, 1);
    EXPECT_TRUE(ventana_);
    EXPECT_TRUE(mensajes.textos.isEmpty());
    // None of these numbers leads to a window in this test. Each one gives the message with its
    // own number, which is taken off the list before the next.
    for (int numero : {2, 0, 13}) {
        AbrirVentanaPorNumero(numero);
        EXPECT_EQ(
            mensajes.textos.takeLast(),
            QStringLiteral("Ha sido imposible hacer siempre visible la ventana nº %1").arg(numero));
    }
}

TEST_F(TFicheros, ActivationEnablesItsMainToolbarButtonsAndRunsItsNotifications)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    ASSERT_TRUE(MostrarActiva(vqn_.get()));
    QStringList avisos;
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    v->AlActivar = [&] { avisos << QStringLiteral("activa"); };
    v->AlDesactivar = [&] { avisos << QStringLiteral("inactiva"); };
    // Starts from a known state with no window active. The list is cleared afterwards, so the
    // notification of this step does not count among those expected at the end.
    vqn_->AreaMdi()->setActiveSubWindow(nullptr);
    avisos.clear();
    // Each bit of BotonesPrincipales enables the main toolbar button in the same position, so
    // 0b000011 gives buttons 0 and 1 and leaves 2 to 5 disabled.
    vqn_->AreaMdi()->setActiveSubWindow(v->SubVentana());
    // BotonesPrincipales 0b000011: "Listados" and "Imprimir".
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vqn_->BotonHerramientas(i)->isEnabled(), i < 2) << i;
    vqn_->AreaMdi()->setActiveSubWindow(nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(vqn_->BotonHerramientas(i)->isEnabled()) << i;
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("activa"), QStringLiteral("inactiva")}));
}

TEST_F(TFicheros, TheGridMenuFollowsTheButtonsAndItsOwnItemsFollowTheTable)
{
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    QAction *listado = v->PopupMenu1->actions().last();
    ASSERT_EQ(listado->text(), QStringLiteral("Listado..."));
    // The menu items take their state when the menu is about to appear, so the test runs this step
    // before looking at them, and again after each change.
    v->MenuPopup();
    EXPECT_TRUE(v->Insertar1->isEnabled());
    EXPECT_FALSE(v->Modificar1->isEnabled());
    EXPECT_FALSE(listado->isEnabled()); // tag 0: only with records
    // While there is nothing to modify, the item does not show Enter as its key; it gets it back
    // below once there is a record.
    EXPECT_TRUE(v->Modificar1->shortcut().isEmpty());
    // The operations show their buttons' icons.
    const std::pair<QAction *, QToolButton *> operaciones[] = {{v->Insertar1, v->ToolButton1},
                                                               {v->Modificar1, v->ToolButton2},
                                                               {v->Borrar1, v->ToolButton3},
                                                               {v->Buscar1, v->ToolButton4},
                                                               {v->Seleccionar1, v->ToolButton5}};
    for (const auto &[accion, boton] : operaciones) {
        EXPECT_FALSE(accion->icon().isNull()) << accion->text().toStdString();
        // Equal cache keys mean that both hold the same icon, not just two that look alike.
        EXPECT_EQ(accion->icon().cacheKey(), boton->icon().cacheKey())
            << accion->text().toStdString();
    }

    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    v->Actualizar();
    v->MenuPopup();
    EXPECT_TRUE(v->Modificar1->isEnabled());
    EXPECT_TRUE(listado->isEnabled());
    EXPECT_EQ(v->Modificar1->shortcut(), QKeySequence(Qt::Key_Return)); // Enter modifies
    // Sets the state directly, without the menu item, so the check mark has to come from the
    // window when the menu is prepared.
    v->SiempreVisible = true;
    v->MenuPopup();
    EXPECT_TRUE(v->Siemprevisible1->isChecked());
}

TEST_F(TFicheros, EscapeClosesAListWindowMinimisesAPinnedOneAndCancelsAPick)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    ASSERT_TRUE(MostrarActiva(vqn_.get()));
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    Enfocar(v->Edit1);
    // Escape follows the same rule as the close box: a pinned window is minimised and stays alive.
    v->SiempreVisible = true;
    QTest::keyClick(v->Edit1, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(ventana_);
    EXPECT_TRUE(v->SubVentana()->isMinimized());

    v->SiempreVisible = false;
    v->CambiaFormStyle(TEstiloFichero::Normal);
    int resultado = -1;
    QObject::connect(v, &::TFicheros::resultadoModal, [&](int r) { resultado = r; });
    // Out of the MDI area the window has to be shown again before it can take the focus and the
    // key.
    v->show();
    Enfocar(v->Edit1);
    QTest::keyClick(v->Edit1, Qt::Key_Escape);
    // In a pick Escape reports mrCancel, and the window remains alive for the caller, which lets
    // the test put it back in the area.
    EXPECT_EQ(resultado, mrCancel);
    v->CambiaFormStyle(TEstiloFichero::HijaMdi);
    v->Mostrar();
    Enfocar(v->Edit1);
    QTest::keyClick(v->Edit1, Qt::Key_Escape);
    // Unpinned and inside the area, Escape really closes the window. Its destruction comes later,
    // hence the wait.
    EXPECT_TRUE(EsperarHasta([&] { return ventana_.isNull(); }));
}

TEST_F(TFicheros, SearchKeysAreBuiltByTheKindOfTheEdit)
{
    Llenar({{QStringLiteral("000001"), QStringLiteral("Uno")}});
    TVPruebas *v = Abrir();
    ASSERT_TRUE(v);
    struct Caso {
        int edit;
        int tipo;
        int documento;
        QString texto;
        QVariant clave;
    };
    // An invalid QVariant means that there is no key and so nothing to search. In "43*1" the
    // asterisk is filled with zeros up to ten digits: 43, seven zeros and 1. The series goes
    // before the number in the first edit alone; the second takes the same text as it is.
    const Caso casos[] = {
        {1, tbCodigo, -1, QStringLiteral("12"), QStringLiteral("000012")},
        {1, tbCodigo, -1, QString(), QVariant()},
        {2, tbNumero, -1, QStringLiteral("43*1"), QStringLiteral("4300000001")},
        {1, tbTexto, 1, QStringLiteral("0001"), QStringLiteral("A  0001")}, // the series first
        {2, tbTexto, 1, QStringLiteral("0001"), QStringLiteral("0001")},
        {2, tbFecha, -1, QStringLiteral("31/02/2026"), QVariant()},
        {2, tbFecha, -1, QStringLiteral("--"), QVariant()},
        {2, tbFecha, -1, QStringLiteral("5/3/2026"), QDate(2026, 3, 5)},
        {2, tbFecha, -1, QStringLiteral("15"), QDate(2026, 7, 15)}, // this month and year
    };
    // The clock is fixed at 2 July 2026 so that a lone "15" gives 15 July 2026 on whatever day the
    // test runs. It is released after the loop.
    FijarReloj(QDateTime(QDate(2026, 7, 2), QTime(10, 0)));
    // The series is chosen by document type and keeps its trailing spaces, so that the number
    // after it starts at the same position in the key.
    SerieActual[1] = QStringLiteral("A  ");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        v->TipoBusqueda[size_t(c.edit - 1)] = c.tipo;
        v->TipoDocumento = c.documento;
        // Asks for the key directly, so no search runs and the table does not matter.
        EXPECT_EQ(v->ClaveBusqueda(c.edit, c.texto), c.clave);
    }
    LiberarReloj();
    // A browse keyed by date puts the calendar button beside its edit; disabled for now.
    QToolButton *calendario = v->AgregarBotonFecha(3);
    EXPECT_FALSE(calendario->isEnabled());
    EXPECT_EQ(v->Edit2->width(), 74);
    // The edit now shares a container with the button, and that container is the control of the
    // band. The band keeps its name all the same.
    EXPECT_TRUE(v->CoolBar1->Control(3)->isAncestorOf(v->Edit2));
    EXPECT_EQ(v->CoolBar1->Nombre(3), QStringLiteral("Nombre"));
    // Which characters each kind takes.
    v->TipoBusqueda = {tbCodigo, tbFecha};
    EXPECT_TRUE(v->AceptaCaracter(1, u'7'));
    EXPECT_FALSE(v->AceptaCaracter(1, u'A'));
    // A date edit takes the separators and the digits, and also H in either case and the line
    // feed; other letters are refused.
    for (QChar c : QStringLiteral("/-.9Hh\n"))
        EXPECT_TRUE(v->AceptaCaracter(2, c)) << int(c.unicode());
    EXPECT_FALSE(v->AceptaCaracter(2, u'x'));
}

} // namespace
