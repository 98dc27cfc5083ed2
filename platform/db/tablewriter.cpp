#include "platform/db/tablewriter.h"

#include "platform/db/error.h"

#include <QDate>

#include <cstring>

namespace db {
namespace {
constexpr int kChunkBytes = 1 << 20;
}

DbfHeader emptyCopyOf(const DbfHeader &header)
{
    DbfHeader h = header;
    h.recordCount = 0;
    h.lastUpdate = QDate::currentDate();
    return h;
}

TableWriter::TableWriter(const QString &path, DbfHeader header) : header_(std::move(header))
{
    header_.recordCount = 0;
    header_.lastUpdate = QDate::currentDate();
    header_.incarnation = dbf::newIncarnation(); // a new file: no journal entry of the old applies
    file_.create(path);
    const QByteArray bytes = dbf::encodeHeader(header_);
    file_.write(0, bytes.constData(), bytes.size());
    offset_ = bytes.size();
    pending_.resize(size_t(kChunkBytes + header_.recordLength + 1));
}

void TableWriter::append(QByteArrayView record)
{
    if (record.size() != header_.recordLength)
        throw EngineError(ErrorCode::InvalidParameter,
                          QStringLiteral("Registro de longitud %1 en una tabla de registros de %2.")
                              .arg(record.size())
                              .arg(header_.recordLength));
    if (count_ == 0xFFFFFFFFu)
        throw EngineError(ErrorCode::ValueOutOfRange,
                          QStringLiteral("La tabla no admite más registros."));
    std::memcpy(pending_.data() + pendingSize_, record.data(), size_t(record.size()));
    pendingSize_ += record.size();
    ++count_;
    if (pendingSize_ >= kChunkBytes)
        writePending();
}

void TableWriter::writePending()
{
    if (pendingSize_ == 0)
        return;
    file_.write(offset_, pending_.data(), pendingSize_);
    offset_ += pendingSize_;
    pendingSize_ = 0;
}

void TableWriter::finish(Sync sync)
{
    pending_[size_t(pendingSize_++)] = dbf::kEndOfFile;
    writePending();
    header_.recordCount = count_;
    const QByteArray bytes = dbf::encodeHeader(header_);
    file_.write(0, bytes.constData(), bytes.size());
    if (sync == Sync::Now)
        file_.sync();
    file_.close();
}

} // namespace db
