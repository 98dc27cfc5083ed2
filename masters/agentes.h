// Unit VAgentes: TVAgentes, "Agentes y Vendedores", the browse window of the company's agents.
//
// The window of AGENTE.DBF in the company folder, found by code and by name, and the window the
// customer editor's lookup button opens to pick an agent. Its editor is TEdAge
// (masters/edagentes.h). It shows the code, the name and the commission; a seller's access code
// and permissions stay hidden. The toolbar's "Listados" and the grid menu's "Listado..." run the
// main window's agents settlement ("LiqAge1") for the current agent, offered only while that
// item is enabled.
#pragma once

#include "masters/fichmaestro.h"

class QAction;
class TEdAge;

class TVAgentes : public TFicheroMaestro {
    Q_OBJECT
public:
    explicit TVAgentes(QWidget *propietario);

    // "Listado..." needs records and the settlement's item.
    void MenuPopup() override;
    // 0 (Listados): the main window's agents settlement; the others do nothing.
    void BotonPrincipal(int indice) override;
    // The main window's agents settlement for the current agent ("&Sólo uno:" and its NOMBRE),
    // recorded as the last option; nothing while that item is disabled.
    void Liquidar();

    TEdAge *EdAge;
    QAction *Listado1;

protected:
    void DefinirColumnas() override;
    quint8 BotonesDisponibles() const override;
};

// The open agents window; nullptr when it is closed.
TVAgentes *VentanaAgentes();

// Registers the agents window under "Agentes1", by class name and for the lookups.
void RegistrarAgentes();
