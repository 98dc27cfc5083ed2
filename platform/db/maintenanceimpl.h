// Pieces shared by the maintenance operations (maintenance.cpp, restructure.cpp): building a
// replacement table and index in a work folder and swapping them in.
#pragma once

#include "platform/db/exclusiveuse.h"
#include "platform/db/layout.h"
#include "platform/db/maintenance.h"
#include "platform/db/tablewriter.h"

#include <QList>
#include <QString>

#include <functional>

namespace db {

// Visits every record of a table held for exclusive use (or one just built), deleted ones too, in
// record order, read in large sequential reads past the record cache. Throws ReadError,
// TableCorrupt when the file is shorter than its records.
void forEachRecord(TableFile &table,
                   const std::function<void(quint32 recNo, const char *record)> &visit);

// The records an operation has read, told to its caller's Progress now and then (every few
// thousand records) and at the end. A null Progress is never called.
class ReadProgress {
public:
    ReadProgress(Progress progress, quint64 total);
    // One record more read.
    void read()
    {
        if (++done_ % kStep == 0)
            tell();
    }
    // Everything read: done becomes the total.
    void finish();

private:
    static constexpr quint64 kStep = 4096;
    void tell();
    Progress progress_;
    quint64 total_ = 0, done_ = 0;
};

// Creates the index at mdxPath with these tags, filled from the live records of table. progress,
// when given, counts every record of the table once per tag.
void buildIndexFile(const QString &mdxPath, TableFile &table, const QList<IndexDef> &tags,
                    const QString &storedName, ReadProgress *progress = nullptr);

// Replaces the table held by use: fill writes the new records, the index gets these tags (none:
// no index), storedName is the table name inside the index (empty: the table's base name).
// progress, when given, counts the new table's records once per tag.
void replaceTable(ExclusiveUse &use, const DbfHeader &newHeader, const QList<IndexDef> &tags,
                  const QString &storedName, const std::function<void(TableWriter &)> &fill,
                  ReadProgress *progress = nullptr);

} // namespace db
