// Unit VClientes: TVClientes, "Clientes", the browse window of the company's customers.
//
// The window of CLIENTE.DBF in the company folder, found by code and by name (a row dropped on
// the name search gives its fiscal name), and the window lookup buttons open to pick a customer.
// Its editor is TEdCli (masters/edclientes.h). Its grid menu adds "Listado..." and
// "Estadística..."; the statistics are the main window's item "EstCli1", offered (with the
// toolbar's "Estadísticas" and a row dropped on it) only while that item is enabled, opened with
// "&Desde" chosen and the current customer's fiscal name in both bounds; the listing (with the
// toolbar's "Listados") is the main window's customers and suppliers listing "CliPro1", opened on
// the customers from the current customer's name, offered likewise. Sending e-mail to a customer
// is not offered by this window yet, so that stays disabled.
#pragma once

#include "masters/fichmaestro.h"

class QAction;
class TEdCli;

class TVClientes : public TFicheroMaestro {
    Q_OBJECT
public:
    explicit TVClientes(QWidget *propietario);

    // The grid menu's items besides the base's: the statistics need records; each needs its
    // main-window item enabled.
    void MenuPopup() override;
    // 0 (Listados): the customers listing from the current customer; 4 (Estadísticas, also a
    // dropped row): the customer statistics on the current customer; the others do nothing.
    void BotonPrincipal(int indice) override;
    void Listar();
    // The main window's "EstCli1" on the current customer's fiscal name (all customers on an
    // empty table); nothing while the item is disabled.
    void Estadistica();

    TEdCli *EdCli;
    QAction *Listado1, *Estadistica1;

protected:
    void DefinirColumnas() override;
    quint8 BotonesDisponibles() const override;
};

// The open customers window; nullptr when it is closed.
TVClientes *VentanaClientes();

// Registers the customers window under "Clientes1", by class name and for the lookups.
void RegistrarClientes();
