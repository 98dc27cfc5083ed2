// The sales line entry base on a minimal descendant shown offscreen: typing and scanning into the
// real lines grid with keys sent at chosen times, suggestions, the exempt VAT column, the numeric
// keys, Ctrl+O, the list columns, the description wrap, the header's number check, and the
// screenshots of a grid with sizes and colours and of one with batches.
#include "documents/editorfapm.h"
#include "documents/estructuras.h"
#include "documents/rejillalineas.h"

#include "articulos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/pty_prueba.h"

#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/iniprograma.h"
#include "core/numeracion.h"
#include "core/ventanasfichero.h"

#include "platform/db/catalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Drives the sales line editor with synthetic keys whose timestamps come from a counter, so
// whether a code counts as scanned or typed does not depend on the machine's speed. One fixture
// rebuilds a test company and an editor with a grid for each opening; the other creates the header
// table on disk and plays other workstations and the browse through cursors of their own. Modal
// windows block the call that opens them, so their answer is queued before that call. Several
// tests also set program globals, such as the data module, the colour list, the pole display
// options and the registered browse window.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace artprueba;

namespace {

// A descendant with no table behind it: the grid is filled by the tests, and the overrides give
// them something to count or to switch.
class EditorPrueba : public TVEditorFAPM {
public:
    EditorPrueba() : TVEditorFAPM(nullptr, QString(), QString())
    {
        // Both boxes are children of Panel1, which deletes them, so the raw pointers need no
        // cleanup. The object names and the parent are all that ties them to the base, so the
        // names must stay as they are.
        iva = new QCheckBox(QStringLiteral("IVA incluido"), Panel1);
        iva->setObjectName(QStringLiteral("EditIVAINCL"));
        iva->setGeometry(4, 230, 120, 20);
        exento = new QCheckBox(QStringLiteral("Exento"), Panel1);
        exento->setObjectName(QStringLiteral("EditEXENTO"));
        exento->setGeometry(130, 230, 120, 20);
        BarraDeEstado1->setEuros(true);
    }
    // Works out no totals, just counts the requests, so a test can compare the count before and
    // after a move.
    void Calcula() override { ++calculos; }
    // The 7 marks a row as filled from here: an inserted row shows it, while an article put on the
    // line replaces it with its own discount (5 for article 1234).
    void LineaNormal(int row) override
    {
        GridCont->setCells(ColCantidad, row, QStringLiteral("1"));
        GridCont->setCells(ColDescuento, row, QStringLiteral("7"));
    }
    // Read from a flag so that one editor can change sides between two scans of the same test.
    bool MostrarEnVisor() const override { return visor; }
    QCheckBox *iva;
    QCheckBox *exento;
    int calculos = 0;
    bool visor = false; // as the ticket editor
};

// The data module for the lists, for one test.
struct ModuloDeDatos {
    TDM1 dm;
    ModuloDeDatos() { DM1 = &dm; }
    // The body runs before `dm` is destroyed, so the global does not point to a dead module, and
    // the next test starts without one.
    ~ModuloDeDatos() { DM1 = nullptr; }
};

// Tests on the lines grid. Rows and columns are given here as (row, column), while the grid's own
// calls take the column first.
class EditorFAPM : public ::testing::Test {
protected:
    // Starts again from nothing in the mode `m`, and can be called more than once in a test. It
    // leaves one new line, with the cursor on its code cell.
    void Abrir(Modo m)
    {
        ed_.reset();
        // Assigning over the old company would build the new one first and then run the old one's
        // destructor after it. Emptying both pointers first, the editor before the company it
        // works in, keeps the two lifetimes apart.
        empresa_.reset();
        empresa_ = std::make_unique<Empresa>(m);
        // This is 86.4 ms written as a fraction of a day. It lies between the 5 ms step of
        // Escanear and the 200 ms step of the typing helpers, so the two are told apart with room
        // on both sides.
        OpcionesDM.TiempoPorCaracterLector = 0.0864 / 86400;
        ReiniciarTecleo();
        ed_ = std::make_unique<EditorPrueba>();
        // A modal editor would itself be the active modal window, and ResponderModal would then
        // send its keys to it when no picker had opened.
        ed_->setModal(false);
        EXPECT_TRUE(MostrarActiva(ed_.get()));
        // Row 0 is the title, so two rows mean one line. The row counts in the tests are read the
        // same way: lines plus one.
        ed_->GridCont->setRowCount(2);
        ed_->LineaNormal(1);
        ed_->GridCont->setFocus();
        Ir(1, 1);
    }
    // Goes through the editor's own move, so the rules for leaving a row apply as they do for a
    // user. Then it takes the focus back to the grid. Note the swapped order of the arguments.
    void Ir(int row, int col)
    {
        ed_->IrACelda(col, row);
        ed_->GridCont->setFocus();
    }
    // Asked again for each key: the first character of a word may go to the grid and open a cell
    // editor, and the ones after it must then reach that editor.
    QWidget *Destino() const
    {
        if (QLineEdit *e = ed_->GridCont->EditorTexto())
            return e;
        return ed_->GridCont;
    }
    // For keys that carry no character the text stays empty; Enter, Tab and Escape are sent with
    // theirs.
    void Tecla(int key, const QString &texto = QString(), Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        instante_ += 200; // typed by hand
        Enviar(key, texto, m);
    }
    // Sends the key at the current `instante_` without moving it on; the callers advance the clock
    // first, by the step that makes them a hand or a reader.
    void Enviar(int key, const QString &texto, Qt::KeyboardModifiers m)
    {
        QKeyEvent e(QEvent::KeyPress, key, m, texto);
        // An event built by hand has no useful time of its own, so without this the gaps between
        // keys would be lost.
        e.setTimestamp(instante_);
        QApplication::sendEvent(Destino(), &e);
        // The editor commits on a queued call, and the entry runs on another after it.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // `paso` is the gap in milliseconds before each character, including the first.
    void Escribir(const QString &texto, int paso = 200)
    {
        for (QChar c : texto) {
            instante_ += paso;
            // Qt's codes for plain letters, digits and signs match the upper-case character: "g"
            // goes as Key_G (0x47) and "," as Key_Comma (0x2C). The text keeps the case as given,
            // so any change to upper case is the editor's work.
            const int key = c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(c.unicode());
            Enviar(key, QString(c), Qt::NoModifier);
        }
    }
    // A bar-code reader: the characters 5 ms apart and Enter.
    void Escanear(const QString &codigo)
    {
        Escribir(codigo, 5);
        // Enter belongs to the scan and must come as fast as the characters: a code of 13
        // characters ends 70 ms after the key before it.
        instante_ += 5;
        Enviar(Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
    }
    // Swaps the arguments for the grid, which wants the column first.
    QString Celda(int row, int col) const { return ed_->GridCont->Cells(col, row); }
    // Alt+Down opens the current cell's drop-down list; the arrows reach `entrada` and Enter
    // takes it.
    void Elegir(const QString &entrada)
    {
        Tecla(Qt::Key_Down, QString(), Qt::AltModifier);
        TInplaceCombo *e = ed_->GridCont->EditorLista();
        // A failed ASSERT leaves just this helper; the test goes on, and its next check of the
        // cell fails as well.
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->ListaAbierta());
        // The whole entry has to match, blanks included ("M   "). A missing entry gives -1, and
        // the check below then prints the list that was offered.
        const int destino = int(e->Entradas().indexOf(entrada));
        ASSERT_GE(destino, 0) << entrada.toStdString() << " in "
                              << e->Entradas().join(u'|').toStdString();
        // Signed distance from the entry the list opens on: from row 2 to row 0 it is -2, two
        // presses of Up. At 0 the loop sends nothing and Enter takes the entry already current.
        const int pasos = destino - e->view()->currentIndex().row();
        for (int i = 0; i < qAbs(pasos); ++i)
            EnviarA(e->view(), pasos > 0 ? Qt::Key_Down : Qt::Key_Up, QString());
        EnviarA(e->view(), Qt::Key_Return, QStringLiteral("\r"));
        // The offscreen platform gives the activation to no window when a popup closes.
        if (!ed_->isActiveWindow()) {
            EXPECT_TRUE(MostrarActiva(ed_.get()));
        }
        // Later keys are sent to the cell editor or the grid, so the focus has to be back there
        // after the popup.
        ed_->GridCont->setFocus();
    }
    // For the popup's view, which Destino does not know: it is neither the cell editor nor the
    // grid. The keys count as typed by hand.
    void EnviarA(QWidget *w, int key, const QString &texto)
    {
        instante_ += 200;
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto);
        e.setTimestamp(instante_);
        QApplication::sendEvent(w, &e);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Declared first, so the application object exists before the other members are built.
    QApplication &aplicacion_ = AplicacionDeWidgets();
    // Stands before the editor, because members are destroyed in reverse order and the editor has
    // to go first.
    std::unique_ptr<Empresa> empresa_;
    std::unique_ptr<EditorPrueba> ed_;
    // Milliseconds. Abrir does not set it back, so time runs forward through a whole test even
    // when the editor is rebuilt.
    quint64 instante_ = 100000;
};

} // namespace

// The cursor waits on the empty row after a scan, yet the next scan of the same article adds to
// the line above instead of filling that row.
TEST_F(EditorFAPM, ThreeScansOfOneCodeGiveOneLineOfThreeAndAnEmptyRow)
{
    Abrir(Ninguno);
    for (int i = 0; i < 3; ++i)
        Escanear(QStringLiteral("0000000012345"));
    // The title, the one line and the empty row.
    ASSERT_EQ(ed_->GridCont->RowCount(), 3);
    // The cell holds the article's code, not the bar code that was read.
    EXPECT_EQ(Celda(1, 1), QStringLiteral("1234"));
    EXPECT_EQ(Celda(1, 2), QStringLiteral("Pantalón vaquero"));
    EXPECT_EQ(Celda(1, ColCantidad), QStringLiteral("3"));
    EXPECT_EQ(Celda(1, ColPrecio), QStringLiteral("10,00"));
    EXPECT_EQ(Celda(2, 1), QString());
    EXPECT_EQ(ed_->GridCont->Row(), 2);
    EXPECT_EQ(ed_->GridCont->Col(), 1);
}

// The same article as in the scans, with 200 ms between keys: no empty row is opened, and the
// cursor moves on to the quantity for the user to fill in.
TEST_F(EditorFAPM, TypedByHandTheCodeGoesToTheNextCellWithoutAddingUp)
{
    Abrir(Ninguno);
    Escribir(QStringLiteral("1234"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Celda(1, 2), QStringLiteral("Pantalón vaquero"));
    // The article's own discount has replaced the 7 of the new line.
    EXPECT_EQ(Celda(1, ColDescuento), QStringLiteral("5"));
    EXPECT_EQ(ed_->GridCont->RowCount(), 2);
    EXPECT_EQ(ed_->GridCont->Col(), ColCantidad);
    // Lower case typed into the code column is made upper case; unknown text stays as typed.
    Ir(1, 1);
    // The cell still holds 1234; typing on a cell without an open editor replaces what was there.
    Escribir(QStringLiteral("gorra"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Celda(1, 1), QStringLiteral("GORRA"));
    EXPECT_EQ(Celda(1, 2), QStringLiteral("Gorra de visera"));
}

// Lines are added up by article, size and colour together, so the same article in another size
// needs a line of its own.
TEST_F(EditorFAPM, TwoSizesScannedGiveTwoLines)
{
    Abrir(Tallas);
    // A decomposer made for the test: codes starting with 84 give CAMISA in one colour, size M
    // when they end in 1 and L otherwise. Returning false says that the code is not one of these.
    ed_->Entrada.DescomponerCB = [](const QString &leido, TCodigoTallaColor &r) {
        if (!leido.startsWith(QStringLiteral("84")))
            return false;
        r = {QStringLiteral("CAMISA"),
             leido.endsWith(u'1') ? QStringLiteral("M") : QStringLiteral("L"),
             QStringLiteral("0FF0000")};
        return true;
    };
    Escanear(QStringLiteral("8400000000001"));
    Escanear(QStringLiteral("8400000000002"));
    Escanear(QStringLiteral("8400000000001"));
    // The title, the M line, the L line and the empty row.
    ASSERT_EQ(ed_->GridCont->RowCount(), 4);
    // The decomposer gave "M", and the cell holds it padded with blanks to four characters.
    EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("M   "));
    EXPECT_EQ(Celda(1, ColCantidad), QStringLiteral("2"));
    EXPECT_EQ(Celda(2, ColTallaLote), QStringLiteral("L   "));
    EXPECT_EQ(Celda(2, ColCantidad), QStringLiteral("1"));
    EXPECT_EQ(Celda(3, 1), QString());
}

TEST_F(EditorFAPM, ASuggestionShowsAfterThreeCharactersAndAltEnterTakesIt)
{
    Abrir(Ninguno);
    Escribir(QStringLiteral("go"));
    EXPECT_FALSE(ed_->EtiquetaSugerencia->isVisible());
    EXPECT_EQ(ed_->Sugerencia, QString());
    // The third character brings the label up. The text is lower case, so the match does not
    // depend on case.
    Escribir(QStringLiteral("r"));
    EXPECT_TRUE(ed_->EtiquetaSugerencia->isVisible());
    EXPECT_EQ(ed_->EtiquetaSugerencia->text(), QStringLiteral("Alt+Intro = GORRA"));
    // Alt+Enter stores the suggested code in place of the three characters and goes on as if it
    // had been typed whole.
    Tecla(Qt::Key_Return, QStringLiteral("\r"), Qt::AltModifier);
    EXPECT_EQ(Celda(1, 1), QStringLiteral("GORRA"));
    EXPECT_EQ(Celda(1, 2), QStringLiteral("Gorra de visera"));
    EXPECT_EQ(ed_->GridCont->Col(), ColCantidad);
    EXPECT_FALSE(ed_->EtiquetaSugerencia->isVisible());
    // Two articles begin with "CAM": no suggestion.
    Ir(1, 1);
    // Three characters again, so the length is not what keeps the suggestion away.
    Escribir(QStringLiteral("cam"));
    EXPECT_EQ(ed_->Sugerencia, QString());
}

TEST_F(EditorFAPM, TheExemptVatColumnRefusesWithItsMessageWhileTabLeaves)
{
    Abrir(Ninguno);
    // The editor looks at this box when a key reaches the VAT column.
    ed_->exento->setChecked(true);
    pruebas::CapturaMensajes mensajes;
    Ir(1, ColIVA);
    Escribir(QStringLiteral("5"));
    // One refused key, one message; the counts below rise with Delete and stay still with Tab.
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(mensajes.textos[0], TextoAvisoExento());
    EXPECT_EQ(Celda(1, ColIVA), QString());
    Tecla(Qt::Key_Delete);
    EXPECT_EQ(mensajes.textos.size(), 2);
    Tecla(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(mensajes.textos.size(), 2);
    // Tab goes on to the next control of the window.
    EXPECT_NE(QApplication::focusWidget(), ed_->GridCont);
    EXPECT_FALSE(ed_->GridCont->EditorMode());
}

TEST_F(EditorFAPM, NumericCellsToggleTheSignTypeTheCommaAndKeepTheirLength)
{
    Abrir(Ninguno);
    Ir(1, ColPrecio);
    // The first point becomes the decimal comma, the second is dropped because there is one
    // already, and the letter is dropped too, which leaves "12,50".
    Escribir(QStringLiteral("12.5.0x"));
    QLineEdit *e = ed_->GridCont->EditorTexto();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), QStringLiteral("12,50"));
    // The caret is at the end of the text, yet the sign goes in front: the key switches the sign
    // instead of inserting a character. A second press takes it away.
    Escribir(QStringLiteral("-"));
    EXPECT_EQ(e->text(), QStringLiteral("-12,50"));
    Escribir(QStringLiteral("-"));
    EXPECT_EQ(e->text(), QStringLiteral("12,50"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Celda(1, ColPrecio), QStringLiteral("12,50"));
    // The discount takes five characters at most.
    Ir(1, ColDescuento);
    // Six characters: the last 5 does not fit and is lost, without disturbing the first five.
    Escribir(QStringLiteral("12,505"));
    // Enter closed the earlier cell editor, so the pointer is asked for again instead of reusing
    // `e`.
    ASSERT_NE(ed_->GridCont->EditorTexto(), nullptr);
    EXPECT_EQ(ed_->GridCont->EditorTexto()->text(), QStringLiteral("12,50"));
}

TEST_F(EditorFAPM, CtrlOSortsPricedLinesAfterItsQuestion)
{
    Abrir(Ninguno);
    TFilasTexto filas;
    // Two articles out of order, with a comment between them.
    for (const char *codigo : {"GORRA", "", "1234"}) {
        // Sized so that the grid's column numbers can be used as indexes, up to the VAT column.
        QStringList f(ColIVA + 1);
        f[1] = QString::fromLatin1(codigo);
        f[2] = QStringLiteral("texto");
        // The comment row gets no price, and that sets it apart from the article lines in the
        // sort.
        f[ColPrecio] = *codigo ? QStringLiteral("1,00") : QString();
        filas.append(f);
    }
    ed_->PonerFilas(filas);
    {
        // In a block of its own, so that this capture is gone before the one that answers yes is
        // set up.
        pruebas::CapturaMensajes no(mrNo);
        Tecla(Qt::Key_O, QStringLiteral("\x0f"), Qt::ControlModifier);
        ASSERT_EQ(no.textos.size(), 1);
        // Answering no leaves the three rows in place, the comment included.
        EXPECT_EQ(ed_->GridCont->RowCount(), 4);
    }
    pruebas::CapturaMensajes si(mrYes);
    Tecla(Qt::Key_O, QStringLiteral("\x0f"), Qt::ControlModifier);
    // After yes the comment row is gone and the two priced lines stand by code, "1234" before
    // "GORRA".
    ASSERT_EQ(ed_->GridCont->RowCount(), 3);
    EXPECT_EQ(Celda(1, 1), QStringLiteral("1234"));
    EXPECT_EQ(Celda(2, 1), QStringLiteral("GORRA"));
    // Comments only: asked, and nothing happens.
    TFilasTexto comentarios(2, QStringList(ColIVA + 1));
    comentarios[0][2] = QStringLiteral("Primero");
    comentarios[1][2] = QStringLiteral("Segundo");
    ed_->PonerFilas(comentarios);
    Tecla(Qt::Key_O, QStringLiteral("\x0f"), Qt::ControlModifier);
    // One question from the sort above and one from this; the answer was yes both times.
    EXPECT_EQ(si.textos.size(), 2);
    ASSERT_EQ(ed_->GridCont->RowCount(), 3);
    EXPECT_EQ(Celda(1, 2), QStringLiteral("Primero"));
    EXPECT_EQ(Celda(2, 2), QStringLiteral("Segundo"));
}

TEST_F(EditorFAPM, InsertAndCtrlBackspaceAddAndRemoveLines)
{
    Abrir(Ninguno);
    // The new row goes below the current one and takes the cursor.
    Tecla(Qt::Key_Insert);
    ASSERT_EQ(ed_->GridCont->RowCount(), 3);
    EXPECT_EQ(ed_->GridCont->Row(), 2);
    // The 7 shows that LineaNormal filled the inserted row.
    EXPECT_EQ(Celda(2, ColDescuento), QStringLiteral("7"));
    Tecla(Qt::Key_Backspace, QString(), Qt::ControlModifier);
    EXPECT_EQ(ed_->GridCont->RowCount(), 2);
    // The only row is emptied instead.
    ed_->GridCont->setCells(1, 1, QStringLiteral("X"));
    Tecla(Qt::Key_Backspace, QString(), Qt::ControlModifier);
    EXPECT_EQ(ed_->GridCont->RowCount(), 2);
    EXPECT_EQ(Celda(1, 1), QString());
    // Emptying the row gives it the values of a new line again, so the quantity is 1 and not
    // blank.
    EXPECT_EQ(Celda(1, ColCantidad), QStringLiteral("1"));
    // Down on the last row opens a new line.
    Tecla(Qt::Key_Down);
    EXPECT_EQ(ed_->GridCont->RowCount(), 3);
}

// Changing the exemption rewrites the VAT of the lines already entered: 0 while exempt, then 21
// again. The cell held 0 by then, so the rate has to come from somewhere other than the cell.
TEST_F(EditorFAPM, RepricingFollowsTheVatInclusion)
{
    Abrir(Ninguno);
    Escribir(QStringLiteral("CAMISA"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Celda(1, ColPrecio), QStringLiteral("10,00"));
    ed_->CambiarExento(true);
    EXPECT_EQ(Celda(1, ColIVA), QStringLiteral("0"));
    ed_->CambiarExento(false);
    EXPECT_EQ(Celda(1, ColIVA), QStringLiteral("21"));
}

TEST_F(EditorFAPM, ScreenshotsOfSizesAndColoursAndOfBatches)
{
    {
        Abrir(Tallas);
        // An entry is a code of seven characters followed by the name: 0FF0000 is Azul and 00000FF
        // is Rojo.
        ListaColores = QStringList{QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
        Escribir(QStringLiteral("CAMISA"));
        Tecla(Qt::Key_Return, QStringLiteral("\r"));
        // Enter moved the cursor off the code column, so it goes back there before the next line
        // is inserted.
        Ir(1, 1);
        Tecla(Qt::Key_Insert);
        // Column 2 of row 2, written straight into the cell with no keys; the next Insert then
        // opens row 3 below it.
        ed_->GridCont->setCells(2, 2, QStringLiteral("Comentario sobre la entrega"));
        Tecla(Qt::Key_Insert);
        Escribir(QStringLiteral("CAMISETA"));
        Tecla(Qt::Key_Return, QStringLiteral("\r"));
        // A typed code names no size or colour, and the line gets this combination of the article
        // by itself.
        EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("L   "));
        EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("00000FF"));
        Guardar(ed_.get(), QStringLiteral("editorfapm_tallas_colores"));
    }
    {
        // Rebuilds the company and the editor, so nothing of the sizes grid reaches the second
        // picture.
        Abrir(Lotes);
        Escribir(QStringLiteral("LECHE"));
        Tecla(Qt::Key_Return, QStringLiteral("\r"));
        Ir(1, 1);
        Tecla(Qt::Key_Insert);
        ed_->GridCont->setCells(2, 2, QStringLiteral("Entregar refrigerado"));
        Tecla(Qt::Key_Insert);
        Escribir(QStringLiteral("AGUA"));
        Tecla(Qt::Key_Return, QStringLiteral("\r"));
        // A batch and its expiry come with the article, without opening the list.
        EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("L3"));
        EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("01/04/2027"));
        EXPECT_EQ(Celda(3, ColTallaLote), QStringLiteral("A1"));
        Guardar(ed_.get(), QStringLiteral("editorfapm_lotes"));
    }
}

