// The master and document files that lookup buttons serve, and the windows that pick from them.
//
// TArchivo names a file a lookup button opens: agents, articles, customers, suppliers, expense
// concepts and the current activity's document tables. Each file but the concepts has a browse
// window that picks a record of it; the units of those windows register them here when they
// start, so the lookups of the core reach them without depending on them. A file whose window is
// not registered has no picker: its lookups say so and its buttons stay disabled. GUI thread only.
#pragma once

#include <QString>

#include <functional>

namespace db {
class Table;
}

enum TArchivo {
    arAgentes = 0,
    arArticulos = 1,
    arClientes = 2,
    arProveedores = 3,
    arConceptos = 4,
    arIngresos = 5,
    arAlbaranes = 6,
    arPresupuestos = 7,
    arMostradores = 8,
    arGastos = 9,
    arPedidos = 10,
};
inline constexpr int NumeroArchivos = 11;

// The file's name, also that of the button's glyph: "AGENTE", "ARTICULO", "CLIENTE", "PROVEEDO",
// "CONCEPTO", and for the per-activity document tables "_INGRESO", "_ALBARAN", "_PRESUPU",
// "_MOSTRAD", "_GASTOS", "_PEDIDOS".
QString NombreArchivo(TArchivo archivo);

// The table file in DirDatos: the name and ".DBF", a per-activity name without its "_" and with
// DigitoActividad ("INGRESO1.DBF").
QString FicheroArchivo(TArchivo archivo);

// True for the per-activity document tables (names beginning with "_").
bool ArchivoDeActividad(TArchivo archivo);

// What the lookups need of a browse window that picks a record of its table.
class TVentanaElegir {
public:
    virtual ~TVentanaElegir() = default;

    // Shows the window modally with the text in its search edit (1 the code band, 2 the name
    // band), searched as the user would type it. True when the user chose a record: it is then
    // the current record of TablaFichero(). The window stays open afterwards.
    virtual bool ElegirRegistro(int edit, const QString &texto) = 0;
    // Sends the window behind the other windows of the main window.
    virtual void Relegar() = 0;
    // The window's table, open; its current record is the chosen or current one.
    virtual db::Table &TablaFichero() = 0;
};

// How the lookups reach the one window of a file.
struct TClaseVentanaFichero {
    // Opens the window, or brings it forward when open; nullptr when it cannot be opened (the
    // reason already shown to the user).
    std::function<TVentanaElegir *()> Abrir;
    // The window when it is open; nullptr otherwise.
    std::function<TVentanaElegir *()> Abierta;
};

// Registers the window of a file, replacing any registered before; an entry without Abrir
// removes the registration. Returns the entry replaced (without Abrir when there was none).
TClaseVentanaFichero RegistrarVentanaFichero(TArchivo archivo, TClaseVentanaFichero clase);
// The registered window of a file; nullptr when none is (always for arConceptos).
const TClaseVentanaFichero *ClaseVentanaFichero(TArchivo archivo);

// The text shown when a file has no window to pick from.
QString TextoSinVentanaFichero();
