// Cell hints over the data grid and the list box, the display texts of fields by kind, the grid
// following its table both ways, the wheel, and dragging a record into a TDragEdit.
#include "core/controleshint.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "platform/db/catalog.h"
#include "platform/dbwidgets/datasource.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Wider than both the 80-pixel name column and the 120-pixel list box used below, so these texts
// are cut there; they are stored as data and then expected back whole as the hint.
const QString kLargo1 = QStringLiteral("Distribuciones Alimentarias del Norte, S.L.");
const QString kLargo3 = QStringLiteral("Construcciones y Reformas Levante");

// Sends the move straight to the widget and returns once it has been handled, so no timer has had
// a chance to run in between. The event reports no button held, even when a test sends it between
// a press and a release.
void Mover(QWidget *w, const QPoint &p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Raton(QWidget *w, QEvent::Type tipo, const QPoint &p)
{
    // Qt reports in buttons() the state after the event: a release of the only button leaves none
    // held, while a press or double click includes the left one.
    const Qt::MouseButtons botones =
        tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(tipo, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, botones,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Salir(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// The angle is in eighths of a degree, as Qt counts it: 120 is one notch of an ordinary wheel, and
// a negative value turns it towards the user, down the table. No pixel delta is given, so a
// handler has only the angle to work from.
void Rueda(QWidget *w, int grados)
{
    const QPoint p(5, 5);
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, grados), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Without a hint window the result is empty, so a text left over from an earlier hint can't
// satisfy a comparison.
QString TextoVentana() { return VentanaSugerencia() ? TextoSugerencia() : QString(); }

// A grid that notes the drags it starts instead of running one.
class RejillaArrastre : public THintDBGrid {
public:
    int arrastres = 0;
    quint32 registro = 0;

protected:
    // The base method isn't called, so control comes straight back to the test that sent the move.
    void ArrastrarRegistro() override
    {
        ++arrastres;
        // Read at the moment the drag starts, which shows whether the press had already brought
        // the table to the record under the mouse.
        registro = Tabla()->recNo();
    }
};

// Three customers in a window with a data grid: a long name, an amount in pesetas, none, one in
// euros; the name column too narrow for the long names.
class RejillaDatos : public ::testing::Test {
protected:
    // The table is filled before the grid is attached, and the window is shown last, when columns
    // and widths are set; the cell rectangles the tests ask for depend on that layout.
    RejillaDatos()
    {
        // The first two pauses are short enough for the 30 to 60 ms waits below to prove that no
        // hint is coming; the third, far longer, keeps a hint up while it is being checked.
        PausasSugerencia() = {10, 5, 400};
        db::TableLayout l;
        l.name = QStringLiteral("CLIENTES");
        l.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 6, 0},
                    {QStringLiteral("NOMBRE"), db::FieldType::Character, 50, 0},
                    {QStringLiteral("SALDO"), db::FieldType::Numeric, 12, 2},
                    {QStringLiteral("EURO"), db::FieldType::Logical, 1, 0}};
        db::createTable(carpeta.path(), l);
        tabla.setDatabaseName(carpeta.path());
        tabla.setTableName(l.name);
        tabla.open();
        const struct {
            const char *codigo;
            QString nombre;
            double saldo;
            bool euro;
        } filas[] = {{"000001", kLargo1, 100, false},
                     {"000002", QStringLiteral("Ana"), 0, true},
                     {"000003", kLargo3, 1234.5, true}};
        for (const auto &f : filas) {
            tabla.append();
            tabla.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(f.codigo));
            tabla.fieldByName(QStringLiteral("NOMBRE")).setAsString(f.nombre);
            tabla.fieldByName(QStringLiteral("SALDO")).setAsFloat(f.saldo);
            tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(f.euro);
            tabla.post();
        }
        // The last post leaves the table on record 3. Going back to record 1 before the grid is
        // attached gives every test the same start.
        tabla.first();
        fuente.setTable(&tabla);
        // Created without a parent: adding it to the window's layout makes the window its owner,
        // as happens with the edit, so neither is deleted by hand.
        rejilla = new RejillaArrastre;
        rejilla->setDataSource(&fuente);
        // The order here gives the column numbers the tests use: 0 code, 1 name, 2 amount. EURO
        // gets no column, yet its value in each record decides the currency shown for SALDO.
        rejilla->setCampos(
            {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), QStringLiteral("SALDO")});
        // The field was created as SALDO; the amount tests only pass if the name is matched
        // without regard to case. Kind 2 writes the number with its currency, as in "100 Ptas".
        rejilla->setTipoCampo(QStringLiteral("saldo"), 2);
        auto *caja = new QVBoxLayout(&ventana);
        caja->addWidget(rejilla);
        edit = new TDragEdit;
        caja->addWidget(edit);
        ventana.resize(520, 220);
        rejilla->setColumnWidth(0, 70);
        rejilla->setColumnWidth(1, 80);
        // Wide enough for the amounts to fit, so a hint over this column comes from the other
        // currency and not from a cut text.
        rejilla->setColumnWidth(2, 200);
        // An ASSERT macro returns from the function it is in, which a constructor doesn't allow,
        // so a failure here is noted and the test goes on.
        EXPECT_TRUE(MostrarActiva(&ventana));
    }
    // The hint is reached through free functions, not through the window, so it is closed here
    // lest the next test begin with it on screen.
    ~RejillaDatos() override { OcultarSugerenciaCelda(); }

    // Row and column count from 0, so row 0 is record 1. The rectangle is in the viewport's
    // coordinates, the ones Mover and Raton need when they are given Vista().
    QRect Celda(int fila, int columna)
    {
        return rejilla->visualRect(rejilla->model()->index(fila, columna));
    }
    // Mouse and wheel events of a scroll area arrive at its viewport; keys are sent to the grid
    // itself.
    QWidget *Vista() { return rejilla->viewport(); }

    bool aplicacion_ = (AplicacionDeWidgets(), true); // before any widget member
    // Members are destroyed in reverse order: the window goes first, with the grid it owns, while
    // the data source and the table are still alive, and the folder goes after the table that has
    // files in it.
    QTemporaryDir carpeta;
    db::Table tabla;
    db::DataSource fuente;
    QWidget ventana;
    RejillaArrastre *rejilla = nullptr;
    TDragEdit *edit = nullptr;
};

} // namespace

