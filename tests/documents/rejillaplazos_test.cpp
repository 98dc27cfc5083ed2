// The instalments grid bound to a document's instalments: keys by column and row, clicks on the
// marks and titles, moving between cells and leaving the grid, on a bare grid shown offscreen.
#include "documents/rejillaplazos.h"

#include "core/ayudateclado.h"
#include "core/combogrid.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/reloj.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kAviso =
    QStringLiteral("La línea referente al importe del documento no admite cambios.");

class TRejillaPlazos : public ::testing::Test {
protected:
    TRejillaPlazos() : borrarPlazos_(BorrarPlazos)
    {
        BorrarPlazos = true;
        plazos_.FormaPago = QStringLiteral("30/60/90 días");
        plazos_.Numero = QStringLiteral("   2500007");
        plazos_.Fecha = QStringLiteral("10/03/2025");
        plazos_.Iniciar(false, 1, true);
        plazos_.NuevoTotal(100);
        plazos_.Selectores.CalendarioEnCelda = [this](qsizetype fila, int col) {
            selectores_ << QStringLiteral("calendario %1,%2").arg(fila).arg(col);
        };
        plazos_.Selectores.CalculadoraEnCelda = [this](qsizetype fila, int col) {
            selectores_ << QStringLiteral("calculadora %1,%2").arg(fila).arg(col);
        };
        auto *capa = new QVBoxLayout(&ventana_);
        rejilla_ = new THintStringGrid;
        otro_ = new QLineEdit;
        capa->addWidget(rejilla_);
        capa->addWidget(otro_);
        ventana_.resize(500, 300);
        controlador_ = std::make_unique<::TRejillaPlazos>(rejilla_, &plazos_);
        controlador_->cambiado = [this] { ++cambios_; };
        EXPECT_TRUE(MostrarActiva(&ventana_));
        rejilla_->setFocus();
    }
    ~TRejillaPlazos() override { BorrarPlazos = borrarPlazos_; }

