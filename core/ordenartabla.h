// Unit Comun: sorting the records an open table shows into a scratch table.
//
// Listings and books that need an order no index gives sort the table's current view (its range
// and filter applied) into a new table in DirLocal and read that one instead.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace db {
class Table;
}

// Sorts the records the open table shows, ascending by the fields numbered from 1 (field index +
// 1), every text field compared without regard to case, duplicates kept in the table's order,
// into a new table DirLocal + the first free eight-digit name + ".dbf", whose path goes to
// nuevoNombre. The table itself is not changed. On failure shows "Ha sido imposible ordenar el
// archivo por los campos solicitados." and gives false. The new table is the caller's to open and
// delete.
bool OrdenarTabla(db::Table &tabla, const QList<quint16> &campos, QString &nuevoNombre);
