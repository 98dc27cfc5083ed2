// TableFile's part in a group of writes: records kept pending until the commit (I1), slots
// reserved in batches (I2), the record holds, the apply flag (I6), the apply, the spill (I10) and
// the replay of a recovery.
#include "platform/db/tablefile.h"

#include "platform/db/error.h"
#include "platform/db/journal.h"
#include "platform/db/locking.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace db {

namespace {
// Records a group holds one by one before it tries to hold the whole table's at once.
constexpr quint32 kHoldAllAfter = 256;
// A first batch is at most this many slots.
constexpr quint32 kMaxFirstBatch = 64;
// Slots kept ahead for the next groups: as many as this many groups like the last one took.
constexpr quint32 kGroupsKeptAhead = 8;

quint32 slotsAhead(quint32 groupAppends)
{
    return qBound(1u, groupAppends * kGroupsKeptAhead, kMaxFirstBatch);
}
} // namespace

void TableFile::reserveSlots()
{
    // A group's first batch is eight times as many slots as this process's last group took here
    // (at most 64; one slot when it took none), then twice the last batch, up to 4096 slots
    // (I2): documents stored one after another take the table's lock for a reservation about
    // once every eight (what a group leaves is kept for the next, giveBackUnusedSlots), and a
    // large import writes the table's end once per few thousand records.
    constexpr quint32 kMaxBatch = 4096;
    const quint32 first = header_.recordCount + 1;
    if (header_.recordCount == 0xFFFFFFFFu)
        throw EngineError(ErrorCode::ValueOutOfRange,
                          QStringLiteral("La tabla \"%1\" no admite más registros.").arg(path_));
    const quint32 room = 0xFFFFFFFFu - header_.recordCount;
    const quint32 firstBatch = slotsAhead(lastGroupAppends_);
    const quint32 n = qMin(room, batch_ == 0 ? firstBatch : qMin(batch_ * 2, kMaxBatch));
    const quint32 last = first + n - 1;
    // Held to other processes by one lock over the run, before anything is written (I3).
    if (!locking::tryLock(file_.handle(), locking::kRecordBase + first, qint64(n),
                          locking::Kind::Exclusive, path_))
        throw EngineError(
            ErrorCode::RecordLocked,
            QStringLiteral(
                "El registro está bloqueado por otro usuario (tabla \"%1\", registro %2).")
                .arg(path_)
                .arg(first));
    // The blank records come from one buffer the group keeps: a large import reserves a few
    // megabytes at a time, and a fresh buffer each time cost its page faults and its filling.
    // It holds one record more than the batch, whose first byte stands in for the end-of-file
    // mark while the batch is written.
    const qint64 length = header_.recordLength;
    const qint64 size = qint64(n) * length;
    if (blanks_.size() < size + length) {
        blanks_ = QByteArray(size + length, ' ');
        for (qint64 at = 0; at < blanks_.size(); at += length)
            blanks_[at] = dbf::kDeletedFlag;
    }
    char *eof = blanks_.data() + size;
    *eof = dbf::kEndOfFile;
    try {
        writeRecordsThenCount(header_.recordOffset(first),
                              QByteArrayView(blanks_.constData(), size + 1), last);
    } catch (...) {
        *eof = dbf::kDeletedFlag;
        locking::unlock(file_.handle(), locking::kRecordBase + first, qint64(n));
        throw;
    }
    *eof = dbf::kDeletedFlag;
    header_.recordCount = last;
    for (quint32 r = first; r <= last; ++r)
        storeCachedRecord(r, QByteArrayView(blanks_).sliced(qint64(r - first) * length, length));
    if (deletedCount_ >= 0)
        deletedCount_ += n;
    if (!reserved_.empty() && reserved_.back().second + 1 == first)
        reserved_.back().second = last;
    else
        reserved_.emplace_back(first, last);
    spareNext_ = first;
    spareEnd_ = last + 1;
    batch_ = n;
}

