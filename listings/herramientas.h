// Unit Herramientas: the bulk changes of master records that the main menu offers: a commission
// for the articles of a supplier and a family, an agent for the customers of a route, and every
// stock set to zero. The dialogs are in listings/vherramientas.h.
//
// Each run sets fixed values, so it writes records whole and many to a group of writes (an article
// with its size-and-colour and batch rows), taking them in code order as every writer of articles
// does, so it never waits for ever on a workstation storing a document. A failure, a wait the
// user cancelled (db::EngineError RecordLocked) or a killed process leaves each record whole and
// the groups before it done; running again finishes the rest. A record held by another
// workstation is waited for (EditarConEspera), never skipped. Everything runs on the GUI thread.
#pragma once

#include <QString>

#include <optional>

// Records written per group of writes: one sync for many records.
inline constexpr int RegistrosPorGrupo = 250;

// ---- Commissions of articles ----

struct TSeleccionComision {
    bool UnProveedor = false;
    QString Proveedor; // the supplier's NOMBRE as typed
    bool UnaFamilia = false;
    QString Familia; // as typed; its first 14 characters count
    // 0 all articles, 1 one supplier or one family, 2 both.
    int Modo() const { return int(UnProveedor) + int(UnaFamilia); }
};

// The question asked before the commissions are set.
QString PreguntaComision(double porcentaje, const TSeleccionComision &seleccion);

// Sets COMISION of the selected articles of ARTICULO in DirDatos to the percentage. The supplier
// and the family are compared folded (NormalizarBusqueda), so "frutas" finds "FRUTAS" and
// "Frútas". Returns the number of articles selected (0: nothing written).
int AsignarComisiones(double porcentaje, const TSeleccionComision &seleccion);

// ---- Agents of the customers of a route ----

// The agent of the code (left-padded with "0" to three) in AGENTE of DirDatos: its NOMBRE and
// COMISION; nothing when no agent has it or the table is missing.
struct TAgente {
    QString Codigo, Nombre;
    double Comision = 0;
};
std::optional<TAgente> BuscarAgente(const QString &codigo);

// Gives every customer of CLIENTE whose RUTA folded equals the route's first 20 characters folded
// the agent's code and, when given, the commission. Returns the number of customers changed.
int AsignarAgenteRuta(const QString &ruta, const QString &agente, std::optional<double> comision);

// ---- Stock to zero ----

// STOCK := 0 for every article, and for every non-empty STOCK of its size-and-colour rows (sizes
// or colours in use) and batch rows (batches in use); empty rows stay empty. Through DM1's stock
// tables, which it opens and closes (refreshing the articles browse). `porGrupo` articles go to
// a group of writes. Returns the articles set.
int PonerStockACero(int porGrupo = RegistrosPorGrupo);
