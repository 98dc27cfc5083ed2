// Unit basico: the files of the tables.
//
// A missing company table is created by copying its empty template from the data root: the base
// name with "._bf" (the table) and "._dx" (its production index), found in any letter case. A
// per-activity table (CONTENI2, PLAZOS1) ends its base name with the activity digit and takes the
// template of its name without the digit; names that begin with "_" are bank-account tables and
// never per-activity. Also here: plain file checks and copies, and free scratch names.
#pragma once

#include "core/errores.h"

#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace db {
class Table;
}

// A file could not be read, written or copied; the text is the user's.
class EInOutError : public EQuantoria {
public:
    explicit EInOutError(const QString &mensaje) : EQuantoria(mensaje) {}
};

// ---- Plain files ----

// True when the file can be opened for reading; any failure gives false.
bool ExisteFichero(const QString &ruta);

// Copies the file byte by byte; the destination is created or replaced and appears complete or
// not at all. Throws EInOutError naming the file when the source cannot be read or the
// destination written.
void CopiarFichero(const QString &origen, const QString &destino);

// The path with a trailing "/" added when it has none.
QString IncluirBarra(const QString &ruta);

// The first of the names 00000000, 00000001, ... for which carpeta + name + "." + extension does
// not exist; empty when all are taken.
QString FicheroTemporalLibre(const QString &carpeta, const QString &extension);

// The path of the file of that name in the folder, its letter case ignored (an exact match
// first); empty when there is none.
QString BuscarFichero(const QString &carpeta, const QString &nombre);

// ---- Per-activity names ----

// True when the file name does not begin with "_" and the character before its first "." (its
// last character when it has none) is "1", "2" or "3": CONTENI3.DBF yes, _CAJA1.DBF and
// ARTICULO.DBF no.
bool EsTablaDeActividad(const QString &nombre);

// The name with the character before its first "." (its last when it has none) made the digit of
// the activity 0..2: ("CONTENI1.DBF", 2) gives "CONTENI3.DBF".
QString TablaDeActividad(const QString &nombre, int actividad);

// The activity 0..2 of a per-activity table name. REQUIRES: EsTablaDeActividad(nombre).
int ActividadDeTabla(const QString &nombre);

// Points closed tables at the folder, and a per-activity table at the current activity
// (ActividadActual). REQUIRES: every table closed (the engine refuses to rename an open one).
void AsignarTablasFormulario(const QList<db::Table *> &tablas, const QString &carpeta);

// ---- Tables from their templates ----

// The empty-database alert: asked before a missing table is started empty, with the name shown
// for its data ("FACTURAS DE INGRESOS"); answers true when the user chose to stop. The frame
// installs its alert window; without one, nothing is asked. Returns the previous hook.
using TConfirmarBDVacia = std::function<bool(const QString &nombreAMostrar)>;
TConfirmarBDVacia FijarConfirmarBDVacia(TConfirmarBDVacia confirmar);

// Creates a missing table and a missing production index from their templates in DirRed. An empty
// name means the companies table EMPRESA in DirRed; any other table lives in DirDatos. A
// per-activity name takes the template of its name without the digit; otherwise an empty
// template means the name itself. A table named with a template of another name keeps the name in
// its letter case as given ("_Caja" gives "_Caja.DBF" and "_Caja.MDX"); the others are upper case. A missing table is copied from the "._bf" template after the
// alert (unless sinAviso); a missing index is copied from the "._dx" template with the table's
// name written into it, and rebuilt from the rows when the table already had some. Returns true
// when the table was created.
// Throws EFinPrograma (core/iniprograma.h) with the message when the template is missing, and with
// an empty message when the user stops at the alert: the program ends. Throws EInOutError when a
// copy fails and db::EngineError when an existing table cannot be reindexed; an index copied then
// is removed again, and so is a table just copied, so nothing is left half done. Throws
// db::EngineError UnsafeFileSystem, before the alert and before any copy, when the folder is on a
// share the engine refuses (db::checkDataFolder).
bool CrearTablaSiFalta(const QString &nombre, bool sinAviso, const QString &nombreAMostrar,
                       const QString &plantilla = QString());

// Writes the table's name (upper case, up to 16 characters, zero-padded) into the production index
// carpeta/nombre.MDX at byte offset 4, where the index names its table: a template's index copied
// for another table must name that table. Throws EInOutError when the index cannot be written.
void CorregirNombreMDX(const QString &carpeta, const QString &nombre);
