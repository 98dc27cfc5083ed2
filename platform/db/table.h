// A cursor on a dBASE table: open by folder and name, move, read and write the current record.
//
// Each db::Table is one independent cursor with its own position, state and record buffer; many
// cursors may be open on the same file in one process (they share one TableFile). Deleted records
// are never shown. Moving goes through a RecordOrder: record-number order unless an index order is
// set. Edit and delete take the record's lock (RecordLocked, 10241, when another cursor or user
// holds it) and release it on post, cancel or delete; every post is in the file before post()
// returns.
//
// States: Inactive (closed), Browse, Edit (changing the current record), Insert (a new record not
// yet stored; append() and insert() both store it at the end of the file). Moving while in Edit or
// Insert posts the record if a field was changed, and cancels it otherwise.
//
// Bof/Eof follow the usual dataset rules: after first() bof() is true, after last() eof() is true;
// next() on the last record sets eof() and stays there; an empty view has both.
//
// Notifications: the after-scroll handler (the window's) runs after every move that makes another
// record current; listeners (the controls bound to the cursor, platform/dbwidgets) hear every
// field write and every change of the current record, its values or the state. Both run on the
// thread that uses the cursor, inside the call that caused them.
#pragma once

#include "platform/db/field.h"
#include "platform/db/layout.h"
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class LiveRecordRanks;
class ProductionIndex;
class RecordOrder;
class TableFile;
class TagOrder;

// A place in the table to come back to (the record's number). Invalid when default-made.
struct Bookmark {
    quint32 recNo = 0;
    bool isValid() const { return recNo != 0; }
    friend bool operator==(const Bookmark &, const Bookmark &) = default;
};

// Hears a cursor on behalf of the controls bound to it. A listener removes itself before it goes;
// a table that goes first says so with tableDestroyed, after which it calls the listener no more.
class TableListener {
public:
    virtual ~TableListener() = default;
    // A field of the current record was written, by a control or by code (after its on-change
    // handler ran).
    virtual void fieldChanged(Field &field) = 0;
    // The current record, its values or the state may be others: after open, close, every move
    // (also to the same record), refresh, edit, append, post, cancel and delete.
    virtual void recordChanged(Table &table) = 0;
    virtual void tableDestroyed(Table &table) = 0;
};

