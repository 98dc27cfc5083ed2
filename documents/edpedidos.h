// Unit EdPedidos: TEdPed ("Edición de Pedidos"), the editor of orders to suppliers: TVEditorGP
// (documents/editorgp.h) of kind 1 with the order's two marks, "Facturado" (FACTURADO, named
// "EditFRADO") and "Re&cibido" (RECIBIDO, named "EditRECIB").
//
// An order's lines hold its articles in stock only while it is received and not invoiced: every
// store sets their VALESTOCK to that (TVEditorGP::MueveStock), so ticking "Re&cibido" and
// accepting brings the articles in and unticking it takes them out again. An invoiced order
// freezes "Re&cibido". GUI thread only.
#pragma once

#include "documents/editorgp.h"

class TEdPed : public TVEditorGP {
    Q_OBJECT
public:
    explicit TEdPed(QWidget *propietario = nullptr);

    db::DBCheckBox *CheckFRADO; // named "EditFRADO"
    db::DBCheckBox *CheckRECIB; // named "EditRECIB"

    // "Re&cibido" can change only while "Facturado" is not ticked.
    void EditFRADOClick();
};
