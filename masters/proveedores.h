// Unit VProveedores: TVProveedores, "Proveedores", the browse window of the company's suppliers.
//
// The window of PROVEEDO.DBF in the company folder, found by code and by name (a row dropped on
// the name search gives its fiscal name), and the window lookup buttons open to pick a supplier.
// Its editor is TEdPro (masters/edproveedores.h). Its grid menu adds "Listado..."; the suppliers
// listing and sending e-mail to a supplier are not offered by this window yet, so the item and
// the toolbar's buttons stay disabled.
#pragma once

#include "masters/fichmaestro.h"

class QAction;
class TEdPro;

class TVProveedores : public TFicheroMaestro {
    Q_OBJECT
public:
    explicit TVProveedores(QWidget *propietario);

    // "Listado..." stays disabled.
    void MenuPopup() override;

    TEdPro *EdPro;
    QAction *Listado1;

protected:
    void DefinirColumnas() override;
};

// The open suppliers window; nullptr when it is closed.
TVProveedores *VentanaProveedores();

// Registers the suppliers window under "Proveedores1", by class name and for the lookups.
void RegistrarProveedores();
