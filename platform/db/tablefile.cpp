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
    if (!pending_.empty() && recNo >= 1 && recNo <= header_.recordCount) {
        const auto found = pending_.find(recNo);
        if (found != pending_.end()) {
            // This process reads its own group's writes (I3).
            if (found->second.journalAt < 0)
                return found->second.bytes.constData();
            QByteArray &copy = spillCopies_[spillNext_++ % 4];
            copy = QByteArray(spilledBytes(found->second.journalAt), header_.recordLength);
            return copy.constData();
        }
    }
    return recordInFile(recNo);
}

const char *TableFile::recordInFile(quint32 recNo)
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
    if (recNo >= 1 && recNo <= header_.recordCount && !pending_.count(recNo))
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
    if (applyFlag() && writeDepth_ == 0 && !applying_ && !resolving_ && file_.isWritable() &&
        !journal::isUndoing()) {
        // Byte 14 with the write lock free: an applier died in the middle (I6). Taking the lock
        // finishes its group first; a live writer holding it is let be.
        try {
            WriteLock lock(*this, 0);
        } catch (const EngineError &) {
            // A reader goes on reading: a live writer holds the lock, or the recovery could not
            // be written now (the next writer meets it again, and is refused until it is done).
        }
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
        if (applyFlag() && !applying_ && !journal::isUndoing())
            resolveApplyFlag();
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
    // The record is the group's (held to others) before anything of the write is done.
    const bool grouped = journal::beforeRecordWrite(*this, recNo, old);
    for (RecordObserver *o : observers_)
        o->beforeWrite(*this, recNo, old, data);
    if (grouped) {
        // No steal (I1): the bytes stay here until the group's commit point.
        PendingRecord &p = pending_[recNo];
        pendingBytes_ += data.size() - p.bytes.size();
        p = PendingRecord{data.toByteArray()};
        if (deletedCount_ >= 0)
            deletedCount_ += int(data[0] == dbf::kDeletedFlag) - int(old[0] == dbf::kDeletedFlag);
        for (RecordObserver *o : observers_)
            o->afterWrite(*this, recNo, old, data);
        journal::afterGroupWrite(*this);
        return;
    }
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
    const bool spare = spareNext_ != 0 && spareNext_ < spareEnd_;
    const bool grouped = spare || journal::beforeAppend(*this);
    if (!grouped && header_.recordCount == 0xFFFFFFFFu)
        throw EngineError(ErrorCode::ValueOutOfRange,
                          QStringLiteral("La tabla \"%1\" no admite más registros.").arg(path_));
    const quint32 recNo =
        grouped ? (spare ? spareNext_ : header_.recordCount + 1) : header_.recordCount + 1;
    for (RecordObserver *o : observers_)
        o->beforeWrite(*this, recNo, QByteArrayView(), data);
    if (grouped) {
        // The slot is reserved with a deleted, blank record (I2): every reader skips it until the
        // group's commit writes the record over it. A batch of slots per reservation.
        if (!spare)
            reserveSlots();
        ++spareNext_;
        pending_[recNo] = PendingRecord{data.toByteArray()};
        pendingBytes_ += data.size();
        if (deletedCount_ >= 0 && data[0] != dbf::kDeletedFlag)
            --deletedCount_; // the slot counted as a deleted record
        lastAppended_ = recNo;
        ++appendSerial_;
        for (RecordObserver *o : observers_)
            o->afterWrite(*this, recNo, QByteArrayView(), data);
        journal::afterGroupWrite(*this);
        return recNo;
    }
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
            // Still failing: the next opener puts the table right.
        }
        throw;
    }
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