class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Hook = std::function<void(Table &)>;

    Table();
    // Closes the table, cancelling an unposted change; then tells the listeners it is gone.
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    // --- Naming and opening ------------------------------------------------------------------
    // Folder of the table (the database name) and its file name, with or without ".dbf", in any
    // letter case. Changing either requires a closed table (TableOpen).
    void setDatabaseName(const QString &folder);
    const QString &databaseName() const { return databaseName_; }
    void setTableName(const QString &name);
    const QString &tableName() const { return tableName_; }
    // The code page of the table's text. Without a call, it follows the table's language byte
    // (Windows-1252 unless the table declares an MS-DOS code page 850 driver).
    void setCodePage(text::CodePage page);

    // A read-only cursor refuses edit, append, insert and delete (TableReadOnly). Set while closed.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // Exclusive use: open() then fails with FileInUse (10243) when another process has the table
    // open, and keeps every other process out until this process closes it. Requires a closed table.
    void setExclusive(bool exclusive);
    bool exclusive() const { return exclusive_; }

    // Opens the table and goes to the first record. Throws TableNotFound, FileNoAccess,
    // TableCorrupt, UnsupportedField, FileInUse; the table stays closed on failure.
    void open();
    enum class Access { ReadWrite, ReadOnly };
    // The usual open in one call: the table name in folder, on tag (empty: record-number order),
    // read-only or not; then open(). Throws TableOpen on an open table, NoSuchIndex for an
    // unknown tag, and what open() throws.
    void open(const QString &folder, const QString &name, const QString &tag = {},
              Access access = Access::ReadWrite);
    // Cancels an unposted change and closes. Harmless on a closed table.
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    // The path of the open file.
    QString filePath() const;
    text::CodePage codePage() const { return page_; }

    // --- Moving ------------------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    // Moves by n records (negative: backwards); returns how many it moved.
    int moveBy(int n);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    // True when the view has no record.
    bool isEmpty();

    // Physical number of the current record (from 1); 0 with no current record or in Insert.
    quint32 recNo() const { return state_ == State::Insert ? 0 : cur_; }
    // Goes to the record with that number. Throws RecordNotFound when it does not exist, is
    // deleted or is outside the view.
    void setRecNo(quint32 recNo);
    Bookmark bookmark() const { return Bookmark{recNo()}; }
    // Goes back to a bookmark; RecordNotFound when its record is gone.
    void gotoBookmark(const Bookmark &bookmark);
    // Records in the view (deleted ones not counted).
    quint32 recordCount();
    // The position of the current record in the view's order, from 1 (recordCount() for the
    // last); 0 with no current record or in Insert. A current record that left the view (deleted
    // or changed by another process) gives the position it would hold. Costs (tableposition.cpp):
    // on a tag, with or without a range, from the block counts of the tag (no record read; the
    // first call after a change of the index reads the tag's blocks once); with a filter decided
    // on the tag's keys, a walk of the keys before it; in record-number order, from the live
    // records counted per run of record numbers (read once, then kept in step by the writes);
    // with any other filter or order, a walk of the records before it.
    quint32 seqNo();
    // Goes to the record at that position of the view (from 1), at the cost seqNo() says; false,
    // without moving, when the view holds fewer records (or for 0). After-scroll and the
    // listeners hear the move as any other.
    bool setSeqNo(quint32 position);
    // Reads the current record again from the file (changes other cursors posted).
    void refresh();
    // True when another cursor, process or group of writes holds the lock of the current record
    // (this cursor's own lock does not count). False with no current record.
    bool isCurrentLocked();

    // --- Fields ------------------------------------------------------------------------------
    int fieldCount() const { return int(fields_.size()); }
    // Field by position, from 0. Throws FieldNotFound out of range.
    Field &field(int index) const;
    // Field by name, any letter case. Throws FieldNotFound.
    Field &fieldByName(const QString &name) const;
    // nullptr when there is no such field.
    Field *findField(const QString &name) const;
    bool fieldExists(const QString &name) const { return findField(name) != nullptr; }

    // The stored fields as a layout declares them (calculated fields left out).
    QList<FieldDef> fieldDefs() const;

    // Declares an in-memory field computed by the calculation callback; requires a closed table.
    void addCalculatedField(const QString &name, FieldType type, int size = 0, int decimals = 0);
    // Called whenever a record becomes current (and after post and cancel) to fill the
    // calculated fields.
    void setOnCalcFields(Hook hook) { onCalcFields_ = std::move(hook); }

    // --- Changing records --------------------------------------------------------------------
    State state() const { return state_; }
    bool isModified() const { return modified_; }
    // Starts changing the current record (on an empty view, starts a new one as append()).
    // Throws RecordLocked when another cursor or user is changing it, RecordDeleted when it was
    // deleted meanwhile.
    void edit();
    // Starts a new blank record, stored at the end of the file by post().
    void append();
    void insert();
    // Stores the record being changed or inserted: the before-post hook (which may throw to
    // refuse it, leaving the state as it was), the write, then the after-post hook. Does nothing
    // in Browse. A write failure leaves the state as it was; but a change begun (or whose post
    // failed) inside a group of writes is cancelled when that group rolls back, so it never posts
    // outside it.
    void post();
    // Drops the change or the new record.
    void cancel();
    // Deletes the current record (marks it deleted in the file) and moves to the next one, or to
    // the previous one at the end. Throws NoCurrentRecord on an empty view, RecordLocked.
    void deleteRecord();
    // Forces what was posted to the disk (fsync); posts are already in the file for every other
    // reader without it.
    void flushBuffers();
    void setBeforePost(Hook hook) { beforePost_ = std::move(hook); }
    void setAfterPost(Hook hook) { afterPost_ = std::move(hook); }

    // --- Notifications -----------------------------------------------------------------------
    // Called after every move that makes another record current: open, first, last, next, prior,
    // moveBy (once, at its end), setRecNo, gotoBookmark, findKey, findNearest, refresh, a new
    // range, filter, tag or order, deleteRecord, append and insert (the new record is current) and
    // cancel of a new record. Not after a move that stays on the same record (first() on the first
    // record), nor after edit, post or cancel of a change. An exception from the handler reaches
    // the caller of the move, which has moved.
    void setAfterScroll(Hook hook) { afterScroll_ = std::move(hook); }
    // The handlers and formats of a field, by name in any letter case, open or closed (see
    // Field::setOnChange, setOnSetText, setDisplayFormat, setEditFormat).
    void setFieldOnChange(const QString &field, Field::ChangeHook hook);
    void setFieldOnSetText(const QString &field, Field::SetTextHook hook);
    void setFieldDisplayFormat(const QString &field, const QString &mask);
    void setFieldEditFormat(const QString &field, const QString &mask);
    // Listeners are not owned; adding one twice adds it once.
    void addListener(TableListener *listener);
    void removeListener(TableListener *listener);

    // --- Index tags, searches, ranges and filters (tablesearch.cpp) ----------------------------
    // The active tag of the production index, by name in any letter case; empty: record-number
    // order. May be set on a closed table (applied by open()); on an open one it drops the range
    // and goes to the first record. Throws NoSuchIndex for an unknown tag.
    void setIndexName(const QString &tag);
    const QString &indexName() const { return indexName_; }
    // The active tag by the fields of its key, separated by ';' ("FAMILIA;CODIGO"): the tag whose
    // expression uses exactly those fields in that order. Throws NoSuchIndex when none does.
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const;
    // Tags of the table's production index (empty without one). Requires an open table.
    QStringList indexNames() const;

    // Goes to the first record, in the tag's order, whose key equals the values (one per key
    // field, in order; fewer values: whose leading fields equal them, whatever the rest holds).
    // False, without moving, when there is none. Requires an active tag (NoSuchIndex).
    bool findKey(const QVariantList &values);
    // Goes to the first record, in the tag's order, whose key does not come before the values
    // (fewer values: before every key that begins with them); to the end of the view (eof) when
    // there is none. Descending tags alike: "not before" in their own order.
    void findNearest(const QVariantList &values);
    // Limits the view to keys from start to end of the active tag; an empty list leaves that end
    // open; each end is included unless excluded. Fewer values than key fields stand for every key
    // that begins with them (an included end takes in all of them, an excluded one none). Goes
    // to the first record of the range.
    void setRange(const QVariantList &start, const QVariantList &end, bool startExcluded = false,
                  bool endExcluded = false);
    void cancelRange();

    // The filter, kept as text: FIELD = 'text*' (the field begins with text) or FIELD = 'text'
    // (the field equals text). Applied while filtered() is true. Throws InvalidParameter for a
    // text of another form or an unknown field when it would apply.
    void setFilter(const QString &filter);
    const QString &filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // --- Production index upkeep (tablesearch.cpp) ---------------------------------------------
    // Adds a tag, built from the table's records (creating the .mdx when the table has none), or
    // drops one. Throws InvalidParameter for a bad expression or an existing name, NoSuchIndex.
    void addIndex(const IndexDef &tag);
    void deleteIndex(const QString &tag);
    // Builds every tag again from the table's records, in a new index file put in place of the old
    // one under the table write lock (a crash leaves the old index or the new one); other
    // processes that have the table open read the new index from their next move. Throws
    // WriteError (the old index stays), RecordLocked while another process writes the table.
    void regenerateIndexes();
    // Problems found in the production index (empty: every live record in every tag once, in
    // key order).
    QStringList checkIndexes();

    // --- Sharing with other cursors and processes ---------------------------------------------
    // What the table's file was as last read by this process: it differs after any write to the
    // table, by any cursor or process (the change counter and the record count of its header).
    // Another process's writes show after revalidate() or any move. Requires an open table.
    struct ChangeStamp {
        quint32 counter = 0;
        quint32 records = 0;
        friend bool operator==(const ChangeStamp &, const ChangeStamp &) = default;
    };
    ChangeStamp changeStamp() const;
    // Reads the table's change state from the file again (one header read) and forgets what this
    // process cached of it when another process changed it. Throws ReadError; RecordLocked when
    // another process's write holds the table longer than the engine waits.
    void revalidate();

    // Holds the table write lock of an open table for its lifetime: no other process writes the
    // table meanwhile, so a look-up and the append it decides on are one step for every
    // workstation. Nested holds in this process are free. Waits for another process's post, then
    // throws RecordLocked; once taken, the cursor works on the table as it is now.
    class WriteLock {
    public:
        explicit WriteLock(Table &table);
        ~WriteLock();
        WriteLock(const WriteLock &) = delete;
        WriteLock &operator=(const WriteLock &) = delete;

    private:
        struct Held;
        std::unique_ptr<Held> held_;
    };

    // Calls written after every write this process makes to the table's file, through any
    // cursor, for its lifetime (a grid that shows a table another cursor writes). It runs inside
    // the write: it only notes it, and touches no table. Requires an open table; the watch keeps
    // the file's shared state alive, so it may outlive the cursor.
    class WriteWatch {
    public:
        WriteWatch(const Table &table, std::function<void()> written);
        ~WriteWatch();
        WriteWatch(const WriteWatch &) = delete;
        WriteWatch &operator=(const WriteWatch &) = delete;

    private:
        class Observer;
        std::shared_ptr<TableFile> file_;
        std::unique_ptr<Observer> observer_;
    };

    // --- Seams for index orders and filters (inside platform/db only) ------------------------
    // The shared file behind the cursor. Requires an open table.
    TableFile &tableFile() const;
    // The bytes of the current record as the cursor holds them (deletion flag first).
    QByteArrayView recordBuffer() const { return buffer_; }
    // Sets the order the cursor moves in (nullptr: record-number order) and goes to its first
    // record. Requires an open table.
    void setOrder(std::unique_ptr<RecordOrder> order);
    RecordOrder &order() const { return *order_; }
    // Only records accepted by the predicate (given the record's bytes) are shown; an empty
    // function shows all. Goes to the first record.
    void setRecordFilter(std::function<bool(QByteArrayView record)> accepts);

