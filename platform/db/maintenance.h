// Maintenance of whole tables: pack, index regeneration, emptying, batch append, rename, delete.
//
// Each operation takes the table for exclusive use (ExclusiveUse: FileInUse, 10243, when anyone
// else has it open) and builds the new table and index in a work folder beside it; they replace
// the old pair together or not at all (fileswap.h). A failure at any point, a full disk or a
// crash, leaves the old table and index as they were, usable.
//
// A damaged, missing or out-of-date production index shows when the table is opened (8961, 8965,
// 12034, and 9997 for a missing tag); isIndexError() tells those codes apart, and rebuildIndex()
// makes a new index from the table's records without reading the old one.
#pragma once

#include "platform/db/exclusiveuse.h"
#include "platform/db/layout.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace db {

// True for the engine codes of a damaged, missing or out-of-date production index.
bool isIndexError(int code);

// The fields of a table and the tags of its production index (none without one). Throws the
// index's error when it cannot be read, TableNotFound.
TableLayout readLayout(const QString &folder, const QString &name);

// Removes the deleted records; the index tags are built again from the remaining records.
// Throws TableNotFound, FileInUse, the index errors, WriteError.
void packTable(const QString &folder, const QString &name);

// Builds every tag of the table's production index again from its records (the tags as the index
// declares them). Throws the index errors when the old index cannot be read; then rebuildIndex.
void regenerateIndexes(const QString &folder, const QString &name);

// Replaces the production index by one with these tags built from the table's records (no tags:
// the table is left without an index). The old index is not read, so it may be damaged or missing.
// Throws InvalidParameter for a bad tag.
void rebuildIndex(const QString &folder, const QString &name, const QList<IndexDef> &tags);

// How far a long operation has gone: records read of those it reads in all (a table's records
// once for each tag it builds, and once more when the table file is written again). Told now and
// then, first with done 0 and last with done == total, on the caller's thread.
using Progress = std::function<void(quint64 done, quint64 total)>;

// rebuildIndex for a table this process holds already, so that a repair looks at the index and
// rebuilds it under one hold. progress, when given, follows the records read. A table whose
// header names no index is written again (all its records, deleted ones too) to name the new one.
void rebuildIndex(ExclusiveUse &use, const QList<IndexDef> &tags, const Progress &progress = {});

// What the production index of a held table is worth to a repair.
struct IndexHealth {
    // The index serves the table: the header names one, its file is there and reads, and no tag
    // holds fewer entries than the table has live records (an empty table's index copied beside
    // a full one).
    bool usable = false;
    // The tags of an index file that reads, usable or not; empty when there is none or it does
    // not read.
    QList<IndexDef> tags;
    // The table's fields, for the tags a repair may add (tagFits).
    QList<FieldDef> fields;
};
// Reads what it needs of the index without changing anything; an index that does not read is not
// usable (never an index error). Throws ReadError when the table cannot be read.
IndexHealth inspectIndex(ExclusiveUse &use);

// True when the tag's key expression can be built on these fields (every field it names is there,
// with a type the expression takes).
bool tagFits(const IndexDef &tag, const QList<FieldDef> &fields);

// Removes every record; the index keeps its tags, empty.
void emptyTable(const QString &folder, const QString &name);

// Appends the live records of the source table to the destination table, fields matched by name
// (a destination field the source lacks stays blank) and converted to the destination's type and
// width. All records or none. Returns how many were appended. The destination is held for
// exclusive use; the source is only read. Throws ValueOutOfRange for a number that does not fit
// its destination field, and what the open and the write throw.
quint32 appendRecords(const QString &sourceFolder, const QString &sourceName, const QString &folder,
                      const QString &name);

// Renames the table and its production index; the table name stored in the index follows. The new
// file name is the new name in upper case with ".DBF". Throws TableExists, InvalidFileName.
void renameTable(const QString &folder, const QString &name, const QString &newName);

// How renameTable spells the new file name.
enum class NameCase {
    Upper, // the new name in upper case with ".DBF" (the engine's own files)
    AsGiven, // the new name as given with ".DBF" and ".MDX": a name the user typed ("_Caja.DBF")
};
// renameTable with the new file name spelt as `nameCase` says. A table already there under the
// new name in any letter case (other than the renamed one itself) is refused with TableExists.
void renameTable(const QString &folder, const QString &name, const QString &newName,
                 NameCase nameCase);

// Deletes the table file and its index together. Throws TableNotFound, FileInUse.
void dropTable(const QString &folder, const QString &name);

// The same for a table this process holds for exclusive use, so no other opener comes between
// the holder's last step and the deletion. The use is spent afterwards: release it before the
// name is used again. Throws WriteError, FileNoAccess; the table is then still there.
void dropTable(ExclusiveUse &use);

// Replaces the table held by use with the complete table at newTablePath and its production
// index (none: the held table loses its index), together or not at all. The new files are copied
// and stay where they are. The held table keeps its file names. Throws TableNotFound for a missing new table, WriteError, FileNoAccess.
void installTable(ExclusiveUse &use, const QString &newTablePath);

// Appends bytes to the end of the file at path (made when missing) and syncs it before returning,
// through the engine's file layer, so that a side file kept beside tables (a list a maintenance
// run leaves) is written as durably as they are and fails where a test's WriteFault says. Throws
// WriteError, FileNoAccess; what was written before the failure may stay at the end.
void appendToFile(const QString &path, const QByteArray &bytes);

// Writes the table name stored in the header of the production index at mdxPath (bytes 4..19,
// at most 16 characters).
void writeIndexTableName(const QString &mdxPath, const QString &name);

// The table name stored in the production index file at mdxPath and its tags, read with the
// fields of its table (the index of a template kept under another file name too). Throws
// TableNotFound when there is no such file, the index errors when it cannot be read.
struct IndexFileContents {
    QString tableName;
    QList<IndexDef> tags;
};
IndexFileContents readIndexFile(const QString &mdxPath, const QList<FieldDef> &fields);

// Fits the header of the table file at tablePath to its bytes: the record count becomes the whole
// records the file holds past the header (the end-of-file mark not counted) and the
// production-index flag is cleared, so a copy whose index is gone opens as a table without one.
// For a copy nobody has open (in a work folder). Throws TableNotFound, FileNoAccess, TableCorrupt
// for a file shorter than a header, WriteError.
void fitHeaderToFile(const QString &tablePath);

} // namespace db
