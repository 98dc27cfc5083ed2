// The string grid: row and column operations, display by column kind (with the window's currency
// switch), typing into cells, moving between cells and rows, and hints of cut texts.
#include "core/hintstringgrid.h"

#include "core/barraestado.h"
#include "core/controleshint.h"
#include "core/estado.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/eventos_contados.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The data rows of a grid as "a|b|c" texts (data columns only).
QStringList Filas(const THintStringGrid &g)
{
    QStringList filas;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        QStringList celdas;
        for (int c = g.FixedCols(); c < g.ColCount(); ++c)
            celdas << g.Cells(c, r);
        filas << celdas.join(u'|');
    }
    return filas;
}

// A grid with a title row, a title column and two data columns, filled with "A1|A2", "B1|B2"...
void Llenar(THintStringGrid &g, int filas)
{
    g.setColCount(3);
    g.setRowCount(filas + 1);
    g.setCells(1, 0, QStringLiteral("Uno"));
    g.setCells(2, 0, QStringLiteral("Dos"));
    for (int r = 1; r <= filas; ++r) {
        const QChar letra(u'A' + r - 1);
        g.setCells(0, r, QString::number(r));
        g.setCells(1, r, QString(letra) + u'1');
        g.setCells(2, r, QString(letra) + u'2');
    }
}

void Mover(QWidget *w, const QPoint &p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(THintStringGrid, RowOperationsMoveTheRowsBelowAndKeepOneDataRow)
{
    AplicacionDeWidgets();
    THintStringGrid g;
    // One data row: deleting it empties it.
    Llenar(g, 1);
    g.BorrarFila(1);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(Filas(g), QStringList{QStringLiteral("|")});
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("Uno")); // the title row stays
    Llenar(g, 1);
    g.Vaciar();
    EXPECT_EQ(Filas(g), QStringList{QStringLiteral("|")});
    // Deleting a row moves the ones below up.
    Llenar(g, 3);
    g.BorrarFila(2);
    EXPECT_EQ(Filas(g), (QStringList{"A1|A2", "C1|C2"}));
    EXPECT_EQ(g.Cells(0, 2), QStringLiteral("3")); // whole rows move
    g.BorrarFila(0); // the title row is no data row
    g.BorrarFila(9);
    EXPECT_EQ(g.RowCount(), 3);
    // Inserting keeps the texts of the row until the caller writes it.
    Llenar(g, 3);
    g.InsertarFila(1);
    EXPECT_EQ(Filas(g), (QStringList{"A1|A2", "A1|A2", "B1|B2", "C1|C2"}));
    g.InsertarFila(5); // at the end: an empty row
    EXPECT_EQ(Filas(g).last(), QStringLiteral("|"));
    g.InsertarFila(9);
    EXPECT_EQ(g.RowCount(), 6);
    // Moving a row.
    Llenar(g, 3);
    g.setRowCount(4);
    MoverFila(g, 1, 3);
    EXPECT_EQ(Filas(g), (QStringList{"B1|B2", "C1|C2", "A1|A2"}));
    MoverFila(g, 3, 1);
    EXPECT_EQ(Filas(g), (QStringList{"A1|A2", "B1|B2", "C1|C2"}));
    MoverFila(g, 0, 2); // a title row is not moved
    EXPECT_EQ(Filas(g), (QStringList{"A1|A2", "B1|B2", "C1|C2"}));
    g.VaciarFila(2);
    g.VaciarFila(7);
    EXPECT_EQ(Filas(g), (QStringList{"A1|A2", "|", "C1|C2"}));
    EXPECT_EQ(g.Cells(0, 2), QStringLiteral("2")); // the title column keeps its text
}