namespace {

// Answers the next modal window with the keys, as the user would type them.
void ResponderModal(QList<QPair<int, Qt::KeyboardModifiers>> teclas)
{
    // The timer fires inside the modal window's own event loop, so this must be called just before
    // the window opens. If events ran in between, there would be no modal window yet and the check
    // below would fail. The keys are captured by copy because this function has returned by then.
    QTimer::singleShot(0, [teclas] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        for (const auto &t : teclas) {
            // Asked for each key, since a key may move the focus. When the focus is outside the
            // modal window, the window itself gets the key.
            QWidget *foco = QApplication::focusWidget();
            QTest::keyClick(foco && modal->isAncestorOf(foco) ? foco : modal, Qt::Key(t.first),
                            t.second);
        }
    });
}

} // namespace

TEST_F(EditorFAPM, ClickingTheAmountAndExpiryTitlesOpensTheirPickers)
{
    Abrir(Lotes);
    ed_->GridCont->setCells(ColCantidad, 1, QStringLiteral("2,50"));
    QHeaderView *titulos = ed_->GridCont->horizontalHeader();
    const auto pulsar = [&](int col) {
        // The header has no section for the fixed columns, so grid columns are shifted by them:
        // with one fixed column, column 2 is section 1. The click lands 5 pixels inside the
        // section, at half height.
        const int seccion = col - ed_->GridCont->FixedCols();
        QTest::mouseClick(
            titulos->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(titulos->sectionViewportPosition(seccion) + 5, titulos->height() / 2));
    };
    // Ctrl+Enter accepts the calculator's value.
    ResponderModal({{Qt::Key_Return, Qt::ControlModifier}});
    pulsar(ColCantidad);
    EXPECT_EQ(ed_->GridCont->Col(), ColCantidad);
    EXPECT_EQ(Celda(1, ColCantidad), QStringLiteral("2,5")); // taken back from the calculator
    // Cancelled, but the click has moved the cursor to the column all the same.
    ResponderModal({{Qt::Key_Escape, Qt::NoModifier}});
    pulsar(ColPrecio);
    EXPECT_EQ(ed_->GridCont->Col(), ColPrecio);
    ed_->GridCont->setCells(ColColorCaducidad, 1, QStringLiteral("05/03/2027"));
    // Page Down goes on one month and Enter takes the date: 05/03/2027 becomes 05/04/2027.
    ResponderModal({{Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}});
    pulsar(ColColorCaducidad);
    EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("05/04/2027"));
}

