// Units Saldo and Extractos: the balance of the active bank account at a date (TVSaldo) and its
// statement of a period (TVExtracto, a listing dialog whose report is TLExtracto).
//
// Both dialogs are made once and kept; both compute a slice at a time from the event loop
// (TPasos), so the window answers meanwhile, and any change of a date or of the currency restarts
// the computation, so no figure shown mixes two periods. "Agili&zar" runs the rest of the
// statement at once. The figures come from treasury/saldos.h.
#pragma once

#include "output/dialogo2.h"
#include "treasury/saldos.h"

#include <QDate>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TPasos;

class TVSaldo : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVSaldo(QWidget *parent = nullptr);
    // The one dialog, made at the first call (owned by the main window).
    static TVSaldo *Instancia();

    // Takes the account table and shows the dialog modally.
    void Mostrar(const QString &fichero);
    // Takes the account table (the caption "Saldo en " + its name) without showing.
    void FijarCuenta(const QString &fichero);
    // A change of the date: the computation restarts when the date differs from the one shown.
    void Calcular();
    // The currency changed (or the dialog was shown): the balance is computed again.
    void CambioMoneda();
    bool Calculando() const;
    // Runs the rest of the computation now (tests).
    void Completar();

    QLineEdit *EditFecha; // "&Fecha:"
    QLabel *LabelSaldo;

protected:
    void AlMostrar() override;

private:
    bool Paso();
    QString fichero_;
    QDate ultima_; // of the balance shown; invalid: none
    QDate fecha_;
    TMoneda moneda_ = moEuros;
    std::unique_ptr<TCalculoSaldo> calculo_;
    TPasos *pasos_;
};

class TModeloExtracto;

class TVExtracto : public TVDialogo2 {
    Q_OBJECT
public:
    explicit TVExtracto(QWidget *parent = nullptr);
    ~TVExtracto() override;
    static TVExtracto *Instancia();

    // Takes the account table, puts a non-empty initial date in, shows the dialog modally.
    void Mostrar(const QString &fichero, const QString &fechaInicial);
    void FijarCuenta(const QString &fichero);
    // A change of a date: both must read as dates (blank: 01/01/1000 and 31/12/9999) and the
    // initial not be after the final, which the output buttons follow; a valid period other than
    // the one shown restarts the computation.
    void Validar();
    void CambioMoneda();
    // "Agili&zar": the rest of the run without yielding.
    void Agilizar();
    bool Calculando() const;

    std::unique_ptr<TListado> CrearListado() override;

    QLineEdit *EditInicial; // "Fecha i&nicial:"
    QLineEdit *EditFinal; // "Fecha &final:"
    QCheckBox *CheckResaltar; // "&Lineas resaltadas"
    QTableView *Rejilla;
    QLabel *LabelAnterior, *LabelFinal;
    QPushButton *BtnAgilizar;
    TModeloExtracto *Modelo;

protected:
    void AlMostrar() override;
    void done(int resultado) override;

private:
    bool Paso();
    void PonerSaldo(QLabel *l, double valor, bool rojo);
    QString fichero_;
    QDate desde_, hasta_;
    QDate desdeMostrado_, hastaMostrado_; // invalid: none
    TMoneda moneda_ = moEuros;
    bool anteriorMostrado_ = false;
    std::unique_ptr<TCalculoExtracto> calculo_;
    TPasos *pasos_;
};
