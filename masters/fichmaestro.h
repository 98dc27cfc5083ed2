// Unit FichMaestro: what the browse windows of customers, suppliers and agents share.
//
// Each is a browse window (TFicheros, frame/tipofichero.h) on its master table in the company
// folder, found by code (typed codes right-aligned with zeros) and by name. The options that open
// listings, statistics and settlements are the main window's own items: a window offers them
// (its main-toolbar button and grid-menu item enabled) only while the main window has that item
// enabled, which it has once the unit that builds the option registered its launcher
// (frame/lanzadores.h). Everything runs on the GUI thread.
#pragma once

#include "core/ventanasfichero.h"
#include "frame/lanzadores.h"
#include "frame/tipofichero.h"

#include <QPointer>
#include <QString>

#include <type_traits>

class QAction;

class TFicheroMaestro : public TFicheros {
    Q_OBJECT
public:
    // Steps 1 to 4 of the browse constructor contract (frame/tipofichero.h) for the master table
    // `tabla` of DirDatos: the caption, the two search bands ("Código" by code, then by name,
    // whose drop field is `campoDrop`), not global.
    TFicheroMaestro(QWidget *propietario, const QString &titulo, const QString &tabla,
                    const QString &campoDrop);

    // The main-toolbar buttons are those of BotonesDisponibles at each activation.
    void Activada() override;

    // The main window's item of that name when it is there and enabled; nullptr otherwise.
    static QAction *OpcionPrincipal(const QString &item);
    // Runs the main window's item as a click on it would; false when it is not enabled.
    static bool PulsarOpcionPrincipal(const QString &item);
    // The main-toolbar bit of button `indice` when the main window's item is there and enabled.
    static quint8 BotonSiOpcion(int indice, const QString &item);

protected:
    // Opens the customers and suppliers listing (the main window's item) on the kind (0
    // customers, 1 suppliers) and, when not empty, from that name; nothing when the item is not
    // enabled. The listing's dialog takes them through its invokable Preparar(int, QString), so
    // this unit does not build on the listings that build on it.
    static void ListarClientesProveedores(const QString &item, int tipo, const QString &nombre);
    // The main-toolbar buttons the window offers now (bit i: button i).
    virtual quint8 BotonesDisponibles() const { return 0; }
};

// Registers a master browse class: the launcher of its "Fichero" item (opening or bringing
// forward its one window), its class by name and its file in the lookups' registry.
template <class T>
void RegistrarFicheroMaestro(const QString &item, TArchivo archivo, QPointer<T> &ventana)
{
    RegistrarAccion(item,
                    [&ventana](QAction *) { return AbrirVentanaFichero(ventana) != nullptr; });
    RegistrarClaseFichero(ventana, archivo);
}