// Calls the two functions directly, without a title click. They return true when a value was
// taken, and false when Escape left the cell as it was.
TEST_F(EditorFAPM, TheCalculatorAndTheCalendarOpenOverACell)
{
    Abrir(Lotes);
    ed_->GridCont->setCells(ColPrecio, 1, QStringLiteral("3,50"));
    ResponderModal({{Qt::Key_Escape, Qt::NoModifier}});
    EXPECT_FALSE(CalculadoraEnCelda(*ed_->GridCont, ColPrecio));
    EXPECT_EQ(Celda(1, ColPrecio), QStringLiteral("3,50"));
    ResponderModal({{Qt::Key_Return, Qt::ControlModifier}});
    EXPECT_TRUE(CalculadoraEnCelda(*ed_->GridCont, ColPrecio));
    // The value comes back as a number written afresh, so "3,50" loses its last zero.
    EXPECT_EQ(Celda(1, ColPrecio), QStringLiteral("3,5"));
    EXPECT_EQ(ed_->GridCont->Col(), ColPrecio);

    // The calendar starts on the cell's date: a month on from it.
    ed_->GridCont->setCells(ColColorCaducidad, 1, QStringLiteral("05/03/2027"));
    ResponderModal({{Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}});
    EXPECT_TRUE(CalendarioEnCelda(*ed_->GridCont, ColColorCaducidad));
    EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("05/04/2027"));
    ResponderModal({{Qt::Key_Escape, Qt::NoModifier}});
    EXPECT_FALSE(CalendarioEnCelda(*ed_->GridCont, ColColorCaducidad));
    EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("05/04/2027"));
}

