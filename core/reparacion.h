// Unit basico: repair of a damaged production index, and going to a record by its number.
//
// A table whose production index (.mdx) the engine finds damaged, missing or out of date cannot
// be opened. RegenerarMDX rebuilds the table and its index from the table's records and the
// empty template in the data root, holding the table for exclusive use from start to end, and
// replaces the table's own two files together only once the new pair is complete: any failure
// leaves the table as it was.
//
// RepararIndiceDeclarado does without templates: the tags come from the layout the program
// declares for the table (EstructuraDeclarada, core/estructuras.h), and only the index is built
// again from the records, so whatever fields the table has keep their values. Opening a company
// (PrepararTablasEmpresa) and optimising it run it over every table.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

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

// How the repair of a table's index from its declared layout ended.
enum class TReparacionIndice {
    Sano, // the index serves the table with every declared tag: nothing was done
    Reparado, // built again from the records
    SinDeclarar, // no layout declares tags for the table: left as it was
};

// Records read of those to read by a rebuild (first 0, last the total).
using TProgresoIndice = std::function<void(quint64 hechos, quint64 total)>;
// The same for the table in hand of several.
using TProgresoTablas = std::function<void(const QString &fichero, quint64 hechos, quint64 total)>;

// True for a rebuild that reads enough records for its progress to be shown.
bool ReconstruccionLarga(quint64 lecturas);

// Makes the index of the table fichero in carpeta serve it with every tag its declared layout
// names. An index that is missing, empty, damaged, short of the table's records or lacking a
// declared tag is built again from the records, holding the table for exclusive use: with the tags
// it had when its file still reads, and the declared ones it lacks (those the table's fields can
// take); the records are not touched. A sound index is only looked at, without any hold.
// Throws db::EngineError: FileInUse when the index needs the repair and another workstation has
// the table open (it is left as it was), and the errors of reading and writing it.
TReparacionIndice RepararIndiceDeclarado(const QString &carpeta, const QString &fichero,
                                         const TProgresoIndice &progreso = {});

// RepararIndiceDeclarado over every table of the company folder DirDatos that a layout declares,
// in name order. A table that cannot be repaired (in use elsewhere, unreadable) gets RegenerarMDX's
// box for an engine error and the others are still repaired. Never throws an engine error.
void RepararIndicesEmpresa(const TProgresoTablas &progreso = {});

// RegenerarMDX's box for an engine error: "Imposible regenerar fichero índice MDX de ...".
QString TextoErrorRegeneracion(const QString &fichero, int codigo, const QString &mensaje);
