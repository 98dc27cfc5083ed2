// The article's break-down grid bound to its break-down, on a bare grid shown offscreen: keys by
// mode and row, the current cell kept off the titles, the drawing by mode, the key help, batches
// added and removed from the keyboard, and Aceptar through the grid.
#include "masters/rejillatyc.h"

#include "masters/desglose.h"

#include "core/ayudateclado.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/edtable.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/muestrascolor.h"
#include "core/reloj.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"
#include "tests/qt_printers.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using stock::FijarModo;

const QColor kBlanco(255, 255, 255);
const QColor kMinimo(255, 221, 221);
const QColor kCaducadoSinStock(204, 204, 255);
const QColor kCaducadoConStock(255, 204, 204);

class TRejillaTyC : public ::testing::Test {
protected:
    TRejillaTyC()
    {
        LiberarTablaRed();
        stock::CrearTablas();
        stock::Articulo(QStringLiteral("CAMISA"), 5);
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   00000FF"), 3, 1);
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   0FF0000"), 2, 1);
        stock::Articulo(QStringLiteral("LECHE"), 10);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0001"), QDate(2026, 1, 1), 0);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0002"), QDate(2026, 2, 1), 4);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0009"), QDate(2026, 9, 1), 6);
        auto *capa = new QVBoxLayout(&ventana_);
        rejilla_ = new THintStringGrid;
        otro_ = new QLineEdit;
        capa->addWidget(rejilla_);
        capa->addWidget(otro_);
        ventana_.resize(600, 300);
    }
    ~TRejillaTyC() override
    {
        controlador_.reset();
        LiberarTablaRed();
    }

    // The editor holds the stored article (CAMISA in modes 1 to 3, LECHE in mode 4) and shows its
    // break-down.
    void Editar(int modo)
    {
        FijarModo(modo);
        const QString codigo = modo == 4 ? QStringLiteral("LECHE") : QStringLiteral("CAMISA");
        if (!tabla_.isOpen()) {
            tabla_.setDatabaseName(DirDatos);
            tabla_.setTableName(QStringLiteral("ARTICULO"));
            tabla_.setIndexName(QStringLiteral("CODIGO"));
            tabla_.open();
        }
        if (tabla_.state() != db::Table::State::Browse)
            tabla_.cancel();
        ASSERT_TRUE(tabla_.findKey({codigo}));
        EditarConEspera(tabla_);
        desglose_.Preparar();
        desglose_.CodigoRecordado = codigo;
        if (!controlador_) {
            controlador_ = std::make_unique<::TRejillaTyC>(rejilla_, &desglose_);
            controlador_->cambiado = [this] { ++cambios_; };
            controlador_->ElegirFecha = [this](QDate &fecha, const QRect &) {
                fechasPropuestas_ << fecha;
                if (!fechaElegida_.isValid())
                    return false;
                fecha = fechaElegida_;
                return true;
            };
            ASSERT_TRUE(MostrarActiva(&ventana_));
        }
        controlador_->Cargar();
        rejilla_->setFocus();
        QCoreApplication::processEvents();
    }

    // Moves to a cell, optionally opening its editor with a text and the cursor at its end.
    QLineEdit *Ir(int col, int row, const QString *texto = nullptr)
    {
        rejilla_->setSelection({col, row, col, row});
        if (!texto)
            return nullptr;
        rejilla_->MostrarEditor();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr);
        if (editor) {
            editor->setText(*texto);
            editor->deselect();
            editor->end(false);
        }
        return editor;
    }

    // Types the text key by key into whatever has the focus (the grid, then the cell's editor);
    // "\r" is Enter.
    static void Teclear(const QString &texto)
    {
        for (QChar c : texto) {
            QWidget *foco = QApplication::focusWidget();
            if (c == u'\r')
                QTest::keyClick(foco, Qt::Key_Return);
            else
                QTest::keyClick(foco, c.toLatin1());
        }
        QCoreApplication::processEvents(); // Enter stores the text a moment later
    }

    QString Campo(const char *nombre) { return tabla_.fieldByName(nombre).asString(); }

    // The colour of a cell's pixel a few pixels inside its top-left corner, clear of its text.
    QColor Fondo(int col, int row)
    {
        const QImage imagen = rejilla_->viewport()->grab().toImage();
        const QRect r = rejilla_->visualRect(rejilla_->model()->index(row, col));
        return imagen.pixelColor(r.topLeft() + QPoint(4, 2));
    }

    QApplication &aplicacion_ = AplicacionDeWidgets(); // before the widgets
    RaizDePrueba raiz_;
    RelojFijo reloj_{QDateTime(QDate(2026, 5, 4), QTime(12, 0))};
    TDM1 dm_;
    TEdTable tabla_;
    ::TDesgloseArticulo desglose_{tabla_, dm_};
    QWidget ventana_;
    THintStringGrid *rejilla_;
    QLineEdit *otro_;
    std::unique_ptr<::TRejillaTyC> controlador_;
    int cambios_ = 0;
    QDate fechaElegida_;
    QList<QDate> fechasPropuestas_;
};