TEST(THintStringGrid, AChangedRowCountTellsTheViewOfThoseRowsAloneAndKeepsTheCurrentCell)
{
    AplicacionDeWidgets();
    THintStringGrid g;
    Llenar(g, 3);
    g.setColWidths(2, 91);
    g.setCol(2);
    g.setRow(2);
    QSignalSpy reinicios(g.model(), &QAbstractItemModel::modelReset);
    QSignalSpy insertadas(g.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy quitadas(g.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy actual(g.selectionModel(), &QItemSelectionModel::currentChanged);
    const struct {
        int filas; // the new row count, the title row counted
        int insertadas, quitadas; // rows told, first and last in model numbers
        int primera, ultima;
        int fila; // the current row after it
        QStringList datos;
    } casos[] = {
        {6, 1, 0, 3, 4, 2, {u"A1|A2"_qs, u"B1|B2"_qs, u"C1|C2"_qs, u"|"_qs, u"|"_qs}},
        {3, 0, 1, 2, 4, 2, {u"A1|A2"_qs, u"B1|B2"_qs}},
        {2, 0, 1, 1, 1, 1, {u"A1|A2"_qs}}, // the current row gone: the last one left
        {1, 0, 0, 0, 0, 1, {u"A1|A2"_qs}}, // one data row stays
    };
    for (const auto &c : casos) {
        insertadas.clear();
        quitadas.clear();
        actual.clear();
        g.setRowCount(c.filas);
        EXPECT_EQ(Filas(g), c.datos) << c.filas;
        EXPECT_EQ(reinicios.count(), 0) << c.filas;
        ASSERT_EQ(insertadas.count(), c.insertadas) << c.filas;
        ASSERT_EQ(quitadas.count(), c.quitadas) << c.filas;
        const QSignalSpy &dichas = c.insertadas ? insertadas : quitadas;
        if (!dichas.isEmpty()) {
            EXPECT_EQ(dichas.at(0).at(1).toInt(), c.primera) << c.filas;
            EXPECT_EQ(dichas.at(0).at(2).toInt(), c.ultima) << c.filas;
        }
        EXPECT_EQ(g.Row(), c.fila) << c.filas;
        EXPECT_EQ(g.Col(), 2) << c.filas;
        EXPECT_EQ(g.Selection(), (TGridRect{2, c.fila, 2, c.fila})) << c.filas;
        // The move of the current cell is never told as one from a cell to another.
        for (const QList<QVariant> &senal : actual)
            EXPECT_FALSE(senal.at(1).toModelIndex().isValid()) << c.filas;
        EXPECT_EQ(g.ColWidths(2), 91);
        EXPECT_EQ(g.horizontalHeader()->sectionSize(1), 91);
    }
}

TEST(THintStringGrid, DeletingTheSelectionLeavesTheOtherRowsOrOneEmptyRow)
{
    AplicacionDeWidgets();
    THintStringGrid g;
    Llenar(g, 5);
    g.setSelection({1, 1, 2, 3});
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 2, 3}));
    g.BorrarSeleccion();
    EXPECT_EQ(Filas(g), (QStringList{"D1|D2", "E1|E2"}));
    Llenar(g, 5);
    g.SeleccionarTodo();
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 2, 5}));
    g.BorrarSeleccion();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(Filas(g), QStringList{QStringLiteral("|")});
    EXPECT_EQ(g.Cells(2, 0), QStringLiteral("Dos"));
    Llenar(g, 4);
    g.SeleccionarUltimaFila();
    EXPECT_EQ(g.Selection(), (TGridRect{1, 4, 2, 4}));
    g.BorrarSeleccion();
    EXPECT_EQ(Filas(g), (QStringList{"A1|A2", "B1|B2", "C1|C2"}));
    g.SeleccionarPrimeraFila();
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 2, 1}));
}

TEST(THintStringGrid, ColumnOperationsMoveWidthsAndKinds)
{
    AplicacionDeWidgets();
    THintStringGrid g;
    g.setColCount(4);
    g.setRowCount(2);
    for (int c = 1; c < 4; ++c) {
        g.setCells(c, 1, QString::number(c));
        g.setColWidths(c, 40 + c);
        g.setTipoColumna(c, quint8(c));
    }
    g.InsertarColumna(2);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(Filas(g), QStringList{QStringLiteral("1|2|2|3")});
    EXPECT_EQ(g.TiposColumna, (QList<quint8>{0, 1, 2, 2, 3}));
    EXPECT_EQ(g.ColWidths(3), 42);
    g.BorrarColumna(1);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(Filas(g), QStringList{QStringLiteral("2|2|3")});
    EXPECT_EQ(g.TiposColumna, (QList<quint8>{0, 2, 2, 3}));
    EXPECT_EQ(g.ColWidths(1), 42);
    MoverColumna(g, 1, 3);
    EXPECT_EQ(Filas(g), QStringList{QStringLiteral("2|3|2")});
    EXPECT_EQ(g.TiposColumna, (QList<quint8>{0, 2, 2, 3})); // kinds stay
    g.VaciarColumna(2);
    EXPECT_EQ(Filas(g), QStringList{QStringLiteral("2||2")});
    g.setColCount(6);
    EXPECT_EQ(g.TiposColumna.size(), 6);
    EXPECT_EQ(g.TiposColumna[5], 0);
}

