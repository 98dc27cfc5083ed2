// Unit Beneficio: TVBeneficio, "Beneficio", the income, the expenses and the profit of a period
// charted and totalled (listings/calculobeneficio.h counts them).
//
// "I&ngresos" (income invoices) with "&Albaranes sin facturar" and "&Ventas en mostrador sin
// frar." under it feed series 1; "&Gastos" with "Biene&s de inversión" series 2; series 3 is the
// profit. A change of the period, of a source box or its swatch, of "Sólo lo &pagado", of
// "A&cumulado" or of the currency computes the chart again from the event loop (a record a step);
// "&Beneficio" and its swatch only show or hide the profit. The main menu's "Cálculo del
// &beneficio..." opens it; the invoices browse opens it with only "I&ngresos" ticked, the expenses
// browse with only "&Gastos" (TServiciosDocumentos::Estadistica). GUI thread only.
#pragma once

#include "listings/calculobeneficio.h"
#include "listings/dialogografico.h"

#include <memory>

class QCheckBox;
class QLabel;

class TVBeneficio : public TVDialogoGraf {
    Q_OBJECT
public:
    explicit TVBeneficio(QWidget *parent = nullptr);
    ~TVBeneficio() override;

    // The boxes as a document browse presets them: kind 0 (invoices) only "I&ngresos", kind 4
    // (expenses) only "&Gastos"; "&Beneficio" not ticked.
    Q_INVOKABLE void Preparar(int tipo);

    // The period valid (both dates, the final not before the initial): the computation restarts;
    // else it stops.
    void Valida() override;
    // Starts the computation (atender: yielding to the window between records).
    void GenerarGrafico(bool atender);
    bool Calculando() const { return calculo_.Calculando(); }
    void BtnAgilizarClick() override;

    // Series 1 shown while any income box is ticked, 2 while any expense box is, 3 with
    // "&Beneficio".
    void MostrarSeriesBeneficio();

    QCheckBox *CheckAlb, *CheckTiq, *CheckBie, *CheckBox3;
    QLabel *LabelI, *LabelG, *LabelB;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void Paso();
    void CheckSalClick();
    void CheckEntClick();
    bool LeerPeriodo(QDate &desde, QDate &hasta) const;

    TCalculoPasos calculo_;
    std::unique_ptr<TCalculoBeneficio> beneficio_;
    QDate desde_, hasta_;
    TMoneda moneda_ = moEuros;
};

// Registers "Beneficio1" with the main menu and offers the chart to the invoices and expenses
// browses ("Estadística..." and button 4).
void RegistrarBeneficio();
