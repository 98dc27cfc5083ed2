// Closing and reopening the program's tables: the cursors of the process, CerrarTablas and
// ReabrirTablas.
//
// The engine keeps no list of a process's cursors, so the frame does: every browse window
// registers its table, every record editor linked to a browse its own, and the data module's
// tables (DM1) are always counted. Some operations need tables closed that any window may hold
// open (packing and reindexing, restructuring, conversions, extra modules): CerrarTablas closes
// every open one of the data root whose file name is listed, remembering how each was shown;
// ReabrirTablas opens them again on the same record (also after a pack renumbered the records),
// a browse grid with the same columns, titles, widths, kinds and title colours. Calls pair: each CerrarTablas is followed by one ReabrirTablas
// before the next CerrarTablas, within one user command. Between the two the closed browses draw
// no cells. Everything runs on the GUI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

namespace db {
class Table;
}

// The most columns (shown and hidden fields) a browse may have for CerrarTablas.
inline constexpr int MaximoColumnasGuardadas = 70;
inline const QString TextoEstructuraSeguridad =
    QStringLiteral("La estructura de seguridad no cubre todos los campos existentes.\r\rEl "
                   "programa se cerrará.");

// Adds a cursor of the process with its owner (a TFicheros, a TVEditor or another object); the
// same cursor twice is kept once. The cursor leaves the list with OlvidarCursor, or when its
// owner is destroyed (OlvidarCursoresDe).
void RegistrarCursor(db::Table *tabla, QObject *propietario);
void OlvidarCursor(db::Table *tabla);
void OlvidarCursoresDe(QObject *propietario);
// The registered cursors, then the data module's.
QList<db::Table *> CursoresDelProceso();

// Closes every open cursor whose folder lies under the data root (DirRed) and whose file name,
// folded for searching (NormalizarBusqueda), equals one of the names folded the same way; a list
// of one empty name closes every one. A browse's grid is saved first and its cells stop being
// drawn. A browse with more than 70 fields cannot be saved: TextoEstructuraSeguridad is thrown
// as EFinPrograma before anything is closed.
void CerrarTablas(const QStringList &nombres);
// Reopens what CerrarTablas closed, last closed first, each browse with its saved grid (a saved
// field the table no longer has is dropped). Each cursor goes back to its record, found by what a
// pack does not change: the key of its active tag and its place among the records of equal key
// (in record-number order, by its position among the live records). A record gone meanwhile
// leaves the cursor on the record that followed it (the last when none did); of fewer records of
// its key, on the last of them. A cursor closed in the middle of a change goes back to its record
// number. A table that fails to reopen stops it with its error; those not yet reopened stay
// closed. The list is emptied either way, then every open browse grid reads its rows again.
void ReabrirTablas();
// How many cursors CerrarTablas closed that are not reopened yet.
int TablasCerradas();

// Closes and reopens every other open cursor of the process on the same file as the table, so
// that the windows that show it see a record just inserted (the frame's ReabrirVistasTabla).
void ReabrirVistasDe(const db::Table &tabla);
