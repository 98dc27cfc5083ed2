#include "platform/db/tablefile.h"

#include "platform/db/error.h"
#include "platform/db/fileswap.h"
#include "platform/db/filesystem.h"
#include "platform/db/journal.h"
#include "platform/db/locking.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <thread>

namespace db {
namespace {

constexpr int kBlockBytes = 4096;
constexpr qint64 kCacheBytes = 8 * 1024 * 1024;

QHash<QString, std::weak_ptr<TableFile>> &registry()
{
    static QHash<QString, std::weak_ptr<TableFile>> files;
    return files;
}

QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

[[noreturn]] void throwInUse(const QString &path)
{
    throw EngineError(ErrorCode::FileInUse,
                      QStringLiteral("La tabla \"%1\" está en uso por otro usuario.").arg(path));
}

} // namespace

void RecordObserver::beforeWrite(TableFile &, quint32, QByteArrayView, QByteArrayView) {}
void RecordObserver::afterWrite(TableFile &, quint32, QByteArrayView, QByteArrayView) {}
void RecordObserver::tableChanged(TableFile &) {}
void RecordObserver::syncToDisk(TableFile &) {}
void RecordObserver::writeOut(TableFile &) {}
void RecordObserver::dropChanges(TableFile &) {}

std::shared_ptr<TableFile> TableFile::open(const QString &path, OpenMode mode)
{
    const QString key = canonical(path);
    if (key.isEmpty())
        throw EngineError(ErrorCode::TableNotFound,
                          QStringLiteral("No existe la tabla \"%1\".").arg(path));
    if (auto existing = registry().value(key).lock()) {
        if (mode == OpenMode::Exclusive && !existing->exclusive_) {
            // This process's cursors share the open file; only other processes are kept out.
            if (!existing->file_.isWritable() ||
                !locking::tryLock(existing->file_.handle(), locking::kOpenByte, 1,
                                  locking::Kind::Exclusive, key))
                throwInUse(key);
            existing->exclusive_ = true;
        }
        return existing;
    }
    // Before the file is opened: on a share that cannot keep it safe not a byte is read or
    // written, recovery included.
    requireSafeFolder(QFileInfo(key).absolutePath());

    File file;
    if (File::mayWrite(key)) {
        try {
            file.open(key, File::Mode::ReadWrite);
        } catch (const EngineError &e) {
            if (e.code() != ErrorCode::FileNoAccess)
                throw;
            file.open(key, File::Mode::ReadOnly);
        }
    } else {
        // A read-only table or folder: not a byte of it is written, recovery included.
        file.open(key, File::Mode::ReadOnly);
    }
    const bool exclusive = mode == OpenMode::Exclusive;
    if (exclusive && !file.isWritable())
        throw EngineError(
            ErrorCode::FileNoAccess,
            QStringLiteral("La tabla \"%1\" es de solo lectura: no se puede abrir en exclusiva.")
                .arg(key));
    if (!locking::tryLock(file.handle(), locking::kOpenByte, 1,
                          exclusive ? locking::Kind::Exclusive : locking::Kind::Shared, key))
        throwInUse(key);
    // Read the header only now: an exclusive holder may have been changing it until a moment ago.
    // The count first, the size after it: a writer grows the file before it raises the count and
    // lowers the count before it shrinks the file, so a sound table never looks too short. A
    // writer caught between the two reads is given one more look before damage is reported.
    QByteArray head;
    DbfHeader header;
    for (int attempt = 0;; ++attempt) {
        QByteArray prefix(dbf::kPrefixSize, '\0');
        prefix.truncate(file.read(0, prefix.data(), prefix.size()));
        const int headerLength = dbf::declaredHeaderLength(prefix, key);
        head = QByteArray(qMax(headerLength, dbf::kPrefixSize), '\0');
        head.truncate(file.read(0, head.data(), head.size()));
        try {
            const qint64 size = file.size();
            if (journal::isUndoing() && head.size() >= dbf::kPrefixSize) {
                // Rolling back a dead writer's group after a power cut: its count may announce a
                // record the disk lost; the rollback then gives that slot back.
                const int recordLength = quint8(head[10]) | quint8(head[11]) << 8;
                const qint64 fit =
                    recordLength > 0 ? qMax<qint64>(0, (size - headerLength) / recordLength) : 0;
                if (recordLength > 0 && qFromLittleEndian<quint32>(head.constData() + 4) > fit)
                    qToLittleEndian<quint32>(quint32(fit), head.data() + dbf::kOffsetCount);
            }
            header = dbf::parseHeader(head, size, key);
            break;
        } catch (const EngineError &e) {
            if (e.code() != ErrorCode::TableCorrupt || attempt == 2)
                throw;
            if (attempt == 1 && file.isWritable() && !journal::isUndoing())
                recoverFolder(
                    QFileInfo(key).absolutePath()); // a dead writer's group may explain it
        }
    }

    if (head.size() > kSwapMarkOffset && head[kSwapMarkOffset] != 0) {
        // A maintenance operation was replacing this table (fileswap.h): what it left is finished
        // or discarded first, and the table opened again by its name.
        static int finishing = 0;
        static bool swapsLeft = false;
        if (finishing == 0) {
            file.close();
            ++finishing;
            struct Done {
                ~Done() { --finishing; }
            } done;
            swapsLeft = !completePendingSwaps(QFileInfo(key).absolutePath());
            return open(path, mode);
        }
        // Still marked with no swap left in the folder: the mark outlived its swap.
        if (!swapsLeft && file.isWritable()) {
            try {
                clearSwapMark(file);
                head[kSwapMarkOffset] = 0;
            } catch (const EngineError &) {
                // The next opener tries again.
            }
        }
    }
    std::shared_ptr<TableFile> shared(
        new TableFile(std::move(file), key, std::move(header), head.left(dbf::kPrefixSize)));
    shared->exclusive_ = exclusive;
    registry().insert(key, shared);
    if (shared->isWritable())
        recoverFolder(shared->folder_); // the next opener finishes what a dead writer left
    else if (shared->applyFlag())
        shared->revalidate(); // a group it cannot finish is reported at the open
    return shared;
}

bool TableFile::isOpenInProcess(const QString &path)
{
    const QString key = canonical(path);
    return !key.isEmpty() && !registry().value(key).expired();
}

TableFile::TableFile(File file, QString canonicalPath, DbfHeader header, QByteArray prefix)
        : file_(std::move(file)), path_(std::move(canonicalPath)), header_(std::move(header)),
          prefix_(std::move(prefix))
{
    prefix_.resize(dbf::kPrefixSize, '\0');
    const QFileInfo info(path_);
    folder_ = info.absolutePath();
    fileName_ = info.fileName();
    counter_ = qFromLittleEndian<quint32>(prefix_.constData() + dbf::kOffsetCounter);
    recordsPerBlock_ = qMax(1, kBlockBytes / header_.recordLength);
    const qint64 blockBytes = qint64(recordsPerBlock_) * header_.recordLength;
    blocks_.resize(size_t(qMax<qint64>(4, kCacheBytes / blockBytes)));
    journal::tableOpened(folder_);
}

TableFile::~TableFile()
{
    giveBackKeptSlots();
    auto &files = registry();
    auto it = files.find(path_);
    if (it != files.end() && it->expired())
        files.erase(it);
    journal::tableClosed(folder_);
}

// One write of bytes 1-19: the date, the count and the raised change counter together, so a
// reader that sees the new count also sees that the table changed.
void TableFile::writeHeaderState(quint32 count)
{
    QByteArray bytes = prefix_;
    const QByteArray dateAndCount = dbf::encodeDateAndCount(dbf::today(), count);
    bytes.replace(1, dateAndCount.size(), dateAndCount);
    const quint32 counter = counter_ + 1;
    qToLittleEndian<quint32>(counter, bytes.data() + dbf::kOffsetCounter);
    writeState(bytes);
    prefix_ = bytes;
    counter_ = counter;
}

void TableFile::markWriting()
{
    if (!file_.isNetwork() || writingMarked_)
        return;
    const char on = 1;
    file_.write(dbf::kOffsetWriting, &on, 1);
    writingMarked_ = true;
}

void TableFile::writeBytes(qint64 offset, const char *data, qint64 len)
{
    markWriting();
    file_.write(offset, data, len);
}

void TableFile::cutFile(qint64 size)
{
    markWriting();
    file_.truncate(size);
}

void TableFile::writeState(QByteArray header)
{
    header[dbf::kOffsetWriting] = char(file_.isNetwork() ? 1 : 0); // set by the write below
    writeBytes(1, header.constData() + 1, dbf::kStateBytes);
}

bool TableFile::settleAfterDeadWriter(const char *state, quint32 counter)
{
    // A process that may not write the table cannot clear the byte: it waits once per change
    // counter (a writer clears the byte soon).
    if (state[dbf::kOffsetWriting - dbf::kOffsetCount] == 0 || writingMarked_ ||
        (writeDepth_ == 0 && readDepth_ == 0 && !exclusive_) ||
        (!file_.isWritable() && settledAt_ == counter))
        return false;
    // Its holder let the lock go without clearing the byte: it was killed in the middle of a
    // change, and on NFS what it had on the wire may still reach the server, over what this
    // process reads or writes now. The byte is cleared once that is done (no writer is at work
    // while this process holds the lock, shared or not), so a byte found set again is another
    // dead writer's, whatever the counter says (a writer killed before its header write leaves
    // the counter as it was).
    std::this_thread::sleep_for(std::chrono::milliseconds(File::kLateWritesMs));
    settledAt_ = counter;
    if (file_.isWritable()) {
        try {
            const char off = 0;
            file_.write(dbf::kOffsetWriting, &off, 1);
        } catch (const EngineError &) {
            // Each of the next holders waits once more.
        }
    }
    return true;
}

namespace {
constexpr qint64 kWalkRecheckNs = 2'000'000;

// The system's coarse monotonic clock (its last tick, a few milliseconds fine): read at every step
// of a walk, it costs a few nanoseconds where the precise one costs tens.
qint64 coarseNow()
{
    timespec t{};
#ifdef CLOCK_MONOTONIC_COARSE
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
#else
    clock_gettime(CLOCK_MONOTONIC, &t);
#endif
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The precise monotonic clock, for deadlines.
qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void TableFile::revalidateWhileWalking()
{
    if (toldLate_ || coarseNow() - checkedAt_ >= kWalkRecheckNs)
        revalidate();
}

void TableFile::revalidate() { look(false); }

void TableFile::tellObserversLate()
{
    Q_ASSERT(writeDepth_ > 0);
    if (toldLate_)
        look(false);
}

void TableFile::look(bool quiet)
{
    checkedAt_ = coarseNow();
    quint32 count = 0;
    quint32 counter = 0;
    // Another process's change is whole only under the table's write lock: read without it, the
    // count may already announce records whose bytes are still on their way (on a network share,
    // for whole milliseconds). A count past the records is therefore looked at again under the
    // read lock where this process may take it, and only what that look confirms is damage.
    const bool mayLock = writeDepth_ == 0 && readDepth_ == 0 && !exclusive_;
    const auto readState = [&](bool confirmed) {
        char state[16];
        bool waited = false;
        for (int look = 0;; ++look) {
            if (file_.read(dbf::kOffsetCount, state, sizeof state) != qint64(sizeof state))
                throw EngineError(
                    ErrorCode::TableCorrupt,
                    QStringLiteral("La tabla \"%1\" está dañada: falta su cabecera.").arg(path_));
            count = qFromLittleEndian<quint32>(state);
            counter = qFromLittleEndian<quint32>(state + (dbf::kOffsetCounter - dbf::kOffsetCount));
            if (settleAfterDeadWriter(state, counter)) {
                look = -1; // read again what the dead writer's late requests left
                continue;
            }
            if (journal::isUndoing() && header_.recordOffset(count + 1) > file_.size())
                count = quint32(
                    qMax<qint64>(0, (file_.size() - header_.headerLength) / header_.recordLength));
            if (count == header_.recordCount || header_.recordOffset(count + 1) <= file_.size())
                break;
            if (look == 1 && !confirmed)
                return false;
            if (look == 1 && file_.isNetwork() && !waited) {
                // On NFS what this process reads may still be overtaken by a request a killed
                // writer left on the wire (byte 13 tells of most, not of every one): the table is
                // looked at once more, once such a request has landed, before it is called
                // damaged.
                waited = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(File::kLateWritesMs));
                look = -1;
                continue;
            }
            if (look == 1)
                throw EngineError(ErrorCode::TableCorrupt,
                                  QStringLiteral("La tabla \"%1\" está dañada: su cabecera anuncia "
                                                 "más registros de los que tiene.")
                                      .arg(path_));
        }
        prefix_.replace(dbf::kOffsetCount, sizeof state, state, sizeof state);
        return true;
    };
    const auto apply = [&] {
        // Byte 14 of an applier that is not this process and not at work under the lock this
        // process holds: its group may be half-written into the index (a tag's new root before
        // the header counting its page). The observers read the index again only once the
        // group is finished (I6); the count and counter are taken at once (a recovery needs them).
        // So also when this process's recovery of a dead applier takes the lock: the recovery
        // finishes the index first, then tells the index (this process's own group may hold
        // changes in it, made again then).
        const bool inDoubt = applyFlag() && !applying_ && file_.isWritable();
        const bool moved = count != header_.recordCount || counter != counter_;
        // A quiet look with the counter standing still marks a change owed since byte 14 stood
        // (its flag gone since, by a rollback that left the counter as it was): a write under
        // this lock must not take the index it knows for the file's.
        if (!moved && (inDoubt || (!observersOwed_ && !toldLate_) || (quiet && toldLate_)))
            return;
        // The counter from which every change was seen: the one before this step, or the one
        // before a step a quiet look left untold. A count moved with the counter standing is
        // another program's write.
        std::optional<quint32> from;
        if (!observersOwed_ && (counter != counter_ || !moved))
            from = toldLate_ ? toldLateFrom_ : std::optional<quint32>(counter_);
        header_.recordCount = count;
        counter_ = counter;
        ++changesSeen_;
        forgetCache();
        if (inDoubt) {
            observersOwed_ = true;
            toldLate_ = false;
            toldLateFrom_.reset();
            return;
        }
        if (quiet) {
            toldLate_ = true;
            toldLateFrom_ = from;
            return;
        }
        observersOwed_ = false;
        toldLate_ = false;
        toldLateFrom_.reset();
        counterStepFrom_ = from;
        struct Reset {
            std::optional<quint32> &from;
            ~Reset() { from.reset(); }
        } reset{counterStepFrom_};
        for (RecordObserver *o : observers_)
            o->tableChanged(*this);
    };
    const bool whole = readState(!mayLock);
    if (!whole || ((count != header_.recordCount || counter != counter_ || toldLate_) && mayLock)) {
        // Another process changed the table: what the observers read again (the index header and
        // blocks) is read once its writer is done, never half-way through its change.
        ReadLock lock(*this);
        readState(true);
        apply();
    } else {
        apply(); // before anything below writes the header with this count
    }
    if (applyFlag() && writeDepth_ == 0 && readDepth_ == 0 && !applying_ && !resolving_ &&
        file_.isWritable() && !journal::isUndoing())
        awaitApply();
    else if (applyFlag() && !file_.isWritable() && readDepth_ == 0 && counter_ != staleFlagAt_)
        checkApplyReadOnly();
}

void TableFile::checkApplyReadOnly()
{
    // Byte 14 seen by a process that may not write the table: it cannot finish a dead applier's
    // group (that writes the table, its index and the folder), so it waits for a live applier (a
    // shared hold of the write-lock byte) and then reads on only when no journal of the folder
    // holds a group the table may lack (a flag left by an applier killed before its commit point).
    {
        ReadLock lock(*this);
        revalidate();
    }
    if (!applyFlag())
        return;
    if (journal::groupMayBeUnfinished(*this))
        throw EngineError(ErrorCode::TableReadOnly,
                          QStringLiteral("La tabla \"%1\" tiene a medias los cambios de otro "
                                         "usuario, que no se pueden completar sin escribir en la "
                                         "tabla y en su carpeta. Ábrala desde un puesto que pueda "
                                         "escribir en ellas.")
                              .arg(path_));
    staleFlagAt_ = counter_;
}

void TableFile::awaitApply()
{
    // Byte 14 seen without the write lock: an applier is at work, or died in the middle (I6),
    // and the table and its index may hold part of its group. Nothing is read until it is
    // finished: taking the write lock waits for a live applier and finishes a dead one's group
    // from its journal. A dying process may hold its journal a moment longer than the table's
    // lock, so that is tried again until the write wait is over.
    const qint64 deadline = steadyNow() + qint64(locking::writeWaitMs()) * 1000000;
    for (;;) {
        const int waitMs = int(qMax<qint64>(0, (deadline - steadyNow()) / 1000000));
        try {
            WriteLock lock(*this, waitMs);
        } catch (const EngineError &e) {
            if (e.code() != ErrorCode::RecordLocked || steadyNow() >= deadline)
                throw;
        }
        if (!applyFlag())
            return;
        if (steadyNow() >= deadline)
            throw EngineError(ErrorCode::RecordLocked,
                              QStringLiteral("La tabla \"%1\" está bloqueada mientras se completan "
                                             "los cambios de otro usuario.")
                                  .arg(path_));
        // A pause long enough for the recoverer, waiting for this lock, to take it first.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

bool TableFile::indexInDoubt()
{
    if (writeDepth_ > 0 || readDepth_ > 1 || applying_ || resolving_ || !file_.isWritable() ||
        journal::isUndoing())
        return false;
    char flag = 0;
    if (file_.read(dbf::kOffsetApplyFlag, &flag, 1) != 1)
        return false; // a header too short is reported by whoever reads it
    prefix_[dbf::kOffsetApplyFlag] = flag;
    return flag != 0;
}

EngineError TableFile::lockedByOther(const std::optional<locking::Holder> &holder) const
{
    // The holder's workstation, by the name of its journal in the folder.
    const QString workstation =
        holder ? journal::workstationName(folder_, holder->workstation) : QString();
    if (workstation.isEmpty())
        return EngineError(
            ErrorCode::RecordLocked,
            QStringLiteral("La tabla \"%1\" está bloqueada por otro usuario.").arg(path_));
    return EngineError(ErrorCode::RecordLocked,
                       QStringLiteral("La tabla \"%1\" está bloqueada por otro usuario, en el "
                                      "puesto \"%2\", y su trabajo no avanza.")
                           .arg(path_, workstation));
}

TableFile::ReadLock::ReadLock(TableFile &file) : file_(file)
{
    if (file_.writeDepth_ == 0 && file_.readDepth_ == 0 && !file_.exclusive_) {
        std::optional<locking::Holder> holder;
        if (!locking::readLockWithin(file_.file_.handle(), locking::writeWaitMs(), file_.path_,
                                     &holder))
            throw file_.lockedByOther(holder);
        taken_ = true;
    }
    ++file_.readDepth_;
}

TableFile::ReadLock::~ReadLock()
{
    --file_.readDepth_;
    if (taken_ && file_.writeDepth_ == 0)
        locking::unlock(file_.file_.handle(), locking::kWriteByte, 1);
}

namespace {
int g_writeLocksHeld = 0;
} // namespace

int TableFile::writeLocksHeld() { return g_writeLocksHeld; }

TableFile::WriteLock::WriteLock(TableFile &file) : file_(file)
{
    file_.beginWrite(locking::writeWaitMs());
}

TableFile::WriteLock::WriteLock(TableFile &file, int waitMs) : file_(file)
{
    file_.beginWrite(waitMs);
}

TableFile::WriteLock::~WriteLock() { file_.endWrite(); }

void TableFile::beginWrite(int waitMs)
{
    if (writeDepth_ > 0 || !file_.isWritable()) {
        ++writeDepth_;
        return;
    }
    std::optional<locking::Holder> holder;
    if (!locking::writeLockWithin(file_.handle(), waitMs, path_, &holder))
        throw lockedByOther(holder);
    locking::markHolder(file_.handle());
    ++writeDepth_;
    ++g_writeLocksHeld;
    const bool quiet = std::exchange(quietLook_, false);
    try {
        look(quiet);
        if (applyFlag() && !applying_ && !journal::isUndoing())
            resolveApplyFlag();
    } catch (...) {
        endWrite();
        throw;
    }
}

void TableFile::endWrite()
{
    if (writeDepth_ == 1)
        finishWriteHold();
    if (--writeDepth_ == 0 && file_.isWritable()) {
        locking::unmarkHolder(file_.handle());
        if (!std::exchange(writeLockGone_, false))
            locking::unlock(file_.handle(), locking::kWriteByte, 1);
        --g_writeLocksHeld;
    }
}

void TableFile::finishWriteHold()
{
    if (changedUnderLock_) {
        // The index blocks were written after the header: raise the counter once more, so a
        // reader that looked in between drops what it read of the index meanwhile.
        try {
            writeHeaderState(header_.recordCount);
        } catch (const EngineError &) {
            // The change itself is in the file; only that reader's cache may lag.
        }
        changedUnderLock_ = false;
    }
    if (writingMarked_) {
        // Every write of the hold is done (each one waited for the server's answer).
        writingMarked_ = false;
        try {
            const char off = 0;
            file_.write(dbf::kOffsetWriting, &off, 1);
        } catch (const EngineError &) {
            // The next holder waits once for nothing.
        }
    }
}

void TableFile::writeRecord(quint32 recNo, QByteArrayView data)
{
    if (data.size() != header_.recordLength)
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("Longitud de registro incorrecta para \"%1\".").arg(path_));
    if (journal::hasGroup(folder_) && !journal::isUndoing()) {
        // Inside a group no table lock is taken (I4): the record is the group's (held to
        // others) before anything of the write is done, the table is looked at again, and the
        // index upkeep runs over the index as this process last saw it; the commit makes it
        // again over the current index when another process changed the table meanwhile.
        const bool grouped = journal::beforeRecordWrite(*this, recNo, QByteArrayView());
        Q_ASSERT(grouped);
        (void)grouped;
        revalidateWhileWalking(); // looked at a moment ago: an edit's look, its record locked since
        const QByteArray old(record(recNo), header_.recordLength);
        writeGrouped(recNo, old, data);
        return;
    }
    WriteLock lock(*this);
    const QByteArray old(record(recNo), header_.recordLength);
    // The record is the group's (held to others) before anything of the write is done.
    const bool grouped = journal::beforeRecordWrite(*this, recNo, old);
    if (grouped) {
        writeGrouped(recNo, old, data);
        return;
    }
    for (RecordObserver *o : observers_)
        o->beforeWrite(*this, recNo, old, data);
    try {
        writeBytes(header_.recordOffset(recNo), data.data(), data.size());
        writeHeaderState(header_.recordCount);
    } catch (...) {
        dropCachedRecord(recNo); // what the file holds now is unknown
        throw;
    }
    storeCachedRecord(recNo, data);
    if (deletedCount_ >= 0) {
        const bool wasDeleted = old[0] == dbf::kDeletedFlag;
        const bool isDeletedNow = data[0] == dbf::kDeletedFlag;
        deletedCount_ += int(isDeletedNow) - int(wasDeleted);
    }
    changedUnderLock_ = changedUnderLock_ || !observers_.isEmpty(); // the index is written next
    for (RecordObserver *o : observers_)
        o->afterWrite(*this, recNo, old, data);
}

void TableFile::writeRecordsThenCount(qint64 offset, QByteArrayView bytes, quint32 count)
{
    // The records go first and the count after them, so no reader is ever told of a record whose
    // bytes are not there yet.
    try {
        writeBytes(offset, bytes.constData(), bytes.size());
        writeHeaderState(count);
    } catch (...) {
        try {
            // A torn header write may have raised the count: put the old state back first.
            writeState(prefix_);
            const char eof = dbf::kEndOfFile;
            writeBytes(offset, &eof, 1);
        } catch (const EngineError &) {
            // Still failing: the journal's recovery (or the next opener) puts the table right.
        }
        throw;
    }
}

quint32 TableFile::appendRecord(QByteArrayView data)
{
    if (data.size() != header_.recordLength)
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("Longitud de registro incorrecta para \"%1\".").arg(path_));
    // A slot the group reserved, or an earlier group left reserved (then joining this group, when
    // there is one): no lock, no look at the header.
    if (spareNext_ != 0 && spareNext_ < spareEnd_ && (inGroup_ || journal::beforeAppend(*this)))
        return appendGrouped(data);
    // The count is current from here on, and no other process appends. Inside a group the
    // reservation's look tells nobody of the other processes' changes it sees: the commit's lock
    // does, once for the whole group (I4).
    std::optional<WriteLock> lock;
    quietLook_ = journal::hasGroup(folder_) && !journal::isUndoing() && writeDepth_ == 0;
    try {
        lock.emplace(*this);
    } catch (...) {
        quietLook_ = false;
        throw;
    }
    quietLook_ = false;
    if (journal::beforeAppend(*this)) {
        // The slot is reserved with a deleted, blank record (I2): every reader skips it until the
        // group's commit writes the record over it. A batch of slots per reservation.
        reserveSlots();
        return appendGrouped(data);
    }
    if (header_.recordCount == 0xFFFFFFFFu)
        throw EngineError(ErrorCode::ValueOutOfRange,
                          QStringLiteral("La tabla \"%1\" no admite más registros.").arg(path_));
    const quint32 recNo = header_.recordCount + 1;
    for (RecordObserver *o : observers_)
        o->beforeWrite(*this, recNo, QByteArrayView(), data);
    QByteArray bytes;
    bytes.reserve(data.size() + 1);
    bytes.append(data.data(), data.size());
    bytes.append(dbf::kEndOfFile);
    writeRecordsThenCount(header_.recordOffset(recNo), bytes, recNo);
    header_.recordCount = recNo;
    storeCachedRecord(recNo, data);
    if (deletedCount_ >= 0 && data[0] == dbf::kDeletedFlag)
        ++deletedCount_;
    lastAppended_ = recNo;
    ++appendSerial_;
    changedUnderLock_ = changedUnderLock_ || !observers_.isEmpty(); // the index goes next
    for (RecordObserver *o : observers_)
        o->afterWrite(*this, recNo, QByteArrayView(), data);
    return recNo;
}

void TableFile::keepInGroup(quint32 recNo, QByteArrayView old, QByteArrayView data)
{
    // Without the table lock the index may be read while another process writes its group into
    // it, and a read then may look like damage. A step that fails so is made once more under the
    // write lock, after the index is made again from the group's records over what the file
    // holds now (I4).
    const bool locked = writeDepth_ > 0;
    const auto before = [&] {
        for (RecordObserver *o : observers_)
            o->beforeWrite(*this, recNo, old, data);
    };
    const auto after = [&] {
        for (RecordObserver *o : observers_)
            o->afterWrite(*this, recNo, old, data);
    };
    const auto rebase = [&] {
        for (RecordObserver *o : observers_)
            o->tableChanged(*this);
    };
    // What the group held for the record before this write, put back when the index fails it;
    // its slot stays taken until the write stands.
    std::optional<PendingRecord> previous;
    const auto place = [&](std::optional<PendingRecord> p) {
        const auto found = pending_.find(recNo);
        if (found != pending_.end()) {
            if (char *slot = found->second.bytes) {
                pendingBytes_ -= slotBytes_;
                if (!previous || slot != previous->bytes)
                    givePendingSlot(slot);
            }
            pending_.erase(found);
        }
        if (p) {
            if (p->bytes) {
                pendingBytes_ += slotBytes_;
                firstInMemory_ = qMin(firstInMemory_, recNo);
            }
            pending_.emplace(recNo, *p);
        }
    };
    const auto written = [&] {
        char *slot = takePendingSlot();
        std::memcpy(slot, data.data(), size_t(qMin<qsizetype>(data.size(), slotBytes_)));
        return PendingRecord{slot, -1};
    };
    struct GiveBackPrevious {
        TableFile &tf;
        quint32 recNo;
        std::optional<PendingRecord> &previous;
        const quint64 round = tf.slotsRound_;
        ~GiveBackPrevious()
        {
            if (!previous || !previous->bytes || tf.slotsRound_ != round)
                return;
            const auto found = tf.pending_.find(recNo);
            if (found == tf.pending_.end() || found->second.bytes != previous->bytes)
                tf.givePendingSlot(previous->bytes);
        }
    } giveBackPrevious{*this, recNo, previous};
    if (locked && !toldLate_) {
        before();
    } else if (locked) {
        // Over the index as this process saw it before a change a reservation left untold: a
        // step that fails so is made once more over the current index.
        try {
            before();
        } catch (const EngineError &) {
            tellObserversLate();
            before();
        }
    } else {
        try {
            before();
        } catch (const EngineError &) {
            WriteLock lock(*this);
            rebase();
            before();
        }
    }
    // No steal (I1): the bytes stay here until the group's commit point.
    if (const auto found = pending_.find(recNo); found != pending_.end())
        previous = found->second;
    place(written());
    try {
        if (locked && !toldLate_) {
            after();
        } else if (locked) {
            try {
                after();
            } catch (const EngineError &) {
                place(previous); // the index is made again without this write, then it is made
                tellObserversLate();
                place(written());
                after();
            }
        } else {
            try {
                after();
            } catch (const EngineError &) {
                place(previous); // the index is made again without this write, then it is made
                WriteLock lock(*this);
                rebase();
                place(written());
                after();
            }
        }
    } catch (...) {
        // Refused: the group keeps what it had for the record. The index may hold part of this
        // write among the group's kept changes, so they are made again from the group's records
        // before the index is read again (the next look, under a lock) or committed.
        place(previous);
        if (!toldLate_) {
            toldLate_ = true;
            toldLateFrom_ = counter_; // nothing else to tell: the blocks the file holds stay
        }
        throw;
    }
    if (deletedCount_ >= 0)
        deletedCount_ += int(data[0] == dbf::kDeletedFlag) -
                         int(!old.isEmpty() ? old[0] == dbf::kDeletedFlag : true);
    journal::afterGroupWrite(*this);
}

void TableFile::writeGrouped(quint32 recNo, const QByteArray &old, QByteArrayView data)
{
    keepInGroup(recNo, old, data);
}

quint32 TableFile::appendGrouped(QByteArrayView data)
{
    const quint32 recNo = spareNext_;
    keepInGroup(recNo, QByteArrayView(), data);
    ++spareNext_;
    ++groupAppends_;
    lastAppended_ = recNo;
    ++appendSerial_;
    return recNo;
}

void TableFile::flush()
{
    file_.sync();
    for (RecordObserver *o : observers_)
        o->syncToDisk(*this);
}

void TableFile::markChanged()
{
    WriteLock lock(*this);
    writeHeaderState(header_.recordCount);
}

void TableFile::setProductionIndex(bool on)
{
    WriteLock lock(*this);
    const char flag = on ? 1 : 0;
    writeBytes(dbf::kOffsetProductionIndex, &flag, 1);
    prefix_[dbf::kOffsetProductionIndex] = flag;
    header_.productionIndex = on;
    writeHeaderState(header_.recordCount);
}

void TableFile::lockRecord(quint32 recNo, const void *owner)
{
    const void *holder = locks_.value(recNo, nullptr);
    if (holder == owner) {
        revalidate();
        return;
    }
    const auto locked = [&] {
        return EngineError(
            ErrorCode::RecordLocked,
            QStringLiteral(
                "El registro está bloqueado por otro usuario (tabla \"%1\", registro %2).")
                .arg(path_)
                .arg(recNo));
    };
    if (holder)
        throw locked();
    const auto kind = file_.isWritable() ? locking::Kind::Exclusive : locking::Kind::Shared;
    if (!heldByGroup(recNo) &&
        !locking::tryLock(file_.handle(), locking::kRecordBase + recNo, 1, kind, path_))
        throw locked();
    locks_.insert(recNo, owner);
    try {
        // The header as it is now that the record is held. A writer about to change the record
        // first has a dead applier's group finished, waiting while its journal still looks live
        // (I6).
        revalidate();
        if (applyFlag() && file_.isWritable() && !journal::isUndoing())
            WriteLock finish(*this);
    } catch (...) {
        unlockRecord(recNo, owner);
        throw;
    }
}

void TableFile::unlockRecord(quint32 recNo, const void *owner)
{
    auto it = locks_.find(recNo);
    if (it != locks_.end() && it.value() == owner) {
        locks_.erase(it);
        if (!heldByGroup(recNo))
            locking::unlock(file_.handle(), locking::kRecordBase + recNo, 1);
    }
}

bool TableFile::isRecordLocked(quint32 recNo)
{
    if (locks_.contains(recNo) || groupHeld_.contains(recNo) || inReservedRun(recNo))
        return true;
    // A record the live group holds only as part of the whole table is free to it (and a probe
    // would cut it out of that lock).
    if (recNo >= 1 && recNo <= groupRegion_)
        return false;
    // Probe: a lock another process holds makes ours fail; one we get is given back at once.
    const auto kind = file_.isWritable() ? locking::Kind::Exclusive : locking::Kind::Shared;
    if (!locking::tryLock(file_.handle(), locking::kRecordBase + recNo, 1, kind, path_))
        return true;
    locking::unlock(file_.handle(), locking::kRecordBase + recNo, 1);
    return false;
}

void TableFile::addObserver(RecordObserver *observer)
{
    if (!observers_.contains(observer))
        observers_.append(observer);
}

void TableFile::removeObserver(RecordObserver *observer) { observers_.removeAll(observer); }

} // namespace db