TEST(THintStringGrid, CellsShowByTheirColumnsKindAndFollowTheWindowsCurrency)
{
    AplicacionDeWidgets();
    QWidget ventana;
    auto *caja = new QVBoxLayout(&ventana);
    auto *g = new THintStringGrid;
    auto *barra = new TBarraDeEstado;
    caja->addWidget(g);
    caja->addWidget(barra);
    barra->setConversor(true);
    barra->setEuros(true);
    g->setColCount(9);
    g->setRowCount(3);
    const QList<quint8> tipos = {0, 1, 2, 3, 7, 10, 21, 24, 0};
    const QStringList guardados = {"x",    "1234,5", "1500",       "7,5",     "12345678",
                                   "1500", "####",   "A  0000012", "tal cual"};
    for (int c = 0; c < 9; ++c) {
        g->setTipoColumna(c, tipos[c]);
        g->setCells(c, 1, guardados[c]);
    }
    g->setCells(4, 2, QStringLiteral("<Auto>"));
    g->setCells(5, 2, QStringLiteral("<Auto>"));
    const auto mostrado = [&](int c, int r) {
        QString texto;
        TColor color = 0;
        bool derecha = false;
        g->TextoCelda(c, r, texto, color, derecha);
        return std::tuple{texto, color, derecha};
    };
    EXPECT_EQ(mostrado(1, 1), std::tuple(QStringLiteral("1.234,5"), TColor(0), true));
    EXPECT_EQ(mostrado(2, 1), std::tuple(QStringLiteral("1.500,00"), clGreen, true));
    EXPECT_EQ(mostrado(3, 1), std::tuple(QStringLiteral("7,5%"), TColor(0), true));
    EXPECT_EQ(mostrado(4, 1), std::tuple(QStringLiteral("123.4.5678"), TColor(0), false));
    EXPECT_EQ(mostrado(4, 2), std::tuple(QStringLiteral("<Auto>"), TColor(0), false));
    EXPECT_EQ(mostrado(5, 1), std::tuple(QStringLiteral("1.500,00 Euros"), clGreen, true));
    EXPECT_EQ(mostrado(5, 2), std::tuple(QStringLiteral("<Auto>"), clGreen, true));
    EXPECT_EQ(mostrado(6, 1), std::tuple(QStringLiteral("(Genérica)"), TColor(0), false));
    EXPECT_EQ(mostrado(7, 1), std::tuple(QStringLiteral("0000012"), TColor(0), false));
    EXPECT_EQ(mostrado(8, 1), std::tuple(QStringLiteral("tal cual"), TColor(0), false));
    // Fixed and empty cells keep their text; the currency's colour stays.
    g->setCells(5, 0, QStringLiteral("1500"));
    EXPECT_EQ(mostrado(5, 0), std::tuple(QStringLiteral("1500"), clGreen, true));
    EXPECT_EQ(mostrado(2, 2), std::tuple(QString(), clGreen, true));
    // The window switches to pesetas: name and colour change, the digits are the stored ones.
    barra->setEuros(false);
    EXPECT_EQ(mostrado(5, 1), std::tuple(QStringLiteral("1.500 Ptas"), clMaroon, true));
    EXPECT_EQ(g->model()->index(0, 4).data().toString(), QStringLiteral("1.500 Ptas"));
    EXPECT_EQ(g->Cells(5, 1), QStringLiteral("1500"));
    // A one-row grid reformats nothing.
    g->setFixedRows(0);
    g->setRowCount(1);
    g->setCells(1, 0, QStringLiteral("1234,5"));
    EXPECT_EQ(std::get<0>(mostrado(1, 0)), QStringLiteral("1234,5"));
    g->setCells(2, 0, QStringLiteral("1500"));
    EXPECT_EQ(mostrado(2, 0), std::tuple(QStringLiteral("1500"), clMaroon, true));
}

