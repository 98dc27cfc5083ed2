#include "platform/db/tablefile.h"

#include "platform/db/error.h"
#include "platform/db/fileswap.h"
#include "platform/db/journal.h"
#include "platform/db/locking.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>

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

constexpr int kOffsetCounter = 16; // bytes 16-19: change counter (dBASE IV multi-user reserve)
constexpr int kStateBytes = 19; // bytes 1-19: date, count, lengths, flags, counter

quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

void putLe32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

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

    File file;
    try {
        file.open(key, File::Mode::ReadWrite);
    } catch (const EngineError &e) {
        if (e.code() != ErrorCode::FileNoAccess)
            throw;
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
                if (recordLength > 0 && le32(head.constData() + 4) > fit)
                    putLe32(head.data() + 4, quint32(fit));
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
    folder_ = QFileInfo(path_).absolutePath();
    counter_ = le32(prefix_.constData() + kOffsetCounter);
    recordsPerBlock_ = qMax(1, kBlockBytes / header_.recordLength);
    const qint64 blockBytes = qint64(recordsPerBlock_) * header_.recordLength;
    blocks_.resize(size_t(qMax<qint64>(4, kCacheBytes / blockBytes)));
    journal::tableOpened(folder_);
}

TableFile::~TableFile()
{
    auto &files = registry();
    auto it = files.find(path_);
    if (it != files.end() && it->expired())
        files.erase(it);
    journal::tableClosed(folder_);
}

quint32 TableFile::liveRecordCount()
{
    if (deletedCount_ < 0) {
        qint64 deleted = 0;
        for (quint32 r = 1; r <= header_.recordCount; ++r)
            if (isDeleted(r))
                ++deleted;
        deletedCount_ = deleted;
    }
    return quint32(header_.recordCount - deletedCount_);
}

int TableFile::loadBlock(quint32 blockNo)
{
    // Second-chance (clock) replacement: a block used since the hand last passed is kept.
    int slot = -1;
    for (;;) {
        Block &candidate = blocks_[size_t(clockHand_)];
        const int here = clockHand_;
        clockHand_ = (clockHand_ + 1) % int(blocks_.size());
        if (candidate.number == 0 || !candidate.referenced) {
            slot = here;
            break;
        }
        candidate.referenced = false;
    }
    Block &b = blocks_[size_t(slot)];
    if (b.number != 0)
        blockSlots_.remove(b.number - 1);
    b.number = 0;
    const quint32 first = blockNo * quint32(recordsPerBlock_) + 1;
    const int count =
        int(qMin<quint32>(quint32(recordsPerBlock_), header_.recordCount - first + 1));
    const qint64 bytes = qint64(count) * header_.recordLength;
    if (b.data.size() < qint64(recordsPerBlock_) * header_.recordLength)
        b.data.resize(qint64(recordsPerBlock_) * header_.recordLength);
    const qint64 got = file_.read(header_.recordOffset(first), b.data.data(), bytes);
    if (got != bytes)
        return -1;
    b.number = blockNo + 1;
    b.count = count;
    blockSlots_.insert(blockNo, slot);
    return slot;
}

const char *TableFile::record(quint32 recNo)
{
    if (recNo < 1 || recNo > header_.recordCount)
        throw EngineError(
            ErrorCode::RecordNotFound,
            QStringLiteral("El registro %1 no existe en la tabla \"%2\".").arg(recNo).arg(path_));
    const quint32 blockNo = (recNo - 1) / quint32(recordsPerBlock_);
    const int index = int((recNo - 1) % quint32(recordsPerBlock_));
    int slot = lastSlot_;
    if (slot < 0 || blocks_[size_t(slot)].number != blockNo + 1 ||
        index >= blocks_[size_t(slot)].count) {
        slot = blockSlots_.value(blockNo, -1);
        if (slot < 0 || index >= blocks_[size_t(slot)].count) {
            if (slot >= 0) { // the block was read before the table grew: read it again
                blocks_[size_t(slot)].number = 0;
                blockSlots_.remove(blockNo);
            }
            slot = loadBlock(blockNo);
            if (slot < 0 && writeDepth_ == 0 && !exclusive_) {
                // Another process may have given back the last records (a rolled-back group)
                // since the count was read: read it again before calling the table damaged.
                revalidate();
                if (recNo > header_.recordCount)
                    throw EngineError(
                        ErrorCode::RecordNotFound,
                        QStringLiteral("El registro %1 ya no existe en la tabla \"%2\".")
                            .arg(recNo)
                            .arg(path_));
                slot = loadBlock(blockNo);
            }
            if (slot < 0)
                throw EngineError(
                    ErrorCode::TableCorrupt,
                    QStringLiteral(
                        "La tabla \"%1\" está dañada: el fichero es más corto que sus registros.")
                        .arg(path_));
        }
        lastSlot_ = slot;
    }
    Block &b = blocks_[size_t(slot)];
    b.referenced = true;
    return b.data.constData() + qint64(index) * header_.recordLength;
}

