// The size, colour and batch key fields of the document lines tables (CONTENI + activity digit):
// CTC while sizes or colours are in use, LOTE and CADUCIDAD while batches are. They are added to
// an existing lines table when the company switches the feature on, and to a lines table created
// from its template for a company that already uses it.
//
// Adding is two steps: the table restructurer (transfer/restructurer/reestructurador.h) rewrites
// the table with the new, empty fields, then every row still blank is filled with the generic
// key. A run cut short at any point (a crash, a killed process, a full disk) is finished by the
// next one: a table that has the field is not restructured again, and only its rows still blank
// are filled; nothing else is rewritten. The restructure needs the table to itself (the engine
// refuses with "in use", FileInUse/10243, while another workstation has it open); the filling
// waits for a record that another workstation holds (EditarConEspera) and writes in groups of a
// few hundred rows (joining the caller's group of writes on the folder, when it holds one).
#pragma once

#include "core/dm1.h"

namespace db {
class Table;
}

// Adds CTC (character 25, after the last field) when the table lacks it, and fills every row whose
// CTC is blank with its CODIGO blank-padded to 14 followed by "###########" (generic size and
// colour). The table comes with its folder and file name set, open or closed, and is left open.
// Throws db::EngineError as the restructure and the posts do (RecordLocked when the user gives up
// a wait); what was done stays done and the next call goes on from there.
void AgregarCampoCTC(db::Table &lineas);

// The same for LOTE (character 10) and CADUCIDAD (date) after the last field: every row whose
// LOTE is blank and CADUCIDAD empty gets the generic batch "AA-0000" expiring on 01/01/1000.
void AgregarCamposLote(db::Table &lineas);

// The routines of this unit and of core/tallasycolores.h that the data module calls
// (TDM1::Enlace).
TEnlaceTallasLotes EnlaceTallasLotes();
