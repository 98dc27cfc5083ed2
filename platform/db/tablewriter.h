// Writing a new table file in one pass: the header, then records appended in large writes.
//
// Used by the maintenance operations to build the replacement of a table in a work folder. The
// header's record count is written by finish(), after the last record, and the file is forced to
// the disk (unless the caller forces it later, as a swap of files does); a file whose writer
// failed or never finished is simply discarded by the caller.
#pragma once

#include "platform/db/dbfformat.h"
#include "platform/db/file.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace db {

class TableWriter {
public:
    // Creates the file at path (it must not exist: TableExists) with header's fields, language
    // and flags; the count and date are set by finish(). Throws FileNoAccess, WriteError.
    TableWriter(const QString &path, DbfHeader header);

    const DbfHeader &header() const { return header_; }
    // Adds one record (recordLength bytes, deletion flag first). Throws WriteError.
    void append(QByteArrayView record);
    quint32 count() const { return count_; }
    // Writes what is pending, the end-of-file mark and the header with the count and today's
    // date, and forces the file to the disk unless sync is false (the caller does it then).
    // Throws WriteError.
    enum class Sync { Now, Later };
    void finish(Sync sync = Sync::Now);

private:
    void writePending();

    File file_;
    DbfHeader header_;
    std::vector<char> pending_; // records not yet written, up to about 1 MB
    qint64 pendingSize_ = 0;
    qint64 offset_ = 0;
    quint32 count_ = 0;
};

// The header of a new table with the same fields, language and index flags as header, no records.
DbfHeader emptyCopyOf(const DbfHeader &header);

} // namespace db
