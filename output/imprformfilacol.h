// Unit ImprFormFilaCol: at which row and column of a partly used sheet of labels printing starts.
#pragma once

#include <QDialog>

class QSpinBox;
class QLabel;
class QPushButton;
class TEditNum;

// The dialog "Filas y columnas": row and column edits, each with its up-down, and "&Imprimir".
class TVFilaCol : public QDialog {
    Q_OBJECT
public:
    TVFilaCol(int columnas, int filas, QWidget *parent = nullptr);

    // Shows the dialog modally and returns the label positions to leave empty, counted row by
    // row: columnas × (fila − 1) + (columna − 1) after "&Imprimir", 0 when cancelled.
    static int Preguntar(int columnas, int filas);

    // The positions the dialog's values give (after correcting them as leaving an edit does).
    int Posiciones();

    TEditNum *EditNum1; // row
    TEditNum *EditNum2; // column
    QSpinBox *UpDown1;
    QSpinBox *UpDown2;
    QPushButton *Button1;
    QPushButton *BtnCancelar;

    // Leaving an edit: above its up-down's maximum becomes the maximum, 0 or less (or empty) 1.
    void EditNum2Exit(TEditNum *edit);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Button1Click();
};
