#include "platform/db/tablewriter.h"

#include "platform/db/error.h"

#include <QDate>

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
    file_.create(path);
    const QByteArray bytes = dbf::encodeHeader(header_);
    file_.write(0, bytes.constData(), bytes.size());
    offset_ = bytes.size();
    pending_.reserve(kChunkBytes + header_.recordLength);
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
    pending_.append(record.data(), record.size());
    ++count_;
    if (pending_.size() >= kChunkBytes)
        writePending();
}

void TableWriter::writePending()
{
    if (pending_.isEmpty())
        return;
    file_.write(offset_, pending_.constData(), pending_.size());
    offset_ += pending_.size();
    pending_.clear();
}

void TableWriter::finish()
{
    pending_.append(dbf::kEndOfFile);
    writePending();
    header_.recordCount = count_;
    const QByteArray bytes = dbf::encodeHeader(header_);
    file_.write(0, bytes.constData(), bytes.size());
    file_.sync();
    file_.close();
}

} // namespace db
