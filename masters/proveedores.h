// Unit VProveedores: TVProveedores, "Proveedores", the browse window of the company's suppliers.
//
// The window of PROVEEDO.DBF in the company folder, found by code and by name (a row dropped on
// the name search gives its fiscal name), and the window lookup buttons open to pick a supplier.
// Its editor is TEdPro (masters/edproveedores.h). Its grid menu's "Listado..." and the toolbar's
// "Listados" open the main window's customers and suppliers listing ("CliPro1") on the suppliers,
// from the current supplier's name, offered while that item is enabled; sending e-mail to a
// supplier is not offered by this window yet, so that button stays disabled.
#pragma once

#include "masters/fichmaestro.h"

class QAction;
class TEdPro;

class TVProveedores : public TFicheroMaestro {
    Q_OBJECT
public:
    explicit TVProveedores(QWidget *propietario);

    // "Listado..." is enabled with the listing's item.
    void MenuPopup() override;
    // 0 (Listados): the suppliers listing from the current supplier; the others do nothing.
    void BotonPrincipal(int indice) override;
    void Listar();

    TEdPro *EdPro;
    QAction *Listado1;

protected:
    void DefinirColumnas() override;
    quint8 BotonesDisponibles() const override;
};

// The open suppliers window; nullptr when it is closed.
TVProveedores *VentanaProveedores();

// Registers the suppliers window under "Proveedores1", by class name and for the lookups.
void RegistrarProveedores();
