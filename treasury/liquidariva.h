// Unit LiquidarIVA: TVLiqIVA, the quarterly or monthly VAT settlement (form 303).
//
// The dialog computes, through TCalculoIVA (treasury/calculoiva.h) run in small steps by TPasos
// (core/pasos.h), the figures of the chosen period whenever an input changes (year, quarter or
// month, the optional tables, the currency); a change while the tables are read restarts the
// work. "&Presentar" hands the figures shown to form 303 of the Zareroz library (in euros only)
// and closes the dialog. Every caption uses the tax's name (NombreIVA).
#pragma once

#include "core/dialogo3.h"
#include "treasury/calculoiva.h"
#include "treasury/enlacezareroz.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTableWidget;
class QToolButton;
class QLineEdit;
class TPasos;

class TVLiqIVA : public TVDialogo3 {
    Q_OBJECT
public:
    explicit TVLiqIVA(QWidget *parent = nullptr);
    ~TVLiqIVA() override;

    QLineEdit *EditNum1; // the year
    QRadioButton *RadioButton1, *RadioButton2;
    QComboBox *ComboBox1, *ComboBox2;
    QPushButton *BitBtn5, *BitBtn6;
    QCheckBox *CheckVentas, *CheckBienes;
    QGroupBox *RadioGroup1;
    QRadioButton *RadioCompensar, *RadioDevolver;
    QLabel *Label2, *Label9;
    QTableWidget *StringGrid1, *StringGrid2, *StringGrid3;
    QLabel *LabelDevengado, *LabelDeducible, *LabelDiferencia, *LabelCompensar, *LabelResultado,
        *LabelExenta;
    QToolButton *Image1, *Image2;

    // The inputs are checked; valid ones start (or restart) the computation, invalid ones stop it.
    void Valida();
    void BitBtn5Click();
    void BitBtn6Click();
    void Image1Click();
    void Image2Click();
    // "&Presentar": the figures to form 303, then the dialog closes.
    void BtnAeatClick();
    // True while the tables are being read.
    bool Calculando() const;
    // The grid as form 303 receives it.
    static TTablaModelo TablaDeRejilla(const QTableWidget *rejilla);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Recordado {
        QDate inicio, fin;
        bool ventas, bienes;
        bool operator==(const Recordado &) const = default;
    };
    void RadioButtonClick();
    void EditNum1Change();
    void Olvidar() { recordado_.reset(); }
    void Mostrar(const TResultadoIVA &r);
    void Reiniciar(TMoneda moneda);
    int Ano() const;
    bool Paso();

    TPasos *pasos_;
    std::unique_ptr<TCalculoIVA> calculo_;
    std::optional<Recordado> recordado_;
    TMoneda moneda_ = moEuros;
    int ano_ = 0;
    double resultado_ = 0;
};

void RegistrarLiquidarIVA();
