/*
 * Lays out the agent editor's three bound edits over AGENTE.DBF and adds, before the base's
 * Aceptar, a check that none of them is empty.
 */
#include "masters/edagentes.h"

#include "core/editnum.h"

#include <QPushButton>

TEdAge::TEdAge(QWidget *propietario) : TEdMaestro(propietario, QStringLiteral("AGENTE.DBF"), 3)
{
    setWindowTitle(QStringLiteral("Edición de Agentes y Vendedores"));
    CrearEditCodigo(Panel1, QStringLiteral("&Código"), {16, 32, 48, 21});
    EditNOMBRE = Edit(Panel1, "NOMBRE", QStringLiteral("&Nombre"), {16, 80, 260, 21});
    auto *comision = Enlazar(new TDBEditNum(Panel1), "COMISION");
    comision->setUnidades(QStringLiteral("%"));
    comision->setNegativo(false);
    comision->setGeometry(16, 128, 90, 21);
    Etiqueta(QStringLiteral("C&omisión"), Panel1, {16, 112}, comision);
    EditCOMISION = comision;
    setTabOrder(EditCODIGO, EditNOMBRE);
    setTabOrder(EditNOMBRE, EditCOMISION);
}

void TEdAge::AlMostrar()
{
    if (EditCODIGO->isEnabled())
        EditCODIGO->setFocus();
    else
        BtnBorrar->setFocus();
}

void TEdAge::BtnAceptarClick()
{
    BtnAceptar->setFocus();
    // The text still being typed must be in the record before the check and before the base stores
    // it. When a field is missing, mrNone and the return skip the base's Aceptar, so nothing is
    // stored.
    Fuente->updateRecord();
    if (!Obligatorios({{EditCODIGO, QStringLiteral("Código")},
                       {EditNOMBRE, QStringLiteral("Nombre")},
                       {EditCOMISION, QStringLiteral("Comisión")}})) {
        ModalResult = mrNone;
        return;
    }
    TEdMaestro::BtnAceptarClick();
}
