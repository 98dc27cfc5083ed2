/*
 * Drives the dialog that asks at which row and column of a sheet to start, and checks how many
 * positions it skips. Some tests run it modally through Preguntar, with the user's actions queued
 * beforehand; others build it directly and read Posiciones(). EditNum1 and UpDown1 hold the row,
 * EditNum2 and UpDown2 the column, both counted from 1. The answer is columns * (row - 1) +
 * (column - 1).
 */
#include "output/imprformfilacol.h"

#include "core/editnum.h"
#include "pintura.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

namespace {

// Runs `accion` on the dialog once it is up, then returns what TVFilaCol::Preguntar answered.
int Preguntar(int columnas, int filas, std::function<void(TVFilaCol &)> accion)
{
    AsegurarAplicacionGrafica();
    // Queued before the modal call blocks, so it fires inside the dialog's own event loop. The
    // action is captured by copy because it runs later than this statement.
    QTimer::singleShot(0, [accion] {
        auto *dialogo = qobject_cast<TVFilaCol *>(QApplication::activeModalWidget());
        if (!dialogo) {
            ADD_FAILURE() << "the dialog is not up";
            return;
        }
        accion(*dialogo);
    });
    return TVFilaCol::Preguntar(columnas, filas);
}

// Setting the text does not correct it; losing the focus does. sendEvent delivers the event at
// once, so the corrected text can be read on return.
void Teclear(TEditNum *edit, const QString &texto)
{
    edit->setText(texto);
    QFocusEvent salida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &salida);
}

TEST(TVFilaCol, Row2Column2OfThreeColumnsSkipsFourPositions)
{
    const int saltadas = Preguntar(3, 8, [](TVFilaCol &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Filas y columnas"));
        EXPECT_EQ(d.Button1->text(), QStringLiteral("&Imprimir"));
        EXPECT_TRUE(d.Button1->isDefault());
        // Row 2, column 2 of three columns: 3 * (2 - 1) + (2 - 1) = 4.
        Teclear(d.EditNum1, QStringLiteral("2"));
        Teclear(d.EditNum2, QStringLiteral("2"));
        d.Button1->click();
    });
    EXPECT_EQ(saltadas, 4);
}

TEST(TVFilaCol, AValueBeyondTheSheetBecomesItsLastRowAndZeroBecomesOne)
{
    AsegurarAplicacionGrafica();
    TVFilaCol d(3, 8);
    Teclear(d.EditNum1, QStringLiteral("12"));
    EXPECT_EQ(d.EditNum1->text(), QStringLiteral("8"));
    EXPECT_EQ(d.UpDown1->value(), 8);
    Teclear(d.EditNum2, QStringLiteral("0"));
    EXPECT_EQ(d.EditNum2->text(), QStringLiteral("1"));
    Teclear(d.EditNum2, QString());
    EXPECT_EQ(d.EditNum2->text(), QStringLiteral("1"));
    d.UpDown2->setValue(3);
    EXPECT_EQ(d.EditNum2->text(), QStringLiteral("3")) << "the up-down drives its edit";
    EXPECT_EQ(d.Posiciones(), 3 * 7 + 2);
}

TEST(TVFilaCol, TheTypedValueIsCorrectedWhenPrintIsPressedStraightAway)
{
    const int saltadas = Preguntar(3, 8, [](TVFilaCol &d) {
        // click() does not move the focus, so no focus-out corrects the 40 and accepting must do
        // it: row 8, column 1, 3 * 7 = 21.
        d.EditNum1->setText(QStringLiteral("40")); // still in the edit
        d.Button1->click();
    });
    EXPECT_EQ(saltadas, 3 * 7);
}

TEST(TVFilaCol, EscapeSkipsNothing)
{
    const int saltadas = Preguntar(3, 8, [](TVFilaCol &d) {
        // Row 5 would skip 12 positions if accepted, which tells a cancelled dialog from an
        // accepted one.
        d.EditNum1->setText(QStringLiteral("5"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &escape);
    });
    EXPECT_EQ(saltadas, 0);
}

TEST(TVFilaCol, ASingleColumnSheetAsksOnlyForTheRow)
{
    AsegurarAplicacionGrafica();
    TVFilaCol d(1, 10);
    EXPECT_FALSE(d.EditNum2->isEnabled());
    EXPECT_FALSE(d.UpDown2->isEnabled());
    EXPECT_TRUE(d.EditNum1->isEnabled());
    Teclear(d.EditNum1, QStringLiteral("4"));
    EXPECT_EQ(d.Posiciones(), 3);

    // With one row the roles swap: the row is fixed and the column is asked.
    TVFilaCol fila(4, 1);
    EXPECT_FALSE(fila.EditNum1->isEnabled());
    EXPECT_TRUE(fila.EditNum2->isEnabled());
}

} // namespace