void TableFile::dropCachedRecord(quint32 recNo)
{
    const quint32 blockNo = (recNo - 1) / quint32(recordsPerBlock_);
    const int slot = blockSlots_.value(blockNo, -1);
    if (slot >= 0) {
        blocks_[size_t(slot)].number = 0;
        blockSlots_.remove(blockNo);
    }
}

const char *TableFile::rereadRecord(quint32 recNo)
{
    if (recNo >= 1 && recNo <= header_.recordCount)
        dropCachedRecord(recNo);
    return record(recNo);
}

void TableFile::storeCachedRecord(quint32 recNo, QByteArrayView data)
{
    const quint32 blockNo = (recNo - 1) / quint32(recordsPerBlock_);
    const int index = int((recNo - 1) % quint32(recordsPerBlock_));
    const int slot = blockSlots_.value(blockNo, -1);
    if (slot < 0)
        return;
    Block &b = blocks_[size_t(slot)];
    if (index < b.count) {
        std::memcpy(b.data.data() + qint64(index) * header_.recordLength, data.data(),
                    size_t(header_.recordLength));
    } else if (index == b.count) {
        std::memcpy(b.data.data() + qint64(index) * header_.recordLength, data.data(),
                    size_t(header_.recordLength));
        ++b.count;
    }
}

// One write of bytes 1-19: the date, the count and the raised change counter together, so a
// reader that sees the new count also sees that the table changed.
void TableFile::writeHeaderState(quint32 count)
{
    QByteArray bytes = prefix_;
    const QByteArray dateAndCount = dbf::encodeDateAndCount(dbf::today(), count);
    bytes.replace(1, dateAndCount.size(), dateAndCount);
    const quint32 counter = counter_ + 1;
    putLe32(bytes.data() + kOffsetCounter, counter);
    file_.write(1, bytes.constData() + 1, kStateBytes);
    prefix_ = bytes;
    counter_ = counter;
}

void TableFile::forgetCache()
{
    for (Block &b : blocks_)
        b.number = 0;
    blockSlots_.clear();
    lastSlot_ = -1;
    deletedCount_ = -1;
}

