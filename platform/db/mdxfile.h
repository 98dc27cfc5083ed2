// The production index of a table (.mdx, dBASE IV layout): file header, tag table and tags.
//
// Layout: a 2048-byte header (version, creation date, the table's name from byte 4, block size,
// tag count, page count, free-block list) whose tag table from byte 544 holds up to 47 entries of
// 32 bytes; per tag a header block (root page, key type and length, flags, key expression) and
// its B-tree blocks. Pages are 512 bytes, blocks two pages. Freed blocks form a list through
// bytes 4..7 and are reused before the file grows.
//
// All I/O goes through an MdxStorage and a bounded block cache: memory does not grow with the
// table. Changes stay in the cache until flush(), which the table calls when a post completes.
// A failed flush leaves the file as last flushed plus some of the blocks; the caller rebuilds.
#pragma once

#include "platform/db/layout.h"
#include "platform/db/mdxcache.h"
#include "platform/db/mdxstorage.h"
#include "platform/db/mdxtag.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <array>
#include <vector>

namespace db {

class MdxFile {
public:
    static constexpr int kMaxTags = 47;
    static constexpr int kPageSize = 512;
    static constexpr int kBlockSize = 1024;
    // The file's header and tag table: the bytes before its first block.
    static constexpr int kHeaderSize = 2048;

    // Visits every live record: recno from 1, record as stored (deletion flag first).
    using RecordVisitor = std::function<void(quint32 recno, const char *record)>;
    using RecordScan = std::function<void(const RecordVisitor &)>;

    // Creates an index holding the given (empty) tags for a table with these fields; replaces what
    // the storage held. Throws EngineError for a bad expression, a duplicate name or too many tags.
    static std::unique_ptr<MdxFile> create(std::unique_ptr<MdxStorage> storage,
                                           const QString &tableName, const QList<FieldDef> &fields,
                                           const QList<IndexDef> &tags);
    // Opens an existing index. Throws EngineError (IndexCorrupt, IndexHeaderCorrupt) when the header or a tag header is not
    // sound, (IndexOutOfDate) when a tag's expression no longer fits the fields.
    static std::unique_ptr<MdxFile> open(std::unique_ptr<MdxStorage> storage,
                                         const QList<FieldDef> &fields);
    ~MdxFile();

    // The table name stored from byte 4 (up to 16 characters).
    QString tableName() const;

    int tagCount() const { return static_cast<int>(tags_.size()); }
    MdxTag &tag(int i) { return *tags_[static_cast<size_t>(i)]; }
    // The tag of that name in any letter case, or nullptr.
    MdxTag *findTag(const QString &name);
    QList<IndexDef> tagDefs() const;

    // How the upkeep below finds the table's live records: when the record that holds a key of a
    // unique tag loses it, the first other live record with that key takes its place.
    void setRecordScan(RecordScan scan) { scan_ = std::move(scan); }

    // Record upkeep over every tag. updateRecord touches only the tags whose key changed.
    void insertRecord(quint32 recno, const char *record);
    void removeRecord(quint32 recno, const char *record);
    void updateRecord(quint32 recno, const char *oldRecord, const char *newRecord);

    // Adds a tag and fills it from the table's live records; drops a tag and frees its blocks.
    // Throws EngineError for a bad expression, an existing name, too many tags or an unknown name.
    void addTag(const IndexDef &def, const RecordScan &scan);
    void dropTag(const QString &name);
    // Empties every tag and loads it again from the live records, compactly.
    void rebuildAll(const RecordScan &scan);
    // Every problem found: tree structure, and every live record in every tag exactly once (a
    // unique tag: each key of the live records exactly once, on a record with that key).
    QStringList check(const RecordScan &scan);

