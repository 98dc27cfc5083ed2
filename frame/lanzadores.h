// What the main menu's items open: the windows and actions other units register by item name.
//
// The main menu (frame/mapamenu.h) lists every option of the suite. The window or action behind an
// item belongs to the unit that builds it; that unit registers it here under the item's name
// before the main window is made (or at any later time: the main window reads this registry each
// time it updates its menus). An item with nothing registered stays visible and disabled, so no
// option pretends to work.
//
// Which registration fits an item depends on how the item opens (TComoAbre, frame/mapamenu.h):
// browse windows and plain actions register an action; option windows kept until the program
// ends and modal windows made for each use register the maker of their window. Everything runs on
// the GUI thread.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class QWidget;
class TVQN;

// Does what the item does. The result says whether the option ran: when it did, the main window
// records the item for "Repetir la última opción" if its row of the menu map records it (a
// tax-form request that found no library returns false, and the repetition keeps its item).
using TAccionMenu = std::function<bool(QAction *item)>;
// Makes the window of an option; the main window owns it (parent) and shows it modally.
using TFabricaDialogo = std::function<QDialog *(QWidget *propietario)>;

struct TLanzador {
    TAccionMenu Accion;
    TFabricaDialogo Dialogo;
    explicit operator bool() const { return Accion || Dialogo; }
};

// Registers the action or the window maker of an item (its object name, "Articulos1"), replacing
// what was registered before; an empty lanzador removes it. Returns what was there.
TLanzador RegistrarLanzador(const QString &item, TLanzador lanzador);
inline TLanzador RegistrarAccion(const QString &item, TAccionMenu accion)
{
    return RegistrarLanzador(item, TLanzador{std::move(accion), {}});
}
inline TLanzador RegistrarDialogo(const QString &item, TFabricaDialogo fabrica)
{
    return RegistrarLanzador(item, TLanzador{{}, std::move(fabrica)});
}
// What is registered for the item; empty when nothing.
TLanzador Lanzador(const QString &item);
// The items with something registered, in name order.
QStringList ItemsRegistrados();

// Calls of the start-up and of the main window that other units fill in. Each is optional.
struct TEnlacesPrincipal {
    // With no company at all, the welcome message that says how to create one (companies window).
    std::function<void()> BienvenidaSinEmpresas;
    // Prints the current document of a document browse window (window number 6..9, as
    // NumeroVentana gives it) with the stamp 0 "Original", 1 "Copia", 2 "Duplicado".
    std::function<void(QWidget *ventana, int numero, int sello)> ImprimirConSello;
    // After the companies window opened another company: the warning about the delivery notes
    // due for invoicing.
    std::function<void()> AvisarAlbaranesPendientes;
    // When "Enviar al salir" is on, offers to send the pending e-mail as the program closes.
    std::function<void()> EnviarCorreoAlSalir;
    // The code of the companies window's current record while no company is open (the backup
    // launcher's company); empty when that window is closed.
    std::function<QString()> EmpresaDeVentana;
};
TEnlacesPrincipal &EnlacesPrincipal();

// Keeps the registry and the links as they were and puts them back at the end (tests).
class GuardaLanzadores {
public:
    GuardaLanzadores();
    ~GuardaLanzadores();
    GuardaLanzadores(const GuardaLanzadores &) = delete;
    GuardaLanzadores &operator=(const GuardaLanzadores &) = delete;

private:
    struct Copia;
    Copia *copia_;
};