namespace {
constexpr qint64 kWalkRecheckNs = 2'000'000;

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void TableFile::revalidateWhileWalking()
{
    if (steadyNow() - checkedAt_ >= kWalkRecheckNs)
        revalidate();
}

void TableFile::revalidate()
{
    checkedAt_ = steadyNow();
    quint32 count = 0;
    quint32 counter = 0;
    const auto readState = [&] {
        char state[16];
        for (int look = 0;; ++look) {
            if (file_.read(4, state, sizeof state) != qint64(sizeof state))
                throw EngineError(
                    ErrorCode::TableCorrupt,
                    QStringLiteral("La tabla \"%1\" está dañada: falta su cabecera.").arg(path_));
            count = le32(state);
            counter = le32(state + (kOffsetCounter - 4));
            if (journal::isUndoing() && header_.recordOffset(count + 1) > file_.size())
                count = quint32(
                    qMax<qint64>(0, (file_.size() - header_.headerLength) / header_.recordLength));
            // A count past the records that a second look confirms is damage, not a writer at work.
            if (count == header_.recordCount || header_.recordOffset(count + 1) <= file_.size())
                break;
            if (look == 1)
                throw EngineError(ErrorCode::TableCorrupt,
                                  QStringLiteral("La tabla \"%1\" está dañada: su cabecera anuncia "
                                                 "más registros de los que tiene.")
                                      .arg(path_));
        }
        prefix_.replace(4, sizeof state, state, sizeof state);
    };
    const auto apply = [&] {
        if (count == header_.recordCount && counter == counter_)
            return;
        header_.recordCount = count;
        counter_ = counter;
        forgetCache();
        for (RecordObserver *o : observers_)
            o->tableChanged(*this);
    };
    readState();
    if ((count != header_.recordCount || counter != counter_) && writeDepth_ == 0 &&
        readDepth_ == 0 && !exclusive_) {
        // Another process changed the table: what the observers read again (the index header and
        // blocks) is read once its writer is done, never half-way through its change.
        ReadLock lock(*this);
        readState();
        apply();
    } else {
        apply(); // before anything below writes the header with this count
    }
    if (groupFlag() && !inGroup_ && !checkingFlag_ && file_.isWritable() && !journal::isUndoing()) {
        clearStaleGroupFlag(); // a group is live on the table, or one died: then it is rolled back
        readState();
        apply();
    }
}

TableFile::ReadLock::ReadLock(TableFile &file) : file_(file)
{
    if (file_.writeDepth_ == 0 && file_.readDepth_ == 0 && !file_.exclusive_) {
        if (!locking::lockWithin(file_.file_.handle(), locking::kWriteByte, 1,
                                 locking::Kind::Shared, locking::writeWaitMs(), file_.path_))
            throw EngineError(ErrorCode::RecordLocked,
                              QStringLiteral("La tabla \"%1\" está bloqueada por otro usuario.")
                                  .arg(file_.path_));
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
    if (!locking::lockWithin(file_.handle(), locking::kWriteByte, 1, locking::Kind::Exclusive,
                             waitMs, path_))
        throw EngineError(
            ErrorCode::RecordLocked,
            QStringLiteral("La tabla \"%1\" está bloqueada por otro usuario.").arg(path_));
    ++writeDepth_;
    ++g_writeLocksHeld;
    try {
        revalidate();
    } catch (...) {
        endWrite();
        throw;
    }
}

void TableFile::endWrite()
{
    if (writeDepth_ == 1 && changedUnderLock_) {
        // The index blocks were written after the header: raise the counter once more, so a
        // reader that looked in between drops what it read of the index meanwhile.
        try {
            writeHeaderState(header_.recordCount);
        } catch (const EngineError &) {
            // The change itself is in the file; only that reader's cache may lag.
        }
        changedUnderLock_ = false;
    }
    if (--writeDepth_ == 0 && file_.isWritable()) {
        locking::unlock(file_.handle(), locking::kWriteByte, 1);
        --g_writeLocksHeld;
    }
}

void TableFile::writeRecord(quint32 recNo, QByteArrayView data)
{
    if (data.size() != header_.recordLength)
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("Longitud de registro incorrecta para \"%1\".").arg(path_));
    WriteLock lock(*this);
    const QByteArray old(record(recNo), header_.recordLength);
    for (RecordObserver *o : observers_)
        o->beforeWrite(*this, recNo, old, data);
    journal::beforeRecordWrite(*this, recNo, old);
    try {
        file_.write(header_.recordOffset(recNo), data.data(), data.size());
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

quint32 TableFile::appendRecord(QByteArrayView data)
{
    if (data.size() != header_.recordLength)
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("Longitud de registro incorrecta para \"%1\".").arg(path_));
    WriteLock lock(*this); // the count is current from here on, and no other process appends
    if (othersMayHaveGroups() && !journal::isUndoing()) {
        // A dead group's append may sit in the next slot: roll it back before filling the slot.
        bool busy = false;
        recoverFolder(folder_, &busy);
        const auto waitForIt = [&] {
            return EngineError(ErrorCode::RecordLocked,
                               QStringLiteral("La tabla \"%1\" está bloqueada mientras se deshacen "
                                              "los cambios de otro usuario.")
                                   .arg(path_));
        };
        if (busy)
            throw waitForIt();
        revalidate();
        // A process that died in an append may still hold its journal while its table locks are
        // gone (a dying process closes its files one by one): its journal then names the next
        // slot, and filling it now would have that group's rollback delete this record.
        if (journal::namedByOtherJournal(*this, header_.recordCount + 1, true))
            throw waitForIt();
    }
    if (header_.recordCount == 0xFFFFFFFFu)
        throw EngineError(ErrorCode::ValueOutOfRange,
                          QStringLiteral("La tabla \"%1\" no admite más registros.").arg(path_));
    const quint32 recNo = header_.recordCount + 1;
    for (RecordObserver *o : observers_)
        o->beforeWrite(*this, recNo, QByteArrayView(), data);
    journal::beforeAppend(*this, recNo, data);
    QByteArray bytes;
    bytes.reserve(data.size() + 1);
    bytes.append(data.data(), data.size());
    bytes.append(dbf::kEndOfFile);
    const qint64 offset = header_.recordOffset(recNo);
    // The record goes first and the count after it, so no reader is ever told of a record whose
    // bytes are not there yet.
    try {
        file_.write(offset, bytes.constData(), bytes.size());
        writeHeaderState(recNo);
    } catch (...) {
        try {
            // A torn header write may have raised the count: put the old state back first.
            file_.write(1, prefix_.constData() + 1, kStateBytes);
            const char eof = dbf::kEndOfFile;
            file_.write(offset, &eof, 1);
        } catch (const EngineError &) {
            // Still failing: the group journal (or the next opener) puts the table right.
        }
        throw;
    }
    header_.recordCount = recNo;
    storeCachedRecord(recNo, data);
    if (deletedCount_ >= 0 && data[0] == dbf::kDeletedFlag)
        ++deletedCount_;
    changedUnderLock_ = changedUnderLock_ || !observers_.isEmpty(); // the index is written next
    for (RecordObserver *o : observers_)
        o->afterWrite(*this, recNo, QByteArrayView(), data);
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
    file_.write(dbf::kOffsetProductionIndex, &flag, 1);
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
    if (!groupHeld_.contains(recNo) &&
        !locking::tryLock(file_.handle(), locking::kRecordBase + recNo, 1, kind, path_))
        throw locked();
    locks_.insert(recNo, owner);
    bool busy = false;
    try {
        // The header (group flag included) as it is now that the record is held.
        revalidate();
        if (othersMayHaveGroups() && file_.isWritable()) {
            // A writer about to change the record first rolls back what a dead group left in it,
            // and waits while a dying one still names it (journal.h, namedByOtherJournal).
            recoverFolder(folder_, &busy);
            busy = busy || journal::namedByOtherJournal(*this, recNo, false);
        }
    } catch (...) {
        unlockRecord(recNo, owner);
        throw;
    }
    if (busy) { // another process is rolling back what a dead one left: wait for it
        unlockRecord(recNo, owner);
        throw locked();
    }
}

void TableFile::unlockRecord(quint32 recNo, const void *owner)
{
    auto it = locks_.find(recNo);
    if (it != locks_.end() && it.value() == owner) {
        locks_.erase(it);
        if (!groupHeld_.contains(recNo))
            locking::unlock(file_.handle(), locking::kRecordBase + recNo, 1);
    }
}

bool TableFile::isRecordLocked(quint32 recNo)
{
    if (locks_.contains(recNo) || groupHeld_.contains(recNo))
        return true;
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

namespace db {

namespace {
constexpr char kFlagOneGroup = 1;
constexpr char kFlagSeveralGroups = 2;
} // namespace

bool TableFile::othersMayHaveGroups() const
{
    return groupFlag() && !(inGroup_ && setFlag_ && prefix_[14] == kFlagOneGroup);
}

void TableFile::joinGroup()
{
    if (inGroup_)
        return;
    if (!locking::lockWithin(file_.handle(), locking::kGroupByte, 1, locking::Kind::Shared,
                             locking::writeWaitMs(), path_))
        throw EngineError(
            ErrorCode::RecordLocked,
            QStringLiteral("La tabla \"%1\" está bloqueada por otro usuario.").arg(path_));
    inGroup_ = true;
    try {
        // Under the write lock the flag is current: a group that finds it clear is the only one
        // and may clear it again on its own; one that finds it set tells the others it came.
        WriteLock lock(*this);
        setFlag_ = prefix_[14] == 0;
        const char flag = setFlag_ ? kFlagOneGroup : kFlagSeveralGroups;
        if (prefix_[14] != flag) {
            prefix_[14] = flag;
            writeHeaderState(header_.recordCount);
        }
    } catch (...) {
        locking::unlock(file_.handle(), locking::kGroupByte, 1);
        inGroup_ = false;
        setFlag_ = false;
        throw;
    }
}

void TableFile::leaveGroup(bool journalLeft)
{
    // The kernel keeps a run of held records as one lock; releasing them one by one in no order
    // would split it into thousands of pieces, each release walking them all. Release whole runs.
    std::vector<quint32> held;
    held.reserve(size_t(groupHeld_.size()));
    for (quint32 recNo : std::as_const(groupHeld_))
        if (!locks_.contains(recNo))
            held.push_back(recNo);
    std::sort(held.begin(), held.end());
    for (size_t i = 0; i < held.size();) {
        size_t j = i + 1;
        while (j < held.size() && held[j] == held[j - 1] + 1)
            ++j;
        locking::unlock(file_.handle(), locking::kRecordBase + held[i], qint64(j - i));
        i = j;
    }
    groupHeld_.clear();
    if (!inGroup_)
        return;
    if (setFlag_ && !journalLeft) {
        // The group that set the flag, with no other one having joined since (the flag would say
        // so) and none live now, clears it without looking for dead journals: there are none.
        try {
            WriteLock lock(*this);
            if (prefix_[14] == kFlagOneGroup &&
                locking::tryLock(file_.handle(), locking::kGroupByte, 1, locking::Kind::Exclusive,
                                 path_)) {
                prefix_[14] = 0;
                writeHeaderState(header_.recordCount);
            }
        } catch (const EngineError &) {
            // The flag stays; the next writer or opener clears it.
        }
    }
    locking::unlock(file_.handle(), locking::kGroupByte, 1);
    inGroup_ = false;
    setFlag_ = false;
    try {
        clearStaleGroupFlag();
    } catch (const EngineError &) {
        // The flag stays; the next writer or opener clears it.
    }
}

void TableFile::holdForGroup(quint32 recNo)
{
    if (groupHeld_.contains(recNo))
        return;
    if (!locks_.contains(recNo) && !locking::tryLock(file_.handle(), locking::kRecordBase + recNo,
                                                     1, locking::Kind::Exclusive, path_))
        throw EngineError(
            ErrorCode::RecordLocked,
            QStringLiteral(
                "El registro está bloqueado por otro usuario (tabla \"%1\", registro %2).")
                .arg(path_)
                .arg(recNo));
    groupHeld_.insert(recNo);
}

void TableFile::shrinkTo(quint32 count)
{
    if (count > header_.recordCount)
        return;
    WriteLock lock(*this);
    const qint64 end = header_.recordOffset(count + 1);
    writeHeaderState(count);
    const char eof = dbf::kEndOfFile;
    file_.write(end, &eof, 1);
    file_.truncate(end + 1);
    header_.recordCount = count;
    forgetCache();
}

void TableFile::clearStaleGroupFlag()
{
    if (!groupFlag() || inGroup_ || checkingFlag_ || !file_.isWritable())
        return;
    checkingFlag_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{checkingFlag_};
    // Probe for live groups without the write lock (a joining group holds it while it joins).
    if (!locking::tryLock(file_.handle(), locking::kGroupByte, 1, locking::Kind::Exclusive, path_))
        return;
    locking::unlock(file_.handle(), locking::kGroupByte, 1);
    bool busy = false;
    try {
        recoverFolder(folder_, &busy);
    } catch (const EngineError &e) {
        if (e.code() != ErrorCode::RecordLocked)
            throw;
        return; // its tables are busy: the next writer or opener finishes the rollback
    }
    if (busy)
        return; // another process is rolling a dead group back: the flag is still needed
    // A process dying in a group of this table has its table locks gone before its journal's, so
    // its journal still looks live: the flag stays until that journal is rolled back.
    if (journal::namedByOtherJournal(*this, 1, true))
        return;
    WriteLock lock(*this);
    if (!groupFlag() ||
        !locking::tryLock(file_.handle(), locking::kGroupByte, 1, locking::Kind::Exclusive, path_))
        return;
    prefix_[14] = 0;
    try {
        writeHeaderState(header_.recordCount);
    } catch (...) {
        locking::unlock(file_.handle(), locking::kGroupByte, 1);
        throw;
    }
    locking::unlock(file_.handle(), locking::kGroupByte, 1);
}

} // namespace db
