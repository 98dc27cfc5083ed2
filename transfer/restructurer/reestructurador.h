// Unit Reestructurador: changing the fields and tags of an existing table in place, keeping its
// rows.
//
// A restructure is always the same sequence on a table component with its folder and file name
// set: LeerEstructura (which opens it and reserves room for the fields and tags to add), any
// number of ModificarCampo, BorrarCampo, InsertarCampo and AgregarIndice, and Reestructurar, which
// closes the table and has the engine rewrite it. One pending restructure exists per process.
//
// Positions: ModificarCampo and BorrarCampo address a field by its position in the table as
// opened, while InsertarCampo shifts the descriptors behind its position; so modify or drop a
// field before inserting at or before its position, and of two fields to drop the later first.
//
// Every failure raises db::EngineError with the engine's message; the pending restructure is then
// abandoned. The table is unchanged when Reestructurar fails.
#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Field;
class Table;
} // namespace db

// Physical dBASE field types as the restructure descriptors carry them.
inline constexpr quint16 fldDBCHAR = 513; // character: width = characters
inline constexpr quint16 fldDBNUM = 514; // numeric: width = digits, decimals
inline constexpr quint16 fldDBBOOL = 516; // logical: width 1
inline constexpr quint16 fldDBDATE = 517; // date: width 8
inline constexpr quint16 fldDBFLOAT = 518; // float: width = digits, decimals

// Opens the table and starts a pending restructure with its fields and tags, every one kept,
// and room for extraFields new fields and extraIndexes new tags.
void LeerEstructura(db::Table &tabla, quint16 extraFields, quint16 extraIndexes);

// Changes the field's name (unless empty), type, width and decimals (each unless zero).
void ModificarCampo(const db::Field &campo, const QString &nombre, quint16 tipo, quint16 ancho,
                    quint8 decimales);

// Drops the field: the later descriptors move up one place.
void BorrarCampo(const db::Field &campo);

// Inserts a new, empty field at position (1 = first); the descriptors from there move one place
// on. Room must have been reserved by LeerEstructura.
void InsertarCampo(quint16 posicion, const QString &nombre, quint16 tipo, quint16 ancho,
                   quint8 decimales);

// Adds a tag named tagName indexing the field of that name (fieldNumber and keyType are those of
// the field; indexFile is the table's ".MDX"). Room must have been reserved.
void AgregarIndice(const QString &indexFile, const QString &tagName, quint16 fieldNumber,
                   quint16 keyType);

// Closes the table and rewrites it with the pending layout: kept fields keep their data, modified
// ones are converted, new ones are empty, dropped ones disappear, new tags are built and kept from
// then on. Ends the pending restructure, also on failure.
void Reestructurar(db::Table &tabla);
