// Units LiquidarRetenciones, LiquidarMod110 and LiquidarMod115: the withholding settlements.
//
// TVLiqRet holds the whole computation (TCalculoRetenciones, treasury/calculoretenciones.h, run
// in small steps by TPasos) over the period chosen; TVLiq110 (form 111, quarterly, wages and
// professionals) and TVLiq115 (form 115, quarterly or monthly, rents) add their controls and
// hand the figures shown to the Zareroz library ("&Presentar", euros only), after which the
// dialog closes. The base finds the children's optional controls by name: a month list makes a
// one-group dialog; Label2Num, Label2Per and Label2Ret make the second group.
#pragma once

#include "core/dialogo3.h"
#include "treasury/calculoretenciones.h"

#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class QLineEdit;
class TPasos;

class TVLiqRet : public TVDialogo3 {
    Q_OBJECT
public:
    QLineEdit *EditNum1; // the year
    QComboBox *ComboBox1;
    QPushButton *BitBtn4, *BitBtn5;
    QLabel *Label1Num, *Label1Per, *Label1Ret;
    QLabel *LabelTotal;

    void Valida();
    void BitBtn4Click();
    void BitBtn5Click();
    bool Calculando() const;
    // The headings found when the dialog was shown (10: none).
    int EpigrafeSueldos() const { return sueldos_; }
    int EpigrafeAlquileres() const { return alquileres_; }

protected:
    explicit TVLiqRet(QWidget *parent);
    // Finds the children's optional controls (called by each child at the end of its
    // constructor).
    void FormCreate();
    // Panel2 grows to what its figures need.
    void AjustarPanel2();
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    virtual void BtnAeatClick() = 0;
    // Common checks of "&Presentar": false (after its message) when the library is missing or
    // the dialog is not in euros.
    bool PuedePresentar();
    bool Mensual() const;

    QGroupBox *Periodo;
    QGridLayout *RejillaPeriodo;
    QGroupBox *Grupo1;
    QGridLayout *Cifras; // the figures' groups, one row each

    QComboBox *ComboBox2 = nullptr;
    QLabel *Label2Num = nullptr, *Label2Per = nullptr, *Label2Ret = nullptr;

    // A group box of three figures with the captions given.
    QGroupBox *GrupoCifras(const QString &titulo, const QString &numero, const QString &importe,
                           const char *nombreNum, const char *nombrePer, const char *nombreRet);

private:
    struct Recordado {
        QDate inicio, fin;
        bool operator==(const Recordado &) const = default;
    };
    void Mostrar();
    TPasos *pasos_;
    std::unique_ptr<TCalculoRetenciones> calculo_;
    std::optional<Recordado> recordado_;
    TMoneda moneda_ = moEuros;
    int sueldos_ = 10, alquileres_ = 10;
};

class TVLiq110 : public TVLiqRet {
    Q_OBJECT
public:
    explicit TVLiq110(QWidget *parent = nullptr);
    void BtnAeatClick() override;
    using TVLiqRet::Label2Num;
    using TVLiqRet::Label2Per;
    using TVLiqRet::Label2Ret;
};

class TVLiq115 : public TVLiqRet {
    Q_OBJECT
public:
    explicit TVLiq115(QWidget *parent = nullptr);
    void BtnAeatClick() override;
    QRadioButton *RadioButton1, *RadioButton2;
    using TVLiqRet::ComboBox2;

private:
    void RadioButtonClick();
};

void RegistrarLiquidarRetenciones();