    // Moves to a cell of a data row (from 0), optionally opening its editor with a text and the
    // cursor at its end.
    QLineEdit *Ir(int fila, int col, const QString *texto = nullptr)
    {
        rejilla_->setRow(fila + 1);
        rejilla_->setCol(col);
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

    QString Celda(int fila, int col) const { return rejilla_->Cells(col, fila + 1); }

    void Pulsar(QHeaderView *cabecera, int seccion)
    {
        const int p = cabecera->sectionViewportPosition(seccion) + 3;
        const QPoint punto = cabecera->orientation() == Qt::Vertical ? QPoint(5, p) : QPoint(p, 5);
        QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
    }

    QApplication &aplicacion_ = AplicacionDeWidgets(); // before the widgets
    RelojFijo reloj_{QDateTime(QDate(2025, 3, 12), QTime(9, 0))};
    bool borrarPlazos_;
    ::TPlazosDocumento plazos_{0};
    QWidget ventana_;
    THintStringGrid *rejilla_;
    QLineEdit *otro_;
    std::unique_ptr<::TRejillaPlazos> controlador_;
    QStringList selectores_;
    int cambios_ = 0;
};

TEST_F(TRejillaPlazos, TheGridShowsTheScheduleWithItsTitles)
{
    EXPECT_EQ(rejilla_->Rows(0), (QStringList{"X", "       Fecha", "Concepto", "Importe"}));
    ASSERT_EQ(rejilla_->RowCount(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rejilla_->Rows(i + 1),
                  (QStringList{plazos_.Filas()[i].Marca, plazos_.Filas()[i].Fecha,
                               plazos_.Filas()[i].Concepto, plazos_.Filas()[i].Importe}));
    EXPECT_EQ(rejilla_->TiposColumna[3], 2);
    EXPECT_TRUE(rejilla_->isEnabled());

    // Paid with "Borrar plazos": no rows, one empty row shown, the grid disabled.
    plazos_.CambiarPagado(true);
    controlador_->Mostrar();
    EXPECT_EQ(rejilla_->RowCount(), 2);
    EXPECT_EQ(rejilla_->Rows(1), (QStringList{"", "", "", ""}));
    EXPECT_FALSE(rejilla_->isEnabled());
}

struct CasoTecla {
    const char *caso;
    int fila; // 0 is the document's own row
    int col;
    const char *celda; // the cell before
    bool editor; // typed into an open editor holding the cell's text
    int tecla;
    Qt::KeyboardModifiers mods;
    const char *texto; // the key's text
    const char *esperado; // the cell after
    bool aviso;
};

const CasoTecla kCasosTecla[] = {
    {"H writes today's date", 1, 1, "09/04/2025", false, Qt::Key_H, {}, "H", "12/03/2025", false},
    {"h writes today's date while editing",
     1,
     1,
     "01/0",
     true,
     Qt::Key_H,
     {},
     "h",
     "12/03/2025",
     false},
    {"a digit goes into a date", 1, 1, "01/0", true, Qt::Key_4, {}, "4", "01/04", false},
    {"date separators go into a date", 1, 1, "01", true, Qt::Key_Period, {}, ".", "01.", false},
    {"a letter is no date", 1, 1, "01/0", true, Qt::Key_X, {}, "x", "01/0", false},
    {"a full date takes no more",
     1,
     1,
     "01/04/2025",
     true,
     Qt::Key_1,
     {},
     "1",
     "01/04/2025",
     false},
    {"a concept takes letters", 1, 2, "Plazo", true, Qt::Key_S, {}, "s", "Plazos", false},
    {"a concept of 30 takes no more",
     1,
     2,
     "123456789012345678901234567890",
     true,
     Qt::Key_A,
     {},
     "a",
     "123456789012345678901234567890",
     false},
    {"a concept of 29 takes one more",
     1,
     2,
     "12345678901234567890123456789",
     true,
     Qt::Key_A,
     {},
     "a",
     "12345678901234567890123456789a",
     false},
    {"minus adds a leading minus", 1, 3, "33,33", false, Qt::Key_Minus, {}, "-", "-33,33", false},
    {"minus removes the leading minus",
     1,
     3,
     "-33,33",
     true,
     Qt::Key_Minus,
     {},
     "-",
     "33,33",
     false},
    {"minus on an empty amount is typed", 1, 3, "", true, Qt::Key_Minus, {}, "-", "-", false},
    {"the thousands separator types the decimal comma",
     1,
     3,
     "12",
     true,
     Qt::Key_Period,
     {},
     ".",
     "12,",
     false},
    {"a second decimal comma is refused",
     1,
     3,
     "12,5",
     true,
     Qt::Key_Comma,
     {},
     ",",
     "12,5",
     false},
    {"a second decimal point is refused",
     1,
     3,
     "12,5",
     true,
     Qt::Key_Period,
     {},
     ".",
     "12,5",
     false},
    {"a letter is no amount", 1, 3, "12", true, Qt::Key_E, {}, "e", "12", false},
    {"an amount of 14 takes no more",
     1,
     3,
     "12345678901234",
     true,
     Qt::Key_5,
     {},
     "5",
     "12345678901234",
     false},
    {"a digit on the own row is refused",
     0,
     1,
     "10/03/2025",
     false,
     Qt::Key_5,
     {},
     "5",
     "10/03/2025",
     true},
    {"backspace on the own row is refused",
     0,
     3,
     "-100,00",
     true,
     Qt::Key_Backspace,
     {},
     "\b",
     "-100,00",
     true},
    {"delete on the own row is refused",
     0,
     3,
     "-100,00",
     true,
     Qt::Key_Delete,
     {},
     "",
     "-100,00",
     true},
    {"F2 opens no editor on the own row",
     0,
     2,
     "Importe",
     false,
     Qt::Key_F2,
     {},
     "",
     "Importe",
     true},
    {"Ctrl+Backspace in a cell is no word deletion", 1, 2, "Plazo uno", true, Qt::Key_Backspace,
     Qt::ControlModifier, "", "", false},
};

TEST_F(TRejillaPlazos, KeysAreTakenOrRefusedByColumnAndRow)
{
    for (const CasoTecla &c : kCasosTecla) {
        SCOPED_TRACE(c.caso);
        plazos_.Iniciar(false, 1, true);
        plazos_.NuevoTotal(100);
        const QString antes = QString::fromUtf8(c.celda);
        if (c.col == 1)
            plazos_.Filas()[c.fila].Fecha = antes;
        else if (c.col == 2)
            plazos_.Filas()[c.fila].Concepto = antes;
        else
            plazos_.Filas()[c.fila].Importe = antes;
        controlador_->Mostrar();
        const int filas = int(plazos_.Filas().size());
        QLineEdit *editor = Ir(c.fila, c.col, c.editor ? &antes : nullptr);
        pruebas::CapturaMensajes mensajes;
        QKeyEvent tecla(QEvent::KeyPress, c.tecla, c.mods, QString::fromUtf8(c.texto));
        QApplication::sendEvent(editor ? static_cast<QWidget *>(editor) : rejilla_, &tecla);
        rejilla_->OcultarEditor();
        EXPECT_EQ(mensajes.textos, c.aviso ? QStringList{kAviso} : QStringList{});
        if (EsTeclaSuprimirPalabra(&tecla)) {
            EXPECT_EQ(plazos_.Filas().size(), filas - 1); // the row went
            continue;
        }
        EXPECT_EQ(Celda(c.fila, c.col), QString::fromUtf8(c.esperado));
        const TFilaPlazo &f = plazos_.Filas()[c.fila];
        EXPECT_EQ(c.col == 1   ? f.Fecha
                  : c.col == 2 ? f.Concepto
                               : f.Importe,
                  QString::fromUtf8(c.esperado));
    }
}

TEST_F(TRejillaPlazos, TabLeavesTheOwnRowWithoutComplaint)
{
    Ir(0, 1);
    pruebas::CapturaMensajes mensajes;
    QTest::keyClick(rejilla_, Qt::Key_Tab);
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST_F(TRejillaPlazos, CtrlPTogglesThePaidMarkAndRefusesOnTheOwnRow)
{
    Ir(2, 2);
    QTest::keyClick(rejilla_, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(plazos_.Filas()[2].Marca, MarcaPagado);
    EXPECT_EQ(Celda(2, 0), MarcaPagado);
    EXPECT_EQ(plazos_.Adeudado(), 66.66);
    EXPECT_GT(cambios_, 0);
    // While typing: what was typed is kept, then the mark toggles.
    const QString texto = QStringLiteral("Segundo");
    QLineEdit *editor = Ir(2, 2, &texto);
    QTest::keyClick(editor, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(plazos_.Filas()[2].Marca, QString());
    EXPECT_EQ(plazos_.Filas()[2].Concepto, texto);
    EXPECT_EQ(plazos_.Adeudado(), 100);

    Ir(0, 1);
    pruebas::CapturaMensajes mensajes;
    QTest::keyClick(rejilla_, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(mensajes.textos, QStringList{kAviso});
    EXPECT_EQ(plazos_.Filas()[0].Marca, MarcaDocumento);
}

TEST_F(TRejillaPlazos, CtrlEnterOpensThePickerOfTheColumn)
{
    for (int col : {1, 2, 3}) {
        Ir(1, col);
        QTest::keyClick(rejilla_, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(rejilla_->EditorMode()) << col;
    }
    EXPECT_EQ(selectores_, (QStringList{"calendario 1,1", "calculadora 1,3"}));
    pruebas::CapturaMensajes mensajes;
    Ir(0, 1);
    QTest::keyClick(rejilla_, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(mensajes.textos, QStringList{kAviso});
    EXPECT_EQ(selectores_.size(), 2);
}

TEST_F(TRejillaPlazos, AClickOnAMarkTogglesItAndOnATitleOpensItsPicker)
{
    Pulsar(rejilla_->verticalHeader(), 3);
    EXPECT_EQ(plazos_.Filas()[3].Marca, MarcaPagado);
    EXPECT_EQ(Celda(3, 0), MarcaPagado);
    EXPECT_EQ(plazos_.Adeudado(), 66.67);
    EXPECT_TRUE(rejilla_->selectionModel()->selectedRows().isEmpty());

    Ir(2, 2);
    Pulsar(rejilla_->horizontalHeader(), 0); // date
    Pulsar(rejilla_->horizontalHeader(), 1); // concept: nothing
    Pulsar(rejilla_->horizontalHeader(), 2); // amount
    EXPECT_EQ(selectores_, (QStringList{"calendario 2,1", "calculadora 2,3"}));
    EXPECT_TRUE(rejilla_->selectionModel()->selectedColumns().isEmpty());

    Ir(0, 2);
    pruebas::CapturaMensajes mensajes;
    Pulsar(rejilla_->horizontalHeader(), 2);
    Pulsar(rejilla_->verticalHeader(), 0);
    EXPECT_EQ(mensajes.textos, (QStringList{kAviso, kAviso}));
    EXPECT_EQ(selectores_.size(), 2);
}

TEST_F(TRejillaPlazos, LeavingTheDateColumnNormalisesTheDateAndSortsTheRows)
{
    EXPECT_EQ(TagDe(rejilla_), 628);
    const QString fecha = QStringLiteral("1/3/25");
    Ir(3, 1, &fecha);
    rejilla_->OcultarEditor();
    rejilla_->setCol(2);
    EXPECT_EQ(TagDe(rejilla_), 28);
    // 01/03/2025 comes before the document's own row of 10/03/2025.
    EXPECT_EQ(plazos_.Filas()[0].Fecha, QStringLiteral("01/03/2025"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("01/03/2025"));
    EXPECT_EQ(Celda(1, 0), MarcaDocumento);

    // An emptied date becomes today.
    const QString vacia;
    Ir(2, 1, &vacia);
    rejilla_->OcultarEditor();
    rejilla_->setCol(3);
    EXPECT_EQ(TagDe(rejilla_), 628);
    EXPECT_EQ(plazos_.Filas()[2].Fecha, QStringLiteral("12/03/2025"));
}

TEST_F(TRejillaPlazos, AnAmountTypedIntoAPaidRowCountsOnceTheCellIsLeft)
{
    Pulsar(rejilla_->verticalHeader(), 1);
    EXPECT_EQ(plazos_.Adeudado(), 66.67);
    const QString importe = QStringLiteral("50");
    Ir(1, 3, &importe);
    rejilla_->OcultarEditor();
    rejilla_->setCol(2);
    EXPECT_EQ(plazos_.Filas()[1].Importe, importe);
    EXPECT_EQ(plazos_.Adeudado(), 50);
}

TEST_F(TRejillaPlazos, LeavingTheGridNormalisesTheDateBeingTyped)
{
    const QString fecha = QStringLiteral("5/5/2025");
    Ir(1, 1, &fecha);
    otro_->setFocus();
    EXPECT_EQ(plazos_.Filas()[1].Fecha, QStringLiteral("05/05/2025"));
    EXPECT_EQ(Celda(1, 1), QStringLiteral("05/05/2025"));
    // A wrong date says so and becomes today.
    rejilla_->setFocus();
    const QString mala = QStringLiteral("31/02/2025");
    pruebas::CapturaMensajes mensajes;
    Ir(3, 1, &mala);
    otro_->setFocus();
    EXPECT_EQ(mensajes.textos, QStringList{QStringLiteral("Fecha errónea")});
    EXPECT_EQ(plazos_.Filas()[1].Fecha, QStringLiteral("12/03/2025"));
}

TEST_F(TRejillaPlazos, InsertOpensAnEmptyRowAndCtrlBackspaceDeletesTheCurrentOne)
{
    Ir(3, 2);
    QTest::keyClick(rejilla_, Qt::Key_Insert);
    ASSERT_EQ(plazos_.Filas().size(), 5);
    // Today's date sorts the new row after the own row; the cursor goes to it.
    EXPECT_EQ(plazos_.Filas()[1], (TFilaPlazo{"", "12/03/2025", "", ""}));
    EXPECT_EQ(rejilla_->Row(), 2);
    EXPECT_EQ(rejilla_->RowCount(), 6);

    QTest::keyClick(rejilla_, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(plazos_.Filas().size(), 4);
    EXPECT_EQ(rejilla_->RowCount(), 5);

    // The only row left is emptied instead.
    plazos_.Filas() = {TFilaPlazo{"", "01/04/2025", "Plazo", "100"}};
    controlador_->Mostrar();
    QTest::keyClick(rejilla_, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(plazos_.Filas(), (TFilasPlazos{TFilaPlazo{"", "12/03/2025", "", ""}}));
}

} // namespace
