// Unit VListFPago: TVListFPago, "Ventas por forma de pago", the dialog of the sales by payment
// method (TLFPag, listings/lfpag.h), from the main menu's "Ventas por &forma de pago...".
//
// The period ("&Desde:", "&Hasta:", today's date in both when the dialog is made), the kinds of
// sale ("Ventas en &mostrador", "&Facturas", "&Albaranes"), "Ig&norar documentos facturados"
// (enabled while tickets or delivery notes are chosen). The output buttons are enabled while both
// dates read as dates, the start not after the end, and a kind is chosen. GUI thread only.
#pragma once

#include "listings/dialogolistado.h"

class QLineEdit;

class TVListFPago : public TVDialogoListado {
    Q_OBJECT
public:
    explicit TVListFPago(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;

    QLineEdit *Edit1, *Edit2;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;

protected:
    bool Completo() const override;
    void AlMostrar() override;

private:
    void Habilitar();
};

// Registers "ListFPago1" with the main menu.
void RegistrarVentasFormaPago();