bool TableFile::heldByGroup(quint32 recNo) const
{
    return (recNo >= 1 && recNo <= groupRegion_) || groupHeld_.contains(recNo) ||
           inReservedRun(recNo);
}

bool TableFile::inReservedRun(quint32 recNo) const
{
    for (const auto &[first, last] : reserved_)
        if (recNo >= first && recNo <= last)
            return true;
    return false;
}

void TableFile::joinGroup() { inGroup_ = true; }

void TableFile::leaveGroup() { endGroupHolds(false); }

void TableFile::leaveGroupEndingWrite()
{
    if (writeDepth_ != 1 || !file_.isWritable())
        return;
    finishWriteHold();
    endGroupHolds(true);
}

void TableFile::endGroupHolds(bool writeLockToo)
{
    // The runs of records to release, (first, last). The kernel keeps a run of held records as one
    // lock; releasing them one by one in no order would split it into thousands of pieces, each
    // release walking them all. Release whole runs.
    std::vector<std::pair<quint32, quint32>> runs;
    if (groupRegion_ > 0) {
        // The run of every record goes back but for the records cursors of this process still
        // edit, which stay locked (cut out of the run, never released for a moment).
        std::vector<quint32> kept;
        for (auto it = locks_.cbegin(); it != locks_.cend(); ++it)
            if (it.key() >= 1 && it.key() <= groupRegion_)
                kept.push_back(it.key());
        std::sort(kept.begin(), kept.end());
        quint32 from = 1;
        for (quint32 k : kept) {
            if (k > from)
                runs.emplace_back(from, k - 1);
            from = k + 1;
        }
        if (from <= groupRegion_)
            runs.emplace_back(from, groupRegion_);
    }
    std::vector<quint32> held;
    held.reserve(size_t(groupHeld_.size()));
    for (quint32 recNo : std::as_const(groupHeld_))
        if (recNo > groupRegion_ && !locks_.contains(recNo))
            held.push_back(recNo);
    // The slots kept for the next group stay locked (cut out of their run).
    const auto release = [&](quint32 first, quint32 last) {
        if (locks_.isEmpty()) {
            runs.emplace_back(first, last);
            return;
        }
        for (quint32 r = qMax(first, groupRegion_ + 1); r <= last; ++r)
            if (!locks_.contains(r))
                held.push_back(r);
    };
    for (const auto &[first, last] : reserved_) {
        if (keptEnd_ <= first || keptFirst_ > last) {
            release(first, last);
            continue;
        }
        if (first < keptFirst_)
            release(first, keptFirst_ - 1);
        if (keptEnd_ <= last)
            release(keptEnd_, last);
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (size_t i = 0; i < held.size();) {
        size_t j = i + 1;
        while (j < held.size() && held[j] == held[j - 1] + 1)
            ++j;
        runs.emplace_back(held[i], held[j - 1]);
        i = j;
    }
    std::sort(runs.begin(), runs.end());
    size_t next = 0;
    if (writeLockToo) {
        // The write lock goes before the records (I3). No lock lies between its byte and the
        // first record's, so when no record this process keeps (a cursor's edit, the slots kept
        // for the next group) lies below the first run, one release takes both: a system call
        // fewer for each table of every commit.
        locking::unmarkHolder(file_.handle());
        quint32 lowestKept = keptFirst_ < keptEnd_ ? keptFirst_ : 0xFFFFFFFFu;
        for (auto it = locks_.cbegin(); it != locks_.cend(); ++it)
            lowestKept = qMin(lowestKept, it.key());
        if (!runs.empty() && lowestKept > runs.front().second) {
            locking::unlock(file_.handle(), locking::kWriteByte,
                            locking::kRecordBase + runs.front().second + 1 - locking::kWriteByte);
            next = 1;
        } else {
            locking::unlock(file_.handle(), locking::kWriteByte, 1);
        }
        writeLockGone_ = true;
    }
    for (; next < runs.size(); ++next)
        locking::unlock(file_.handle(), locking::kRecordBase + runs[next].first,
                        qint64(runs[next].second) - runs[next].first + 1);
    groupHeld_.clear();
    groupRegion_ = 0;
    nextRegionTry_ = 0;
    forgetSpill();
    forgetReserved();
    inGroup_ = false;
}

void TableFile::forgetReserved()
{
    reserved_.clear();
    blanks_ = QByteArray();
    spareNext_ = spareEnd_ = 0;
    batch_ = 0;
    if (groupAppends_ > 0)
        lastGroupAppends_ = groupAppends_;
    groupAppends_ = 0;
    countAfterGroup_ = 0;
    if (keptFirst_ < keptEnd_) {
        reserved_.emplace_back(keptFirst_, keptEnd_ - 1);
        spareNext_ = keptFirst_;
        spareEnd_ = keptEnd_;
    }
    keptFirst_ = keptEnd_ = 0;
}

void TableFile::holdForGroup(quint32 recNo)
{
    if (heldByGroup(recNo))
        return;
    if (!locks_.contains(recNo) && !locking::tryLock(file_.handle(), locking::kRecordBase + recNo,
                                                     1, locking::Kind::Exclusive, path_))
        throw EngineError(
            ErrorCode::RecordLocked,
            QStringLiteral(
                "El registro está bloqueado por otro usuario (tabla \"%1\", registro %2).")
                .arg(path_)
                .arg(recNo));
    groupHeld_.insert(recNo);
    if (quint32(groupHeld_.size()) >= qMax(nextRegionTry_, kHoldAllAfter))
        tryHoldAllRecords();
}

void TableFile::tryHoldAllRecords()
{
    // The kernel keeps the locks of a file in one list that every lock and release walks whole:
    // a group changing thousands of scattered records (a remittance marking its instalments)
    // would spend most of its time there. Once a group holds many records of a table, it holds
    // all of them with one lock over the run, when no other process holds any (its own held
    // records merge into the run). Other processes then find every existing record locked until
    // the group ends, as they would find the ones it changes; appends past the run go on.
    nextRegionTry_ = quint32(groupHeld_.size()) * 2;
    const quint32 count = header_.recordCount;
    if (!file_.isWritable() || count <= groupRegion_)
        return;
    if (locking::tryLock(file_.handle(), locking::kRecordBase + 1, qint64(count),
                         locking::Kind::Exclusive, path_))
        groupRegion_ = count;
}

void TableFile::shrinkTo(quint32 count)
{
    if (count > header_.recordCount)
        return;
    WriteLock lock(*this);
    const qint64 end = header_.recordOffset(count + 1);
    writeHeaderState(count);
    const char eof = dbf::kEndOfFile;
    writeBytes(end, &eof, 1);
    cutFile(end + 1);
    header_.recordCount = count;
    forgetCache();
}

void TableFile::setApplyFlag()
{
    const char on = 1;
    writeBytes(dbf::kOffsetApplyFlag, &on, 1);
    prefix_[dbf::kOffsetApplyFlag] = on;
}

void TableFile::clearApplyFlag()
{
    const char off = 0;
    writeBytes(dbf::kOffsetApplyFlag, &off, 1);
    prefix_[dbf::kOffsetApplyFlag] = off;
}

QByteArray TableFile::headerInFile() const
{
    QByteArray bytes(dbf::kPrefixSize, '\0');
    if (file_.read(0, bytes.data(), bytes.size()) != bytes.size())
        throw EngineError(
            ErrorCode::TableCorrupt,
            QStringLiteral("La tabla \"%1\" está dañada: falta su cabecera.").arg(path_));
    return bytes;
}

QByteArray TableFile::prefixAfterGroup(quint32 seq) const
{
    QByteArray bytes = prefix_;
    const quint32 count = countAfterGroup_ != 0 ? countAfterGroup_ : header_.recordCount;
    const QByteArray dateAndCount = dbf::encodeDateAndCount(dbf::today(), count);
    bytes.replace(1, dateAndCount.size(), dateAndCount);
    qToLittleEndian<quint32>(seq, bytes.data() + dbf::kOffsetCounter);
    bytes[dbf::kOffsetApplyFlag] = 0;
    return bytes;
}

void TableFile::giveBackUnusedSlots()
{
    countAfterGroup_ = 0;
    keptFirst_ = keptEnd_ = 0;
    if (spareNext_ == 0 || spareNext_ >= spareEnd_)
        return;
    // They stay reserved for this process's next groups in the table, up to eight groups like
    // this one (deleted records if none comes, I2; closing the table gives back those still at
    // its end). The rest goes back when still at the table's end: the header carries the lower
    // count. A commit that fails drops them with the rest of the group (dropPending).
    const quint32 left = spareEnd_ - spareNext_;
    const bool last = header_.recordCount == spareEnd_ - 1;
    const quint32 keep = last ? qMin(left, slotsAhead(groupAppends_)) : left;
    keptFirst_ = spareNext_;
    keptEnd_ = spareNext_ + keep;
    if (keep < left)
        countAfterGroup_ = keptEnd_ - 1;
}

void TableFile::giveBackKeptSlots()
{
    // Slots kept for a next group that never came go back when they are still the table's last
    // records, as a group's own would at its commit.
    if (inGroup_ || spareNext_ == 0 || spareNext_ >= spareEnd_ || !file_.isWritable())
        return;
    try {
        WriteLock lock(*this);
        if (header_.recordCount == spareEnd_ - 1) {
            // Their locks go under the write lock too: the next appender reserves from the lower
            // count at once, never meeting them still held by this closing process.
            shrinkTo(spareNext_ - 1);
            releaseSlotsPast(spareNext_ - 1);
            spareNext_ = spareEnd_ = 0;
        }
    } catch (const EngineError &) {
        // They stay deleted records; nothing is lost.
    }
}

void TableFile::applyPending(quint32 seq)
{
    applying_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{applying_};
    // Records first, contiguous ones in one write; the index blocks next; the header last, so its
    // counter (= seq) says the whole group is in the table (I5).
    // One buffer for every run, allocated once: a run of a large group is up to 1 MB.
    constexpr qsizetype kRunBytes = 1 << 20;
    QByteArray run;
    run.reserve(qMin<qsizetype>(qsizetype(pending_.size()) * header_.recordLength,
                                kRunBytes + header_.recordLength));
    quint32 runStart = 0;
    quint32 runNext = 0;
    const auto writeRun = [&] {
        if (!run.isEmpty())
            writeBytes(header_.recordOffset(runStart), run.constData(), run.size());
        run.resize(0); // its capacity is kept for the next run
    };
    bool spilled = false;
    for (const auto &[recNo, p] : pending_) {
        if (run.isEmpty() || recNo != runNext || run.size() >= kRunBytes) {
            writeRun();
            runStart = recNo;
        }
        if (p.journalAt < 0) {
            run.append(p.bytes, header_.recordLength);
        } else {
            run.append(spilledBytes(p.journalAt), header_.recordLength);
            spilled = true;
        }
        runNext = recNo + 1;
    }
    writeRun();
    for (RecordObserver *o : observers_)
        o->writeOut(*this);
    const QByteArray after = prefixAfterGroup(seq);
    writeState(after);
    prefix_ = after;
    counter_ = seq;
    if (countAfterGroup_ != 0 && countAfterGroup_ < header_.recordCount) {
        // The slots the group did not take are gone with the count just written (I2); their
        // bytes past it are cut (a failure leaves bytes no reader looks at).
        const quint32 given = header_.recordCount - countAfterGroup_;
        header_.recordCount = countAfterGroup_;
        if (deletedCount_ >= 0)
            deletedCount_ -= given;
        trimCache(countAfterGroup_);
        try {
            const qint64 end = header_.recordOffset(countAfterGroup_ + 1);
            const char eof = dbf::kEndOfFile;
            writeBytes(end, &eof, 1);
            cutFile(end + 1);
        } catch (const EngineError &) {
        }
        releaseSlotsPast(countAfterGroup_);
    }
    countAfterGroup_ = 0;
    if (spilled) {
        forgetCache(); // the reserved slots' blank images are cached
    } else {
        for (const auto &[recNo, p] : pending_)
            storeCachedRecord(recNo, QByteArrayView(p.bytes, header_.recordLength));
    }
    forgetSpill();
    // The runs stay until the group ends: their locks go with its other holds (leaveGroup), but
    // for the slots kept for the next group.
    spareNext_ = spareEnd_ = 0;
}

void TableFile::trimCache(quint32 count)
{
    for (Block &b : blocks_) {
        if (b.number == 0)
            continue;
        const quint32 first = (b.number - 1) * quint32(recordsPerBlock_) + 1;
        if (first > count) {
            blockSlots_.remove(b.number - 1);
            b.number = 0;
        } else {
            b.count = int(qMin<quint32>(quint32(b.count), count - first + 1));
        }
    }
    lastSlot_ = -1;
}

void TableFile::forgetSpill()
{
    pending_.clear();
    pendingBytes_ = 0;
    // The first chunk stays for the next group (every slot of it free again): freed at every
    // commit, it gave the top of the heap back to the system in the apply and took it again at
    // the next group's first append, a system call each way, and the one giving it back a flush
    // of the address translations on every processor.
    if (pendingChunks_.size() > 1)
        pendingChunks_.resize(1);
    freeSlots_.clear();
    nextSlot_ = slotsTaken_ = 0;
    ++slotsRound_;
    firstInMemory_ = std::numeric_limits<quint32>::max();
    spill_.reset();
    spillWindow_ = QByteArray();
    spillWindowAt_ = -1;
    for (QByteArray &copy : spillCopies_)
        copy = QByteArray();
}

const char *TableFile::spilledBytes(qint64 at)
{
    const int length = header_.recordLength;
    if (spillWindowAt_ < 0 || at < spillWindowAt_ ||
        at + length > spillWindowAt_ + spillWindow_.size()) {
        // The commit and the apply read the spilled records in the order they were written: a
        // miss that goes on from the last window reads twice as much as it, up to 256 KB. A
        // search lands on them anywhere: any other miss reads 4 KB.
        constexpr qint64 kFirst = 4 * 1024;
        constexpr qint64 kMost = 256 * 1024;
        const qint64 lastEnd = spillWindowAt_ + spillWindow_.size();
        const bool onward = spillWindowAt_ >= 0 && at >= spillWindowAt_ && at <= lastEnd + kFirst;
        const qint64 window =
            onward ? qMin(2 * qMax<qint64>(spillWindow_.size(), kFirst), kMost) : kFirst;
        spillWindow_.resize(qMax<qint64>(window, length));
        spillWindowAt_ = -1;
        const qint64 got = spill_ ? spill_->read(at, spillWindow_.data(), spillWindow_.size()) : 0;
        if (got < length)
            throw EngineError(
                ErrorCode::ReadError,
                QStringLiteral("No se puede leer del diario de escrituras un registro "
                               "pendiente de la tabla \"%1\".")
                    .arg(path_));
        spillWindow_.truncate(got);
        spillWindowAt_ = at;
    }
    return spillWindow_.constData() + (at - spillWindowAt_);
}

void TableFile::readSpilledBack()
{
    for (const auto &[recNo, p] : pending_)
        if (p.journalAt >= 0)
            spilledBytes(p.journalAt);
}

void TableFile::forEachPending(const std::function<void(quint32, QByteArrayView, bool)> &visit)
{
    for (const auto &[recNo, p] : pending_) {
        if (p.journalAt < 0) {
            visit(recNo, QByteArrayView(p.bytes, header_.recordLength), false);
        } else {
            const QByteArray copy(spilledBytes(p.journalAt), header_.recordLength);
            visit(recNo, copy, true);
        }
    }
}

char *TableFile::takePendingSlot()
{
    if (slotBytes_ != header_.recordLength) {
        // Cut for this record length; a group's records are all of one length.
        Q_ASSERT(slotsTaken_ == 0);
        pendingChunks_.clear();
        freeSlots_.clear();
        nextSlot_ = slotsTaken_ = 0;
        slotBytes_ = header_.recordLength;
        slotsPerChunk_ = qMax<qsizetype>(1, (64 * 1024) / qMax<qsizetype>(1, slotBytes_));
    }
    ++slotsTaken_;
    if (!freeSlots_.empty()) {
        char *slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    const qsizetype chunk = nextSlot_ / slotsPerChunk_;
    if (chunk == qsizetype(pendingChunks_.size()))
        pendingChunks_.push_back(std::make_unique<char[]>(size_t(slotsPerChunk_ * slotBytes_)));
    char *slot = pendingChunks_[size_t(chunk)].get() + (nextSlot_ % slotsPerChunk_) * slotBytes_;
    ++nextSlot_;
    return slot;
}

void TableFile::givePendingSlot(char *slot)
{
    if (--slotsTaken_ == 0) {
        // None taken: the chunks are taken again from the start.
        freeSlots_.clear();
        nextSlot_ = 0;
        return;
    }
    freeSlots_.push_back(slot);
}

void TableFile::pendingInMemory(std::vector<std::pair<quint32, QByteArrayView>> &out) const
{
    // From the first record that may be in memory: a large import's earlier records are all
    // spilled, and were walked again at every spill.
    out.clear();
    if (pendingBytes_ == 0)
        return;
    out.reserve(size_t(pendingBytes_ / header_.recordLength));
    for (auto it = pending_.lower_bound(firstInMemory_); it != pending_.end(); ++it)
        if (it->second.journalAt < 0)
            out.emplace_back(it->first, QByteArrayView(it->second.bytes, header_.recordLength));
}

void TableFile::markSpilled(const std::shared_ptr<File> &journal,
                            const std::vector<std::pair<quint32, qint64>> &offsets)
{
    spill_ = journal;
    // offsets come in record order, as pendingInMemory gave them: one walk finds them all.
    auto it = pending_.end();
    for (const auto &[recNo, at] : offsets) {
        while (it != pending_.end() && it->first < recNo)
            ++it;
        if (it == pending_.end() || it->first != recNo)
            it = pending_.lower_bound(recNo);
        if (it == pending_.end() || it->first != recNo || it->second.journalAt >= 0)
            continue;
        pendingBytes_ -= slotBytes_;
        givePendingSlot(it->second.bytes);
        it->second = PendingRecord{nullptr, at};
    }
    if (pendingBytes_ == 0)
        firstInMemory_ = std::numeric_limits<quint32>::max();
}

void TableFile::dropPending(bool giveBackSlots)
{
    forgetSpill();
    countAfterGroup_ = 0;
    keptFirst_ = keptEnd_ = 0;
    spareNext_ = spareEnd_ = 0;
    deletedCount_ = -1;
    for (RecordObserver *o : observers_)
        o->dropChanges(*this);
    // The runs stay (their locks go with the group's other holds, leaveGroup).
    if (!giveBackSlots || reserved_.empty())
        return;
    // The slots the group reserved go back when nobody appended after them; otherwise they stay
    // as the deleted records they are in the file.
    bool settled = false;
    try {
        WriteLock lock(*this);
        quint32 count = header_.recordCount;
        while (count > 0 && inReservedRun(count) && recordInFile(count)[0] == dbf::kDeletedFlag)
            --count;
        if (count < header_.recordCount) {
            shrinkTo(count);
            releaseSlotsPast(count);
        }
        settled = true;
    } catch (const EngineError &) {
        // They stay deleted records; nothing is lost. Their locks go with the group's (a count
        // that did go down must not leave them held past it).
    }
    // The last run left (others' records after it) is blank again, none of it written: it stays
    // reserved for this process's next group, as the slots a commit leaves do.
    if (settled && !reserved_.empty() && reserved_.back().second <= header_.recordCount) {
        keptFirst_ = reserved_.back().first;
        keptEnd_ = reserved_.back().second + 1;
    }
}

void TableFile::releaseSlotsPast(quint32 count)
{
    // Released while the write lock is still held: the next appender reserves from count + 1 at
    // once, never meeting the slots given back still held.
    std::vector<std::pair<quint32, quint32>> kept;
    for (const auto &[first, last] : reserved_) {
        if (last <= count) {
            kept.emplace_back(first, last);
            continue;
        }
        const quint32 from = qMax(first, count + 1);
        if (from > first)
            kept.emplace_back(first, from - 1);
        for (quint32 r = from; r <= last;) {
            if (locks_.contains(r)) {
                ++r;
                continue;
            }
            quint32 end = r;
            while (end < last && !locks_.contains(end + 1))
                ++end;
            locking::unlock(file_.handle(), locking::kRecordBase + r, qint64(end - r + 1));
            r = end + 1;
        }
    }
    reserved_ = std::move(kept);
}

quint32 TableFile::recordsInFile() const
{
    const qint64 size = file_.size();
    if (size <= header_.headerLength)
        return 0;
    return quint32((size - header_.headerLength) / header_.recordLength);
}

void TableFile::replayRecord(quint32 recNo, QByteArrayView bytes)
{
    if (bytes.size() != header_.recordLength || recNo == 0)
        return;
    writeBytes(header_.recordOffset(recNo), bytes.data(), bytes.size());
    if (recNo <= header_.recordCount)
        storeCachedRecord(recNo, bytes);
}

void TableFile::replayHeader(QByteArrayView prefix, quint32 count, char flag)
{
    QByteArray bytes = prefix_;
    bytes.replace(1, dbf::kStateBytes, prefix.data() + 1, dbf::kStateBytes);
    const QByteArray dateAndCount = dbf::encodeDateAndCount(dbf::today(), count);
    bytes.replace(1, dateAndCount.size(), dateAndCount);
    bytes[dbf::kOffsetApplyFlag] = flag;
    // The end-of-file mark after the last record, and nothing past it. A count that goes down is
    // written before the file is cut, one that goes up after the records are there: a recovery
    // killed in between never leaves a count past the records.
    const qint64 end = header_.recordOffset(count + 1);
    const char eof = dbf::kEndOfFile;
    const bool lower = count < header_.recordCount;
    if (lower)
        writeState(bytes);
    writeBytes(end, &eof, 1);
    if (file_.size() > end + 1)
        cutFile(end + 1);
    if (!lower)
        writeState(bytes);
    prefix_ = bytes;
    counter_ = qFromLittleEndian<quint32>(bytes.constData() + dbf::kOffsetCounter);
    ++changesSeen_;
    header_.recordCount = count;
    forgetCache();
    toldLate_ = false; // every observer forgets all it read, told so now
    toldLateFrom_.reset();
    for (RecordObserver *o : observers_)
        o->tableChanged(*this);
}

void TableFile::resolveApplyFlag()
{
    if (resolving_ || !file_.isWritable())
        return;
    resolving_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{resolving_};
    const auto waitForIt = [&] {
        return EngineError(ErrorCode::RecordLocked,
                           QStringLiteral("La tabla \"%1\" está bloqueada mientras se completan "
                                          "los cambios de otro usuario.")
                               .arg(path_));
    };
    bool busy = false;
    recoverFolder(folder_, &busy);
    revalidate();
    if (!applyFlag())
        return;
    // The applier held this lock from before it set the flag: it is dead, or dying with its
    // journal still locked. Its group is left for its recovery while its journal names one.
    if (busy || journal::groupLeftFor(*this))
        throw waitForIt();
    clearApplyFlag(); // no group left to apply: a flag that outlived its apply
    revalidate(); // the observers hear now what they were not told while it stood
}

} // namespace db