TEST_F(EditorFAPM, TheSizeAndColourListsStoreTheSizeAndTheColourCode)
{
    Abrir(Tallas);
    ModuloDeDatos dm; // the lists read the article's combinations through the data module
    ListaColores = QStringList{QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
    Escribir(QStringLiteral("CAMISA"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    // With sizes, Enter on the code goes to the size column and not to the quantity. Elegir works
    // on the current cell, so the test cannot go on from another one.
    ASSERT_EQ(ed_->GridCont->Col(), ColTallaLote);
    EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("L   "));
    // The article's own sizes, each once.
    Elegir(QStringLiteral("M   "));
    EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("M   "));
    // A colour entry is its name and its code: the cell keeps the code.
    Ir(1, ColColorCaducidad);
    // The list shows the name first and the code after it, the other way round from ListaColores.
    Elegir(QStringLiteral("Azul0FF0000"));
    EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("0FF0000"));
    // An article without combinations offers the generic list, whose "(Genérica)" is "####".
    Ir(1, 1);
    Escribir(QStringLiteral("GORRA"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    Ir(1, ColTallaLote);
    Elegir(QStringLiteral("(Genérica)"));
    EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("####"));
    Ir(1, ColColorCaducidad);
    Elegir(QStringLiteral("Rojo00000FF"));
    EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("00000FF"));
}

TEST_F(EditorFAPM, TheBatchListStoresTheBatchAndItsExpiryFromEitherColumn)
{
    Abrir(Lotes);
    ModuloDeDatos dm;
    Escribir(QStringLiteral("LECHE"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("L3"));
    Ir(1, ColTallaLote);
    // One entry fills two cells: the batch from the text before the bracket, and the expiry from
    // the date inside it.
    Elegir(QStringLiteral("L1 (01/01/2027)"));
    EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("L1"));
    EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("01/01/2027"));
    // The expiry column drops down the same list and fills both cells too.
    Ir(1, ColColorCaducidad);
    Elegir(QStringLiteral("L2 (01/02/2027)"));
    EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("L2"));
    EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("01/02/2027"));
}

