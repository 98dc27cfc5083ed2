// Unit EdAge: TEdAge, "Edición de Agentes y Vendedores", the record editor of the agents window.
//
// Inserts, modifies, views and deletes rows of AGENTE.DBF in the company folder: a three-digit
// code (masters/edmaestro.h), a name and the commission percent the customer editor copies when
// the agent is chosen. A seller's access code and permissions, which only data brought from
// earlier generations holds, are neither shown nor changed: a new agent leaves them empty.
#pragma once

#include "masters/edmaestro.h"

class TDBEditNum;

class TEdAge : public TEdMaestro {
    Q_OBJECT
public:
    // Made once by the agents window (propietario, may be null in tests), on AGENTE.DBF by CODIGO
    // in DirDatos. Throws what opening the table throws.
    explicit TEdAge(QWidget *propietario);

    db::DBEdit *EditNOMBRE;
    TDBEditNum *EditCOMISION;

protected:
    // The code (or Borrar) focused.
    void AlMostrar() override;
    // Code, name and commission required (a commission of 0 is one); then the base's Aceptar.
    void BtnAceptarClick() override;
};
