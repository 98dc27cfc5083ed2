// The company's EMPRESA row in a backup set: written into the descriptor by a backup, written back
// by a restore onto another company or into a new one.
//
// Every field but the first (CODIGO) travels as its text as the table engine gives it (dates
// "dd/mm/yyyy", numbers with a decimal comma, logicals "True"/"False"), the form of sets written
// on Windows too; a restore reads those texts back the same way, logicals in any case.
#pragma once

#include "backup/copia.h"
#include "backup/formato.h"

#include <QString>

namespace db {
class Table;
}

namespace resguardo {

// The texts of every field but the first of the table's current row, in field order.
QList<QPair<QString, QString>> CamposDeFila(const db::Table &tabla);
// Writes into the row being edited every field but the first that the descriptor names; the
// others keep their value. Throws db::EngineError for a text the field cannot hold.
void EscribirCamposEnFila(db::Table &tabla, const Descriptor &descriptor);

// The row of codigo in EMPRESA.DBF of the data root as descriptor fields. Throws EQuantoria when
// the company is not there, db::EngineError when the table cannot be read.
QList<QPair<QString, QString>> CamposEmpresa(const QString &raizDatos, const QString &codigo);

// The code a new company gets: the last CODIGO plus one, five digits ("00001" for none).
QString SiguienteCodigo(const QString &raizDatos);

// Writes the descriptor's fields into the row of codigo: the existing row, or a new one when
// nueva (the code must then be free). False with the reason in error when the row is missing
// (or, for a new company, taken) or cannot be written; the table is unchanged then.
bool ActualizarEmpresa(const QString &raizDatos, const Descriptor &descriptor,
                       const QString &codigo, bool nueva, QString *error);

// Completes the restores killed between their folder's swap and their row: each company folder
// holding a restore's note gets the row the note names, and loses the note. Restores and the
// program's start run it first.
void CompletarRestauraciones(const QString &raizDatos);

// The whole restore of the set of r.origen into a company: r.codigo, or a new company with the
// next code when it is empty (its folder must not exist). The set is copied and checked, takes
// the folder's place, and the row is written when the company is new or the set is another
// company's; a row that cannot be written puts everything back. codigoFinal receives the
// company's code on success.
Resultado RestaurarEmpresa(Restauracion r, QString *codigoFinal);

} // namespace resguardo
