// Sorting the records a cursor sees into a new table.
//
// The records visible through an open cursor (its active tag's range and its filters applied) are
// written, sorted by the given fields, to a new table file with the same fields and no index; the
// source is not changed and the cursor keeps its place. The sort is stable: records equal on
// every sort field (duplicates) are all kept, in the order the cursor walks them. The new file is
// the caller's to open and delete.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace db {

class Table;

struct SortField {
    int field = 0; // position in the table, from 0
    bool caseInsensitive = true; // texts compared without regard to case
};

// Text fields compare in Spanish dictionary order (keyorder.h): without regard to case (and to
// accents) when asked, else those decide ties; numbers as numbers, dates by date, logicals false
// before true; a blank sorts first. Returns the number of records written. Throws FieldNotFound for
// a bad position, TableExists when destPath exists, TableClosed, WriteError (nothing is left at
// destPath then).
quint32 sortTable(Table &source, const QList<SortField> &fields, const QString &destPath);

// Compares two texts as a tag of character keys orders them on its first level (case and accents
// ignored, Ñ after N, blanks before digits before letters): <0, 0 or >0. The texts are taken in
// Windows-1252, the shorter one padded with blanks, as keys of one length are. For checks such as
// "Desde" not past "Hasta" that must agree with a walk of the tag.
int compareTextPrimary(const QString &a, const QString &b);

// The same order on both levels, as a character tag of `width` bytes walks its keys: case and
// accents first ignored, then the bytes decide. Each text is taken in Windows-1252 (a character
// it cannot hold as "?"), cut or blank-padded to the width. <0, 0 or >0; 0 only for the same key.
int compareTextKeys(const QString &a, const QString &b, int width);

// A byte string whose memcmp order is compareTextKeys' order for that width (equal keys give
// equal strings): for sorting many names into the tag's order at once. 2 × width bytes.
QByteArray textSortKey(const QString &text, int width);

} // namespace db
