// Unit basico: repair of a damaged production index, and going to a record by its number.
//
// A table whose production index (.mdx) the engine finds damaged, missing or out of date cannot
// be opened. RegenerarMDX rebuilds the table and its index from the table's records and the
// empty template in the data root, holding the table for exclusive use from start to end, and
// replaces the table's own two files together only once the new pair is complete: any failure
// leaves the table as it was.
#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Table;
}

// True for the engine codes of a damaged, missing or out-of-date index: 8961, 8965, 9997, 12034.
bool EsErrorIndice(int codigo);

// Moves the cursor to the record with that physical number; true when it is then the current one
// (false for a number outside the table or a deleted record).
bool IrARegistro(db::Table &tabla, quint32 registro);

// Rebuilds the production index of the table fichero in carpeta (or of tabla, whose names are
// then used; an open tabla is closed first). Warns first, then: copies the table into a work
// folder "_BorrameNNN", recounts its records from the file size, packs it, drops the records whose
// fields are all empty, fills a new table from the template ("<base>._BF" and "._DX" in DirRed,
// any letter case) with them and replaces the table and its index together. Every ending removes
// the work folder and reports once; true on success. When another workstation has the table open
// it reports the engine's "in use" error and changes nothing.
bool RegenerarMDX(db::Table *tabla, const QString &fichero, const QString &carpeta);
