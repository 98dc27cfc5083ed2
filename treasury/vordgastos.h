// The dialog "Ordenar gastos": a year's expense invoices of one series renumbered in date order
// (OrdenarGastos, treasury/ordgastos.h), with the program's views of the four tables closed
// during the run and reopened after it. Everything runs on the GUI thread.
#pragma once

#include "core/dialogo1.h"

class QComboBox;
class QLineEdit;
class TAnimacion;
class TEditNum;

class TVOrdGas : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVOrdGas(QWidget *parent = nullptr);

    TEditNum *EditNum1; // "Ejercicio a ordenar:", the current year at first
    QComboBox *ComboSerie; // the expense series
    QLineEdit *Edit1; // the initial number, up to seven digits: the year's two and "00001"
    TAnimacion *Animate1; // "OPTIMIZ", still at its last frame, playing while the run goes on

    // BtnAceptar enabled when the year is given and the initial number holds a digit.
    void Valida();
    // Asks, renumbers, tells the outcome; on success the series is announced as the current
    // expense series, so the expenses browse shows it.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

// Registers the item "OrdGas1" of the main menu to open TVOrdGas.
void RegistrarOrdenarGastos();
