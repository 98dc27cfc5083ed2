// The records a text filter lets through, read from the entries of a tag whose key begins with
// the filtered field (no record read), for a cursor that walks another tag.
//
// A window filtered by a document series and shown in customer order would otherwise read record
// after record to find the few of its series. The set is the record numbers of the tag's entries
// whose keys begin with the filter's text; it is kept while the tag and the table are unchanged
// (the tag's version moves on every change of this process and whenever another process's change
// is read; the table's change stamp on every write) and read again after. The cursor still tests
// every record it lands on against the filter itself, so a set read a moment before a change only
// decides which entries to look at.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {

class MdxTag;
class ProductionIndex;

class FilterMembers {
public:
    // The index owns the set (ProductionIndex::filterMembers) and outlives it.
    FilterMembers(ProductionIndex &index, MdxTag &tag, QByteArray prefix);

    // True when the set is the one of these keys.
    bool reads(const MdxTag &tag, const QByteArray &prefix) const
    {
        return &tag == &tag_ && prefix == prefix_;
    }
    // Reads the set again when the tag or the table changed since it was read.
    void ensureCurrent();
    // True when recNo's entry in the tag begins with the prefix (as the set was last read).
    bool contains(quint32 recNo) const
    {
        return recNo < bits_.size() * 64 && (bits_[recNo / 64] >> (recNo % 64) & 1u) != 0;
    }
    // How many entries the set holds.
    quint32 size() const { return size_; }

    // The few records of the set, or the few live records outside it, in the order of another
    // (not unique) tag: entries of that tag, each key read from its record once per change of
    // the set or of the tag. A walk of that tag then finds the members, their positions and their
    // count from these instead of passing the entries in between. nullptr when both are many.
    struct Ordered {
        bool outside = false; // the entries are of the records outside the set
        std::vector<std::pair<QByteArray, quint32>> entries; // in the tag's order
    };
    const Ordered *orderedBy(MdxTag &tag);

    // At most this many records are ordered so.
    static constexpr quint32 kFew = 2048;

private:
    void read();

    ProductionIndex &index_;
    MdxTag &tag_;
    QByteArray prefix_;
    std::vector<std::uint64_t> bits_;
    quint32 size_ = 0;
    bool read_ = false;
    quint64 tagVersion_ = 0;
    quint32 counter_ = 0;
    quint32 records_ = 0;
    std::vector<quint32> outside_; // the records outside the set, when they are few
    bool outsideKnown_ = false;
    // By tag (cursors of the process may walk different ones): what was ordered at its version.
    struct OrderedBy {
        const MdxTag *tag = nullptr;
        quint64 version = 0;
        std::optional<Ordered> ordered;
    };
    std::vector<OrderedBy> ordered_;
};

} // namespace db
