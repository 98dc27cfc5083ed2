// Unit Comun: sorting the records an open table shows into a scratch table.
//
// Listings and books that need an order no index gives sort the table's current view (its range
// and filter applied) into a new table in DirLocal and read that one instead.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace db {
class Table;
}

// Makes a scratch table in carpeta under the first eight-digit name that no table there has in any
// letter case: crear(nombre) makes it and gives its path, which is returned. Workstations and
// program instances sharing the folder can pick the same name at once; the one whose table lands
// second gets TableExists from the engine, and is given the next free name. Throws what crear
// throws otherwise, and FileNoAccess when no name is left.
QString CrearConNombreLibre(const QString &carpeta,
                            const std::function<QString(const QString &nombre)> &crear);

// Sorts the records the open table shows, ascending by the fields numbered from 1 (field index +
// 1), every text field compared without regard to case, duplicates kept in the table's order,
// into a new table DirLocal + the first free eight-digit name + ".dbf", whose path goes to
// nuevoNombre. The table itself is not changed. On failure shows "Ha sido imposible ordenar el
// archivo por los campos solicitados." and gives false. The new table is the caller's to open and
// delete.
bool OrdenarTabla(db::Table &tabla, const QList<quint16> &campos, QString &nuevoNombre);