void TableFile::reserveSlots()
{
    // Twice the last batch, up to 4096 slots (I2): a group of a few appends reserves about as many
    // as it takes (the rest go back at its commit), a large import writes the table's end once
    // per few thousand records.
    constexpr quint32 kMaxBatch = 4096;
    const quint32 first = header_.recordCount + 1;
    if (header_.recordCount == 0xFFFFFFFFu)
        throw EngineError(ErrorCode::ValueOutOfRange,
                          QStringLiteral("La tabla \"%1\" no admite más registros.").arg(path_));
    const quint32 room = 0xFFFFFFFFu - header_.recordCount;
    const quint32 n = qMin(room, batch_ == 0 ? 1u : qMin(batch_ * 2, kMaxBatch));
    const quint32 last = first + n - 1;
    // Held to other processes by one lock over the run, before anything is written (I3).
    if (!locking::tryLock(file_.handle(), locking::kRecordBase + first, qint64(n),
                          locking::Kind::Exclusive, path_))
        throw EngineError(
            ErrorCode::RecordLocked,
            QStringLiteral(
                "El registro está bloqueado por otro usuario (tabla \"%1\", registro %2).")
                .arg(path_)
                .arg(first));
    const qint64 length = header_.recordLength;
    QByteArray bytes(qint64(n) * length + 1, ' ');
    for (quint32 i = 0; i < n; ++i)
        bytes[qint64(i) * length] = dbf::kDeletedFlag;
    bytes[bytes.size() - 1] = dbf::kEndOfFile;
    const qint64 offset = header_.recordOffset(first);
    // The slots go first and the count after them, so no reader is ever told of a record whose
    // bytes are not there yet.
    try {
        file_.write(offset, bytes.constData(), bytes.size());
        writeHeaderState(last);
    } catch (...) {
        try {
            // A torn header write may have raised the count: put the old state back first.
            file_.write(1, prefix_.constData() + 1, kStateBytes);
            const char eof = dbf::kEndOfFile;
            file_.write(offset, &eof, 1);
        } catch (const EngineError &) {
            // Still failing: the journal's recovery (or the next opener) puts the table right.
        }
        locking::unlock(file_.handle(), locking::kRecordBase + first, qint64(n));
        throw;
    }
    header_.recordCount = last;
    for (quint32 r = first; r <= last; ++r)
        storeCachedRecord(r, QByteArrayView(bytes).sliced(qint64(r - first) * length, length));
    if (deletedCount_ >= 0)
        deletedCount_ += n;
    if (!reserved_.empty() && reserved_.back().second + 1 == first)
        reserved_.back().second = last;
    else
        reserved_.emplace_back(first, last);
    spareNext_ = first;
    spareEnd_ = last + 1;
    batch_ = n;
}

bool TableFile::heldByGroup(quint32 recNo) const
{
    return groupHeld_.contains(recNo) || inReservedRun(recNo);
}