struct CasoTecla {
    const char *caso;
    int modo;
    int col, row;
    const char *celda; // the cell before
    bool editor; // typed into an open editor holding the cell's text
    int tecla;
    Qt::KeyboardModifiers mods;
    const char *texto; // the key's text
    const char *esperado; // the editor's text after, or the cell's without an editor
};

const CasoTecla kCasosTecla[] = {
    {"minus makes a stock negative", 1, 0, 2, "5", false, Qt::Key_Minus, {}, "-", "-5"},
    {"minus again makes it positive", 1, 0, 2, "-5", false, Qt::Key_Minus, {}, "-", "5"},
    {"minus toggles while typing", 3, 2, 2, "1,5", true, Qt::Key_Minus, {}, "-", "-1,5"},
    {"minus on an empty figure is typed", 1, 0, 2, "", true, Qt::Key_Minus, {}, "-", "-"},
    {"the thousands separator types the decimal comma",
     2,
     1,
     2,
     "12",
     true,
     Qt::Key_Period,
     {},
     ".",
     "12,"},
    {"a second decimal comma is refused", 1, 0, 2, "12,5", true, Qt::Key_Comma, {}, ",", "12,5"},
    {"a second decimal point is refused", 1, 0, 2, "12,5", true, Qt::Key_Period, {}, ".", "12,5"},
    {"a letter is no figure", 1, 1, 2, "12", true, Qt::Key_E, {}, "e", "12"},
    {"a digit goes into a figure", 3, 1, 2, "12", true, Qt::Key_7, {}, "7", "127"},
    {"a control letter is no figure", 1, 0, 2, "12", true, Qt::Key_A, Qt::ControlModifier, "\x01",
     "12"},
    {"Escape closes the editor keeping the text", 1, 0, 2, "8", true, Qt::Key_Escape, {}, "", "8"},
    {"minus makes a batch's stock negative", 4, 2, 2, "4", false, Qt::Key_Minus, {}, "-", "-4"},
    {"H writes today's expiry", 4, 1, 1, "01/02/2026", false, Qt::Key_H, {}, "H", "04/05/2026"},
    {"h writes today's expiry while typing",
     4,
     1,
     1,
     "01/0",
     true,
     Qt::Key_H,
     {},
     "h",
     "04/05/2026"},
    {"a date separator goes into an expiry", 4, 1, 1, "01", true, Qt::Key_Slash, {}, "/", "01/"},
    {"a letter is no expiry", 4, 1, 1, "01", true, Qt::Key_X, {}, "x", "01"},
    {"a blank is no expiry", 4, 1, 1, "01", true, Qt::Key_Space, {}, " ", "01"},
    {"a full expiry takes no more", 4, 1, 1, "01/02/2026", true, Qt::Key_1, {}, "1", "01/02/2026"},
    {"a batch is typed in capitals", 4, 1, 0, "L", true, Qt::Key_A, {}, "a", "LA"},
    {"a batch takes the star and digits", 4, 1, 0, "L-", true, Qt::Key_Asterisk, {}, "*", "L-*"},
    {"a batch takes no accented letter", 4, 1, 0, "L", true, Qt::Key_Ntilde, {}, "ñ", "L"},
    {"a batch takes no point", 4, 1, 0, "L", true, Qt::Key_Period, {}, ".", "L"},
    {"a batch of 10 takes no more", 4, 1, 0, "ABCDEFGHIJ", true, Qt::Key_K, {}, "K", "ABCDEFGHIJ"},
    {"a batch of 9 takes one more", 4, 1, 0, "ABCDEFGHI", true, Qt::Key_K, {}, "k", "ABCDEFGHIK"},
};