    // Writes the changed blocks and the header. Throws EngineError when the storage fails.
    // True when it wrote the change log a commit stamped (logCommit).
    bool flush();
    // flush(), then forces the index file to the disk.
    void sync();
    // Another process changed the index: forgets the cached blocks (not this process's unwritten
    // changes) and reads the header and the tag table again, so every tag (the objects cursors
    // hold stay valid) reads from where its blocks are now, even when the file was rebuilt with
    // another layout or replaced by a new file at the same path (then the new file is opened).
    // Never throws: when the index cannot be read now (damaged, missing), every tag read fails
    // with IndexCorrupt until ensureCurrent() succeeds.
    void invalidateCache();
    // The same after another process's commits, when this process's blocks were current at the
    // table's change counter `seen`: only the blocks the commits since then changed are forgotten,
    // as the change log in the header lists them; every cached block when the log does not reach
    // back to `seen` (a change it does not list, a log that overflowed, a new file).
    void invalidateCacheSince(quint32 seen);
    // Puts the group committing with sequence number seq (the table's counter after it) into the
    // change log the header carries: the blocks it changed. The log is read from the file first
    // (under the table's write lock: every earlier commit is there, and no later one).
    // `logKnown`: the caller knows no other process changed the file since the log in this
    // process's header was the file's (logKnown()), so it is taken without reading it again.
    void logCommit(quint32 seq, bool logKnown = false);
    // True when a flush would write something: a changed block or header, or a log to clear. A
    // group that changed nothing of the index leaves its header and log as they are.
    bool hasChanges() const
    {
        return headerDirty_ || unlogged_ || cache_->hasDirty() || cache_->evictionWrites();
    }
    // True while the change log in this process's header is the file's as it was when this
    // process last read the header or wrote the log (what others did since is the caller's to
    // know).
    bool logKnown() const { return logKnown_; }
    // While held, changes stay in memory (flush() writes nothing, no changed block leaves the
    // cache): a group of writes keeps its index changes out of the file until it commits.
    void holdChanges(bool on);
    bool holdingChanges() const { return holding_; }
    // The changes held (offset in the file, bytes): changed blocks and, when it changed, the file
    // header as flush() would write it (or, when only the change log did, the log's bytes).
    std::vector<std::pair<qint64, QByteArray>> heldChanges();
    // Drops every change not written and reads the layout as the file has it now. Never throws:
    // when the index cannot be read now, every tag read fails until ensureCurrent() succeeds.
    void discardChanges();
    // The same after other processes' commits, when this process's clean blocks were current at
    // the table's change counter `seen`: those blocks stay unless the commits changed them.
    void discardChangesSince(quint32 seen);
    // Reads the layout again if the last invalidateCache() could not. Throws what keeps it from
    // being read (IndexHeaderCorrupt, IndexCorrupt, IndexOutOfDate, TableNotFound).
    void ensureCurrent();
    // True while the last invalidateCache() could not read the layout again.
    bool isStale() const { return stale_; }
    // True when the file at the index's path is no longer the one open (another process put a
    // rebuilt index there): a read that failed may have failed for that alone.
    bool fileReplaced() { return storage_->replaced(); }
    void setCacheCapacity(int blocks) { cache_->setCapacity(blocks); }
    const MdxBlockCache &cache() const { return *cache_; }

private:
    friend class MdxTag;
    MdxFile(std::unique_ptr<MdxStorage> storage, const QList<FieldDef> &fields);

    // Reads the header (or takes the one just read) and the tag headers.
    // fileSize: the file's size, taken before the header was read (asked here when -1).
    void readLayout(const QByteArray *readHeader = nullptr, qint64 fileSize = -1);
    // True when the header h (n tags) names the tags this process knows, each still as it was.
    template <class Valid>
    bool sameTagsAs(const unsigned char *h, int n, const Valid &valid) const;
    void refresh();
    void refreshOnce();
    // The change log of a header's bytes: true when it is sound, with its base and entries.
    // An entry as the header holds it, so a commit reads and writes the log without allocating.
    struct LoggedCommit {
        static constexpr int kBytes = 27;
        static constexpr quint8 kBitmap = 0xFF;
        quint32 seq = 0;
        quint8 count = 0; // blocks listed, or kBitmap
        // page / 2 of each changed block, three bytes each (exact); or, for a large commit, a bit
        // per (page / 2) % bits
        std::array<unsigned char, kBytes> bytes{};
        bool isBitmap() const { return count == kBitmap; }
        quint32 block(int k) const
        {
            return quint32(bytes[3 * k]) | quint32(bytes[3 * k + 1]) << 8 |
                   quint32(bytes[3 * k + 2]) << 16;
        }
    };
    static bool readChangeLog(const QByteArray &header, quint32 &base,
                              std::vector<LoggedCommit> &entries);
    static void writeChangeLog(QByteArray &header, quint32 base,
                               const std::vector<LoggedCommit> &entries);
    static void clearChangeLog(QByteArray &header);
    // True when the file holds no change log (a new file, or one cleared already).
    bool changeLogClearOnFile();
    // Puts the page count, free list and date into the header bytes.
    void stampHeader();
    void stampFixedHeader(unsigned char *h);
    [[noreturn]] void staleDamaged() const;
    void writeTagTable();
    void writeTagHeader(MdxTag &tag);
    std::unique_ptr<MdxTag> makeTag(const IndexDef &def, quint32 headerPage);
    quint32 allocBlock(MdxTag *owner);
    void freeBlock(quint32 page, MdxTag *owner);
    bool validBlockPage(quint32 page) const;
    [[noreturn]] void damaged(const QString &what) const;
    void promote(MdxTag &tag, const unsigned char *key, quint32 lostBy);
    void collect(MdxTag &tag, const RecordScan &scan, MdxSortedEntries &out, bool firstOfEachKey);

    std::unique_ptr<MdxStorage> storage_;
    std::unique_ptr<MdxBlockCache> cache_;
    QList<FieldDef> fields_;
    QByteArray header_; // the first 2048 bytes
    bool headerDirty_ = false;
    quint32 pageCount_ = 0;
    quint32 freeHead_ = 0;
    std::vector<std::unique_ptr<MdxTag>> tags_;
    std::vector<std::unique_ptr<MdxTag>> retired_; // dropped tags, kept for references to them
    RecordScan scan_;
    bool holding_ = false;
    // The header's change log names the blocks the next flush writes (logCommit); otherwise the
    // flush clears the log, so no reader takes the change for one the log lists.
    bool logStamped_ = false;
    // Blocks written past the cache (a tag built in bulk, a file emptied): the log cannot list
    // them, and is cleared at the next header write.
    bool unlogged_ = false;
    bool stale_ = false; // the layout could not be read again after another process changed it
    // See logKnown(): set by a read of the header and by the flush that writes a commit's log,
    // cleared by whatever changes the log in memory or lets the file's differ.
    bool logKnown_ = false;
    QString staleError_;
};

} // namespace db
