// The combo grid: size, colour and batch cells chosen from their drop-down lists with the keys, the
// colour entries drawn with their swatches, a bar-code reader's bursts (timed by the key events'
// own times) taken as batch codes while a slow typist's are not, and Ctrl+Backspace typing nothing.
#include "core/combogrid.h"

#include "core/controleshint.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString kL0001 = QStringLiteral("L0001 (01/01/2027)");
const QString kL0452 = QStringLiteral("L0452 (31/12/2026)");

void Tecla(QWidget *w, int tecla, const QString &texto, quint64 instante,
           Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, tecla, mod, texto);
    e.setTimestamp(instante);
    QApplication::sendEvent(w, &e);
}

// Types the text into the widget as a keyboard would, each character `paso` milliseconds after
// the one before from `desde`, then Enter; returns the moment of the Enter.
quint64 Rafaga(QWidget *w, const QString &texto, quint64 desde, quint64 paso)
{
    quint64 t = desde;
    for (QChar c : texto) {
        const int tecla = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                                       : Qt::Key_0 + (c.unicode() - u'0');
        Tecla(w, tecla, QString(c), t);
        t += paso;
    }
    Tecla(w, Qt::Key_Return, QStringLiteral("\r"), t);
    return t;
}

// Lines of a document: article, size (21), colour (22), batch (25) and quantity (1).
class RejillaCombo : public ::testing::Test {
protected:
    RejillaCombo()
    {
        PausasSugerencia() = {2000, 2000, 5000}; // no hint gets in the way
        auto *caja = new QVBoxLayout(&ventana);
        g = new TComboGrid;
        caja->addWidget(g);
        g->setColCount(6);
        g->setRowCount(3);
        const QStringList titulos = {"", "Artículo", "Talla", "Color", "Lote", "Cantidad"};
        const QList<quint8> tipos = {0, 0, 21, 22, 25, 1};
        for (int c = 0; c < 6; ++c) {
            g->setCells(c, 0, titulos[c]);
            g->setTipoColumna(c, tipos[c]);
        }
        g->setColWidths(3, 160);
        g->setColWidths(4, 160);
        g->setEditable(true);
        g->setOnInitList([this](int col, int row, QStringList &lista) {
            pedidas << QStringLiteral("%1,%2").arg(col).arg(row);
            if (col == 2)
                lista = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                         QStringLiteral("XL")};
            else if (col == 3)
                lista = {QStringLiteral("Blanco0FFFFFF"), QStringLiteral("Listas rojas1FFF00F"),
                         QStringLiteral("(Genérico)#######")};
            else if (col == 4)
                lista = {kL0001, kL0452, QStringLiteral("AA-0000 (01/01/1000)")};
        });
        ventana.resize(700, 200);
        EXPECT_TRUE(MostrarActiva(&ventana));
    }

    // Opens the editor of a cell; its list opens with it.
    TInplaceCombo *Abrir(int col, int row)
    {
        g->setRow(row);
        g->setCol(col);
        g->MostrarEditor();
        TInplaceCombo *e = g->EditorLista();
        EXPECT_NE(e, nullptr);
        EXPECT_TRUE(e && e->ListaAbierta());
        return e;
    }
    QWidget *Lista(TInplaceCombo *e) { return e->view(); }
    // The editor's queued end runs, and the window is the active one again after the list (the
    // offscreen platform gives the activation back to no window when a popup closes).
    void Terminar()
    {
        QCoreApplication::processEvents();
        if (!ventana.isActiveWindow()) {
            EXPECT_TRUE(MostrarActiva(&ventana));
        }
    }

    bool aplicacion_ = (AplicacionDeWidgets(), true); // before any widget member
    QWidget ventana;
    TComboGrid *g = nullptr;
    QStringList pedidas;
};

} // namespace

TEST_F(RejillaCombo, AColourCellOpensItsListAtOnceWithSwatchesAndTakesTheEntryChosen)
{
    QSignalSpy editados(g, &THintStringGrid::textoEditado);
    TInplaceCombo *e = Abrir(3, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pedidas, QStringList{QStringLiteral("3,1")});
    EXPECT_TRUE(e->view()->isVisible());
    EXPECT_EQ(e->Entradas().size(), 3);
    // The striped entry is drawn with red stripes.
    const QImage imagen = e->view()->grab().toImage();
    bool rojo = false;
    for (int x = 0; x < imagen.width() && !rojo; ++x)
        for (int y = 0; y < imagen.height() && !rojo; ++y)
            rojo = imagen.pixel(x, y) == qRgb(0xF0, 0, 0);
    EXPECT_TRUE(rojo);
    Tecla(Lista(e), Qt::Key_Down, QString(), 1);
    Tecla(Lista(e), Qt::Key_Down, QString(), 2);
    Tecla(Lista(e), Qt::Key_Up, QString(), 3);
    Tecla(Lista(e), Qt::Key_Return, QStringLiteral("\r"), 4);
    Terminar();
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->Cells(3, 1), QStringLiteral("Listas rojas1FFF00F"));
    ASSERT_EQ(editados.size(), 1);
    // Escape leaves the cell as it was.
    e = Abrir(3, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->currentText(),
              QStringLiteral("Listas rojas1FFF00F")); // the cell's entry is marked
    Tecla(Lista(e), Qt::Key_Down, QString(), 5);
    Tecla(Lista(e), Qt::Key_Escape, QStringLiteral("\x1b"), 6);
    Terminar();
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->Cells(3, 1), QStringLiteral("Listas rojas1FFF00F"));
    EXPECT_EQ(editados.size(), 1);
}

