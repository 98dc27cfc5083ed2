// One table file as the whole process shares it: header, bounded record cache, writes, record
// locks and the observers that keep indexes in step.
//
// Every cursor (db::Table) on the same file, whatever name or letter case it was opened by, shares
// one TableFile, found by the file's canonical path. Records are read through a cache of fixed-size
// blocks with a bounded total size, so a table of any size is never loaded whole. A write inside a
// group of writes of this process stays pending here until the group commits (journal.h); one
// outside any group goes straight to the file (pwrite) before it returns.
//
// Sharing with other processes (the lock ranges are in locking.h): every change happens under the
// table write lock and raises a change counter kept in header bytes 16-19 (reserved by dBASE IV
// for multi-user use; outside readers ignore them). revalidate() compares the counter and the
// record count with one pread of 16 bytes and drops every cached record (and tells the observers,
// whose index blocks may be stale) when another process changed the table.
//
// Observers are called around every record write, with the record number and the record's bytes
// before (empty for an append) and after; an observer that throws from beforeWrite refuses the
// write and nothing is written. Production indexes and the write journal hook in here.
//
// Single-threaded: the engine, like the rest of the program, runs on one thread.
#pragma once

#include "platform/db/dbfformat.h"
#include "platform/db/error.h"
#include "platform/db/file.h"
#include "platform/db/locking.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <deque>
#include <vector>

namespace db {

class TableFile;

class RecordObserver {
public:
    virtual ~RecordObserver() = default;
    // Before the write; throwing refuses it. oldRecord is empty for an append.
    virtual void beforeWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord,
                             QByteArrayView newRecord);
    // After the bytes are in the file.
    virtual void afterWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord,
                            QByteArrayView newRecord);
    // Another process (or a rolled-back group of writes) changed the table or its index: anything
    // cached from them must be read again.
    virtual void tableChanged(TableFile &file);
    // The table is being forced to the disk (TableFile::flush): files kept beside it follow.
    virtual void syncToDisk(TableFile &file);
    // A group of writes committed: what the observer kept in memory for it goes to its file now
    // (under the table write lock, after the group's commit point).
    virtual void writeOut(TableFile &file);
    // A group of writes rolled back: what the observer kept in memory for it is dropped.
    virtual void dropChanges(TableFile &file);
};

class TableFile : public std::enable_shared_from_this<TableFile> {
public:
    enum class OpenMode { Shared, Exclusive };
    // The shared state of the table file at path (an existing file). Opens it for reading and
    // writing, or for reading only when the file or its folder allows no more. Exclusive use keeps
    // every other process out for as long as this process has the table open (the cursors of this
    // process still share it). Throws TableNotFound, FileNoAccess, TableCorrupt,
    // UnsupportedField; FileInUse (10243) when another process holds it exclusively, or has it
    // open when exclusive use is asked for.
    static std::shared_ptr<TableFile> open(const QString &path, OpenMode mode = OpenMode::Shared);
    // True when some cursor of this process has the file at path open.
    static bool isOpenInProcess(const QString &path);

    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    const QString &path() const { return path_; }
    // The canonical folder the file is in (the data folder its groups of writes are kept for).
    const QString &folder() const { return folder_; }
    // The file's name in its folder (how the journals name the table).
    const QString &fileName() const { return fileName_; }
    const DbfHeader &header() const { return header_; }
    bool isWritable() const { return file_.isWritable(); }
    bool isExclusive() const { return exclusive_; }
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
    // record(), read from the file again past the cache (the cached copy may have been read
    // while another process was writing the record). A record of this process's live group is
    // its pending image.
    const char *rereadRecord(quint32 recNo);
    // The bytes the file holds for record recNo, whatever this process's group made of it.
    const char *recordInFile(quint32 recNo)
    {
        // A walk reads the block it read last most of the time: found there without a call or a
        // division.
        if (lastSlot_ >= 0 && recNo <= header_.recordCount) {
            Block &b = blocks_[size_t(lastSlot_)];
            const quint32 first = (b.number - 1) * quint32(recordsPerBlock_) + 1;
            if (b.number != 0 && recNo >= first && recNo - first < quint32(b.count)) {
                b.referenced = true;
                return b.data.constData() + qint64(recNo - first) * header_.recordLength;
            }
        }
        return recordThroughCache(recNo);
    }
    // True for a slot the live group reserved: the file holds the deleted blank record the
    // reservation wrote there until the group's apply (no other process writes it: it is held).
    bool isReservedSlot(quint32 recNo) const { return inReservedRun(recNo); }