namespace {

// The browse side of the editor: its own cursor on the same file.
class FicheroPrueba : public TFicheroDeEditor {
public:
    db::Table tabla;
    // Counts the refreshes asked for by the editor; the delete test expects at least one for each
    // of its three calls.
    int actualizados = 0;
    // The editor moves this very cursor after a delete, and the tests read the result from it.
    db::Table &TablaFichero() override { return tabla; }
    bool ModificarHabilitado() const override { return true; }
    bool BorrarHabilitado() const override { return true; }
    void ActualizaBotones() override { ++actualizados; }
    void Activar() override {}
};

// The editor on the invoices' header table, as the sales editor holds it.
class EditorCabecera : public TVEditorFAPM {
public:
    // The table's name ends in the activity digit, so it matches the table that the fixture
    // creates with the same digit.
    EditorCabecera()
            : TVEditorFAPM(nullptr, QStringLiteral("INGRESO") + DigitoActividad,
                           QStringLiteral("NUMERO"))
    {
    }
};

// Tests on the stored header record. No grid is typed into here; the records are checked through
// the editor's table and through separate cursors.
class CabeceraFAPM : public ::testing::Test {
protected:
    CabeceraFAPM()
    {
        LiberarTablaRed();
        // The editor's table is used without being opened by the tests, so it has to exist before
        // the editor is built.
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraCabecera(0), DigitoActividad));
        ed_ = std::make_unique<EditorCabecera>();
    }
    ~CabeceraFAPM() override
    {
        // Members would be destroyed with `fichero_` first, while the editor can hold a pointer to
        // it, so the editor goes here, ahead of them.
        ed_.reset();
        LiberarTablaRed();
    }
    // Another workstation stores a number, seen only through the file.
    void OtroPuesto(const QString &numero, bool euros = true)
    {
        // A local cursor of its own, so the editor's table does not take part in the append and
        // keeps its state.
        db::Table otra;
        otra.open(DirDatos, ed_->Tabla.tableName(), QString());
        otra.append();
        otra.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        otra.fieldByName(QStringLiteral("EURO")).setAsBoolean(euros);
        otra.post();
    }
    // The number the browse stands on, without the blanks that pad it to its width.
    QString NumeroFichero()
    {
        return fichero_.tabla.fieldByName(QStringLiteral("NUMERO")).asString().trimmed();
    }
    // What the user does once the delete view is up.
    void AlMostrarse(std::function<void(EditorCabecera &)> accion)
    {
        // Queued before Borrar, which blocks while the view is up; the timer then fires inside it.
        // With the editor as context, the call is dropped if the editor is gone.
        QTimer::singleShot(0, ed_.get(), [this, accion] {
            ASSERT_TRUE(ed_->isVisible());
            accion(*ed_);
        });
    }
    // Leaves the table in insert state with nothing written yet; the test decides what happens
    // before the post.
    void Nuevo(const QString &numero)
    {
        ed_->Tabla.append();
        ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        ed_->NumeroInicial = numero;
    }

    QApplication &aplicacion_ = AplicacionDeWidgets();
    // Built before the constructor's body runs, which already needs the data folder.
    RaizDePrueba raiz_;
    std::unique_ptr<EditorCabecera> ed_;
    FicheroPrueba fichero_;
};

} // namespace

TEST_F(CabeceraFAPM, AnInsertWhoseNumberWasTakenIsRenumberedAndForgetsItsFirstNumber)
{
    pruebas::CapturaMensajes mensajes;
    Nuevo(QStringLiteral("   0000007"));
    // Stored after the insert began, so the number was free when it was taken and is held by
    // another record by the time of the post.
    OtroPuesto(QStringLiteral("   0000007"));
    GrabarConBloqueo(ed_->Tabla);
    // The next number, 7 to 8, in the same width: three blanks and seven digits.
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
              QStringLiteral("   0000008"));
    // The lines are then written as new under the new number, not moved from the old one.
    EXPECT_EQ(ed_->NumeroInicial, QString());
    EXPECT_EQ(mensajes.textos.size(), 1);
}

TEST_F(CabeceraFAPM, AFreeNumberAndAnEditedDocumentKeepTheirFirstNumber)
{
    pruebas::CapturaMensajes mensajes;
    Nuevo(QStringLiteral("   0000007"));
    GrabarConBloqueo(ed_->Tabla);
    // Nothing had to change in the number, so the first one is still known after the post.
    EXPECT_EQ(ed_->NumeroInicial, QStringLiteral("   0000007"));
    // Editing a stored document checks no number, even one another document holds.
    OtroPuesto(QStringLiteral("   0000009"));
    // The other record came in through another cursor; after this the first record is still number
    // 7, the one to edit.
    ed_->Tabla.refresh();
    ed_->Tabla.first();
    ed_->Tabla.edit();
    ed_->NumeroInicial = QStringLiteral("   0000007");
    // A number already held by the other record. It is posted as it is, with no message, because
    // the check belongs to inserts.
    ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("   0000009"));
    GrabarConBloqueo(ed_->Tabla);
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
              QStringLiteral("   0000009"));
    EXPECT_EQ(ed_->NumeroInicial, QStringLiteral("   0000007"));
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST_F(CabeceraFAPM, ExhaustedNumbersRefuseThePostAndKeepTheInsertAndItsNumber)
{
    pruebas::CapturaMensajes mensajes;
    // Ten nines fill the whole width of the number, so there is no next one to give.
    OtroPuesto(QStringLiteral("9999999999"));
    Nuevo(QStringLiteral("9999999999"));
    EXPECT_THROW(GrabarConBloqueo(ed_->Tabla), ESerieAgotada);
    // The post failed before anything was written, and the user's document is still there to be
    // corrected.
    EXPECT_EQ(ed_->Tabla.state(), db::Table::State::Insert);
    EXPECT_EQ(ed_->NumeroInicial, QStringLiteral("9999999999"));
    ed_->Tabla.cancel();
}