TEST_F(RejillaCombo, ALetterFindsASizeAndTheNextRowGetsItsOwnList)
{
    TInplaceCombo *e = Abrir(2, 1);
    ASSERT_NE(e, nullptr);
    Tecla(Lista(e), Qt::Key_X, QStringLiteral("X"), 1);
    Tecla(Lista(e), Qt::Key_Return, QStringLiteral("\r"), 2);
    Terminar();
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("XL"));
    // Down a row and across to the quantity: plain typing there.
    QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Right);
    QTest::keyClick(g, Qt::Key_Right);
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), 5);
    QTest::keyClick(g, Qt::Key_3);
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->EditorLista(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Terminar();
    EXPECT_EQ(g->Cells(5, 2), QStringLiteral("3"));
    e = Abrir(2, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pedidas.last(), QStringLiteral("2,2"));
    Tecla(Lista(e), Qt::Key_Escape, QStringLiteral("\x1b"), 3);
    Terminar();
    // Rows inserted and deleted around the chosen values.
    g->InsertarFila(1);
    g->VaciarFila(1);
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("XL"));
    g->BorrarFila(1);
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("XL"));
}

TEST_F(RejillaCombo, AReadersBurstInABatchListTakesTheScannedBatch)
{
    const RelojFijo reloj(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    QSignalSpy editados(g, &THintStringGrid::textoEditado);
    TInplaceCombo *e = Abrir(4, 1);
    ASSERT_NE(e, nullptr);
    // Thirteen characters 50 ms apart: 650 ms, under 13 x 86,4 ms.
    Rafaga(Lista(e), QStringLiteral("20261231L0452"), 100000, 50);
    Terminar();
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->Cells(4, 1), kL0452);
    ASSERT_EQ(editados.size(), 1);
    EXPECT_EQ(editados[0][2].toString(), kL0452);
    EXPECT_TRUE(g->BufferLector().isEmpty());
    // The same characters typed over several seconds are no reader's: the Enter takes the entry
    // the list has marked, and the code is discarded.
    e = Abrir(4, 2);
    ASSERT_NE(e, nullptr);
    Rafaga(Lista(e), QStringLiteral("20261231L0452"), 200000, 500);
    Terminar();
    EXPECT_EQ(g->Cells(4, 2), kL0001);
    EXPECT_TRUE(g->BufferLector().isEmpty());
}

TEST_F(RejillaCombo, AScannedBatchTheListLacksOrAFasterReaderSettingLeavesTheListsChoice)
{
    const RelojFijo reloj(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    TInplaceCombo *e = Abrir(4, 1);
    ASSERT_NE(e, nullptr);
    Rafaga(Lista(e), QStringLiteral("20270315L9999"), 1000, 20);
    Terminar();
    EXPECT_EQ(g->Cells(4, 1), kL0001);
    // "Velocidad del lector" fast: 43,2 ms a character; 50 ms apart is too slow for it.
    OpcionesDM.VelocidadLector = 1;
    OpcionesDM.AplicarOpciones();
    e = Abrir(4, 2);
    ASSERT_NE(e, nullptr);
    Rafaga(Lista(e), QStringLiteral("20261231L0452"), 5000, 50);
    Terminar();
    EXPECT_EQ(g->Cells(4, 2), kL0001);
    // And at 30 ms apart it is a reader's.
    g->setCells(4, 2, QString());
    e = Abrir(4, 2);
    ASSERT_NE(e, nullptr);
    Rafaga(Lista(e), QStringLiteral("20261231L0452"), 9000, 30);
    Terminar();
    EXPECT_EQ(g->Cells(4, 2), kL0452);
}

TEST_F(RejillaCombo, CtrlBackspaceTypesNothing)
{
    g->setCells(1, 1, QStringLiteral("ABC"));
    g->setRow(1);
    g->setCol(1);
    Tecla(g, Qt::Key_Backspace, QString(QChar(127)), 1, Qt::ControlModifier);
    EXPECT_FALSE(g->EditorMode());
    g->MostrarEditor();
    ASSERT_TRUE(g->EditorMode());
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_End);
    Tecla(editor, Qt::Key_Backspace, QString(QChar(127)), 2, Qt::ControlModifier);
    Tecla(editor, Qt::Key_Backspace, QString(), 3, Qt::ControlModifier);
    g->OcultarEditor();
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("ABC"));
    // In an open list too.
    TInplaceCombo *e = Abrir(4, 1);
    ASSERT_NE(e, nullptr);
    Tecla(Lista(e), Qt::Key_Backspace, QString(QChar(127)), 4, Qt::ControlModifier);
    EXPECT_TRUE(e->ListaAbierta());
    Tecla(Lista(e), Qt::Key_Escape, QStringLiteral("\x1b"), 5);
    Terminar();
}