TEST(THintStringGrid, TypingMovingAndClickingStoreTheCellsText)
{
    AplicacionDeWidgets();
    THintStringGrid g;
    Llenar(g, 3);
    g.setEditable(true);
    g.resize(400, 200);
    ASSERT_TRUE(MostrarActiva(&g));
    QSignalSpy editados(&g, &THintStringGrid::textoEditado);
    g.setRow(1);
    g.setCol(1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    // Typing opens the editor and replaces the text; Enter stores it.
    const auto teclear = [&](const QString &texto) {
        QTest::keyClick(&g, texto[0].toLatin1()); // the first key opens the editor
        ASSERT_TRUE(g.EditorMode());
        ASSERT_NE(QApplication::focusWidget(), &g);
        QTest::keyClicks(QApplication::focusWidget(), texto.mid(1));
    };
    teclear(QStringLiteral("Zeta"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the view stores it once the edit has had the key
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("Zeta"));
    ASSERT_EQ(editados.size(), 1);
    EXPECT_EQ(editados[0], (QVariantList{1, 1, QStringLiteral("Zeta")}));
    // Moving between cells and rows.
    QTest::keyClick(&g, Qt::Key_Right);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 2);
    // Escape drops what was typed.
    teclear(QStringLiteral("nada"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("B2"));
    // A press elsewhere stores the editor's text first.
    teclear(QStringLiteral("Nuevo"));
    const QRect otra = g.visualRect(g.model()->index(2, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, otra.center());
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("Nuevo"));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
    // OcultarEditor and MostrarEditor from code.
    g.MostrarEditor();
    EXPECT_TRUE(g.EditorMode());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
    g.OcultarEditor();
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("X"));
    // Insert and delete rows while the grid is in use.
    g.InsertarFila(2);
    g.setCells(1, 2, QStringLiteral("Insertada"));
    EXPECT_EQ(Filas(g), (QStringList{"Zeta|A2", "Insertada|Nuevo", "B1|Nuevo", "X|C2"}));
    g.setRow(3);
    g.BorrarFila(g.Row());
    EXPECT_EQ(Filas(g), (QStringList{"Zeta|A2", "Insertada|Nuevo", "X|C2"}));
    EXPECT_EQ(g.Row(), 3);
}

TEST(THintStringGrid, ACutTextShowsItsHintButNotWhileItsCellIsEdited)
{
    AplicacionDeWidgets();
    PausasSugerencia() = {10, 5, 1000};
    QWidget ventana;
    auto *caja = new QVBoxLayout(&ventana);
    auto *g = new THintStringGrid;
    auto *barra = new TBarraDeEstado;
    caja->addWidget(g);
    caja->addWidget(barra);
    barra->setConversor(true);
    barra->setEuros(false);
    Llenar(*g, 2);
    g->setColCount(4);
    g->setEditable(true);
    g->setTipoColumna(3, 10);
    g->setColWidths(1, 40);
    g->setColWidths(3, 120);
    g->setCells(1, 1, QStringLiteral("Un texto demasiado largo para su celda"));
    g->setCells(3, 1, QStringLiteral("1000"));
    ventana.resize(400, 200);
    ASSERT_TRUE(MostrarActiva(&ventana));
    const QRect larga = g->visualRect(g->model()->index(0, 0));
    Mover(g->viewport(), larga.center());
    ASSERT_TRUE(EsperarHasta([] { return VentanaSugerencia() != nullptr; }));
    EXPECT_EQ(TextoSugerencia(), g->Cells(1, 1));
    // The other currency of an amount, read from what the cell holds.
    SugerenciasLargo = false;
    Mover(g->viewport(), g->visualRect(g->model()->index(0, 2)).center());
    ASSERT_TRUE(EsperarHasta(
        [] { return VentanaSugerencia() != nullptr && TextoSugerencia() != QString(); }));
    EXPECT_EQ(TextoSugerencia(), QStringLiteral("6,01 Euros"));
    SugerenciasLargo = true;
    // Editing the cut cell: no hint over it.
    g->setRow(1);
    g->setCol(1);
    g->MostrarEditor();
    ASSERT_TRUE(g->EditorMode());
    Mover(g->viewport(), larga.center());
    QTest::qWait(40);
    EXPECT_EQ(VentanaSugerencia(), nullptr);
    g->OcultarEditor();
    OcultarSugerenciaCelda();
}

TEST(THintStringGrid, RefusedCellsAreNeverCurrentAndOwnDrawingReplacesTheGrids)
{
    AplicacionDeWidgets();
    QWidget ventana;
    auto *g = new THintStringGrid;
    (new QVBoxLayout(&ventana))->addWidget(g);
    Llenar(*g, 3);
    g->setEditable(true);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // The first data row and the first data column are refused.
    g->setOnSelectCell([](int col, int row) { return col != 1 && row != 1; });
    QList<QPoint> dibujadas;
    g->setOnDrawCell([&](QPainter &p, int col, int row, const QRect &r, bool) {
        dibujadas << QPoint(col, row);
        if (col != 2)
            return false; // the grid draws it
        p.fillRect(r, Qt::red);
        return true;
    });
    ASSERT_TRUE(MostrarActiva(&ventana));
    g->setFocus();
    g->setSelection({2, 2, 2, 2});
    QTest::keyClick(g, Qt::Key_Up);
    QTest::keyClick(g, Qt::Key_Left);
    EXPECT_EQ(QPoint(g->Col(), g->Row()), QPoint(2, 2));
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(QPoint(g->Col(), g->Row()), QPoint(2, 3));
    const QRect rechazada = g->visualRect(g->model()->index(0, 0)); // cell (1, 1)
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rechazada.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rechazada.center());
    EXPECT_EQ(QPoint(g->Col(), g->Row()), QPoint(2, 3));
    EXPECT_FALSE(g->EditorMode());
    EXPECT_FALSE(g->model()->index(1, 0).flags() & Qt::ItemIsEditable); // cell (1, 2)

    dibujadas.clear();
    const QImage imagen = g->viewport()->grab().toImage();
    EXPECT_TRUE(dibujadas.contains(QPoint(1, 1)));
    EXPECT_TRUE(dibujadas.contains(QPoint(2, 3)));
    const QRect propia = g->visualRect(g->model()->index(1, 1)); // cell (2, 2)
    EXPECT_EQ(imagen.pixelColor(propia.center()), QColor(Qt::red));
    EXPECT_NE(imagen.pixelColor(rechazada.topLeft() + QPoint(2, 2)), QColor(Qt::red));
}