TEST_F(EditorFAPM, AFullDescriptionWrapsItsLastWordIntoTheNextRowAsTyped)
{
    Abrir(Ninguno);
    PermitirConcatenar = true;
    // 94 letters, a blank and 5 letters make 100, so one more character has to push the last word
    // out.
    const QString lleno = QString(94, u'a') + QStringLiteral(" bbbbb"); // at the longest, 100
    // Opens the description editor of the row on `texto` with the caret at `cursor`.
    auto editar = [this](int row, const QString &texto, int cursor) -> QLineEdit * {
        ed_->GridCont->setCells(2, row, texto);
        Ir(row, 2);
        Tecla(Qt::Key_F2);
        QLineEdit *e = ed_->GridCont->EditorTexto();
        if (e) {
            // An editor opened with F2 may have its text selected, and the next key would then
            // replace it all instead of adding to it.
            e->deselect();
            e->setCursorPosition(cursor);
        }
        return e;
    };

    // Without a blank the character is lost and nothing moves.
    QLineEdit *e = editar(1, QString(100, u'c'), 100);
    ASSERT_NE(e, nullptr);
    Escribir(QStringLiteral("x"));
    EXPECT_EQ(ed_->GridCont->EditorTexto()->text(), QString(100, u'c'));
    EXPECT_EQ(ed_->GridCont->RowCount(), 2);
    Tecla(Qt::Key_Escape, QStringLiteral("\x1b"));

    // Typing on at the end: the last word goes to a new row and the typing follows it.
    ASSERT_NE(editar(1, lleno, 100), nullptr);
    // The "c" does not fit: "bbbbb" goes to row 2, the editor opens there and the "c" is added to
    // the word. The "d" then finds that new editor through Destino.
    Escribir(QStringLiteral("cd"));
    ASSERT_EQ(ed_->GridCont->RowCount(), 3);
    // The blank before the word goes too, so the row is left with its 94 letters.
    EXPECT_EQ(Celda(1, 2), QString(94, u'a'));
    EXPECT_EQ(ed_->GridCont->Row(), 2);
    ASSERT_NE(ed_->GridCont->EditorTexto(), nullptr);
    EXPECT_EQ(ed_->GridCont->EditorTexto()->text(), QStringLiteral("bbbbbcd"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Celda(2, 2), QStringLiteral("bbbbbcd"));

    // A next row that is a comment takes the word before its own text.
    ASSERT_NE(editar(1, lleno, 100), nullptr);
    Escribir(QStringLiteral("e"));
    ASSERT_EQ(ed_->GridCont->RowCount(), 3);
    ASSERT_NE(ed_->GridCont->EditorTexto(), nullptr);
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    // The word is put before the row's text with a blank between them and the caret after the
    // word, so the "e" lands at the end of "bbbbb".
    EXPECT_EQ(Celda(2, 2), QStringLiteral("bbbbbe bbbbbcd"));

    // A next row holding an article gets a new row inserted before it.
    ed_->GridCont->setCells(1, 2, QStringLiteral("GORRA"));
    ASSERT_NE(editar(1, lleno, 100), nullptr);
    Escribir(QStringLiteral("f"));
    ASSERT_EQ(ed_->GridCont->RowCount(), 4);
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Celda(2, 2), QStringLiteral("bbbbbf"));
    EXPECT_EQ(Celda(2, 1), QString());
    EXPECT_EQ(Celda(3, 1), QStringLiteral("GORRA"));
    // The article's line has moved down one row with its text untouched.
    EXPECT_EQ(Celda(3, 2), QStringLiteral("bbbbbe bbbbbcd"));

    // Typed before the blank, the word still moves but the caret stays, one place on.
    ed_->GridCont->setCells(2, 2, QString());
    ASSERT_NE(editar(1, lleno, 10), nullptr);
    Escribir(QStringLiteral("z"));
    EXPECT_EQ(ed_->GridCont->Row(), 1);
    ASSERT_NE(ed_->GridCont->EditorTexto(), nullptr);
    // 10 letters, the "z" and the other 84: the text is 95 long now that the blank and the last
    // word have left.
    EXPECT_EQ(ed_->GridCont->EditorTexto()->text(), QString(10, u'a') + u'z' + QString(84, u'a'));
    EXPECT_EQ(ed_->GridCont->EditorTexto()->cursorPosition(), 11);
    EXPECT_EQ(Celda(2, 2), QStringLiteral("bbbbb"));
    PermitirConcatenar = false;
}

TEST_F(EditorFAPM, MovingTheCursorNormalisesTheRowLeftDropsEmptyRowsAndForgetsTheSuggestion)
{
    Abrir(Ninguno);
    // A comment row left by the arrows loses the numbers of a new line.
    TFilasTexto filas(2, QStringList(ColIVA + 1));
    filas[0][2] = QStringLiteral("Entregar por la mañana");
    filas[0][ColCantidad] = QStringLiteral("1");
    filas[0][ColDescuento] = QStringLiteral("7");
    filas[1][1] = QStringLiteral("GORRA");
    // The code, the quantity and the price make this an article line, which keeps its numbers when
    // the cursor leaves it.
    filas[1][ColCantidad] = filas[1][ColPrecio] = QStringLiteral("1");
    ed_->PonerFilas(filas);
    Ir(1, 2);
    Tecla(Qt::Key_Down);
    EXPECT_EQ(Celda(1, ColCantidad), QString());
    EXPECT_EQ(Celda(1, ColDescuento), QString());
    EXPECT_EQ(Celda(1, 2), QStringLiteral("Entregar por la mañana"));
    // A new line opened below and left upwards, still empty, goes.
    Tecla(Qt::Key_Down);
    ASSERT_EQ(ed_->GridCont->RowCount(), 4);
    // The new row holds the quantity and discount of LineaNormal, and it still counts as empty
    // because neither makes a line.
    Tecla(Qt::Key_Up);
    EXPECT_EQ(ed_->GridCont->RowCount(), 3);
    EXPECT_EQ(ed_->GridCont->Row(), 2);
    EXPECT_EQ(Celda(2, ColCantidad), QStringLiteral("1"));
    // Within a row: the totals again, and the suggestion hidden and forgotten.
    Ir(1, 1);
    Escribir(QStringLiteral("gor"));
    ASSERT_TRUE(ed_->EtiquetaSugerencia->isVisible());
    Tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
    // Read after Escape, so the rise seen below comes from the move alone.
    const int calculos = ed_->calculos;
    Tecla(Qt::Key_Right);
    EXPECT_EQ(ed_->GridCont->Col(), 2);
    EXPECT_GT(ed_->calculos, calculos);
    EXPECT_FALSE(ed_->EtiquetaSugerencia->isVisible());
    EXPECT_EQ(ed_->Sugerencia, QString());
    // A disabled grid, the title row and the fixed column are never selected.
    EXPECT_TRUE(ed_->PuedeSeleccionarCelda(1, 1));
    EXPECT_FALSE(ed_->PuedeSeleccionarCelda(0, 1));
    EXPECT_FALSE(ed_->PuedeSeleccionarCelda(1, 0));
    ed_->GridCont->setEnabled(false);
    EXPECT_FALSE(ed_->PuedeSeleccionarCelda(1, 1));
    ed_->GridCont->setEnabled(true);
}