bool TableFile::inReservedRun(quint32 recNo) const
{
    for (const auto &[first, last] : reserved_)
        if (recNo >= first && recNo <= last)
            return true;
    return false;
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
    if (locks_.contains(recNo) || heldByGroup(recNo))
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

void TableFile::joinGroup() { inGroup_ = true; }

void TableFile::leaveGroup()
{
    // The kernel keeps a run of held records as one lock; releasing them one by one in no order
    // would split it into thousands of pieces, each release walking them all. Release whole runs.
    std::vector<quint32> held;
    held.reserve(size_t(groupHeld_.size()));
    for (quint32 recNo : std::as_const(groupHeld_))
        if (!locks_.contains(recNo))
            held.push_back(recNo);
    for (const auto &[first, last] : reserved_) {
        if (locks_.isEmpty()) {
            locking::unlock(file_.handle(), locking::kRecordBase + first, qint64(last - first + 1));
            continue;
        }
        for (quint32 r = first; r <= last; ++r)
            if (!locks_.contains(r))
                held.push_back(r);
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (size_t i = 0; i < held.size();) {
        size_t j = i + 1;
        while (j < held.size() && held[j] == held[j - 1] + 1)
            ++j;
        locking::unlock(file_.handle(), locking::kRecordBase + held[i], qint64(j - i));
        i = j;
    }
    groupHeld_.clear();
    forgetSpill();
    forgetReserved();
    inGroup_ = false;
}

void TableFile::forgetReserved()
{
    reserved_.clear();
    spareNext_ = spareEnd_ = 0;
    batch_ = 0;
    countAfterGroup_ = 0;
}

void TableFile::holdForGroup(quint32 recNo)
{
    if (heldByGroup(recNo))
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

void TableFile::setApplyFlag()
{
    const char on = 1;
    file_.write(14, &on, 1);
    prefix_[14] = on;
}

void TableFile::clearApplyFlag()
{
    const char off = 0;
    file_.write(14, &off, 1);
    prefix_[14] = off;
}

QByteArray TableFile::headerInFile() const
{
    QByteArray bytes(dbf::kPrefixSize, '\0');
    if (file_.read(0, bytes.data(), bytes.size()) != bytes.size())
        throw EngineError(
            ErrorCode::TableCorrupt,
            QStringLiteral("La tabla \"%1\" está dañada: falta su cabecera.").arg(path_));
    return bytes;
}

QByteArray TableFile::prefixAfterGroup(quint32 seq) const
{
    QByteArray bytes = prefix_;
    const quint32 count = countAfterGroup_ != 0 ? countAfterGroup_ : header_.recordCount;
    const QByteArray dateAndCount = dbf::encodeDateAndCount(dbf::today(), count);
    bytes.replace(1, dateAndCount.size(), dateAndCount);
    putLe32(bytes.data() + kOffsetCounter, seq);
    bytes[14] = 0;
    return bytes;
}

void TableFile::giveBackUnusedSlots()
{
    countAfterGroup_ = 0;
    if (spareNext_ == 0 || spareNext_ >= spareEnd_ || header_.recordCount != spareEnd_ - 1)
        return; // none left, or another process appended after them: deleted records (I2)
    countAfterGroup_ = spareNext_ - 1; // 0 (no slot taken in an empty table): they stay
}

void TableFile::applyPending(quint32 seq)
{
    applying_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{applying_};
    // Records first, contiguous ones in one write; the index blocks next; the header last, so its
    // counter (= seq) says the whole group is in the table (I5).
    QByteArray run;
    quint32 runStart = 0;
    quint32 runNext = 0;
    const auto writeRun = [&] {
        if (!run.isEmpty())
            file_.write(header_.recordOffset(runStart), run.constData(), run.size());
        run.clear();
    };
    bool spilled = false;
    for (const auto &[recNo, p] : pending_) {
        if (run.isEmpty() || recNo != runNext || run.size() >= (1 << 20)) {
            writeRun();
            runStart = recNo;
        }
        if (p.journalAt < 0) {
            run.append(p.bytes);
        } else {
            run.append(spilledBytes(p.journalAt), header_.recordLength);
            spilled = true;
        }
        runNext = recNo + 1;
    }
    writeRun();
    for (RecordObserver *o : observers_)
        o->writeOut(*this);
    const QByteArray after = prefixAfterGroup(seq);
    file_.write(1, after.constData() + 1, kStateBytes);
    prefix_ = after;
    counter_ = seq;
    if (countAfterGroup_ != 0 && countAfterGroup_ < header_.recordCount) {
        // The slots the group did not take are gone with the count just written (I2); their
        // bytes past it are cut (a failure leaves bytes no reader looks at).
        const quint32 given = header_.recordCount - countAfterGroup_;
        header_.recordCount = countAfterGroup_;
        if (deletedCount_ >= 0)
            deletedCount_ -= given;
        trimCache(countAfterGroup_);
        try {
            const qint64 end = header_.recordOffset(countAfterGroup_ + 1);
            const char eof = dbf::kEndOfFile;
            file_.write(end, &eof, 1);
            file_.truncate(end + 1);
        } catch (const EngineError &) {
        }
    }
    countAfterGroup_ = 0;
    if (spilled) {
        forgetCache(); // the reserved slots' blank images are cached
    } else {
        for (const auto &[recNo, p] : pending_)
            storeCachedRecord(recNo, p.bytes);
    }
    forgetSpill();
    // The runs stay until the group ends: their locks go with its other holds (leaveGroup).
    spareNext_ = spareEnd_ = 0;
}

void TableFile::trimCache(quint32 count)
{
    for (Block &b : blocks_) {
        if (b.number == 0)
            continue;
        const quint32 first = (b.number - 1) * quint32(recordsPerBlock_) + 1;
        if (first > count) {
            blockSlots_.remove(b.number - 1);
            b.number = 0;
        } else {
            b.count = int(qMin<quint32>(quint32(b.count), count - first + 1));
        }
    }
    lastSlot_ = -1;
}

void TableFile::forgetSpill()
{
    pending_.clear();
    pendingBytes_ = 0;
    spill_.reset();
    spillWindow_ = QByteArray();
    spillWindowAt_ = -1;
    for (QByteArray &copy : spillCopies_)
        copy = QByteArray();
}

const char *TableFile::spilledBytes(qint64 at)
{
    const int length = header_.recordLength;
    if (spillWindowAt_ < 0 || at < spillWindowAt_ ||
        at + length > spillWindowAt_ + spillWindow_.size()) {
        // Spilled records are read in the order they were written, mostly: read ahead.
        constexpr qint64 kWindow = 256 * 1024;
        spillWindow_.resize(qMax<qint64>(kWindow, length));
        spillWindowAt_ = -1;
        const qint64 got = spill_ ? spill_->read(at, spillWindow_.data(), spillWindow_.size()) : 0;
        if (got < length)
            throw EngineError(
                ErrorCode::ReadError,
                QStringLiteral("No se puede leer del diario de escrituras un registro "
                               "pendiente de la tabla \"%1\".")
                    .arg(path_));
        spillWindow_.truncate(got);
        spillWindowAt_ = at;
    }
    return spillWindow_.constData() + (at - spillWindowAt_);
}

void TableFile::forEachPending(const std::function<void(quint32, QByteArrayView, bool)> &visit)
{
    for (const auto &[recNo, p] : pending_) {
        if (p.journalAt < 0) {
            visit(recNo, p.bytes, false);
        } else {
            const QByteArray copy(spilledBytes(p.journalAt), header_.recordLength);
            visit(recNo, copy, true);
        }
    }
}

std::vector<std::pair<quint32, QByteArrayView>> TableFile::pendingInMemory() const
{
    std::vector<std::pair<quint32, QByteArrayView>> out;
    for (const auto &[recNo, p] : pending_)
        if (p.journalAt < 0)
            out.emplace_back(recNo, QByteArrayView(p.bytes));
    return out;
}

void TableFile::markSpilled(const std::shared_ptr<File> &journal,
                            const std::vector<std::pair<quint32, qint64>> &offsets)
{
    spill_ = journal;
    for (const auto &[recNo, at] : offsets) {
        const auto found = pending_.find(recNo);
        if (found == pending_.end() || found->second.journalAt >= 0)
            continue;
        pendingBytes_ -= found->second.bytes.size();
        found->second = PendingRecord{QByteArray(), at};
    }
}

void TableFile::dropPending(bool giveBackSlots)
{
    forgetSpill();
    countAfterGroup_ = 0;
    spareNext_ = spareEnd_ = 0;
    deletedCount_ = -1;
    for (RecordObserver *o : observers_)
        o->dropChanges(*this);
    // The runs stay (their locks go with the group's other holds, leaveGroup).
    if (!giveBackSlots || reserved_.empty())
        return;
    // The slots the group reserved go back when nobody appended after them; otherwise they stay
    // as the deleted records they are in the file.
    try {
        WriteLock lock(*this);
        quint32 count = header_.recordCount;
        while (count > 0 && inReservedRun(count) && recordInFile(count)[0] == dbf::kDeletedFlag)
            --count;
        if (count < header_.recordCount)
            shrinkTo(count);
    } catch (const EngineError &) {
        // They stay deleted records; nothing is lost.
    }
}

quint32 TableFile::recordsInFile() const
{
    const qint64 size = file_.size();
    if (size <= header_.headerLength)
        return 0;
    return quint32((size - header_.headerLength) / header_.recordLength);
}

void TableFile::replayRecord(quint32 recNo, QByteArrayView bytes)
{
    if (bytes.size() != header_.recordLength || recNo == 0)
        return;
    file_.write(header_.recordOffset(recNo), bytes.data(), bytes.size());
    if (recNo <= header_.recordCount)
        storeCachedRecord(recNo, bytes);
}

void TableFile::replayHeader(QByteArrayView prefix, quint32 count, char flag)
{
    QByteArray bytes = prefix_;
    bytes.replace(1, kStateBytes, prefix.data() + 1, kStateBytes);
    const QByteArray dateAndCount = dbf::encodeDateAndCount(dbf::today(), count);
    bytes.replace(1, dateAndCount.size(), dateAndCount);
    bytes[14] = flag;
    // The end-of-file mark after the last record, and nothing past it.
    const qint64 end = header_.recordOffset(count + 1);
    const char eof = dbf::kEndOfFile;
    file_.write(end, &eof, 1);
    if (file_.size() > end + 1)
        file_.truncate(end + 1);
    file_.write(1, bytes.constData() + 1, kStateBytes);
    prefix_ = bytes;
    counter_ = le32(bytes.constData() + kOffsetCounter);
    header_.recordCount = count;
    forgetCache();
    for (RecordObserver *o : observers_)
        o->tableChanged(*this);
}

void TableFile::resolveApplyFlag()
{
    if (resolving_ || !file_.isWritable())
        return;
    resolving_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{resolving_};
    const auto waitForIt = [&] {
        return EngineError(ErrorCode::RecordLocked,
                           QStringLiteral("La tabla \"%1\" está bloqueada mientras se completan "
                                          "los cambios de otro usuario.")
                               .arg(path_));
    };
    bool busy = false;
    recoverFolder(folder_, &busy);
    revalidate();
    if (!applyFlag())
        return;
    // The applier held this lock from before it set the flag: it is dead, or dying with its
    // journal still locked. Its group is left for its recovery while its journal names one.
    if (busy || journal::groupLeftFor(*this))
        throw waitForIt();
    clearApplyFlag(); // no group left to apply: a flag that outlived its apply
}

} // namespace db