TEST_F(RejillaDatos, ACutTextShowsWholeOverItsCellAfterThePause)
{
    const QRect celda = Celda(0, 1);
    Mover(Vista(), celda.center());
    EXPECT_EQ(VentanaSugerencia(), nullptr); // not before the pause
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    EXPECT_EQ(TextoVentana(), kLargo1);
    QWidget *hint = VentanaSugerencia();
    EXPECT_EQ(hint->geometry().topLeft(), Vista()->mapToGlobal(celda.topLeft() - QPoint(1, 1)));
    // Within the same cell nothing changes.
    Mover(Vista(), celda.center() + QPoint(3, 1));
    // Longer than both opening pauses and much shorter than the 400 of the hint's life: a hint
    // wrongly reopened would have had time to appear, and the right one has no reason to go.
    QTest::qWait(30);
    EXPECT_EQ(VentanaSugerencia(), hint);
    // Another cut cell: the hint is swapped after the short pause.
    Mover(Vista(), Celda(2, 1).center());
    // Checked with no wait after the move, so the old hint must close while the move is being
    // handled, not when the new one is ready.
    EXPECT_EQ(VentanaSugerencia(), nullptr);
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    EXPECT_EQ(TextoVentana(), kLargo3);
    // A text that fits has no hint.
    Mover(Vista(), Celda(1, 1).center());
    QTest::qWait(40);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
}

TEST_F(RejillaDatos, AHintGoesAfterItsTimeAndComesBackOnlyAfterLeavingTheGrid)
{
    const QRect celda = Celda(0, 1);
    Mover(Vista(), celda.center());
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    // The limit is generous against the hint's 400 ms, so a slow machine doesn't fail the test.
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() == nullptr; }, 2000));
    // Still inside the cell whose hint ran out: moving there must not bring it back. Only the
    // Leave sent below makes the grid treat the cell as new.
    Mover(Vista(), celda.center() + QPoint(2, 0));
    QTest::qWait(60);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
    Salir(Vista());
    Mover(Vista(), celda.center());
    EXPECT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    // A key closes it.
    QTest::keyClick(rejilla, Qt::Key_Shift);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
}