// The title row: measured again and drawn again when a title changes, never for a cell written or
// the current cell moved (a title looks the same wherever the current cell is); its size still
// follows a title that needs more room, and sections highlighted by choice still show the
// selection.
TEST(THintStringGrid, TheTitleRowIsMeasuredAndDrawnAgainForItsTitlesAlone)
{
    AplicacionDeWidgets();
    QWidget ventana;
    auto *g = new THintStringGrid;
    (new QVBoxLayout(&ventana))->addWidget(g);
    Llenar(*g, 3);
    int imagenes = 0; // the titles read: each one measured or drawn asks for its image
    g->setOnTitleImage([&](int, int) {
        ++imagenes;
        return QPixmap();
    });
    pruebas::EventosContados pintadas(QEvent::Paint);
    QHeaderView *titulos = g->horizontalHeader();
    titulos->viewport()->installEventFilter(&pintadas);
    ASSERT_TRUE(MostrarActiva(&ventana));
    const int alto = titulos->sizeHint().height();

    struct Caso {
        const char *que;
        std::function<void()> hacer;
        bool medidos, dibujados;
    };
    const Caso casos[] = {
        {"a cell written", [&] { g->setCells(2, 2, QStringLiteral("otro")); }, false, false},
        {"the current cell moved",
         [&] {
             g->setCol(2);
             g->setRow(3);
         },
         false, false},
        {"rows added and taken",
         [&] {
             g->setRowCount(9);
             g->setRowCount(2);
         },
         false, false},
        {"a title changed", [&] { g->setCells(2, 0, QStringLiteral("Tres")); }, true, true},
    };
    for (const Caso &c : casos) {
        QCoreApplication::processEvents();
        imagenes = 0;
        pintadas.veces = 0;
        c.hacer();
        titulos->sizeHint();
        EXPECT_EQ(imagenes > 0, c.medidos) << c.que;
        QCoreApplication::processEvents();
        EXPECT_EQ(pintadas.veces > 0, c.dibujados) << c.que;
    }
    // A title of two lines makes the row taller, and back.
    g->setCells(1, 0, QStringLiteral("Uno\nmás"));
    EXPECT_GT(titulos->sizeHint().height(), alto);
    g->setCells(1, 0, QStringLiteral("Uno"));
    EXPECT_EQ(titulos->sizeHint().height(), alto);
    // Highlighted titles follow the selection.
    titulos->setHighlightSections(true);
    QCoreApplication::processEvents();
    pintadas.veces = 0;
    g->setCol(1);
    QCoreApplication::processEvents();
    EXPECT_GT(pintadas.veces, 0);
}