    // Writes record recNo (recordLength bytes), observers around it. Inside a group of writes of
    // this process the bytes stay pending in memory until the group commits (this process reads
    // them, other processes read the file); outside one they go through to the file.
    void writeRecord(quint32 recNo, QByteArrayView data);
    // Adds a record at the end (recordLength bytes) and returns its number; the end-of-file marker
    // and the header's count and date follow it. Inside a group the record takes a slot reserved
    // at the table's end with a deleted, blank record (record numbers are final at the post);
    // slots are reserved in batches, each twice the last, so a group of many appends writes the
    // table's end and header once per batch, not per record. The record's bytes stay pending
    // until commit. A failure leaves the table as it was (reserved slots stay deleted records).
    quint32 appendRecord(QByteArrayView data);
    // The record the last append placed, and a number raised by every append placed (a caller
    // whose append failed part-way asks whether the record is stored).
    quint32 lastAppended() const { return lastAppended_; }
    quint64 appendSerial() const { return appendSerial_; }
    // Forces written data to the disk (fsync), the observers' files (the index) too.
    void flush();
    // Raises the change counter, so other processes drop what they cached of the table and its
    // index (after the index was rebuilt in place).
    void markChanged();

    // --- Sharing -----------------------------------------------------------------------------
    // Reads the record count and change counter again (one pread) and, when another process
    // changed the table since, forgets every cached record and calls the observers' tableChanged.
    // A change seen is read again, and the observers told, under ReadLock, so what they read
    // again is never a change half-way through. Cursors call it before they trust the cache.
    // Throws ReadError; RecordLocked when a writer holds the table and shows no progress for
    // locking::writeWaitMs().
    void revalidate();
    // revalidate() for a cursor stepping from record to record: done when the last check is older
    // than a couple of milliseconds (by the system's coarse clock, a tick or so), so a long walk costs a few header reads, not one per record,
    // and still sees any change made before the recent check.
    void revalidateWhileWalking();
    // Under the write lock: tells the observers now of a change a reservation of slots saw and
    // left for later (see look()). The commit calls it before it takes the group's index changes.
    void tellObserversLate();
    // The change counter as last read or written.
    quint32 changeCounter() const { return counter_; }
    // Inside an observer's tableChanged called by revalidate(): when the change seen is that of
    // other processes' writes that raised the counter, under a lock that keeps every writer out,
    // the counter value before them. Every change of the table and its index up to that value
    // had been seen (told to the observers, or made by this process), so an observer current
    // there may read again only what changed since. Nothing for a change of the count alone
    // (another program's write), a change told late (I6), and outside revalidate().
    std::optional<quint32> counterStepFrom() const { return counterStepFrom_; }
    // Raised each time this process finds the count or the counter moved by another process or
    // program (or set by a recovery), never by its own writes: while it stays, everything of the
    // table and its index is as this process last read or wrote it.
    quint64 changesSeen() const { return changesSeen_; }
    // Under ReadLock: true when byte 14 is set in the file for an applier that is not this
    // process, so the index may be half-written; the reader lets the lock go and revalidates
    // (which waits for that group to be finished) before it reads the index.
    bool indexInDoubt();

