// The production index of an open table: one per table file in the process, kept in step with
// every record write, and the index order a cursor walks (a tag with an optional key range).
//
// ProductionIndex watches the shared TableFile: an append adds the record's keys, a change moves
// them, a delete removes them (deleted records are in no tag), and the changed blocks are written
// before the write returns. TagOrder is a RecordOrder over one tag, limited to a range of keys
// whose ends are each included, excluded or open. Every entry it lands on is checked against its
// record: an entry of a record past the table or whose record now has another key, or an empty
// tag over a table with live records, is damage (IndexCorrupt) once the files read again under
// the read lock say the same, so no walk goes round in circles and no damaged tag passes for an
// empty one.
#pragma once

#include "platform/db/filtermembers.h"
#include "platform/db/layout.h"
#include "platform/db/mdxfile.h"
#include "platform/db/order.h"
#include "platform/db/tablefile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace db {

// The .mdx next to a table file: the existing one in any letter case, or, for creating, the table's
// base name with ".MDX".
QString productionIndexPath(const QString &tablePath, bool existing);

// The fields of a table header as a layout's field list.
QList<FieldDef> fieldDefsOf(const DbfHeader &header);

class ProductionIndex : public RecordObserver {
public:
    // The production index of the file, shared with the other cursors of this process; nullptr
    // when the table declares none (byte 28). Throws IndexOutOfDate when the .mdx is missing or no
    // longer fits the table, IndexHeaderCorrupt / IndexCorrupt when it is damaged.
    static std::shared_ptr<ProductionIndex> of(const std::shared_ptr<TableFile> &file);
    ~ProductionIndex() override;

    MdxFile &mdx() { return *mdx_; }
    TableFile &tableFile() { return *file_; }
    // Visits the live records of the table.
    MdxFile::RecordScan scan();

    // Refuses the write (nothing is written) when the index cannot be read as it is now.
    void beforeWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord,
                     QByteArrayView newRecord) override;
    void afterWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord,
                    QByteArrayView newRecord) override;
    // Another process changed the table (and so its index): cached blocks are read again, only
    // those its commits changed when the table says from which counter value (the index's change
    // log lists them), every one otherwise.
    void tableChanged(TableFile &file) override;
    // Brings the index in line with a write of this process that failed half-way (the record may
    // have reached the file without its keys). False when there was none.
    bool reconcile();
    // Writes and syncs the index file with the table (not the changes a live group keeps).
    void syncToDisk(TableFile &file) override;
    // The live group's changes, kept in memory until now, go to the index file.
    void writeOut(TableFile &file) override;
    // The changes the live group keeps (offset in the index file, bytes), or nothing when they
    // may not be all of them (a write whose upkeep failed half-way, an index that cannot be read).
    // seq is the group's sequence number in the table: the index's change log gets its blocks.
    std::optional<std::vector<std::pair<qint64, QByteArray>>> heldChanges(quint32 seq);
    // The journal's entry of the tags (kept while they and the table's name stay the same).
    const QByteArray &tagsEntry(const QString &table);
    // The live group's changes are dropped; the index is read as the file has it.
    void dropChanges(TableFile &file) override;

    // The records whose keys in the tag begin with prefix, shared by this process's cursors on
    // the table and kept for the last few filters, so that a cursor that changes its active tag
    // or a second cursor with the same filter does not read them again.
    std::shared_ptr<FilterMembers> filterMembers(MdxTag &tag, const QByteArray &prefix);

    // Creates the .mdx of a table file with the given tags, filled from its live records, and sets
    // the table's byte 28. Replaces an index that was there. Throws InvalidParameter for a bad tag.
    static void create(const QString &tablePath, const QList<IndexDef> &tags);
    // Builds the .mdx of a table file again from its live records, with the tags its header still
    // names (for an index whose blocks are damaged). Throws IndexHeaderCorrupt when the header
    // cannot be read (then create() with the declared tags), FileInUse while a cursor has it open.
    static void rebuild(const QString &tablePath);
    // Builds the index of an open (shared) table again from its live records, with these tags and
    // the table name its header carries, in a new file beside the old one that is forced to the
    // disk and renamed over it: a process killed at any point leaves the old index or the new one,
    // whole, and the processes reading the old one keep a whole file until they notice. Takes the
    // table write lock and raises the change counter before the new file goes in, so every
    // process that has the index open reads the new one before its next read or write (this
    // process's own is switched at once). Throws WriteError/FileNoAccess (the old index stays),
    // InvalidParameter/IndexOutOfDate for a tag that does not fit the table, RecordLocked.
    static void rebuildBeside(TableFile &file, const QList<IndexDef> &tags,
                              const QString &storedName);

