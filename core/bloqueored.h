// Unit basico: writes that are safe between workstations sharing the data root.
//
// Record-lock wait: EditarConEspera puts a table into edit mode, waiting while another workstation
// (or another cursor) holds the record's lock. The wait shows a notice with a "Cancelar" button
// and pauses briefly between attempts; nothing else of the program runs meanwhile. A cancelled
// wait throws db::EngineError RecordLocked (10241) to the caller, so its group of writes rolls
// back; without a cancel the wait lasts until the record is free.
//
// Network lock: the lock of a table is the engine's record lock on its row of RED.DBF in DirRed
// (one row per table ever locked, added on first use, never deleted). The process keeps one RED
// cursor, so it holds at most one network lock: taking another releases the first. The engine's
// locks die with the process, so a workstation that crashes never leaves a table locked.
//
// Everything runs on the GUI thread.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace db {
class Table;
}

// ---- The wait for a locked record ----

// What the user sees while a record-lock wait lasts. One object per wait: made when the first
// attempt finds the record locked, destroyed (and hidden) when the wait ends in any way.
class TEsperaBloqueo {
public:
    virtual ~TEsperaBloqueo() = default;
    // Shows the notice for the table that waits (its file name).
    virtual void Mostrar(const QString &tabla) = 0;
    // Pauses up to ms milliseconds between two attempts, taking only the notice's own input.
    // True when the user cancelled the wait.
    virtual bool Pausa(int ms) = 0;
};

// Makes the notice of a wait. The default makes the modal box (core/ventanaespera.h) when the
// program has a QApplication, and otherwise a plain pause that never cancels.
using TFabricaEspera = std::function<std::unique_ptr<TEsperaBloqueo>()>;
// Installs the maker (empty: the default again) and returns the previous one.
TFabricaEspera FijarFabricaEspera(TFabricaEspera fabrica);

// The notice's texts: the table's line and the waiting line.
QString TextoRegistroBloqueado(const QString &tabla);
inline const QString TextoEsperandoDesbloqueo = QStringLiteral("Esperando desbloqueo...");
// The text of the engine error thrown when the user cancels a wait.
QString TextoEsperaCancelada(const QString &tabla);

// Runs intentar until it returns without throwing RecordLocked; any other exception propagates at
// once. From the first refusal on, the notice for tabla is shown and the attempts are spaced by
// short pauses. Throws db::EngineError RecordLocked (TextoEsperaCancelada) when the user cancels.
void EsperarDesbloqueo(const QString &tabla, const std::function<void()> &intentar);

// Puts the table into edit mode on its current record, waiting as long as another workstation
// holds its lock. Other engine errors (a deleted record, a damaged file) reach the caller unchanged.
void EditarConEspera(db::Table &tabla);
// EditarConEspera, then deletes the current record.
void BorrarConEspera(db::Table &tabla);

// ---- The network lock of a table ----

// The name of a table's lock row: the company code of its folder (the digits of the folder's last
// name when it is only digits; empty otherwise, as for the tables of the data root), "\" and the
// table's file name in upper case with its extension (".DBF" when it has none). Folder
// "<root>/00017/" and table "ingreso1" give "00017\INGRESO1.DBF"; EMPRESA of the root gives
// "\EMPRESA.DBF".
QString NombreBloqueo(const db::Table &tabla);

// Takes the network lock of the table, waiting while another workstation holds it; releases the
// lock this process held before. The first call opens RED.DBF in DirRed, creating it when missing.
// Throws db::EngineError when RED cannot be created or opened, or when the wait is cancelled.
void BloquearEnRed(const db::Table &tabla);
// Releases the network lock of the process; nothing when none is held.
void DesbloquearRed();
// True while this process holds a network lock.
bool HayBloqueoRed();

// Posts the table (in insert or edit mode) and flushes it under its network lock. When the post
// or the flush fails the lock is released and the failure propagates; the table stays in insert
// or edit mode so the record can be corrected and posted again.
void GrabarConBloqueo(db::Table &tabla);

// Closes the process's RED cursor (releasing any lock); the next lock opens it again on the DirRed
// of that moment. Called when the program ends.
void LiberarTablaRed();

// ---- Other views of a table ----

// Closes and reopens every open view of the table so that the windows showing it see a record
// just inserted. The frame installs the reopening of its windows; returns the previous hook.
using TReabrirVistas = std::function<void(const db::Table &tabla)>;
TReabrirVistas FijarReabrirVistas(TReabrirVistas reabrir);
void ReabrirVistasTabla(const db::Table &tabla);
