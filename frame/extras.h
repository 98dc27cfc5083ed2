// Unit Extras: the extra modules, libraries made apart that add options to the menu "Extras".
//
// At start-up TExtras loads every ".so" of the folder registered under ClaveExtras (no value: no
// search; only that folder is ever loaded from), asks each library to describe itself and its
// options through the three entry points of frame/moduloextra.h, builds the menu and runs a
// module's automatic option. Choosing an option fills a context record (LlenarContextoExtra)
// with the program's folders, the open company and the four host services, and calls the module.
// A non-resident module is loaded for each call and unloaded after it.
//
// Failures: a library that cannot be loaded or lacks an entry point, and a module that says it
// is inactive, are skipped silently. An exception from a module while the modules are loaded
// stops the loading (those loaded keep their menus) and is shown in the start error box; one
// from an option is shown in the execution error box and the program goes on. Everything runs
// on the GUI thread.
#pragma once

#include "frame/moduloextra.h"
#include "frame/tipofichero.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QUrl;
class QWidget;
class TExtras;

// Short strings of the records: a length byte and Windows-1252 text in a field of `tamano` bytes
// (the text cut to tamano - 1 bytes; characters outside the code page become "?").
void EscribirCadenaCorta(uint8_t *campo, int tamano, const QString &texto);
QString LeerCadenaCorta(const uint8_t *campo);

// One option of a module.
class TOpcionExtra {
public:
    TOpcionExtra(); // kind 0, no shortcut, parent -1
    RegistroOpcionExtra Registro;
    QString Titulo() const { return LeerCadenaCorta(Registro.Titulo); }
    QAction *Item() const { return static_cast<QAction *>(Registro.Item); }
};

// One module library: its description and options.
class TDatosExtra {
public:
    // Presets the description, loads the library and asks it to describe itself and its options
    // (see the header); a non-resident module is unloaded afterwards. Throws what the module
    // throws while describing itself.
    explicit TDatosExtra(const QString &ruta, QWidget *principal = nullptr);
    ~TDatosExtra();
    TDatosExtra(const TDatosExtra &) = delete;
    TDatosExtra &operator=(const TDatosExtra &) = delete;

    // Loads the library when it is not loaded and binds its three entry points by name; a
    // library lacking one is unloaded. True when loaded.
    bool Cargar();
    bool Enlazar();
    // Unloads the library; the entry addresses stay and are bound again at the next load.
    void Descargar();
    // Runs the option (the click of its item): loads when needed, fills a context, calls the
    // module, shows an exception in the execution box; a non-resident module is unloaded after.
    // A library that cannot be loaded again is reported as an error of the option.
    void EjecutarOpcion(TOpcionExtra *opcion);
    // Runs the automatic option, when there is one; exceptions reach the caller.
    void EjecutarAutomatica();
    // Opens the module's help: the library's path with ".pdf" (any letter case) to the desktop;
    // when there is none, says so with the module's name.
    void MostrarAyuda();

    QString Nombre() const { return LeerCadenaCorta(Registro.Nombre); }
    QString Version() const { return LeerCadenaCorta(Registro.Version); }
    QString Ruta() const { return ruta_; }
    bool Cargada() const { return Registro.Cargada != 0; }

    RegistroDatosExtra Registro;
    QList<TOpcionExtra *> Opciones;

private:
    void Llamar(int indice); // fills a context and calls the module's option
    QString ruta_;
    QWidget *principal_;
};

// The texts of the boxes.
QString TextoErrorInicio(const QString &modulo, const QString &fichero, const QString &error);
QString TextoErrorEjecucion(const QString &modulo, const QString &fichero, const QString &opcion,
                            const QString &error);
QString TextoAyudaNoEncontrada(const QString &modulo);

class TExtras : public QObject {
    Q_OBJECT
public:
    // Loads the modules of `carpeta` (by default the registered folder; empty: none) into the
    // menu `menuExtras` of the main window `principal` (either may be null in tests), as the
    // header says. Never throws: a module's exception is shown in the start error box.
    TExtras(QWidget *principal, QMenu *menuExtras, std::optional<QString> carpeta = {});
    ~TExtras() override;

    // Builds the module's item and its options' items under "Extras".
    void CrearMenuModulo(TDatosExtra *modulo);
    // The items at the end of "Extras": the list of modules and the web page, or only the page.
    void CompletarMenu();
    // The list of loaded modules in an information box.
    void ListarModulos();
    QString TextoListaModulos() const;
    // Asks, and opens the maker's page on the extra modules.
    void InformacionWeb();

    // The first opening of a company enables the options of the modules that need one.
    void HabilitarOpcionesEmpresa();

    const QList<TDatosExtra *> &Modulos() const { return modulos_; }
    QMenu *MenuExtras() const { return menu_; }

    // The one manager of the program, made at start-up; null before and after.
    static TExtras *Instancia();

private:
    QWidget *principal_;
    QMenu *menu_;
    QList<TDatosExtra *> modulos_;
    QList<QAction *> deEmpresa_; // items disabled until a company opens
};

// The maker's web page on extra modules.
extern const QString PaginaExtras;

// Fills the context record as the module receives it: folders, company, activity, product,
// server mark, the four services, the selected activity tab and the active window.
void LlenarContextoExtra(RegistroContextoExtra &contexto);

// ---- Where the host services reach the rest of the program ----

// The pick windows a module may ask for by class name ("TVClientes") are the browse classes
// registered by name (RegistrarClaseFichero, frame/tipofichero.h): the module gets the chosen
// record's field of the edit it asked for; an unregistered class gives it false. A selector of
// its own may stand in for a class's window (tests); empty gives the window back.
void RegistrarSelectorFichero(const QString &clase, TSelectorFichero selector);
// The date picker of ElegirFecha: the control and the date shown first; nothing on Cancel. The
// default is a calendar dialog placed at the control.
using TSelectorFecha = std::function<std::optional<QDate>(QWidget *control, const QDate &inicial)>;
TSelectorFecha FijarSelectorFecha(TSelectorFecha selector);
// Opens a local file or a web page with the desktop's program, as data; returns the previous
// opener. For tests.
using TAbridorEscritorio = std::function<bool(const QUrl &)>;
TAbridorEscritorio FijarAbridorEscritorio(TAbridorEscritorio abridor);