    // Holds the table write lock for its lifetime (nested holds in this process are free), and
    // the holder's mark beside it (locking.h). Taking it waits for another process's hold as long
    // as that process shows progress, and up to locking::writeWaitMs() when it shows none; then
    // throws RecordLocked, naming the holder's workstation when its mark and journal tell it.
    // Once taken, the header is revalidated so the writer works on the current table.
    class WriteLock {
    public:
        explicit WriteLock(TableFile &file);
        // Waiting at most waitMs past the holder's last progress (RecordLocked after that).
        WriteLock(TableFile &file, int waitMs);
        ~WriteLock();
        WriteLock(const WriteLock &) = delete;
        WriteLock &operator=(const WriteLock &) = delete;

    private:
        TableFile &file_;
    };

    // How many tables this process holds the write lock of right now.
    static int writeLocksHeld();

    // Holds the table write lock shared for its lifetime, so no other process is half-way through
    // a change (of the table or its index) while this one reads. Free when this process already
    // holds the write lock or has the table exclusively. Waits like WriteLock, then throws
    // RecordLocked.
    class ReadLock {
    public:
        explicit ReadLock(TableFile &file);
        ~ReadLock();
        ReadLock(const ReadLock &) = delete;
        ReadLock &operator=(const ReadLock &) = delete;

    private:
        TableFile &file_;
        bool taken_ = false;
    };

    // --- Header flags ------------------------------------------------------------------------
    bool productionIndex() const { return header_.productionIndex; }
    // Rewrites byte 28 in place.
    void setProductionIndex(bool on);

    // --- Record locks ------------------------------------------------------------------------
    // Takes the lock of record recNo for owner (a cursor), seen by every process on the folder,
    // then reads the table's state again (revalidate), so the record is read as the last writer
    // left it. Throws RecordLocked (10241) at once when another cursor or process holds it.
    // Taking a lock one already holds is harmless.
    void lockRecord(quint32 recNo, const void *owner);
    // Releases the lock if owner holds it (a record written inside a live group of writes stays
    // locked to other processes until the group ends).
    void unlockRecord(quint32 recNo, const void *owner);
    // True when a cursor of this process, a group of writes, or another process holds the lock.
    bool isRecordLocked(quint32 recNo);

