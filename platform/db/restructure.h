// Restructuring a table: a new list of fields and tags, every row kept.
//
// The new layout is given whole: each field either comes from a field of the table (by its name
// there, possibly with a new name, type, width or decimals) or is new and starts blank; fields of
// the table that no entry names are dropped. The tags given make the new production index (none:
// no index). Values are carried as recordconvert.h says. Deleted records are dropped on the way.
// The table is held for exclusive use and replaced, with its index, together or not at all.
#pragma once

#include "platform/db/layout.h"

#include <QList>
#include <QString>

namespace db {

struct FieldChange {
    QString from; // the field's name in the table; empty for a new field
    FieldDef def; // the field as it will be
};

// Throws TableNotFound, FileInUse, FieldNotFound for an unknown `from`, InvalidParameter for a bad
// field list (a repeated name, a bad width) or a tag that does not fit the new fields,
// ValueOutOfRange when a stored number does not fit its new width; the table is then unchanged.
void restructureTable(const QString &folder, const QString &name, const QList<FieldChange> &fields,
                      const QList<IndexDef> &tags);

} // namespace db
