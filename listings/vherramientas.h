// Unit VHerramientas: the dialogs of the bulk tools of listings/herramientas.h: "Asignar
// comisiones a artículos" (TVAsgCom), "Asignar agentes a clientes por ruta" (TVAgeRut) and "Poner
// todas las existencias a cero" (TVStockACero). Each asks before it writes; "Aceptar" closes the
// dialog with OK after its handler ran, whatever the answer. A failure is shown and leaves the
// records as listings/herramientas.h says. GUI thread only.
#pragma once

#include "core/dialogo1.h"
#include "listings/radioconedicion.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TEditBase;
class TEditNum;
class TLabelHTML;
class TRBase;

class TVAsgCom : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVAsgCom(QWidget *parent = nullptr);

    TEditNum *EditNum1; // "&Comisión:", percent, no negatives
    QRadioButton *RadioButton1, *RadioButton2; // "&A todos" / "A &uno:" (supplier)
    TEditBase *Edit1;
    TRBase *RBase1;
    QRadioButton *RadioButton3, *RadioButton4; // "A &todas" / "A u&na:" (family)
    QComboBox *Edit2;

    // "Aceptar" enabled when the commission is typed and from 0 to 100, and a chosen supplier or
    // family is not blank.
    void Valida();
    // Asks, then sets the commissions; none selected: "No hay artículos que cumplan esas
    // condiciones.". The articles browse is refreshed when open.
    void BitBtn1Click();

protected:
    void AlMostrar() override;

private:
    TRadiosConEdicion radios_{[this] { Valida(); }};
};

class TVAgeRut : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVAgeRut(QWidget *parent = nullptr);
    ~TVAgeRut() override;

    QComboBox *Edit1; // "&Ruta:", at most 20, the company's routes
    QLineEdit *Edit2; // "&Agente:", code of at most 3
    TRBase *RBase1;
    QLabel *LabelAgente; // the agent's name (and commission), empty when unknown
    QCheckBox *CheckBox1; // "A&signar la comisión del agente en cada cliente"

    // Looks the agent up and shows it; then Valida.
    void Edit2Change();
    // "Aceptar" enabled when the route is not blank and the agent is known.
    void Valida();
    // Asks, then assigns; none changed: "No hay clientes en esa ruta."; otherwise the customers
    // browse is refreshed when open.
    void BitBtn1Click();

protected:
    void AlMostrar() override;

private:
    std::optional<double> comision_;
};

class TVStockACero : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVStockACero(QWidget *parent = nullptr);

    TLabelHTML *Texto;

    // Asks again; then every stock to zero.
    void BtnAceptarClick();
};

// Registers "AsgCom1", "AgeRut1" and "StockACero1" with the main menu.
void RegistrarHerramientas();
