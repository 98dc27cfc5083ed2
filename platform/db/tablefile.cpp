#include "platform/db/tablefile.h"

#include "platform/db/error.h"

#include <QFileInfo>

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

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

void RecordObserver::beforeWrite(TableFile &, quint32, QByteArrayView, QByteArrayView) {}
void RecordObserver::afterWrite(TableFile &, quint32, QByteArrayView, QByteArrayView) {}

std::shared_ptr<TableFile> TableFile::open(const QString &path)
{
    const QString key = canonical(path);
    if (key.isEmpty())
        throw EngineError(ErrorCode::TableNotFound,
                          QStringLiteral("No existe la tabla \"%1\".").arg(path));
    if (auto existing = registry().value(key).lock())
        return existing;

    File file;
    try {
        file.open(key, File::Mode::ReadWrite);
    } catch (const EngineError &e) {
        if (e.code() != ErrorCode::FileNoAccess)
            throw;
        file.open(key, File::Mode::ReadOnly);
    }
    const qint64 size = file.size();
    QByteArray prefix(dbf::kPrefixSize, '\0');
    prefix.truncate(file.read(0, prefix.data(), prefix.size()));
    const int headerLength = dbf::declaredHeaderLength(prefix, key);
    QByteArray head(qMax(headerLength, dbf::kPrefixSize), '\0');
    head.truncate(file.read(0, head.data(), head.size()));
    DbfHeader header = dbf::parseHeader(head, size, key);

    std::shared_ptr<TableFile> shared(new TableFile(std::move(file), key, std::move(header)));
    registry().insert(key, shared);
    return shared;
}

bool TableFile::isOpenInProcess(const QString &path)
{
    const QString key = canonical(path);
    return !key.isEmpty() && !registry().value(key).expired();
}

TableFile::TableFile(File file, QString canonicalPath, DbfHeader header)
    : file_(std::move(file)), path_(std::move(canonicalPath)), header_(std::move(header))
{
    recordsPerBlock_ = qMax(1, kBlockBytes / header_.recordLength);
    const qint64 blockBytes = qint64(recordsPerBlock_) * header_.recordLength;
    blocks_.resize(size_t(qMax<qint64>(4, kCacheBytes / blockBytes)));
}

TableFile::~TableFile()
{
    auto &files = registry();
    auto it = files.find(path_);
    if (it != files.end() && it->expired())
        files.erase(it);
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
    const int count = int(qMin<quint32>(quint32(recordsPerBlock_), header_.recordCount - first + 1));
    const qint64 bytes = qint64(count) * header_.recordLength;
    if (b.data.size() < qint64(recordsPerBlock_) * header_.recordLength)
        b.data.resize(qint64(recordsPerBlock_) * header_.recordLength);
    const qint64 got = file_.read(header_.recordOffset(first), b.data.data(), bytes);
    if (got != bytes)
        throw EngineError(ErrorCode::TableCorrupt,
                          QStringLiteral("La tabla \"%1\" está dañada: el fichero es más corto que sus registros.")
                              .arg(path_));
    b.number = blockNo + 1;
    b.count = count;
    blockSlots_.insert(blockNo, slot);
    return slot;
}

