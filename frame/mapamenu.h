// The main menu of Quantoria: every option of the suite, in the order the user sees it.
//
// One row per item: the menu it belongs to, its object name (the name under which its window or
// action is registered, frame/lanzadores.h), caption, shortcut, when it is enabled, how it opens
// its window and whether it is recorded for "Repetir la última opción". The main window builds its
// menu bar from these rows and nothing else, so the map is read in one place.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// How an item opens what it opens.
enum class TComoAbre {
    Ventana, // a browse window (one per class, an MDI child); not recorded
    Dialogo, // an option window made once and kept until the program ends, shown modally; recorded
    Modal, // a modal window made for this use and released on return
    Accion, // the action of the row
    Propia, // an action of the main window itself
};

// When an item is enabled (besides having something registered, for the items of other units).
enum class THabilitacion {
    Siempre,
    Empresa, // once the first company of the program's run has been opened
    EmpresaSinRE, // the same, and not for a company under the equivalence-surcharge regime
    Impresora, // with at least one printer installed
    Repeticion, // while an option is recorded
    Portapapeles, // by the state of the active browse window and the clipboard
    VentanaActiva, // with an active MDI child
    CuentaActiva, // while a bank-account window is the active MDI child
    Nunca, // no content exists for it
};

// When an item is shown.
enum class TVisibilidad {
    Siempre,
    Lotes, // while batches are in use
    TallasOColores, // as TVQN::AjustarMenus decides
};

struct TOpcionMenu {
    QString Nombre; // object name; empty for a separator
    QString Titulo;
    QKeySequence Atajo;
    THabilitacion Habilitacion = THabilitacion::Siempre;
    TComoAbre Como = TComoAbre::Accion;
    bool Registra = false; // recorded for repetition when it ran
    bool PropietarioPrincipal = false; // a modal window owned by the main window (else the program)
    TVisibilidad Visibilidad = TVisibilidad::Siempre;
    QList<TOpcionMenu> Submenu; // the items of a submenu (this row is then its title)
};

struct TMenuPrincipal {
    QString Nombre; // object name of the menu ("Fichero1")
    QString Titulo;
    QList<TOpcionMenu> Opciones;
};

// The menus of the menu bar, left to right, with every item. "Extras" is empty (the extra-module
// manager fills it) and "&Ventana" ends with its separator (the activities follow it when a
// company opens). The accounting program's item "Su&mavel" stands apart (TVQN::BuscarSumavel).
const QList<TMenuPrincipal> &MapaMenu();

// The row of an item by its object name, searched through menus and submenus; nullptr when none.
const TOpcionMenu *OpcionMenu(const QString &nombre);

// The object names of the browse-window items in the order of the files toolbar and of the window
// numbers 1..12 ("Empresas1" ... "Bienes1").
const QStringList &OpcionesFicheros();
// The article-listing items in the order of the pages of their dialog (0, 1, 2).
const QStringList &OpcionesListadosArticulos();
