// db::Table: the position of the current record in the view's order, and the move to a position.
//
// A grid over a table maps its rows to records through these two calls, so they must not read
// the records before a position: a tag answers from its block counts (mdxrank.cpp), record-number
// order from live records counted per run (recordranks.h). Only a filter the tag's keys cannot
// decide, or an order of another kind, makes them walk the view.

#include "platform/db/table.h"

#include "platform/db/error.h"
#include "platform/db/keyorder.h"
#include "platform/db/mdxindex.h"
#include "platform/db/order.h"
#include "platform/db/recordranks.h"
#include "platform/db/tablefile.h"

namespace db {

namespace {

// The text filter a tag's keys decide, as a test on a key: those beginning with the prefix.
// None when the bounds already hold only those keys: the tag's block counts then answer without
// walking the keys before the record.
std::function<bool(const QByteArray &key)> keysBeginningWith(const std::optional<QByteArray> &p)
{
    if (!p || onlyPrefixKeysWithin(*p))
        return nullptr;
    return [want = *p](const QByteArray &key) { return key.startsWith(want); };
}

} // namespace

LiveRecordRanks &Table::liveRanks()
{
    if (!ranks_)
        ranks_ = std::make_unique<LiveRecordRanks>(*file_);
    return *ranks_;
}

quint32 Table::walkedSeqNo(quint32 recNo)
{
    quint32 n = 0;
    QByteArray rec;
    for (quint32 r = order_->first(); r != 0;) {
        if (r == recNo)
            return n + 1;
        if (visible(r))
            ++n;
        rec = QByteArray(file_->record(r), file_->recordLength());
        r = order_->next(r, rec);
    }
    // Not in the view any more: after every record of it.
    return n + 1;
}

quint32 Table::seqNo()
{
    checkOpen();
    if (state_ == State::Insert || cur_ == 0)
        return 0;
    if (state_ == State::Browse)
        file_->revalidate();
    // The record where the order finds it: as the cursor last read it while browsing (as next()
    // does), as stored while it is being changed.
    const QByteArray record =
        state_ == State::Browse ? buffer_ : QByteArray(file_->record(cur_), file_->recordLength());
    if (tagOrder_ && !recordFilter_ && (!filter_ || keyPrefix_ || tagOrder_->hasMembers()))
        return tagOrder_->ordinal(cur_, record, keysBeginningWith(keyPrefix_)) + 1;
    if (!filter_ && dynamic_cast<NaturalOrder *>(order_.get()))
        return liveRanks().liveBefore(cur_) + 1;
    return walkedSeqNo(cur_);
}

bool Table::setSeqNo(quint32 position)
{
    const quint32 before = currentIdentity();
    checkBrowseMode();
    if (position == 0)
        return false;
    quint32 r = 0;
    bool counted = false;
    if (tagOrder_ && !recordFilter_ && (!filter_ || keyPrefix_ || tagOrder_->hasMembers())) {
        r = tagOrder_->atOrdinal(position - 1, keysBeginningWith(keyPrefix_));
        counted = true;
    } else if (!filter_ && dynamic_cast<NaturalOrder *>(order_.get())) {
        try {
            r = liveRanks().nthLive(position - 1);
            counted = true;
        } catch (const EngineError &e) {
            // Another process gave back the slots at the table's end while they were counted:
            // the view is walked below.
            if (e.code() != ErrorCode::RecordNotFound)
                throw;
        }
    }
    // What the counts found must be in the view now; when it is not (the files changed under the
    // counts), or without counts, the view is walked.
    if (!counted || (r != 0 && !visible(r))) {
        r = forwardFrom(order_->first());
        QByteArray rec;
        for (quint32 i = 1; r != 0 && i < position; ++i) {
            rec = QByteArray(file_->record(r), file_->recordLength());
            r = forwardFrom(order_->next(r, rec));
        }
    }
    if (r == 0)
        return false;
    load(r);
    bof_ = eof_ = false;
    scrolled(before);
    return true;
}

} // namespace db