const char *TableFile::record(quint32 recNo)
{
    if (recNo < 1 || recNo > header_.recordCount)
        throw EngineError(ErrorCode::RecordNotFound,
                          QStringLiteral("El registro %1 no existe en la tabla \"%2\".").arg(recNo).arg(path_));
    const quint32 blockNo = (recNo - 1) / quint32(recordsPerBlock_);
    const int index = int((recNo - 1) % quint32(recordsPerBlock_));
    int slot = lastSlot_;
    if (slot < 0 || blocks_[size_t(slot)].number != blockNo + 1 || index >= blocks_[size_t(slot)].count) {
        slot = blockSlots_.value(blockNo, -1);
        if (slot < 0 || index >= blocks_[size_t(slot)].count) {
            if (slot >= 0) { // the block was read before the table grew: read it again
                blocks_[size_t(slot)].number = 0;
                blockSlots_.remove(blockNo);
            }
            slot = loadBlock(blockNo);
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

void TableFile::storeCachedRecord(quint32 recNo, QByteArrayView data)
{
    const quint32 blockNo = (recNo - 1) / quint32(recordsPerBlock_);
    const int index = int((recNo - 1) % quint32(recordsPerBlock_));
    const int slot = blockSlots_.value(blockNo, -1);
    if (slot < 0)
        return;
    Block &b = blocks_[size_t(slot)];
    if (index < b.count) {
        std::memcpy(b.data.data() + qint64(index) * header_.recordLength, data.data(), size_t(header_.recordLength));
    } else if (index == b.count) {
        std::memcpy(b.data.data() + qint64(index) * header_.recordLength, data.data(), size_t(header_.recordLength));
        ++b.count;
    }
}

void TableFile::writeDateAndCount(quint32 count)
{
    const QByteArray bytes = dbf::encodeDateAndCount(QDate::currentDate(), count);
    file_.write(1, bytes.constData(), bytes.size());
    dateWritten_ = true;
}

void TableFile::writeRecord(quint32 recNo, QByteArrayView data)
{
    if (data.size() != header_.recordLength)
        throw EngineError(ErrorCode::InvalidParameter,
                          QStringLiteral("Longitud de registro incorrecta para \"%1\".").arg(path_));
    const QByteArray old(record(recNo), header_.recordLength);
    for (RecordObserver *o : observers_)
        o->beforeWrite(*this, recNo, old, data);
    if (!dateWritten_)
        writeDateAndCount(header_.recordCount);
    try {
        file_.write(header_.recordOffset(recNo), data.data(), data.size());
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
    for (RecordObserver *o : observers_)
        o->afterWrite(*this, recNo, old, data);
}

quint32 TableFile::appendRecord(QByteArrayView data)
{
    if (data.size() != header_.recordLength)
        throw EngineError(ErrorCode::InvalidParameter,
                          QStringLiteral("Longitud de registro incorrecta para \"%1\".").arg(path_));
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
    const qint64 offset = header_.recordOffset(recNo);
    // The record goes first and the count after it, so no reader is ever told of a record whose
    // bytes are not there yet.
    try {
        file_.write(offset, bytes.constData(), bytes.size());
        writeDateAndCount(recNo);
    } catch (...) {
        try {
            const char eof = dbf::kEndOfFile;
            file_.write(offset, &eof, 1);
        } catch (const EngineError &) {
            // The count was not raised, so the stray bytes lie outside the table anyway.
        }
        throw;
    }
    header_.recordCount = recNo;
    storeCachedRecord(recNo, data);
    if (deletedCount_ >= 0 && data[0] == dbf::kDeletedFlag)
        ++deletedCount_;
    for (RecordObserver *o : observers_)
        o->afterWrite(*this, recNo, QByteArrayView(), data);
    return recNo;
}

void TableFile::flush()
{
    file_.sync();
}

void TableFile::setProductionIndex(bool on)
{
    const char flag = on ? 1 : 0;
    file_.write(dbf::kOffsetProductionIndex, &flag, 1);
    header_.productionIndex = on;
}

void TableFile::lockRecord(quint32 recNo, const void *owner)
{
    const void *holder = locks_.value(recNo, nullptr);
    if (holder && holder != owner)
        throw EngineError(ErrorCode::RecordLocked,
                          QStringLiteral("El registro está bloqueado por otro usuario (tabla \"%1\", registro %2).")
                              .arg(path_)
                              .arg(recNo));
    locks_.insert(recNo, owner);
}

void TableFile::unlockRecord(quint32 recNo, const void *owner)
{
    auto it = locks_.find(recNo);
    if (it != locks_.end() && it.value() == owner)
        locks_.erase(it);
}

void TableFile::addObserver(RecordObserver *observer)
{
    if (!observers_.contains(observer))
        observers_.append(observer);
}

void TableFile::removeObserver(RecordObserver *observer)
{
    observers_.removeAll(observer);
}

} // namespace db
