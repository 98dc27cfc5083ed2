// Positions in record-number order: how many live (not deleted) records stand before a record,
// and which record stands at a position, without reading every record before it each time.
//
// The table is cut into runs of 1024 record numbers; the live records of a run are counted the
// first time a position needs them (reading that run's records once) and kept in step by every
// write of this process (the run of a written record is adjusted, or counted again). Another
// process's change (RecordObserver::tableChanged, seen by TableFile::revalidate) drops every
// count. A position then costs one pass over the run counts and a read of part of one run.
#pragma once

#include "platform/db/tablefile.h"

#include <vector>

namespace db {

class LiveRecordRanks final : public RecordObserver {
public:
    // Watches the file's writes until destroyed. The file must outlive the object.
    explicit LiveRecordRanks(TableFile &file);
    ~LiveRecordRanks() override;
    LiveRecordRanks(const LiveRecordRanks &) = delete;
    LiveRecordRanks &operator=(const LiveRecordRanks &) = delete;

    // Live records whose number is below recNo (recNo may be past the end: all of them).
    quint32 liveBefore(quint32 recNo);
    // The number of the live record with n live records before it; 0 when there are n or fewer.
    quint32 nthLive(quint32 n);

    void afterWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord,
                    QByteArrayView newRecord) override;
    void tableChanged(TableFile &file) override;

    static constexpr quint32 kRun = 1024;

private:
    struct Run {
        qint32 live = -1; // -1: not counted
        quint32 upTo = 0; // the last record number counted in the run
    };
    // The live records of run r as the file holds them now (counted when needed).
    quint32 liveIn(quint32 r);

    TableFile &file_;
    std::vector<Run> runs_;
};

} // namespace db
