#include "platform/db/recordranks.h"

#include "platform/db/dbfformat.h"

#include <algorithm>

namespace db {

LiveRecordRanks::LiveRecordRanks(TableFile &file) : file_(file) { file_.addObserver(this); }

LiveRecordRanks::~LiveRecordRanks() { file_.removeObserver(this); }

quint32 LiveRecordRanks::liveIn(quint32 r)
{
    const quint32 count = file_.recordCount();
    const quint32 first = r * kRun + 1;
    const quint32 last = std::min(count, first + kRun - 1);
    if (runs_.size() <= r)
        runs_.resize(size_t(r) + 1);
    Run &run = runs_[r];
    // A run counted up to another end (the table grew past it, or an undone append shrank it)
    // is counted again.
    if (run.live >= 0 && run.upTo == last)
        return quint32(run.live);
    quint32 live = 0;
    for (quint32 n = first; n <= last; ++n)
        if (!file_.isDeleted(n))
            ++live;
    run.live = qint32(live);
    run.upTo = last;
    return live;
}

quint32 LiveRecordRanks::liveBefore(quint32 recNo)
{
    const quint32 count = file_.recordCount();
    if (recNo > count)
        recNo = count + 1;
    if (recNo <= 1)
        return 0;
    const quint32 run = (recNo - 1) / kRun; // the run recNo is in
    quint32 live = 0;
    for (quint32 r = 0; r < run; ++r)
        live += liveIn(r);
    for (quint32 n = run * kRun + 1; n < recNo; ++n)
        if (!file_.isDeleted(n))
            ++live;
    return live;
}

quint32 LiveRecordRanks::nthLive(quint32 n)
{
    const quint32 count = file_.recordCount();
    const quint32 runs = (count + kRun - 1) / kRun;
    for (quint32 r = 0; r < runs; ++r) {
        const quint32 here = liveIn(r);
        if (n >= here) {
            n -= here;
            continue;
        }
        const quint32 last = std::min(count, (r + 1) * kRun);
        for (quint32 rec = r * kRun + 1; rec <= last; ++rec) {
            if (file_.isDeleted(rec))
                continue;
            if (n == 0)
                return rec;
            --n;
        }
        // The run held fewer live records than counted: counted again next time.
        runs_[r].live = -1;
        return 0;
    }
    return 0;
}

void LiveRecordRanks::afterWrite(TableFile &, quint32 recNo, QByteArrayView oldRecord,
                                 QByteArrayView newRecord)
{
    if (recNo == 0)
        return;
    const quint32 r = (recNo - 1) / kRun;
    if (r >= runs_.size() || runs_[r].live < 0)
        return;
    Run &run = runs_[r];
    const bool nowLive = !newRecord.isEmpty() && newRecord[0] != dbf::kDeletedFlag;
    if (oldRecord.isEmpty()) {
        // An append: it extends a run counted to the record before it; anything else is counted
        // again.
        if (run.upTo + 1 == recNo) {
            run.live += nowLive ? 1 : 0;
            run.upTo = recNo;
        } else {
            run.live = -1;
        }
        return;
    }
    if (recNo > run.upTo)
        return;
    const bool wasLive = oldRecord[0] != dbf::kDeletedFlag;
    run.live += int(nowLive) - int(wasLive);
}

void LiveRecordRanks::tableChanged(TableFile &) { runs_.clear(); }

} // namespace db
