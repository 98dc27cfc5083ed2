// TableFile's record cache: records read in 4 KB blocks through a bounded cache (second-chance
// replacement), this process's group's pending records seen first.
#include "platform/db/tablefile.h"

#include "platform/db/error.h"

#include <cstring>

namespace db {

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

void TableFile::forgetCache()
{
    for (Block &b : blocks_)
        b.number = 0;
    blockSlots_.clear();
    lastSlot_ = -1;
    deletedCount_ = -1;
}

} // namespace db