    // --- Groups of writes (journal.h) -----------------------------------------------------------
    // This process's group starts changing this table: its writes stay pending from now on.
    void joinGroup();
    // The group ended (its pending records applied or dropped before): its record holds are
    // released, whole runs at a time.
    void leaveGroup();
    // As leaveGroup at the end of a commit, with the commit's write lock (its only hold of it,
    // its writes done) let go first or in the same release as the first run of records. Nothing
    // is done when this is not the only hold of the lock: the group's holds then end with
    // leaveGroup when the group is released.
    void leaveGroupEndingWrite();
    bool inGroup() const { return inGroup_; }
    // Keeps record recNo locked to other processes until leaveGroup (taking the lock if needed).
    void holdForGroup(quint32 recNo);
    // Gives back the records after count (an undone append at the end of the table) and any
    // bytes past them.
    void shrinkTo(quint32 count);
    // The live group's records (number -> bytes as the group leaves them). A large group's
    // records are written to the journal as they pile up (spilled) and read back from there.
    bool hasPending() const { return !pending_.empty(); }
    // Calls visit with every record of the live group in number order: its bytes (a copy the
    // callee may keep while it reads other records) and whether they were spilled.
    void forEachPending(const std::function<void(quint32, QByteArrayView, bool)> &visit);
    // Reads every spilled record of the live group back from the journal; throws when one cannot
    // be read. A commit makes sure of them so before its commit point.
    void readSpilledBack();
    // The bytes of the live group's records held in memory (not spilled).
    qint64 pendingBytesInMemory() const { return pendingBytes_; }
    // The records held in memory, in number order, into out (valid until the next write; out is
    // emptied first, its capacity kept for the caller's next spill).
    void pendingInMemory(std::vector<std::pair<quint32, QByteArrayView>> &out) const;
    // Those records' bytes are now in journal at the given offsets (their after-images, not yet
    // committed): their memory is given back, and they are read from the journal from now on.
    void markSpilled(const std::shared_ptr<File> &journal,
                     const std::vector<std::pair<quint32, qint64>> &offsets);
    // Header byte 14 ("apply in progress"): set while a committed group's changes are being
    // written to the table (or left set by an applier that died: its journal finishes them).
    bool applyFlag() const { return prefix_[dbf::kOffsetApplyFlag] != 0; }
    // Sets or clears byte 14 (one byte written, the change counter not raised). Under the write
    // lock.
    void setApplyFlag();
    void clearApplyFlag();
    // The first 32 header bytes as the file holds them now.
    QByteArray headerInFile() const;
    quint32 incarnation() const { return header_.incarnation; }
    // The first 32 header bytes as the live group leaves them: its count, today's date, the
    // change counter = seq, byte 14 clear.
    QByteArray prefixAfterGroup(quint32 seq) const;
    // At the commit, under the write lock: the slots the group reserved and did not take stay
    // reserved for this process's next groups in the table, up to eight groups like this one;
    // the rest go back when they are still the table's last records (the apply leaves the count
    // below them).
    void giveBackUnusedSlots();
    // Outside a group (closing the table does it): the slots an earlier group left reserved go
    // back, their locks with them, when they are still the table's last records.
    void giveBackKeptSlots();
    // Writes the group's pending records (contiguous ones in one write), lets the observers write
    // what they kept (the index blocks), then the header as prefixAfterGroup(seq). Under the
    // write lock, after the group's commit point. Throws WriteError (byte 14 then stays set).
    void applyPending(quint32 seq);
    // Drops the group's pending records and the observers' kept changes and, with giveBackSlots,
    // gives back the slots the group reserved when they are still the table's last records
    // (deleted ones stay otherwise). Never throws.
    void dropPending(bool giveBackSlots = true);
    // Recovery: writes bytes as record recNo straight to the file (the table may grow), and the
    // header state (bytes 1-19 of prefix, byte 14 clear) with count records. Under the write lock.
    void replayRecord(quint32 recNo, QByteArrayView bytes);
    // flag: the value left in byte 14 (not 0 while the index is still to be put right).
    void replayHeader(QByteArrayView prefix, quint32 count, char flag = 0);
    // The records the file holds (what fits in its size), for recovery after a power cut.
    quint32 recordsInFile() const;

    // --- Observers ---------------------------------------------------------------------------
    // The observer must outlive its registration; removeObserver before it dies.
    void addObserver(RecordObserver *observer);
    void removeObserver(RecordObserver *observer);

private:
    TableFile(File file, QString canonicalPath, DbfHeader header, QByteArray prefix);
    void writeHeaderState(quint32 count);
    // Writes records (the end-of-file mark last) at offset, then the header's count; on a failure
    // puts the old count and mark back as far as it can, and throws.
    void writeRecordsThenCount(qint64 offset, QByteArrayView bytes, quint32 count);
    void forgetCache();
    void beginWrite(int waitMs);
    // RecordLocked for a lock of the table another process held too long without progress,
    // naming its workstation when its mark and journal tell it.
    EngineError lockedByOther(const std::optional<locking::Holder> &holder) const;
    // revalidate()'s work. A quiet look (the write lock of a slot reservation inside a group)
    // keeps the change it sees from the observers until the next look that is not quiet or the
    // commit's lock: the group's index upkeep meanwhile runs over the index as this process saw
    // it, as any post of a group may (I4), and the commit makes it again over the current one.
    void look(bool quiet);
    void endWrite();
    // What the end of the outermost hold of the write lock writes before the lock goes.
    void finishWriteHold();
    // leaveGroup's work; writeLockToo: the commit's write lock goes too, first or with the
    // first run.
    void endGroupHolds(bool writeLockToo);
    // Every write and cut of the table file goes through these. On NFS the first of a hold of
    // the write lock sets header byte 13 before it, and the hold's end clears it (with the
    // header's last write when there is one): a process killed with requests still on the wire
    // leaves the byte set, and whoever takes a lock next waits for them (settleAfterDeadWriter).
    void markWriting();
    void writeBytes(qint64 offset, const char *data, qint64 len);
    void cutFile(qint64 size);
    // Bytes 1-19 of header (a whole prefix) written, byte 13 as this process's own mark stands.
    void writeState(QByteArray header);
    // Byte 13 set in state (the 16 header bytes from the count on) by another process while this
    // one holds a lock of the table: that process died in the middle of a change. Waits for its
    // late requests and clears the byte; true when it waited.
    bool settleAfterDeadWriter(const char *state, quint32 counter);
    void dropCachedRecord(quint32 recNo);
    // Byte 14 found set under the write lock, by a process not applying: the applier died. Its
    // journal is recovered (or the flag cleared when no journal has a group for the table left to
    // apply); RecordLocked while the applier's journal still looks live (it is dying).
    void resolveApplyFlag();
    void awaitApply();
    void checkApplyReadOnly();
    void storeCachedRecord(quint32 recNo, QByteArrayView data);
    // A record write and an append inside this process's group: pending, with the index upkeep
    // over the index as this process last saw it (made again at the commit if needed, I4).
    void writeGrouped(quint32 recNo, const QByteArray &old, QByteArrayView data);
    quint32 appendGrouped(QByteArrayView data);
    // Keeps record recNo's new bytes pending in the group, the observers around it.
    void keepInGroup(quint32 recNo, QByteArrayView old, QByteArrayView data);

