// One table file as the whole process shares it: header, bounded record cache, writes, record
// locks and the observers that keep indexes in step.
//
// Every cursor (db::Table) on the same file, whatever name or letter case it was opened by, shares
// one TableFile, found by the file's canonical path. Records are read through a cache of fixed-size
// blocks with a bounded total size, so a table of any size is never loaded whole. Every write goes
// straight to the file (pwrite) before it returns, so other processes see it at once.
//
// Observers are called around every record write, with the record number and the record's bytes
// before (empty for an append) and after; an observer that throws from beforeWrite refuses the
// write and nothing is written. Production indexes and the write journal hook in here.
//
// Single-threaded: the engine, like the rest of the program, runs on one thread.
#pragma once

#include "platform/db/dbfformat.h"
#include "platform/db/file.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace db {

class TableFile;

class RecordObserver {
public:
    virtual ~RecordObserver() = default;
    // Before the write; throwing refuses it. oldRecord is empty for an append.
    virtual void beforeWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord, QByteArrayView newRecord);
    // After the bytes are in the file.
    virtual void afterWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord, QByteArrayView newRecord);
};

class TableFile {
public:
    // The shared state of the table file at path (an existing file). Opens it for reading and
    // writing, or for reading only when the file or its folder allows no more. Throws
    // TableNotFound, FileNoAccess, TableCorrupt, UnsupportedField.
    static std::shared_ptr<TableFile> open(const QString &path);
    // True when some cursor of this process has the file at path open.
    static bool isOpenInProcess(const QString &path);

    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    const QString &path() const { return path_; }
    const DbfHeader &header() const { return header_; }
    bool isWritable() const { return file_.isWritable(); }
    // The low-level file (for locking on its descriptor).
    File &file() { return file_; }

    // --- Records -----------------------------------------------------------------------------
    quint32 recordCount() const { return header_.recordCount; }
    int recordLength() const { return header_.recordLength; }
    // Records not marked deleted. Counted once by a scan, then kept up to date by the writes.
    quint32 liveRecordCount();
    // The bytes of record recNo (1..recordCount), deletion flag first; valid until the next call
    // on this file. Throws RecordNotFound out of range, ReadError/TableCorrupt if the file fails.
    const char *record(quint32 recNo);
    bool isDeleted(quint32 recNo) { return record(recNo)[0] == dbf::kDeletedFlag; }

    // Writes record recNo (recordLength bytes) through to the file, observers around it.
    void writeRecord(quint32 recNo, QByteArrayView data);
    // Adds a record at the end (recordLength bytes) and returns its number; the end-of-file marker
    // and the header's count and date follow it. A failure leaves the table as it was.
    quint32 appendRecord(QByteArrayView data);
    // Forces written data to the disk (fsync).
    void flush();

    // --- Header flags ------------------------------------------------------------------------
    bool productionIndex() const { return header_.productionIndex; }
    // Rewrites byte 28 in place.
    void setProductionIndex(bool on);

    // --- Record locks ------------------------------------------------------------------------
    // Takes the lock of record recNo for owner (a cursor). Throws RecordLocked (10241) when another
    // owner holds it. Taking a lock one already holds is harmless.
    void lockRecord(quint32 recNo, const void *owner);
    // Releases the lock if owner holds it.
    void unlockRecord(quint32 recNo, const void *owner);
    bool isRecordLocked(quint32 recNo) const { return locks_.contains(recNo); }

    // --- Observers ---------------------------------------------------------------------------
    // The observer must outlive its registration; removeObserver before it dies.
    void addObserver(RecordObserver *observer);
    void removeObserver(RecordObserver *observer);

private:
    TableFile(File file, QString canonicalPath, DbfHeader header);
    void writeDateAndCount(quint32 count);
    void dropCachedRecord(quint32 recNo);
    void storeCachedRecord(quint32 recNo, QByteArrayView data);

    struct Block {
        quint32 number = 0; // block number + 1; 0 for a free slot
        int count = 0;      // records held
        bool referenced = false;
        QByteArray data;
    };
    int loadBlock(quint32 blockNo);

    File file_;
    QString path_;
    DbfHeader header_;
    QList<RecordObserver *> observers_;
    QHash<quint32, const void *> locks_;
    qint64 deletedCount_ = -1; // -1: not counted yet
    bool dateWritten_ = false;

    int recordsPerBlock_ = 1;
    std::vector<Block> blocks_;
    QHash<quint32, int> blockSlots_;
    int lastSlot_ = -1;
    int clockHand_ = 0;
};

} // namespace db
