#include "platform/db/filtermembers.h"

#include "platform/db/mdxindex.h"
#include "platform/db/mdxtag.h"
#include "platform/db/tablefile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace db {

FilterMembers::FilterMembers(ProductionIndex &index, MdxTag &tag, QByteArray prefix)
        : index_(index), tag_(tag), prefix_(std::move(prefix))
{
}

void FilterMembers::ensureCurrent()
{
    TableFile &file = index_.tableFile();
    if (read_ && tag_.version() == tagVersion_ && file.changeCounter() == counter_ &&
        file.recordCount() == records_)
        return;
    read();
}

void FilterMembers::read()
{
    TableFile &file = index_.tableFile();
    // The stamp is taken first: a change while reading moves it on, and the set is read again.
    counter_ = file.changeCounter();
    records_ = file.recordCount();
    bits_.assign(size_t(records_) / 64 + 1, 0);
    size_ = 0;
    read_ = false;
    ordered_.clear();
    outside_.clear();
    outsideKnown_ = false;
    bool tooManyOutside = false;
    const auto outside = [&](quint32 recNo) {
        if (outside_.size() >= kFew)
            tooManyOutside = true;
        else
            outside_.push_back(recNo);
    };
    // Keys beginning with the prefix lie between it followed by the lowest bytes and it followed
    // by the highest; in the tag's dictionary order others lie there too (another letter case),
    // so each key is tested by its bytes.
    const int rest = tag_.keyLength() - int(prefix_.size());
    const QByteArray low = prefix_ + QByteArray(rest, '\0');
    const QByteArray high = prefix_ + QByteArray(rest, '\xFF');
    const auto *highBytes = reinterpret_cast<const unsigned char *>(high.constData());
    const auto *want = prefix_.constData();
    const size_t n = size_t(prefix_.size());
    MdxTag::Position p;
    if (tag_.seek(p, reinterpret_cast<const unsigned char *>(low.constData()), 0)) {
        tag_.scan(p, [&](const unsigned char *key, quint32 recNo) {
            // A key beginning with the prefix lies before the high end; only others are compared.
            if (std::memcmp(key, want, n) != 0) {
                if (tag_.compare(key, highBytes) > 0)
                    return false;
                outside(recNo);
                return true;
            }
            if (recNo / 64 >= bits_.size())
                bits_.resize(size_t(recNo) / 64 + 1, 0);
            std::uint64_t &word = bits_[recNo / 64];
            const std::uint64_t bit = std::uint64_t(1) << (recNo % 64);
            if (!(word & bit))
                ++size_;
            word |= bit;
            return true;
        });
    }
    // The entries before and after the range are the rest of the table's records: noted when
    // they are few (the counts of the tag's blocks say so before any is read).
    const quint64 total = tag_.entryCount();
    if (!tooManyOutside && total - std::min<quint64>(total, size_) <= kFew) {
        MdxTag::Position q;
        if (tag_.first(q)) {
            tag_.scan(q, [&](const unsigned char *key, quint32 recNo) {
                if (tag_.compare(key, reinterpret_cast<const unsigned char *>(low.constData())) >=
                    0)
                    return false;
                outside(recNo);
                return !tooManyOutside;
            });
        }
        if (tag_.seek(q, highBytes, std::numeric_limits<quint32>::max())) {
            tag_.scan(q, [&](const unsigned char *, quint32 recNo) {
                outside(recNo);
                return !tooManyOutside;
            });
        }
        outsideKnown_ = !tooManyOutside;
        std::sort(outside_.begin(), outside_.end());
    }
    tagVersion_ = tag_.version();
    read_ = true;
}

const FilterMembers::Ordered *FilterMembers::orderedBy(MdxTag &tag)
{
    ensureCurrent();
    if (tag.unique())
        return nullptr; // its entries are not every record's
    auto kept = std::find_if(ordered_.begin(), ordered_.end(),
                             [&](const OrderedBy &b) { return b.tag == &tag; });
    if (kept == ordered_.end()) {
        ordered_.push_back({&tag, 0, std::nullopt});
        kept = ordered_.end() - 1;
    } else if (kept->version == tag.version()) {
        return kept->ordered ? &*kept->ordered : nullptr;
    }
    kept->version = tag.version();
    kept->ordered.reset();
    Ordered o;
    std::vector<quint32> records;
    if (size_ <= kFew) {
        for (size_t w = 0; w < bits_.size(); ++w)
            for (std::uint64_t word = bits_[w]; word != 0; word &= word - 1)
                records.push_back(quint32(w * 64 + size_t(std::countr_zero(word))));
    } else if (outsideKnown_) {
        records = outside_;
        o.outside = true;
    } else {
        return nullptr;
    }
    TableFile &file = index_.tableFile();
    o.entries.reserve(records.size());
    for (quint32 r : records) {
        if (r == 0 || r > file.recordCount())
            continue;
        o.entries.emplace_back(
            tag.expression().evaluate(QByteArrayView(file.record(r), file.recordLength())), r);
    }
    std::sort(o.entries.begin(), o.entries.end(), [&tag](const auto &a, const auto &b) {
        const int c = tag.compare(reinterpret_cast<const unsigned char *>(a.first.constData()),
                                  reinterpret_cast<const unsigned char *>(b.first.constData()));
        return c != 0 ? c < 0 : a.second < b.second;
    });
    kept->ordered = std::move(o);
    return &*kept->ordered;
}

} // namespace db