TEST_F(TRejillaTyC, KeysAreTakenOrRefusedByModeAndRow)
{
    for (const CasoTecla &c : kCasosTecla) {
        SCOPED_TRACE(c.caso);
        Editar(c.modo);
        const QString antes = QString::fromUtf8(c.celda);
        QLineEdit *editor = nullptr;
        if (c.editor) {
            editor = Ir(c.col, c.row, &antes);
            ASSERT_NE(editor, nullptr);
        } else {
            Ir(c.col, c.row);
            desglose_.EscribirCelda(c.col, c.row, antes);
            controlador_->Mostrar();
        }
        pruebas::CapturaMensajes mensajes;
        QKeyEvent tecla(QEvent::KeyPress, c.tecla, c.mods, QString::fromUtf8(c.texto));
        QApplication::sendEvent(editor ? static_cast<QWidget *>(editor) : rejilla_, &tecla);
        const QString esperado = QString::fromUtf8(c.esperado);
        if (editor && rejilla_->EditorMode()) {
            EXPECT_EQ(editor->text(), esperado);
        }
        rejilla_->OcultarEditor();
        if (c.row != 1 || !editor) { // an expiry is normalised when stored
            EXPECT_EQ(desglose_.Rejilla.Celda(c.col, c.row), esperado);
        }
        EXPECT_EQ(rejilla_->Cells(c.col, c.row), desglose_.Rejilla.Celda(c.col, c.row));
        EXPECT_FALSE(rejilla_->EditorMode());
    }
}