private:
    ProductionIndex(std::shared_ptr<TableFile> file, std::unique_ptr<MdxFile> mdx);
    void apply(quint32 recNo, QByteArrayView oldRecord, QByteArrayView newRecord);
    // Another process changed the index under the live group's kept changes: they are dropped
    // and made again, record by record, over the index as it is now (I4). from: as
    // TableFile::counterStepFrom().
    void rebase(std::optional<quint32> from);

    // A write announced but not completed (it failed somewhere after beforeWrite): the index still
    // holds `old`, the file may hold anything; the next write first brings the index in line.
    struct Pending {
        quint32 recNo = 0;
        QByteArray old;
    };
    std::optional<Pending> pending_;
    // TableFile::changesSeen() when the index's change log was last read from the file under a
    // lock or written by this process's commit (MdxFile::logKnown()): while the table shows no
    // change of another since, a commit takes the log without reading it again.
    std::optional<quint64> logSeenAt_;

    std::shared_ptr<TableFile> file_;
    std::unique_ptr<MdxFile> mdx_;

    std::vector<std::shared_ptr<FilterMembers>> filterMembers_; // the most recent last
    QString taggedTable_;
    QList<IndexDef> taggedDefs_;
    QByteArray taggedEntry_;
};

class TagOrder final : public RecordOrder {
public:
    TagOrder(std::shared_ptr<ProductionIndex> index, MdxTag &tag);

    MdxTag &tag() const { return tag_; }
    // Limits the order to keys from start to end (stored key form, full length); nullopt leaves
    // that end open.
    void setRange(std::optional<QByteArray> start, bool startExcluded,
                  std::optional<QByteArray> end, bool endExcluded);
    bool hasRange() const { return start_ || end_ || low_ || high_; }
    // Further bounds (both included) that a filter implies: every key it can accept lies between
    // them. nullopt clears them.
    void setBounds(std::optional<QByteArray> low, std::optional<QByteArray> high);
    bool inRange(const QByteArray &key) const;
    // The records of a text filter decided on another tag's entries (filtermembers.h): the order
    // then passes only their entries, skipping the others on the tag alone, and its counts and
    // positions count only them. nullptr: every entry.
    void setMembers(std::shared_ptr<FilterMembers> members) { members_ = std::move(members); }
    bool hasMembers() const { return members_ != nullptr; }
    // The first record whose key is not below key (and within the range); 0 when none.
    quint32 seek(const QByteArray &key);
    QByteArray keyOf(QByteArrayView record) const;
    // Entries of the order (whose keys begin with keyPrefix, when it is not empty), counted on the
    // tag alone: no record is read, and whole leaves are counted at a time.
    quint32 count(QByteArrayView keyPrefix = {});
    // Positions in the order: how many entries of the order (whose keys pass accepts, when given)
    // come before the entry of recNo, whose bytes are record (an entry no longer there counts
    // from where it would stand). Without accepts the tag's block counts answer, reading no
    // record and no key; with it, the keys before the entry are walked.
    quint32 ordinal(quint32 recNo, QByteArrayView record,
                    const std::function<bool(const QByteArray &key)> &accepts);
    // The record with n entries of the order (passing accepts) before it; 0 when the order holds
    // n or fewer. The order then stands there, so next() from that record costs no search.
    quint32 atOrdinal(quint32 n, const std::function<bool(const QByteArray &key)> &accepts);

    quint32 first() override;
    quint32 last() override;
    quint32 next(quint32 recNo, QByteArrayView record) override;
    quint32 prior(quint32 recNo, QByteArrayView record) override;
    bool contains(quint32 recNo, QByteArrayView record) override;
    bool isWholeTable() const override { return !hasRange() && !tag_.unique(); }

private:
    // The record at the position (0 when off the order). With members, an entry of another
    // record first gives way to the nearest member entry in the walk's direction.
    quint32 here(bool forward = true);
    // Moves pos_ from an entry whose record is not a member to the nearest member entry in that
    // direction within the order (reading keys only); off the tag when there is none.
    void skipToMember(bool forward);
    // True when a key lies before the order's lower range end or bound.
    bool beforeStart(const unsigned char *key) const;
    bool member(quint32 recNo) const { return !members_ || members_->contains(recNo); }
    // The members (or the few records outside them) in this tag's order, when the order has no
    // range and they are few; nullptr otherwise.
    const FilterMembers::Ordered *orderedMembers();
    bool entryLess(const std::pair<QByteArray, quint32> &a,
                   const std::pair<QByteArray, quint32> &b) const;
    // Puts p on the order's first entry (range and bounds applied); false when there is none.
    bool seekFirst(MdxTag::Position &p);
    // True when a key lies past the order's upper range end or bound.
    bool pastEnd(const unsigned char *key) const;
    // The tag ordinals of the order's first entry and of the place after its last (equal: empty).
    std::pair<quint64, quint64> ordinalBounds();
    void checkEntry();
    void checkNotEmpty();
    // Runs a walk of the tag; when it meets a damaged block or header or an entry that does not
    // match its record (which blocks and records read while another process was rewriting them
    // look like), runs it once more with the table and its blocks read again while no other
    // process writes, so only damage that stays is reported.
    template <class Step>
    auto guarded(Step step) -> decltype(step());
    const unsigned char *bytes(const QByteArray &k) const
    {
        return reinterpret_cast<const unsigned char *>(k.constData());
    }

    std::shared_ptr<ProductionIndex> index_;
    MdxTag &tag_;
    MdxTag::Position pos_;
    std::optional<QByteArray> start_;
    std::optional<QByteArray> end_;
    bool startExcluded_ = false;
    bool endExcluded_ = false;
    std::optional<QByteArray> low_;
    std::optional<QByteArray> high_;
    std::shared_ptr<FilterMembers> members_;
};

} // namespace db