TEST_F(EditorFAPM, AScannedLineIsShownOnThePoleDisplayOfATicket)
{
    Abrir(Ninguno);
    pruebas::ParPty pty;
    pruebas::TablaPuertosDePrueba puertos;
    // Sends the port named in the options to the test's pseudo-terminal, where the bytes written
    // can be read back.
    puertos.Asignar(QStringLiteral("COM2"), pty.ruta(), QStringLiteral("9600,n,8,1"));
    OpcionesDM.Visor = TVisorCliente{true, QStringLiteral("COM2"), QStringLiteral("2 x 20")};
    // The sales editor shows nothing.
    Escanear(QStringLiteral("0000000012345"));
    EXPECT_EQ(pty.Leer(), QByteArray());
    // The ticket: each scan shows its line, the second with the quantity it added up to.
    ed_->visor = true;
    Escanear(QStringLiteral("0000000012345"));
    const QByteArray dos = pty.Leer();
    // The form feed comes first, and the "ó" goes as byte A2, its place in the DOS code page, not
    // as UTF-8.
    EXPECT_TRUE(dos.startsWith("\fPantal\xA2n vaquero")) << dos.toStdString();
    EXPECT_TRUE(dos.contains("  x2  ")) << dos.toStdString();
    // The form feed and two lines of 20 characters, padded to their full width.
    EXPECT_EQ(dos.size(), 41);
    Ir(2, 1);
    Escanear(QStringLiteral("GORRA"));
    const QByteArray gorra = pty.Leer();
    EXPECT_TRUE(gorra.startsWith("\fGorra de visera")) << gorra.toStdString();
    // With a quantity of 1 no multiplier is shown.
    EXPECT_FALSE(gorra.contains(" x")) << gorra.toStdString();
    // Typed by hand, nothing is shown.
    Ir(3, 1);
    Escribir(QStringLiteral("1234"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(pty.Leer(), QByteArray());
    // The options are global, so the display is turned off again for the tests that follow.
    OpcionesDM.Visor = TVisorCliente{};
}

TEST_F(CabeceraFAPM, TheDeleteViewShowsTheDocumentDisabledAndTheBrowseFollowsTheEditor)
{
    // Made here because this descendant has no such box, while the view disables it through
    // EditIVAINCL(). Panel1 owns it.
    auto *iva = new QCheckBox(QStringLiteral("IVA incluido"), ed_->Panel1);
    iva->setObjectName(QStringLiteral("EditIVAINCL"));
    for (const char *numero : {"1", "2", "3"})
        OtroPuesto(QString::fromLatin1(numero).rightJustified(10), *numero != '2');
    fichero_.tabla.open(DirDatos, ed_->Tabla.tableName(), QStringLiteral("NUMERO"));
    ed_->Fichero = &fichero_;
    fichero_.tabla.first();
    // Stands on 2, the middle record, which has one before it and one after it.
    fichero_.tabla.next();
    pruebas::CapturaMensajes mensajes(mrYes);

    // Cancelar: the document shown in its currency, nothing to change or print meanwhile.
    bool vista = false;
    AlMostrarse([&vista](EditorCabecera &e) {
        // Taken down while the view is up, because cancelling undoes these states. The flag also
        // stays false if the view never appears.
        vista = e.BtnBorrar->isVisible() && !e.BtnAceptar->isVisible() &&
                !e.GridCont->isEnabled() && !e.EditIVAINCL()->isEnabled() &&
                !e.BtnImprimir->isEnabled() && !e.BtnConfigurar->isEnabled() &&
                e.BtnCancelar->isEnabled() && e.BarraDeEstado1->MonedaActual() == moPesetas &&
                e.Tabla.fieldByName(QStringLiteral("NUMERO")).asString().trimmed() == u"2";
        e.BtnCancelar->click();
    });
    ed_->Borrar();
    EXPECT_TRUE(vista);
    EXPECT_TRUE(ed_->GridCont->isEnabled());
    EXPECT_TRUE(ed_->EditIVAINCL()->isEnabled());
    EXPECT_TRUE(ed_->BtnConfigurar->isEnabled());
    EXPECT_FALSE(ed_->BtnImprimir->isEnabled()); // as the descendant left it
    // The editor is hidden by now, so isVisible() would be false for both buttons; isVisibleTo
    // tells what would show when it opens again.
    EXPECT_TRUE(ed_->BtnAceptar->isVisibleTo(ed_.get()));
    EXPECT_FALSE(ed_->BtnBorrar->isVisibleTo(ed_.get()));
    EXPECT_EQ(NumeroFichero(), QStringLiteral("2"));

    // Borrar: the browse goes to the record after the deleted one...
    AlMostrarse([](EditorCabecera &e) { e.BtnBorrar->click(); });
    ed_->Borrar();
    EXPECT_EQ(fichero_.tabla.recordCount(), 2u);
    EXPECT_EQ(NumeroFichero(), QStringLiteral("3"));
    // ...and to the first when the deleted one was the last.
    AlMostrarse([](EditorCabecera &e) { e.BtnBorrar->click(); });
    // The browse stands on 3, the last of the two records left, so there is none after it to go
    // to.
    ed_->Borrar();
    EXPECT_EQ(fichero_.tabla.recordCount(), 1u);
    EXPECT_EQ(NumeroFichero(), QStringLiteral("1"));
    EXPECT_GE(fichero_.actualizados, 3);
    // The browse belongs to the test, so the editor lets go of it.
    ed_->Fichero = nullptr;
}

namespace {

// Compares the pixels as images, since pixmaps have no comparison by content. A title without a
// glyph gives an invalid value and so false.
bool MismaImagen(const QVariant &decoracion, TImagenTitulo imagen)
{
    return decoracion.canConvert<QPixmap>() &&
           decoracion.value<QPixmap>().toImage() == ImagenTituloDocumento(imagen).toImage();
}

// Looks for the exact colour, with no tolerance, so a blended edge pixel does not count.
bool TieneColor(const QImage &imagen, QRgb color)
{
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (imagen.pixel(x, y) == color)
                return true;
    return false;
}

} // namespace

TEST_F(EditorFAPM, TheTitlesCarryTheirGlyphsWhereverTheColumnsStand)
{
    for (Modo m : {Ninguno, Lotes}) {
        Abrir(m);
        // Names the mode in any failure of this round, as both rounds run the same checks.
        SCOPED_TRACE(m == Lotes ? "batches" : "plain");
        QAbstractItemModel *modelo = ed_->GridCont->model();
        const auto titulo = [&](int col) {
            // Header sections leave out the fixed columns, so the grid's column number is shifted
            // before asking.
            return modelo->headerData(col - ed_->GridCont->FixedCols(), Qt::Horizontal,
                                      Qt::DecorationRole);
        };
        EXPECT_TRUE(MismaImagen(titulo(1), TImagenTitulo::Articulo));
        EXPECT_TRUE(MismaImagen(titulo(2), TImagenTitulo::Articulo));
        for (int col : {ColCantidad, ColPrecio, ColDescuento})
            EXPECT_TRUE(MismaImagen(titulo(col), TImagenTitulo::Calculadora)) << col;
        EXPECT_FALSE(titulo(ColIVA).isValid());
        if (m == Lotes) {
            EXPECT_TRUE(MismaImagen(titulo(ColColorCaducidad), TImagenTitulo::Calendario));
            EXPECT_FALSE(titulo(ColTallaLote).isValid());
        }
        // Drawn on the title row: the calendar's red only where there is an expiry column.
        const QImage cabecera = ed_->GridCont->horizontalHeader()->grab().toImage();
        // Checks both ways: the red must be there with batches and must be absent without them.
        EXPECT_EQ(TieneColor(cabecera, qRgb(0xC0, 0, 0)), m == Lotes);
        EXPECT_TRUE(TieneColor(cabecera, qRgb(0x90, 0xC0, 0x90))); // the calculator's display
    }
}

TEST(TitulosPlazos, TheInstalmentsTitlesAndMarkedRowsCarryTheirGlyphs)
{
    // This test has no fixture, so it makes the application itself before creating a widget.
    AplicacionDeWidgets();
    THintStringGrid g;
    g.setColCount(4);
    g.setRowCount(4);
    TitulosPlazos(g);
    InstalarImagenesPlazos(g);
    g.setCells(0, 1, QStringLiteral("1"));
    // Any text in column 0 serves as the mark: rows 1 and 3 have it here, with different texts,
    // and row 2 has none.
    g.setCells(0, 3, QStringLiteral("X"));
    QAbstractItemModel *modelo = g.model();
    EXPECT_TRUE(MismaImagen(modelo->headerData(0, Qt::Horizontal, Qt::DecorationRole),
                            TImagenTitulo::Calendario)); // the date, column 1
    EXPECT_FALSE(modelo->headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid());
    EXPECT_TRUE(MismaImagen(modelo->headerData(2, Qt::Horizontal, Qt::DecorationRole),
                            TImagenTitulo::Calculadora)); // the amount, column 3
    // Vertical sections leave out the title row, so section 0 is row 1 and section 2 is row 3.
    EXPECT_TRUE(
        MismaImagen(modelo->headerData(0, Qt::Vertical, Qt::DecorationRole), TImagenTitulo::Raya));
    EXPECT_FALSE(modelo->headerData(1, Qt::Vertical, Qt::DecorationRole).isValid());
    EXPECT_TRUE(
        MismaImagen(modelo->headerData(2, Qt::Vertical, Qt::DecorationRole), TImagenTitulo::Raya));
    // A mark taken away takes its stripe with it.
    g.setCells(0, 3, QString());
    // The stripe follows what the cell holds at the time of asking, not what it held when the
    // glyphs were installed.
    EXPECT_FALSE(modelo->headerData(2, Qt::Vertical, Qt::DecorationRole).isValid());
}

namespace {

// A descendant whose document format prints on a printer of its own.
class EditorConImpresora : public EditorPrueba {
public:
    QString LeerImpresora() override { return impresora; }
    void AsignarImpresora(const QString &nombre) override { impresora = nombre; }
    // In a menu caption Qt takes "&" as the mark of a shortcut letter, so a name read back from
    // the caption might not be this one.
    QString impresora = QStringLiteral("Tinta & Co");
};

} // namespace

TEST_F(EditorFAPM, ThePrinterMenuListsThePrintersAndAssignsTheOneChosenByName)
{
    Abrir(Ninguno);
    // The call returns the source in use until now, which is put back at the end of the test.
    const auto anterior = FijarFuenteImpresoras([] {
        return TImpresorasSistema{{QStringLiteral("Oficina"), QStringLiteral("Tinta & Co")}, {}};
    });
    // The base names no printer: the item stays disabled.
    emit ed_->PopupMenu1->aboutToShow();
    EXPECT_FALSE(ed_->Impresora1->menuAction()->isEnabled());
    EXPECT_TRUE(ed_->Impresora1->actions().isEmpty());

    EditorConImpresora conImpresora;
    emit conImpresora.PopupMenu1->aboutToShow();
    const QList<QAction *> opciones = conImpresora.Impresora1->actions();
    ASSERT_EQ(opciones.size(), 2);
    EXPECT_TRUE(conImpresora.Impresora1->menuAction()->isEnabled());
    EXPECT_FALSE(opciones[0]->isChecked());
    EXPECT_TRUE(opciones[1]->isChecked());
    opciones[0]->trigger();
    EXPECT_EQ(conImpresora.impresora, QStringLiteral("Oficina"));
    // The name as it is, whatever the caption does with its "&".
    emit conImpresora.PopupMenu1->aboutToShow();
    // The submenu is filled again on the signal, so its actions are asked for again instead of
    // using the earlier list.
    conImpresora.Impresora1->actions()[1]->trigger();
    EXPECT_EQ(conImpresora.impresora, QStringLiteral("Tinta & Co"));
    FijarFuenteImpresoras(anterior);
}

namespace {

// The articles browse as the lookups see it: its own cursor on ARTICULO; a pick takes the article
// named by `eleccion`.
class ArticulosPrueba : public TVentanaElegir {
public:
    ArticulosPrueba()
    {
        // Needs the data folder of a company, so an object of this class is created after Abrir.
        tabla.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"));
    }
    // Notes the column and the text it was called with, as in "1:GO", then moves its cursor to the
    // chosen article. An empty `eleccion` plays the user who cancels.
    bool ElegirRegistro(int edit, const QString &texto) override
    {
        pedidos << QStringLiteral("%1:%2").arg(edit).arg(texto);
        return !eleccion.isEmpty() && tabla.findKey({eleccion});
    }
    void Relegar() override { ++relegada; }
    db::Table &TablaFichero() override { return tabla; }
    db::Table tabla;
    QString eleccion;
    QStringList pedidos;
    int relegada = 0;
    bool abierta = false;
};

} // namespace

TEST_F(EditorFAPM, TheArticlesBrowsePicksTheArticleAndAltEnterTakesItsCurrentOne)
{
    Abrir(Ninguno);
    ArticulosPrueba ventana;
    // Two functions are registered: the first opens the browse and marks it open, and the second
    // gives it just when it is open already. The test uses this difference to tell an open browse
    // from a closed one.
    const TClaseVentanaFichero anterior = RegistrarVentanaFichero(
        arArticulos, {[&ventana] {
                          ventana.abierta = true;
                          return static_cast<TVentanaElegir *>(&ventana);
                      },
                      [&ventana] {
                          return ventana.abierta ? static_cast<TVentanaElegir *>(&ventana)
                                                 : nullptr;
                      }});
    // Ctrl+Enter in the code column: the browse searches the code typed, the pick fills the line.
    ventana.eleccion = QStringLiteral("GORRA");
    Escribir(QStringLiteral("go"));
    Tecla(Qt::Key_Return, QStringLiteral("\n"), Qt::ControlModifier);
    // The column is 1, and the text typed arrives in upper case.
    EXPECT_EQ(ventana.pedidos, QStringList{QStringLiteral("1:GO")});
    EXPECT_EQ(Celda(1, 1), QStringLiteral("GORRA"));
    EXPECT_EQ(Celda(1, 2), QStringLiteral("Gorra de visera"));
    EXPECT_EQ(ed_->GridCont->Col(), ColCantidad);
    // A cancelled pick changes nothing.
    ventana.eleccion.clear();
    Ir(1, 2);
    Tecla(Qt::Key_Return, QStringLiteral("\n"), Qt::ControlModifier);
    // From the description column the search goes by the description instead. value(1) gives an
    // empty text, not a crash, if the second request was not made.
    EXPECT_EQ(ventana.pedidos.value(1), QStringLiteral("2:Gorra de visera"));
    EXPECT_EQ(Celda(1, 1), QStringLiteral("GORRA"));
    // With the browse open, its current record is the suggestion when it begins with the text.
    ventana.tabla.findKey({QStringLiteral("CAMISETA")});
    Ir(1, 1);
    Escribir(QStringLiteral("cam"));
    EXPECT_EQ(ed_->Sugerencia, QStringLiteral("CAMISETA"));
    Tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
    // Alt+Enter without a suggestion takes the browse's current article, the browse kept behind.
    Tecla(Qt::Key_Right); // moving on forgets the suggestion
    Tecla(Qt::Key_Left);
    EXPECT_EQ(ed_->Sugerencia, QString());
    // Closed again, so Alt+Enter has to open the browse to reach its current record.
    ventana.abierta = false;
    ventana.tabla.findKey({QStringLiteral("NETO")});
    Tecla(Qt::Key_Return, QStringLiteral("\r"), Qt::AltModifier);
    EXPECT_EQ(ventana.relegada, 1);
    EXPECT_EQ(Celda(1, 1), QStringLiteral("NETO"));
    EXPECT_EQ(Celda(1, ColDescuento), QStringLiteral("0")); // SINDTO
    // The registered functions refer to the local `ventana`, so they must not outlive this test.
    RegistrarVentanaFichero(arArticulos, anterior);
}

TEST_F(EditorFAPM, EscapeClosesTheCellEditorFirstAndThenCancelsTheEditor)
{
    Abrir(Ninguno);
    pruebas::CapturaMensajes mensajes(mrYes);
    // Ctrl+Enter in the quantity: the calculator over the cell.
    Ir(1, ColCantidad);
    ResponderModal({{Qt::Key_Return, Qt::ControlModifier}});
    // Written directly, with no events processed, so the queued answer still waits for the
    // calculator that the next key opens.
    ed_->GridCont->setCells(ColCantidad, 1, QStringLiteral("4,50"));
    Tecla(Qt::Key_Return, QStringLiteral("\n"), Qt::ControlModifier);
    EXPECT_EQ(Celda(1, ColCantidad), QStringLiteral("4,5"));
    Ir(1, 2);
    Escribir(QStringLiteral("Nota"));
    ASSERT_TRUE(ed_->GridCont->EditorMode());
    // With a cell editor open, Escape ends just that, and the window stays for the second press.
    Tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(ed_->GridCont->EditorMode());
    EXPECT_TRUE(ed_->isVisible());
    // Now there is no cell editor to close, so the key cancels the whole editor; a question on the
    // way would be answered yes by the capture.
    Tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(ed_->isVisible());
}