TEST_F(RejillaDatos, AnAmountShowsItsOtherCurrencyEndingWhereTheCellEnds)
{
    const QRect celda = Celda(0, 2);
    EXPECT_EQ(rejilla->model()->index(0, 2).data().toString(), QStringLiteral("100 Ptas"));
    EXPECT_EQ(rejilla->model()->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColorDe(clMaroon, rejilla->palette()));
    Mover(Vista(), celda.center());
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    // At the fixed rate of 166.386 pesetas to the euro, 100 / 166.386 = 0.601, shown with two
    // decimals as 0,60.
    EXPECT_EQ(TextoVentana(), QStringLiteral("0,60 Euros"));
    QWidget *hint = VentanaSugerencia();
    // right() is the last pixel inside a rectangle, so the hint ends one pixel beyond the cell,
    // just as a left-aligned hint begins one pixel before it.
    EXPECT_EQ(hint->geometry().right(), Vista()->mapToGlobal(celda.topRight()).x() + 1);
    EXPECT_EQ(hint->grab().toImage().pixel(1, 1), QColorDe(0x00DDFFDD, hint->palette()).rgb());
    // An amount of 0 has none; one in euros shows pesetas.
    Mover(Vista(), Celda(1, 2).center());
    QTest::qWait(40);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
    Mover(Vista(), Celda(2, 2).center());
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    // 1234.5 x 166.386 = 205,403.5, which is rounded to whole pesetas.
    EXPECT_EQ(TextoVentana(), QStringLiteral("205.404 Ptas"));
    // Without long-text hints the other currency still shows; the cut name shows nothing.
    SugerenciasLargo = false;
    Mover(Vista(), Celda(0, 1).center());
    QTest::qWait(40);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
    Mover(Vista(), celda.center());
    EXPECT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    // And without currency hints, nothing.
    SugerenciasMoneda = false;
    // The hint of this same cell is still up from the step before. Leaving the grid first makes
    // the next move ask for a hint afresh, so the currency switch is really consulted.
    Salir(Vista());
    Mover(Vista(), celda.center());
    QTest::qWait(40);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
}

TEST_F(RejillaDatos, OnCellHintMayChangeTheTextAndForcesItsHint)
{
    // The handler receives the cell's text by reference and changes it only for CODIGO. "000002"
    // fits its column and would have no hint of its own; it is the changed text that brings one
    // up.
    rejilla->setOnCellHint([](THintDBGrid *, const QString &campo, QString &texto) {
        if (campo == QLatin1String("CODIGO"))
            texto = QStringLiteral("Cliente nº ") + texto;
    });
    Mover(Vista(), Celda(1, 0).center());
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    EXPECT_EQ(TextoVentana(), QStringLiteral("Cliente nº 000002"));
    // Takes effect at once on a hint already showing, with no event loop run before the check.
    rejilla->setShowCellHint(false);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
}

TEST_F(RejillaDatos, TheGridAndItsTableFollowEachOtherAndTheWheelMovesOneRecordPerNotch)
{
    // Rows count from 0 and record numbers from 1, so record 3 is row 2. The test goes first from
    // table to grid, then from grid to table by key, click and wheel.
    tabla.last();
    EXPECT_EQ(rejilla->currentIndex().row(), 2);
    QTest::keyClick(rejilla, Qt::Key_Up);
    EXPECT_EQ(tabla.recNo(), 2u);
    Raton(Vista(), QEvent::MouseButtonPress, Celda(0, 0).center());
    Raton(Vista(), QEvent::MouseButtonRelease, Celda(0, 0).center());
    EXPECT_EQ(tabla.recNo(), 1u);
    Rueda(Vista(), -120);
    EXPECT_EQ(tabla.recNo(), 2u);
    EXPECT_EQ(rejilla->currentIndex().row(), 1);
    Rueda(Vista(), -120);
    Rueda(Vista(), -120); // past the end: stays on the last
    EXPECT_EQ(tabla.recNo(), 3u);
    // Two notches in a single event move two records, from 3 to 1.
    Rueda(Vista(), 240);
    EXPECT_EQ(tabla.recNo(), 1u);
    // Part notches add up: -60 and -60 make the -120 that moves one record. The 240 before them
    // was a whole number of notches and left nothing over.
    Rueda(Vista(), -60); // half a notch moves nothing yet
    EXPECT_EQ(tabla.recNo(), 1u);
    Rueda(Vista(), -60);
    EXPECT_EQ(tabla.recNo(), 2u);
}