private:
    friend class Field;
    struct CalcDef {
        QString name;
        FieldType type;
        int size;
        int decimals;
    };

    void checkOpen() const;
    void checkWritable() const;
    // A stored value of the current record made no sense: the copy may have been read while
    // another process was rewriting the record. Reads the record from the file again (browse
    // state only, a few times per record at most); true when it changed, so the value is read
    // again, false when the record really holds that value.
    bool rereadAfterBadValue();
    // Later: the caller's next step looks at the file under the write lock anyway.
    enum class Freshness { Now, Walking, Later };
    void checkBrowseMode(Freshness freshness = Freshness::Now);
    bool visible(quint32 recNo);
    // Throws IndexCorrupt when a walk has taken more steps than the table has records.
    void checkWalkLength(quint32 steps) const;
    quint32 forwardFrom(quint32 recNo);
    quint32 backwardFrom(quint32 recNo);
    // The position of recNo among the visible records of the view, walking the order from its
    // first record (tableposition.cpp).
    quint32 walkedSeqNo(quint32 recNo);
    LiveRecordRanks &liveRanks();
    void load(quint32 recNo);
    void loadNone();
    void calculate();
    void lockCurrent();
    void unlockCurrent();
    void leaveEditState();
    // A change begun inside a group of writes is cancelled if the group rolls back.
    void watchUnposted();
    void dropAfterRollback();
    QByteArray blankRecord() const;
    void applyIndex();
    void applyFilters();
    TagOrder &activeTag(const char *operation);
    QByteArray keyFromValues(const TagOrder &order, const QVariantList &values,
                             bool lastOfGroup) const;
    void goToFound(quint32 recNo);
    char *fieldBytesForWrite(int offset);

    // Notifications. The current record as after-scroll compares it: its number, or a mark of
    // its own for a new record.
    quint32 currentIdentity() const;
    // After a move that began on `before`: after-scroll when another record is current, and the
    // listeners; nothing while a move of which this one is a step runs (moveBy).
    void scrolled(quint32 before);
    void notifyRecordChanged();
    void notifyFieldChanged(Field &field);
    FieldSettings &settingsFor(const QString &field);
    class QuietMoves;

    QString databaseName_;
    QString tableName_;
    std::optional<text::CodePage> forcedPage_;
    text::CodePage page_ = text::CodePage::Windows1252;
    std::shared_ptr<TableFile> file_;
    std::unique_ptr<RecordOrder> order_;
    std::function<bool(QByteArrayView)> filter_; // what visible() applies: both below
    std::function<bool(QByteArrayView)> recordFilter_; // set by setRecordFilter
    std::shared_ptr<ProductionIndex> index_;
    std::unique_ptr<LiveRecordRanks> ranks_; // made by the first seqNo in record order
    TagOrder *tagOrder_ = nullptr; // order_ when a tag is active
    QString indexName_;
    QString filterText_;
    bool filtered_ = false;
    std::optional<QByteArray> keyPrefix_; // the text filter decided on tag keys: those beginning so

    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, int> fieldIndex_;
    QList<CalcDef> calcDefs_;
    std::vector<QVariant> calcValues_;
    Hook onCalcFields_;
    Hook beforePost_;
    Hook afterPost_;
    Hook afterScroll_;
    bool inCalc_ = false;
    std::map<QString, FieldSettings> fieldSettings_; // by upper-case name; nodes stay in place
    std::vector<TableListener *> listeners_;
    int quietMoves_ = 0;

    State state_ = State::Inactive;
    QByteArray buffer_;
    QByteArray scratch_;
    quint32 cur_ = 0;
    quint32 savedCur_ = 0;
    quint32 lockedRecNo_ = 0;
    int rereads_ = 0; // rereadAfterBadValue() calls since the record was loaded
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool readOnly_ = false;
    bool exclusive_ = false;
};

} // namespace db