    struct Block {
        quint32 number = 0; // block number + 1; 0 for a free slot
        int count = 0; // records held
        bool referenced = false;
        bool loading = false; // taken for a read in progress
        QByteArray data;
    };
    // recordInFile() past the block read last: found in the cache or read into it.
    const char *recordThroughCache(quint32 recNo);
    // Reads a block into a free slot of the cache; -1 when the file is shorter than the records
    // the count says it holds.
    int loadBlock(quint32 blockNo);
    // A slot of the cache for a block to be read (its old block forgotten).
    int takeSlot();
    // takeSlot() for a walk reading ahead: once the walk has read a few read-aheads' worth, the
    // slot it read longest ago (the walk is past it).
    int takeWalkSlot();

    File file_;
    QString path_;
    QString fileName_;
    QString folder_;
    DbfHeader header_;
    QList<RecordObserver *> observers_;
    QHash<quint32, const void *> locks_;
    qint64 deletedCount_ = -1; // -1: not counted yet
    QByteArray prefix_; // the first 32 header bytes as last read or written
    quint32 counter_ = 0; // change counter, header bytes 16-19
    bool exclusive_ = false;
    int writeDepth_ = 0;
    int readDepth_ = 0;
    qint64 checkedAt_ = 0; // coarse monotonic clock, nanoseconds, of the last revalidate()
    bool changedUnderLock_ = false;
    bool writingMarked_ = false; // this process set byte 13 (NFS) in its hold of the write lock
    bool writeLockGone_ = false; // released by leaveGroupEndingWrite ahead of its hold's end
    std::optional<quint32> settledAt_; // read-only: the counter at which byte 13 was waited for
    bool inGroup_ = false;
    bool applying_ = false;
    bool resolving_ = false;
    bool observersOwed_ = false; // a change not told to the observers while byte 14 stood (I6)
    // A change a quiet look saw and did not tell yet, and the counter from which the observers
    // may read again only what changed (nothing: every cached block goes).
    bool toldLate_ = false;
    std::optional<quint32> toldLateFrom_;
    bool quietLook_ = false; // the next beginWrite's look is quiet
    std::optional<quint32> counterStepFrom_;
    quint64 changesSeen_ = 0;
    // A read-only file: the counter at which byte 14 was found standing with no group behind it.
    std::optional<quint32> staleFlagAt_;
    QSet<quint32> groupHeld_;
    // Records 1..groupRegion_ are held to other processes by one lock over the run, taken when the
    // live group had held many records one by one (holdForGroup); 0 while it holds none that way.
    quint32 groupRegion_ = 0;
    quint32 nextRegionTry_ = 0; // records held one by one at which the run is tried again
    struct PendingRecord {
        char *bytes = nullptr; // a slot of pendingChunks_; null once spilled
        qint64 journalAt = -1; // where the spilled bytes are in the journal
    };
    std::map<quint32, PendingRecord> pending_; // the live group's records, as it leaves them
    // The bytes of the records pending_ holds in memory, one record long slot each, in chunks
    // that never move: a group's appends take no allocation of their own, and a spill's slots
    // are taken again by the records that follow it.
    std::vector<std::unique_ptr<char[]>> pendingChunks_;
    qsizetype slotBytes_ = 0; // the record length the chunks are cut for
    qsizetype slotsPerChunk_ = 0;
    qsizetype nextSlot_ = 0; // slots of the chunks handed out from the start, free ones aside
    std::vector<char *> freeSlots_;
    qsizetype slotsTaken_ = 0; // slots handed out and not given back
    quint64 slotsRound_ = 0; // raised when every slot is taken back at once (forgetSpill)
    char *takePendingSlot();
    void givePendingSlot(char *slot);
    qint64 pendingBytes_ = 0; // of those, the bytes held in memory
    quint32 firstInMemory_ = 0xFFFFFFFFu; // no record below this one holds its bytes in memory
    // Runs of slots [first, last] the live group reserved (I2): held to other processes by one
    // lock each, given back at the end of the group when they are still the table's last records.
    std::vector<std::pair<quint32, quint32>> reserved_;
    quint32 spareNext_ = 0; // the next reserved slot no append has taken yet
    quint32 spareEnd_ = 0; // one past the last reserved slot
    QByteArray blanks_; // blank deleted records the group's reservations write (reserveSlots)
    quint32 batch_ = 0; // slots of the last reservation: the next one reserves twice as many
    quint32 groupAppends_ = 0; // slots the group in progress took
    quint32 lastGroupAppends_ = 0; // slots the last group took: the next group's first batch
    quint32 countAfterGroup_ = 0; // the count the commit leaves (unused slots at the end go)
    // Slots a committing group leaves unused: still reserved (locked, blank deleted records) for
    // this process's next group in the table, which fills them before it reserves more (I2).
    // [keptFirst_, keptEnd_) from the commit to the end of the group.
    quint32 keptFirst_ = 0;
    quint32 keptEnd_ = 0;
    quint32 lastAppended_ = 0;
    quint64 appendSerial_ = 0; // raised by every append placed
    bool heldByGroup(quint32 recNo) const;
    // Tries to hold every record of the table at once for the live group (holdForGroup).
    void tryHoldAllRecords();
    bool inReservedRun(quint32 recNo) const;
    void forgetReserved();
    // Releases the reserved slots past count (given back) to other processes.
    void releaseSlotsPast(quint32 count);
    // Drops what the record cache holds past record count (slots given back).
    void trimCache(quint32 count);
    // Under the write lock, in a group: reserves the next batch of slots at the table's end.
    void reserveSlots();
    std::shared_ptr<File> spill_; // the journal the spilled records are in
    QByteArray spillWindow_; // a piece of it read ahead
    qint64 spillWindowAt_ = -1;
    QByteArray spillCopies_[4]; // the last spilled records record() returned
    int spillNext_ = 0;
    // The bytes of a spilled record (through the window read ahead).
    const char *spilledBytes(qint64 at);
    void forgetSpill();

    int recordsPerBlock_ = 1;
    std::vector<Block> blocks_;
    QHash<quint32, int> blockSlots_;
    int lastSlot_ = -1;
    int clockHand_ = 0;
    quint32 nextBlock_ = 0; // the block after the last one read from the file
    int readAhead_ = 1; // blocks the last read took
    // The slots a walk read ahead into, oldest first. The walk takes them again instead of going
    // round the whole cache: a scan of a large table leaves the blocks others read where they are,
    // and reads into memory the processor still holds in its caches.
    std::deque<int> walkSlots_;
};

} // namespace db