TEST_F(TRejillaTyC, TypedFiguresTotalIntoTheArticleAtOnce)
{
    Editar(3); // rows L and M, colours 00000FF and 0FF0000: L 0FF0000 holds 2, M 00000FF 3
    EXPECT_EQ(Campo("STOCK"), QStringLiteral("5"));
    EXPECT_EQ(Campo("STOCKMIN"), QStringLiteral("2"));
    Ir(1, 2); // L, 00000FF
    cambios_ = 0;
    Teclear(QStringLiteral("4\r"));
    EXPECT_EQ(rejilla_->Cells(1, 2), QStringLiteral("4"));
    EXPECT_EQ(Campo("STOCK"), QStringLiteral("9"));
    EXPECT_GT(cambios_, 0);
    // An arrow while typing stores the text and moves on.
    Teclear(QStringLiteral("6"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_FALSE(rejilla_->EditorMode());
    EXPECT_EQ(rejilla_->Cells(1, 2), QStringLiteral("6"));
    EXPECT_EQ(Campo("STOCK"), QStringLiteral("11"));
    EXPECT_EQ(rejilla_->Col(), 1);
    EXPECT_EQ(rejilla_->Row(), 3);
    // Minus on a minimum of 1 makes the minima add up to 0.
    Ir(2, 3); // M, minimum of 00000FF
    QTest::keyClick(rejilla_, Qt::Key_Minus);
    EXPECT_EQ(rejilla_->Cells(2, 3), QStringLiteral("-1"));
    EXPECT_EQ(Campo("STOCKMIN"), QStringLiteral("0"));
}

TEST_F(TRejillaTyC, TheCurrentCellNeverLeavesTheDataCells)
{
    struct Caso {
        const char *caso;
        int modo;
        int col, row; // the cell before
        int tecla;
        Qt::KeyboardModifiers mods;
        int colDespues, rowDespues;
    } casos[] = {
        {"Up stays under the titles", 1, 0, 2, Qt::Key_Up, {}, 0, 2},
        {"Up stays under the colours", 3, 1, 2, Qt::Key_Up, {}, 1, 2},
        {"Left stays right of the sizes", 3, 1, 3, Qt::Key_Left, {}, 1, 3},
        {"Ctrl+Home goes to the first data cell", 3, 4, 3, Qt::Key_Home, Qt::ControlModifier, 1, 2},
        {"Left stays right of the batch titles", 4, 1, 1, Qt::Key_Left, {}, 1, 1},
        {"Up reaches the batch row", 4, 2, 1, Qt::Key_Up, {}, 2, 0},
        {"Shift+Right selects one cell only", 1, 0, 2, Qt::Key_Right, Qt::ShiftModifier, 1, 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        Editar(c.modo);
        Ir(c.col, c.row);
        QTest::keyClick(rejilla_, Qt::Key(c.tecla), c.mods);
        EXPECT_EQ(rejilla_->Col(), c.colDespues);
        EXPECT_EQ(rejilla_->Row(), c.rowDespues);
        EXPECT_EQ(rejilla_->Selection(),
                  (TGridRect{c.colDespues, c.rowDespues, c.colDespues, c.rowDespues}));
        EXPECT_EQ(desglose_.Rejilla.Columna, c.colDespues);
        EXPECT_EQ(desglose_.Rejilla.Fila, c.rowDespues);
    }
    // The mouse on a title or a size does nothing; on a data cell it moves there.
    Editar(3);
    Ir(3, 3);
    const auto pulsar = [this](int col, int row) {
        const QRect r = rejilla_->visualRect(rejilla_->model()->index(row, col));
        QTest::mouseClick(rejilla_->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(rejilla_->viewport(), Qt::LeftButton, {}, r.center());
    };
    for (const QPoint &titulo : {QPoint(0, 0), QPoint(1, 0), QPoint(2, 1), QPoint(0, 3)}) {
        pulsar(titulo.x(), titulo.y());
        EXPECT_EQ(rejilla_->Col(), 3);
        EXPECT_EQ(rejilla_->Row(), 3);
        EXPECT_FALSE(rejilla_->EditorMode());
    }
    const QRect r = rejilla_->visualRect(rejilla_->model()->index(2, 4));
    QTest::mouseClick(rejilla_->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(rejilla_->Col(), 4);
    EXPECT_EQ(rejilla_->Row(), 2);
}

TEST_F(TRejillaTyC, CellsAreShownAndDrawnByMode)
{
    // Sizes and colours: a corner, the sizes down column 0, a pair of columns per colour.
    Editar(3);
    EXPECT_EQ(rejilla_->rowSpan(0, 0), 2);
    for (int c : {1, 3}) {
        EXPECT_EQ(rejilla_->columnSpan(0, c), 2);
        EXPECT_EQ(rejilla_->ColWidths(c), 60);
    }
    QStringList mostrado;
    for (int row = 0; row < rejilla_->RowCount(); ++row) {
        QStringList fila;
        for (int col = 0; col < rejilla_->ColCount(); ++col)
            fila << controlador_->TextoMostrado(col, row);
        mostrado << fila.join(u'|');
    }
    EXPECT_EQ(mostrado, (QStringList{"Colores\nTallas|Rojo|Rojo|Azul|Azul",
                                     "Colores\nTallas|Existencias|Mínimo|Existencias|Mínimo",
                                     "L|||2|1", "M|3|1||"}));
    // Stock columns white, minimum columns pale red, titles in the button colour, the current
    // cell of the focused grid highlighted.
    Ir(1, 2);
    EXPECT_EQ(Fondo(3, 3), kBlanco);
    EXPECT_EQ(Fondo(4, 3), kMinimo);
    EXPECT_EQ(Fondo(2, 1), rejilla_->palette().color(QPalette::Button));
    EXPECT_EQ(Fondo(1, 2), rejilla_->palette().color(QPalette::Highlight));
    otro_->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Fondo(1, 2), kBlanco);
    // The colour's swatch is drawn over its pair of columns.
    QImage muestra(12, 12, QImage::Format_RGB32);
    {
        QPainter p(&muestra);
        DibujarColor(p, QRect(0, 0, 12, 12), QStringLiteral("00000FF"));
    }
    const QColor colorMuestra = muestra.pixelColor(6, 6);
    const QImage imagen = rejilla_->viewport()->grab().toImage();
    const QRect par = rejilla_->visualRect(rejilla_->model()->index(0, 1));
    bool hallado = false;
    for (int x = par.left(); x <= par.right() && !hallado; ++x)
        hallado = imagen.pixelColor(x, par.center().y()) == colorMuestra;
    EXPECT_TRUE(hallado);

    // Sizes alone: the generic size of a new article.
    tabla_.cancel();
    FijarModo(1);
    desglose_.Preparar();
    tabla_.append();
    desglose_.CodigoRecordado.clear();
    controlador_->Cargar();
    EXPECT_EQ(controlador_->TextoMostrado(0, 0), QStringLiteral("(Genérica)"));
    EXPECT_EQ(controlador_->TextoMostrado(1, 1), QStringLiteral("Mínimo"));
    EXPECT_EQ(rejilla_->columnSpan(0, 0), 2);
    EXPECT_EQ(rejilla_->rowSpan(0, 0), 1);

    // Batches: an expired batch pale blue without stock and pale red with it, a live one white.
    Editar(4); // AA-0001 expired without stock, AA-0002 expired with 4, AA-0009 live with 6
    EXPECT_EQ(rejilla_->ColWidths(1), 100);
    EXPECT_EQ(rejilla_->columnSpan(0, 1), 1);
    EXPECT_EQ(controlador_->TextoMostrado(0, 1), QStringLiteral("Caducidad"));
    EXPECT_EQ(controlador_->TextoMostrado(2, 1), QStringLiteral("01/02/2026"));
    EXPECT_EQ(controlador_->TextoMostrado(3, 2), QStringLiteral("6"));
    otro_->setFocus();
    QCoreApplication::processEvents();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Fondo(1, row), kCaducadoSinStock);
        EXPECT_EQ(Fondo(2, row), kCaducadoConStock);
        EXPECT_EQ(Fondo(3, row), kBlanco);
    }
    EXPECT_EQ(Fondo(0, 0), rejilla_->palette().color(QPalette::Button));
}

TEST_F(TRejillaTyC, BatchKeysAddAndRemoveBatchesAndStepDates)
{
    Editar(4); // AA-0001, AA-0002, AA-0009
    Ir(2, 2);
    QTest::keyClick(rejilla_, Qt::Key_Insert);
    ASSERT_EQ(rejilla_->ColCount(), 5);
    EXPECT_EQ(rejilla_->Cells(4, 0), QStringLiteral("AA-0010"));
    EXPECT_EQ(rejilla_->Cells(4, 1), QStringLiteral("04/05/2026"));
    EXPECT_EQ(rejilla_->Cells(4, 2), QString());
    EXPECT_EQ(rejilla_->Col(), 4);
    EXPECT_EQ(rejilla_->Row(), 0);
    EXPECT_TRUE(rejilla_->hasFocus());

    // Ctrl+Backspace removes the current batch, also from its open editor.
    Ir(2, 2);
    QTest::keyClick(rejilla_, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(rejilla_->Rows(0), (QStringList{"Lote", "AA-0001", "AA-0009", "AA-0010"}));
    EXPECT_EQ(rejilla_->Row(), 0);
    EXPECT_EQ(Campo("STOCK"), QStringLiteral("6"));
    const QString texto = QStringLiteral("AA-00");
    QLineEdit *editor = Ir(3, 0, &texto);
    QTest::keyClick(editor, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(rejilla_->EditorMode());
    EXPECT_EQ(rejilla_->Rows(0), (QStringList{"Lote", "AA-0001", "AA-0009"}));

    // Up and Down step the expiry being typed a day, with Ctrl a month; no date: today's.
    struct Caso {
        const char *antes;
        int tecla;
        Qt::KeyboardModifiers mods;
        const char *despues;
    } pasos[] = {
        {"1/3/26", Qt::Key_Up, {}, "02/03/2026"},
        {"01/03/2026", Qt::Key_Down, {}, "28/02/2026"},
        {"31/01/2026", Qt::Key_Up, Qt::ControlModifier, "28/02/2026"},
        {"15/01/2026", Qt::Key_Down, Qt::ControlModifier, "15/12/2025"},
        {"", Qt::Key_Up, {}, "04/05/2026"},
        {"99/99", Qt::Key_Down, {}, "04/05/2026"},
    };
    for (const Caso &p : pasos) {
        SCOPED_TRACE(p.antes);
        const QString antes = QString::fromUtf8(p.antes);
        editor = Ir(1, 1, &antes);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key(p.tecla), p.mods);
        EXPECT_EQ(editor->text(), QString::fromUtf8(p.despues));
        EXPECT_EQ(rejilla_->Row(), 1); // the cell stays
        rejilla_->OcultarEditor();
    }

    // Ctrl+Enter: the calendar starts at the cell's date (today's for an empty cell) and the cell
    // takes the date chosen; a cancelled calendar changes nothing.
    Ir(2, 1);
    fechaElegida_ = QDate(2027, 7, 7);
    QTest::keyClick(rejilla_, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(fechasPropuestas_, QList<QDate>{QDate(2026, 9, 1)});
    EXPECT_EQ(rejilla_->Cells(2, 1), QStringLiteral("07/07/2027"));
    fechaElegida_ = QDate();
    QTest::keyClick(rejilla_, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(rejilla_->Cells(2, 1), QStringLiteral("07/07/2027"));
    // Ctrl+Enter on a stock cell opens nothing.
    Ir(2, 2);
    QTest::keyClick(rejilla_, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(fechasPropuestas_.size(), 2);
}

TEST_F(TRejillaTyC, KeyHelpFollowsTheRowAndTheEditor)
{
    Editar(4);
    Ir(1, 0);
    EXPECT_EQ(TagDe(rejilla_), 44);
    const QString texto = QStringLiteral("x");
    const int esperados[] = {25, 627, 37};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        Ir(1, row, &texto);
        EXPECT_EQ(TagDe(rejilla_), esperados[row]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(rejilla_->EditorMode());
        EXPECT_EQ(TagDe(rejilla_), 44);
    }
    Editar(3);
    EXPECT_EQ(TagDe(rejilla_), 37);
}

TEST_F(TRejillaTyC, AceptarRefusesABadBatchAndStoresThroughTheGrid)
{
    Editar(4);
    Ir(3, 0);
    Teclear(QStringLiteral("aa-0002\r"));
    EXPECT_EQ(rejilla_->Cells(3, 0), QStringLiteral("AA-0002"));
    otro_->setFocus();
    {
        pruebas::CapturaMensajes mensajes;
        EXPECT_FALSE(controlador_->Grabar([this] { GrabarConBloqueo(tabla_); }));
        EXPECT_EQ(mensajes.textos, QStringList{"Lote duplicado."});
    }
    EXPECT_EQ(rejilla_->Col(), 3);
    EXPECT_EQ(rejilla_->Row(), 0);
    EXPECT_TRUE(rejilla_->hasFocus());
    EXPECT_EQ(
        stock::FilasTrz(QStringLiteral("LECHE")),
        (QStringList{"AA-0001 01/01/2026=0", "AA-0002 01/02/2026=4", "AA-0009 01/09/2026=6"}));

    // A text typed and not yet stored goes in before the article is stored.
    const QString texto = QStringLiteral("AA-0003");
    Ir(3, 0, &texto);
    {
        pruebas::CapturaMensajes mensajes(mrNo); // keep the expired batch without stock
        EXPECT_TRUE(controlador_->Grabar([this] { GrabarConBloqueo(tabla_); }));
    }
    EXPECT_EQ(
        stock::FilasTrz(QStringLiteral("LECHE")),
        (QStringList{"AA-0001 01/01/2026=0", "AA-0002 01/02/2026=4", "AA-0003 01/09/2026=6"}));
    EXPECT_EQ(stock::Existencias(QStringLiteral("LECHE")), QStringLiteral("10"));
    EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
}

} // namespace
