// The dialog "Rango de páginas": the first and last page a preview prints.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

class TQRRangoPaginas : public QDialog {
    Q_OBJECT
public:
    explicit TQRRangoPaginas(QWidget *parent = nullptr);

    // Both up-downs end at `count`; "Hasta" starts at count and "Desde" at `first`.
    void Setup(int first, int count);

    // The pages the edits say: each edit's number, or its up-down's position when the edit
    // holds no number. "Imprimir" is enabled exactly when 1 ≤ Desde ≤ Hasta ≤ the last page.
    int Desde() const;
    int Hasta() const;

    QLineEdit *Edit1; // "&Desde:"
    QSpinBox *PaginaInicio;
    QLineEdit *Edit2; // "&Hasta:"
    QSpinBox *PaginaFinal;
    QPushButton *Button1; // "Imprimir"
    QPushButton *Button2; // "Cancelar"

private:
    void Cambio();
};