// A till storing tickets behind the grid: each record appended and followed by the grid is drawn
// with only the rows it changed; what the window shows is the grid drawn whole, the bar's range
// that of a whole layout, the scrolled rows, the mark and the selection on the new row.
TEST_F(RejillaDatos, RowsAppendedShowAsTheWholeGridDrawnAgainWould)
{
    // A second table object on the same files plays the other till; the grid knows only the
    // fixture's table and learns of the new records through it.
    db::Table otra;
    otra.setDatabaseName(carpeta.path());
    otra.setTableName(QStringLiteral("CLIENTES"));
    otra.open();
    QScreen *pantalla = ventana.screen();
    ASSERT_NE(pantalla, nullptr);
    for (int i = 4; i <= 20; ++i) {
        otra.append();
        otra.fieldByName(QStringLiteral("CODIGO"))
            .setAsString(QStringLiteral("0000%1").arg(i, 2, 10, QLatin1Char('0')));
        otra.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cliente %1").arg(i));
        otra.fieldByName(QStringLiteral("SALDO")).setAsFloat(i * 10.5);
        otra.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        otra.post();
        // Moves the fixture's table to the record just stored by the other one, and the grid has
        // to follow with its current row.
        tabla.setRecNo(otra.recNo());
        // Lets the window paint after each record. Without it several appends could be merged into
        // one repaint and the drawing of only the changed rows wouldn't be exercised.
        QCoreApplication::processEvents();
        if (i != 5 && i != 12 && i != 20)
            continue;
        ASSERT_EQ(rejilla->currentIndex().row(), i - 1);
        // The grid's place within its window, because the screen is grabbed by the window's id
        // with an offset inside it.
        const QRect zona(rejilla->mapTo(&ventana, QPoint(0, 0)), rejilla->size());
        // Reads the pixels already on screen, as the successive partial repaints left them,
        // whereas the grab() below has the grid draw itself whole into a new image. Both are
        // converted to RGB32 so that only colours are compared, not pixel formats.
        const QImage mostrada =
            pantalla->grabWindow(ventana.winId(), zona.x(), zona.y(), zona.width(), zona.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage entera = rejilla->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(mostrada.size(), entera.size());
        EXPECT_TRUE(mostrada == entera) << "row " << i;
        // Kept before the forced layout below, which works the range out again; a range kept up to
        // date row by row must come to the same number.
        const int maximo = rejilla->verticalScrollBar()->maximum();
        rejilla->doItemsLayout();
        EXPECT_EQ(rejilla->verticalScrollBar()->maximum(), maximo) << "row " << i;
    }
    // Proves that the rows did scroll along the way; if they all fitted, the comparisons would say
    // nothing about scrolled contents.
    EXPECT_GT(rejilla->verticalScrollBar()->value(), 0);
}

// The grid rewires two of Qt's own slots by name (its scroll area's showing of the bars, a view's
// layout after a title changed); on a Qt without them it would quietly lay out and draw as Qt does.
TEST_F(RejillaDatos, TheQtSlotsItRewiresByNameExistAndAreNoLongerConnected)
{
    const struct {
        QObject *objeto;
        const char *slot;
    } casos[] = {
        {rejilla, "_q_showOrHideScrollBars()"},
        {rejilla, "_q_headerDataChanged()"},
        {rejilla->horizontalHeader(), "_q_headerDataChanged()"},
        {rejilla->verticalHeader(), "_q_headerDataChanged()"},
    };
    // indexOfSlot gives -1 for a missing slot. This check has to stand beside the ones below,
    // since disconnect also returns false when the slot doesn't exist and they would then pass for
    // the wrong reason.
    for (const auto &c : casos)
        EXPECT_GE(c.objeto->metaObject()->indexOfSlot(c.slot), 0)
            << c.objeto->metaObject()->className() << "::" << c.slot;
    // Disconnected already: a second disconnection finds nothing to undo.
    for (QScrollBar *barra : {rejilla->verticalScrollBar(), rejilla->horizontalScrollBar()})
        EXPECT_FALSE(QObject::disconnect(barra, SIGNAL(rangeChanged(int, int)), rejilla,
                                         SLOT(_q_showOrHideScrollBars())));
    // Only the header slots are tried here, because their sender is the model; the scroll bar slot
    // has the bars as senders and was tried above.
    for (const auto &c : casos)
        if (QByteArray(c.slot) == "_q_headerDataChanged()")
            EXPECT_FALSE(QObject::disconnect(rejilla->model(),
                                             SIGNAL(headerDataChanged(Qt::Orientation, int, int)),
                                             c.objeto, SLOT(_q_headerDataChanged())))
                << c.objeto->metaObject()->className();
}

TEST_F(RejillaDatos, APressAndAMoveDragTheRecordIntoADragEditButADoubleClickDoesNot)
{
    const QPoint p = Celda(1, 0).center();
    Raton(Vista(), QEvent::MouseButtonPress, p);
    // One pixel more than the distance Qt asks for before a press and a move count as a drag.
    Mover(Vista(), p + QPoint(0, QApplication::startDragDistance() + 1));
    EXPECT_EQ(rejilla->arrastres, 1);
    // The table started on record 1, so a 2 here means the press had selected its row before the
    // drag began.
    EXPECT_EQ(rejilla->registro, 2u);
    Raton(Vista(), QEvent::MouseButtonRelease, p);
    // A double click: its second press starts nothing.
    Raton(Vista(), QEvent::MouseButtonPress, p);
    Raton(Vista(), QEvent::MouseButtonRelease, p);
    // Qt sends a double click in place of the second press, so the sequence is press, release,
    // double click, release. The move before the last release is long enough to drag, yet the
    // count must stay at 1.
    Raton(Vista(), QEvent::MouseButtonDblClick, p);
    Mover(Vista(), p + QPoint(0, QApplication::startDragDistance() + 1));
    Raton(Vista(), QEvent::MouseButtonRelease, p);
    EXPECT_EQ(rejilla->arrastres, 1);

    // The drop: an edit whose field the table has takes the current record's value.
    std::unique_ptr<QMimeData> datos(rejilla->DatosArrastre());
    edit->setCampoDrop(QStringLiteral("NOMBRE"));
    QDragEnterEvent entra(QPoint(5, 5), Qt::CopyAction, datos.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(edit, &entra);
    EXPECT_TRUE(entra.isAccepted());
    QDropEvent suelta(QPointF(5, 5), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &suelta);
    // Record 2 is still the current one after the clicks, and its NOMBRE is "Ana".
    EXPECT_EQ(edit->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(edit->hasFocus());
    // A field the table lacks, or data from elsewhere, is refused.
    edit->setCampoDrop(QStringLiteral("TELEFONO"));
    QDragEnterEvent otra(QPoint(5, 5), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &otra);
    EXPECT_FALSE(otra.isAccepted());
    QMimeData texto;
    texto.setText(QStringLiteral("000001"));
    // Back to a field the table does have, so that the refusal can only be due to the plain text
    // lacking the grid's data.
    edit->setCampoDrop(QStringLiteral("NOMBRE"));
    QDragEnterEvent ajena(QPoint(5, 5), Qt::CopyAction, &texto, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &ajena);
    EXPECT_FALSE(ajena.isAccepted());
}

TEST(TextoCampo, ShowsAFieldByItsDisplayKind)
{
    QTemporaryDir carpeta;
    db::TableLayout l;
    l.name = QStringLiteral("CAMPOS");
    l.fields = {{QStringLiteral("IMPORTE"), db::FieldType::Numeric, 12, 2},
                {QStringLiteral("EURO"), db::FieldType::Logical, 1, 0},
                {QStringLiteral("NUMERO"), db::FieldType::Character, 10, 0},
                {QStringLiteral("INDICE"), db::FieldType::Numeric, 2, 0},
                {QStringLiteral("SINO"), db::FieldType::Logical, 1, 0}};
    db::createTable(carpeta.path(), l);
    db::Table t;
    t.setDatabaseName(carpeta.path());
    t.setTableName(l.name);
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(1234.5);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    t.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("A  0000012"));
    t.fieldByName(QStringLiteral("INDICE")).setAsInteger(3);
    t.fieldByName(QStringLiteral("SINO")).setAsBoolean(true);
    t.post();
    // Counted from 0: INDICE 3 picks the fourth entry, "Teléfono", in the case of kind 13.
    ListaEpigrafes = {QStringLiteral("Compras"), QStringLiteral("Alquiler"), QStringLiteral("Luz"),
                      QStringLiteral("Teléfono")};
    // Each case gives a field, a display kind and the three results expected. The function is
    // handed only the field, yet kinds 2 and 20 take the currency from EURO in the same record.
    // Kind 23 drops the first three characters, so "A  0000012" becomes "0000012", and kind 6
    // gives no text but still aligns right.
    const struct {
        const char *campo;
        int tipo;
        QString texto;
        TColor color;
        bool derecha;
    } casos[] = {
        {"IMPORTE", 1, QStringLiteral("1.234,5"), 0, true},
        {"IMPORTE", 2, QStringLiteral("1.234,50 Euros"), clGreen, true},
        {"IMPORTE", 3, QStringLiteral("1.234,5%"), 0, true},
        {"SINO", 4, QStringLiteral("Sí"), 0, false},
        {"INDICE", 5, QStringLiteral("21%"), 0, true},
        {"IMPORTE", 6, QString(), 0, true},
        {"INDICE", 13, QStringLiteral("Teléfono"), 0, false},
        {"IMPORTE", 20, QStringLiteral("1.234,50 Euros"), clGreen, true},
        {"NUMERO", 23, QStringLiteral("0000012"), 0, false},
        {"NUMERO", 0, QStringLiteral("A  0000012"), 0, false},
    };
    for (const auto &c : casos) {
        QString texto;
        // The colour and the alignment start at values no case expects, so an output the function
        // forgot to set would show up as a failure.
        TColor color = -1;
        bool derecha = !c.derecha;
        TextoCampo(t.fieldByName(QString::fromLatin1(c.campo)), c.tipo, texto, color, derecha);
        EXPECT_EQ(texto, c.texto) << c.tipo;
        EXPECT_EQ(color, c.color) << c.tipo;
        EXPECT_EQ(derecha, c.derecha) << c.tipo;
    }
    // In pesetas, and indexes outside the tables.
    t.edit();
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);
    // Beyond the four entries of the list, whose last index is 3. Kind 5 then gives an empty text,
    // while kind 13 falls back to the number itself.
    t.fieldByName(QStringLiteral("INDICE")).setAsInteger(9);
    t.post();
    QString texto;
    TColor color = 0;
    bool derecha = false;
    TextoCampo(t.fieldByName(QStringLiteral("IMPORTE")), 2, texto, color, derecha);
    // Pesetas drop the trailing zero that euros keep: the same 1234.5 was "1.234,50 Euros" above.
    EXPECT_EQ(texto, QStringLiteral("1.234,5 Ptas"));
    EXPECT_EQ(color, clMaroon);
    TextoCampo(t.fieldByName(QStringLiteral("INDICE")), 5, texto, color, derecha);
    EXPECT_EQ(texto, QString());
    TextoCampo(t.fieldByName(QStringLiteral("INDICE")), 13, texto, color, derecha);
    EXPECT_EQ(texto, QStringLiteral("9"));
}

TEST(THintListBox, AnItemThatDoesNotFitShowsItsWholeText)
{
    // Needed before the first widget, since Qt can't create one without an application; there is
    // no fixture here to see to it.
    AplicacionDeWidgets();
    PausasSugerencia() = {10, 5, 400};
    QWidget ventana;
    auto *lista = new THintListBox(&ventana);
    lista->addItems({QStringLiteral("Corto"), kLargo1});
    lista->setGeometry(0, 0, 120, 100);
    ventana.resize(150, 120);
    ASSERT_TRUE(MostrarActiva(&ventana));
    Mover(lista->viewport(), lista->visualItemRect(lista->item(0)).center());
    QTest::qWait(40);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
    const QRect r = lista->visualItemRect(lista->item(1));
    Mover(lista->viewport(), r.center());
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    EXPECT_EQ(TextoVentana(), kLargo1);
    // Over a list the hint starts three pixels above the item, not one as over a grid cell.
    EXPECT_EQ(VentanaSugerencia()->geometry().top(),
              lista->viewport()->mapToGlobal(r.topLeft()).y() - 3);
    lista->setShowItemHint(false);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
    OcultarSugerenciaCelda();
}

TEST(MostrarSugerenciaCelda, AKeyProposalIsNotClosedByKeysAndIsNeverHiddenAsACellHint)
{
    AplicacionDeWidgets();
    // The life of a second makes it unlikely that the hint runs out by itself between the key
    // press and the check that follows it.
    PausasSugerencia() = {5, 5, 1000};
    QWidget ventana;
    ventana.resize(200, 100);
    ASSERT_TRUE(MostrarActiva(&ventana));
    MostrarSugerenciaCelda(&ventana, QRect(10, 10, 50, 20), false,
                           QStringLiteral("Alt+Intro = 000123 Ana"), clInfoBk);
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    // This state tells a proposal from a cell hint, which a key does close, as the grid test shows
    // with Shift.
    EXPECT_FALSE(SugerenciaOcultable());
    QTest::keyClick(&ventana, Qt::Key_A);
    EXPECT_NE(VentanaSugerencia(), nullptr);
    // An explicit call closes even a proposal, and the state goes back to true for the hints that
    // come after.
    OcultarSugerenciaCelda();
    EXPECT_EQ(VentanaSugerencia(), nullptr);
    EXPECT_TRUE(SugerenciaOcultable());
}
