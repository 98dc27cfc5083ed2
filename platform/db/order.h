// The order in which a cursor walks a table's records.
//
// db::Table moves only through a RecordOrder: the natural order of record numbers here, the order
// of an index tag (with its range) where one is active. An order yields record numbers; the cursor
// itself skips deleted and filtered records, so an order need not know of either.
#pragma once

#include <QByteArrayView>

#include <QtGlobal>

namespace db {

class TableFile;

class RecordOrder {
public:
    virtual ~RecordOrder() = default;
    // The first and last record of the order; 0 when it holds none.
    virtual quint32 first() = 0;
    virtual quint32 last() = 0;
    // The record after / before recNo, 0 at the end. record holds recNo's bytes as the cursor last
    // read them (an order by key finds its place from them even if the record changed since).
    virtual quint32 next(quint32 recNo, QByteArrayView record) = 0;
    virtual quint32 prior(quint32 recNo, QByteArrayView record) = 0;
    // True when recNo belongs to the order (within its range), for going to a record by number.
    virtual bool contains(quint32 recNo, QByteArrayView record) = 0;
    // True when every record of the file is in the order (no range), so counts can be taken from
    // the file.
    virtual bool isWholeTable() const = 0;
};

// Record-number order over the whole file.
class NaturalOrder final : public RecordOrder {
public:
    explicit NaturalOrder(TableFile &file) : file_(file) {}
    quint32 first() override;
    quint32 last() override;
    quint32 next(quint32 recNo, QByteArrayView record) override;
    quint32 prior(quint32 recNo, QByteArrayView record) override;
    bool contains(quint32 recNo, QByteArrayView record) override;
    bool isWholeTable() const override { return true; }

private:
    TableFile &file_;
};

} // namespace db
