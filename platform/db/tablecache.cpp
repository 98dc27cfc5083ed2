// TableFile's record cache: records read in 4 KB blocks through a bounded cache (second-chance
// replacement), this process's group's pending records seen first.
#include "platform/db/tablefile.h"

#include "platform/db/error.h"

#include <cstring>
#include <optional>

namespace db {

quint32 TableFile::liveRecordCount()
{
    // Counted without a lock, so another process may give back the slots at the table's end (its
    // deleted blanks) while the count reads them: the read of a slot gone fails, or the table is
    // read again on the way (a count or counter that moved). The count then starts over under the
    // read lock, where no writer changes the table until it is done.
    for (bool locked = false; deletedCount_ < 0; locked = true) {
        std::optional<ReadLock> lock;
        if (locked) {
            lock.emplace(*this);
            revalidate();
        }
        const quint32 count = header_.recordCount;
        const quint32 counter = counter_;
        qint64 deleted = 0;
        try {
            for (quint32 r = 1; r <= count; ++r)
                if (isDeleted(r))
                    ++deleted;
        } catch (const EngineError &e) {
            if (locked || e.code() != ErrorCode::RecordNotFound)
                throw;
            continue;
        }
        if (locked || (count == header_.recordCount && counter == counter_))
            deletedCount_ = deleted;
    }
    return quint32(header_.recordCount - deletedCount_);
}

int TableFile::takeSlot()
{
    // Second-chance (clock) replacement: a block used since the hand last passed is kept.
    for (;;) {
        Block &candidate = blocks_[size_t(clockHand_)];
        const int here = clockHand_;
        clockHand_ = (clockHand_ + 1) % int(blocks_.size());
        if (candidate.loading)
            continue;
        if (candidate.number == 0 || !candidate.referenced) {
            if (candidate.number != 0)
                blockSlots_.remove(candidate.number - 1);
            candidate.number = 0;
            return here;
        }
        candidate.referenced = false;
    }
}

namespace {
// The most blocks one read of a walk takes.
constexpr int kMaxAhead = 64;
} // namespace

int TableFile::takeWalkSlot()
{
    const size_t ring = qMin<size_t>(2 * kMaxAhead, blocks_.size() / 2);
    while (walkSlots_.size() >= ring) {
        const int slot = walkSlots_.front();
        walkSlots_.pop_front();
        Block &b = blocks_[size_t(slot)];
        if (b.loading)
            continue; // taken by this very read already
        if (b.number != 0)
            blockSlots_.remove(b.number - 1);
        b.number = 0;
        walkSlots_.push_back(slot);
        return slot;
    }
    const int slot = takeSlot();
    walkSlots_.push_back(slot);
    return slot;
}

int TableFile::loadBlock(quint32 blockNo)
{
    // A walk through the file reads ahead: each miss at the block after the last one read reads
    // twice as many blocks as the one before (up to a quarter of the cache, 256 KB or so) in one
    // system call, into the slots it read into before once it has read a few such reads; any
    // other miss reads its block alone.
    const quint32 blocksInTable =
        (header_.recordCount + quint32(recordsPerBlock_) - 1) / quint32(recordsPerBlock_);
    readAhead_ = blockNo == nextBlock_
                     ? qMin(qMin(readAhead_ * 2, kMaxAhead), qMax(1, int(blocks_.size()) / 4))
                     : 1;
    int wanted = 1;
    while (wanted < readAhead_ && blockNo + quint32(wanted) < blocksInTable &&
           !blockSlots_.contains(blockNo + quint32(wanted)))
        ++wanted;

    const qint64 blockBytes = qint64(recordsPerBlock_) * header_.recordLength;
    int taken[kMaxAhead];
    File::Piece pieces[kMaxAhead];
    const bool walking = readAhead_ > 1;
    for (int i = 0; i < wanted; ++i) {
        const int slot = walking ? takeWalkSlot() : takeSlot();
        Block &b = blocks_[size_t(slot)];
        b.loading = true; // the hand passes over it until this read is done
        if (b.data.size() < blockBytes)
            b.data.resize(blockBytes);
        const quint32 first = (blockNo + quint32(i)) * quint32(recordsPerBlock_) + 1;
        b.count = int(qMin<quint32>(quint32(recordsPerBlock_), header_.recordCount - first + 1));
        taken[i] = slot;
        pieces[i] = File::Piece{b.data.data(), qint64(b.count) * header_.recordLength};
    }
    qint64 got = 0;
    try {
        got = file_.read(header_.recordOffset(blockNo * quint32(recordsPerBlock_) + 1), pieces,
                         wanted);
    } catch (...) {
        for (int i = 0; i < wanted; ++i)
            blocks_[size_t(taken[i])].loading = false;
        throw;
    }
    nextBlock_ = blockNo + quint32(wanted);
    int result = -1;
    for (int i = 0; i < wanted; ++i) {
        Block &b = blocks_[size_t(taken[i])];
        b.loading = false;
        got -= pieces[i].len;
        if (got < 0) { // the file ends before the records the count says it holds
            if (i == 0)
                nextBlock_ = 0;
            continue;
        }
        b.number = blockNo + quint32(i) + 1;
        b.referenced = i == 0;
        blockSlots_.insert(blockNo + quint32(i), taken[i]);
        if (i == 0)
            result = taken[i];
    }
    return result;
}

const char *TableFile::record(quint32 recNo)
{
    if (!pending_.empty() && recNo >= 1 && recNo <= header_.recordCount) {
        const auto found = pending_.find(recNo);
        if (found != pending_.end()) {
            // This process reads its own group's writes (I3).
            if (found->second.journalAt < 0)
                return found->second.bytes;
            QByteArray &copy = spillCopies_[spillNext_++ % 4];
            copy = QByteArray(spilledBytes(found->second.journalAt), header_.recordLength);
            return copy.constData();
        }
    }
    return recordInFile(recNo);
}

const char *TableFile::recordThroughCache(quint32 recNo)
{
    if (recNo < 1 || recNo > header_.recordCount)
        throw EngineError(
            ErrorCode::RecordNotFound,
            QStringLiteral("El registro %1 no existe en la tabla \"%2\".").arg(recNo).arg(path_));
    const quint32 blockNo = (recNo - 1) / quint32(recordsPerBlock_);
    const int index = int((recNo - 1) % quint32(recordsPerBlock_));
    int slot = blockSlots_.value(blockNo, -1);
    if (slot < 0 || index >= blocks_[size_t(slot)].count) {
        if (slot >= 0) { // the block was read before the table grew: read it again
            blocks_[size_t(slot)].number = 0;
            blockSlots_.remove(blockNo);
        }
        slot = loadBlock(blockNo);
        if (slot < 0 && writeDepth_ == 0 && !exclusive_) {
            // Another process may have given back the last records (a rolled-back group,
            // slots a commit did not take) since the count was read. The count and the block
            // are read again under the read lock, where no writer gives back more records
            // between the two. Only what fails under the lock is damage. (The look without
            // the lock comes first: it finishes a dead applier's group.)
            revalidate();
            ReadLock lock(*this);
            revalidate();
            if (recNo > header_.recordCount)
                throw EngineError(ErrorCode::RecordNotFound,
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

void TableFile::forgetCache()
{
    // Only the slots holding a block (all of them in blockSlots_): a table shared with another
    // process forgets its few blocks at every change of the other's, not the whole cache.
    for (auto it = blockSlots_.cbegin(); it != blockSlots_.cend(); ++it)
        blocks_[size_t(it.value())].number = 0;
    blockSlots_.clear();
    lastSlot_ = -1;
    // Every slot is free now: the next reads take them from the first, whose buffers are there
    // already, instead of going on round the cache giving buffers to slots never used.
    clockHand_ = 0;
    deletedCount_ = -1;
}

} // namespace db
