// Unit Gastos: TVGastos ("Gastos"), the browse window of the activity's expenses.
//
// A document browse (TVFicherosDoc, documents/ficherosdoc.h) over GASTOS + activity digit,
// filtered by the current expense series, found by number and by supplier ("Proveedor",
// NOMBREF). It drives its expense editor TEdGas (documents/edgastos.h), made once with the window
// as its owner; copy, paste and the search inside the lines are TVFicherosDoc's.
//
// "Listado..." with main-toolbar button 0 (a row dropped on it lists that supplier's expenses)
// and "Estadística..." with button 4 go through TServiciosDocumentos (documents/vdocumentos.h)
// with the expense kind; until their units install them they stay visible and disabled, and
// drops on them are refused. GUI thread only.
#pragma once

#include "documents/ficherosdoc.h"

#include <QPointer>

class QAction;
class TEdGas;

class TVGastos : public TVFicherosDoc {
    Q_OBJECT
public:
    // Throws EFinPrograma as AbrirTabla does.
    explicit TVGastos(QWidget *propietario);

    TEdGas *EdGas; // the window's editor, owned by it
    QAction *Listado1 = nullptr, *Estadistica1 = nullptr;

    void MenuPopup() override;
    // The main-toolbar buttons this window offers now (bit i: button i): 0 and 4 while their
    // services are there.
    quint8 BotonesDisponibles() const;
    void Activada() override;
    // 0 the documents listing on expenses, 4 the statistics on expenses; others nothing.
    void BotonPrincipal(int indice) override;
    // Only button 0 takes a row of this grid.
    bool AceptaArrastre(const QMimeData *datos, int indice) override;
    // A row dropped on button 0 lists its supplier's expenses.
    void SoltarEnBoton(const QMimeData *datos, int indice) override;

protected:
    void DefinirColumnas() override;
};

// The open window; nullptr when closed.
TVGastos *VentanaGastos();

// Registers the window: the main menu's "Gastos1", its class by name and the lookups of
// arGastos.
void RegistrarGastos();
