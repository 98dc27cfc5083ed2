// Unit LiquidarIRPF: TVLiqIRPF, the quarterly income-tax instalment (form 130).
//
// The dialog computes, through TCalculoIRPF (treasury/calculoirpf.h) run in small steps by TPasos
// (core/pasos.h), the three sections of the form for the chosen year, quarter and activity
// whenever an input changes (year, quarter, activity, coefficient and its base, the agricultural
// percentage, the counter sales, the currency); a change while the tables are read restarts the
// work. "&Presentar" hands the figures shown to form 130 of the Zareroz library (in euros only)
// and closes the dialog.
#pragma once

#include "core/dialogo3.h"
#include "treasury/calculoirpf.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TPasos;

class TVLiqIRPF : public TVDialogo3 {
    Q_OBJECT
public:
    explicit TVLiqIRPF(QWidget *parent = nullptr);
    ~TVLiqIRPF() override;

    QGroupBox *RadioGroup1; // "Actividad"
    QRadioButton *RadioEmpresarial, *RadioAgricola;
    QLineEdit *EditNum1; // the year
    QComboBox *ComboBox1; // the quarter
    QPushButton *BitBtn5, *BitBtn6;
    QLineEdit *EditNum2; // the coefficient, whole percent
    QRadioButton *RadioButton1, *RadioButton2; // on income, on the difference
    QLabel *Nota1;
    // Section I.
    QLabel *IIngresos, *IMostradores, *IGastos, *IAmortizaciones, *IDiferencia, *I20, *IAnteriores,
        *IRetenciones, *ICuota;
    QCheckBox *CheckMostradores;
    // Section II.
    QLabel *IIIngresos, *II2, *IIRetenciones, *IICuota;
    QComboBox *ComboPorc;
    // Section III.
    QLabel *IIISuma, *IIIMinoracion, *IIIDiferencia, *IIIResNeg, *IIIResultado;

    // The inputs are checked; valid ones start (or restart) the computation, invalid ones stop it.
    void Valida();
    void BitBtn5Click();
    void BitBtn6Click();
    // "&Presentar": the figures shown to form 130.
    void BtnAeatClick();
    // True while the tables are being read.
    bool Calculando() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void RadioGroup1Click();
    void EditNum2Change();
    void Reiniciar(TMoneda moneda);
    void Mostrar(const TResultadoIRPF &r);
    bool Agricola() const;

    TPasos *pasos_;
    std::unique_ptr<TCalculoIRPF> calculo_;
    std::optional<TEntradasIRPF> recordado_;
    TMoneda moneda_ = moEuros;
};

void RegistrarLiquidarIRPF();
