// Unit VLiqAge: the dialogs of the settlements (listings/lliq.h): TVLiqAge "Liquidación de
// agentes" (main menu "Liquidación de &agentes...", and the agents browse for its current agent)
// and TVLiqVen "Liquidación de vendedores" ("Liquidación de &vendedores...").
//
// Each: all or one agent/seller by name, the period ("Fecha i&nicial:", "Fecha &final:"; blank
// bounds list from the first document or up to the last), and for agents "Contabilizar" (all or
// only collected invoices) and "Comisión" (per invoice or per article). The output buttons are
// enabled while "&Sólo uno:" has a name and both dates read as dates with the initial one not
// after the final one. "pinche aquí." closes the dialog and then runs the other settlement's
// menu item. GUI thread only.
#pragma once

#include "listings/dialogolistado.h"
#include "listings/radioconedicion.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class TEditBase;
class TRBase;

class TVLiquidacion : public TVDialogoListado {
    Q_OBJECT
public:
    QRadioButton *RadioButton1; // "&Todos los agentes" / "&Todos los vendedores"
    QRadioButton *RadioButton2; // "&Sólo uno:"
    TEditBase *Edit1;
    TRBase *RBase1;
    QLineEdit *Edit2, *Edit3; // "Fecha i&nicial:", "Fecha &final:"
    QLabel *Label5; // "pinche aquí."
    QLabel *Label1; // the notice

    // Checks "&Sólo uno:" with the name (the agents browse's preset).
    Q_INVOKABLE void SoloUno(const QString &nombre);
    // The link: closes the dialog, then runs the other settlement's item from the event loop.
    void Label5Click();

protected:
    // `otro` is the other settlement's menu item.
    TVLiquidacion(QWidget *parent, bool agentes, const QString &otro);
    bool Completo() const override;
    void AlMostrar() override;
    QWidget *Opciones; // where a settlement adds its own groups
    // Copies the common choices into the listing.
    void Copiar(class TLLiquidacion &l) const;

private:
    QString otro_;
    // Entering the name chooses "&Sólo uno:".
    TRadiosConEdicion radios_{[this] { Valida(); }};
};

class TVLiqAge : public TVLiquidacion {
    Q_OBJECT
public:
    explicit TVLiqAge(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;
    QButtonGroup *RadioGroup1; // "Contabilizar": 0 "T&odas las facturas", 1 "Sólo las &cobradas"
    QButtonGroup *RadioGroup2; // "Comisión": 0 "Po&r factura", 1 "Por &artículos"
};

class TVLiqVen : public TVLiquidacion {
    Q_OBJECT
public:
    explicit TVLiqVen(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;
};

// Registers "LiqAge1" and "LiqVen1" with the main menu.
void RegistrarLiquidaciones();
