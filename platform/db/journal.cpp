#include "platform/db/journal.h"

#include "platform/db/journalcodec.h"

#include "platform/db/dbfformat.h"
#include "platform/db/error.h"
#include "platform/db/file.h"
#include "platform/db/fileswap.h"
#include "platform/db/filesystem.h"
#include "platform/db/locking.h"
#include "platform/db/mdxfile.h"
#include "platform/db/mdxindex.h"
#include "platform/db/mdxstorage.h"
#include "platform/db/tablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <set>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db {

// Removes this process's journal of folder once nothing of the folder is open or being written.
void releaseJournalIfIdle(const QString &folder);

namespace {

bool g_undoing = false;
bool g_failedAfterCommit = false;
qint64 g_spillBytes = 4 * 1024 * 1024;
qint64 g_commitPieceBytes = 1024 * 1024;

struct UndoingScope {
    bool was = g_undoing;
    UndoingScope() { g_undoing = true; }
    ~UndoingScope() { g_undoing = was; }
};

QString canonicalFolder(const QString &folder)
{
    // Every group asks for its folder's name: the folder asked for last time is known by one stat
    // that finds the same directory (device and inode) under the name given, instead of resolving
    // each part of its path again.
    struct Known {
        QString given;
        QString canonical;
        dev_t device = 0;
        ino_t inode = 0;
    };
    static Known known;
    struct stat st {};
    const bool found = ::stat(QFile::encodeName(folder).constData(), &st) == 0;
    if (found && !known.given.isEmpty() && folder == known.given && st.st_dev == known.device &&
        st.st_ino == known.inode)
        return known.canonical;
    const QString c = QFileInfo(folder).canonicalFilePath();
    if (c.isEmpty())
        return QDir::cleanPath(folder);
    if (found)
        known = Known{folder, c, st.st_dev, st.st_ino};
    return c;
}

struct Entry {
    bool tags = false; // the table's index tags (tagList), not a record
    std::shared_ptr<TableFile> file;
    quint32 recNo = 0;
    bool appended = false;
    QByteArray before;
    QList<IndexDef> tagList;
};

// This process's journal file of each data folder. Made at the first write of a group there and
// kept, locked, for every later group: a group ends by writing a fresh nonce into the header (which
// leaves none of its entries valid), so a post costs no file made and removed. The file goes when
// the last table of the folder this process had open is closed.
struct FolderJournal {
    std::shared_ptr<File> file;
    quint64 nonce = 0; // the nonce in the file's header
    qint64 end = 0; // where the next entry goes
    qint64 length = 0; // the file's length as this process made it (zeros past the entries)
    int tablesOpen = 0; // tables of the folder open in this process
    bool groupLive = false;
    QSet<QString> touched; // tables (paths) with committed groups since the last checkpoint
    QSet<QString> reserving; // tables (paths) named by a synced Reserve entry since then
};

QHash<QString, FolderJournal> &folderJournals()
{
    static auto *journals =
        new QHash<QString, FolderJournal>; // never destroyed: tables may close at exit
    return *journals;
}

bool isOurJournal(const QString &folder, const QString &path)
{
    const auto it = folderJournals().constFind(folder);
    return it != folderJournals().constEnd() && it->file && it->file->path() == path;
}

// "-" and this machine's host name, in the letters, digits and signs a host name has; empty
// when it has none.
QString journalHostPart()
{
    QString host;
    for (const QChar c : QSysInfo::machineHostName())
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-') ||
                                  c == QLatin1Char('.') || c == QLatin1Char('_')))
            host += c;
    host.truncate(64);
    return host.isEmpty() ? QString() : QLatin1Char('-') + host;
}

// A new journal file in folder, locked by this process, its header written (not yet synced).
std::shared_ptr<File> newJournalFile(const QString &folder, quint64 nonce)
{
    // Made under another name and renamed once locked, so no other process ever finds it unlocked
    // (and takes it for a dead one). It is locked before anything is written to it: a ".NEW" file
    // another process can lock is a dead maker's, or one whose maker has not locked it yet; that
    // process removes it, and the maker, which then cannot lock it or finds it gone when it
    // renames it, tries another name.
    const auto refused = [&] {
        return EngineError(
            ErrorCode::FileNoAccess,
            QStringLiteral("No se puede preparar el diario de escrituras en \"%1\".").arg(folder));
    };
    const QByteArray header = jnl::encodeHeader(nonce);
    auto f = std::make_shared<File>();
    QString finalPath;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 8)
            throw refused();
        // First by the process's workstation number and host name, so that a writer waiting for
        // a table this process holds can say where it is (its mark carries the number); by a
        // random number when that name is taken (a journal of this process it left in the folder
        // earlier, never to be renamed over).
        const quint32 number =
            attempt == 0 ? locking::workstationId() : QRandomGenerator::global()->generate();
        QString name = QStringLiteral("QJ%1").arg(number, 8, 16, QLatin1Char('0')).toUpper();
        if (attempt == 0) {
            name += journalHostPart();
            if (QFileInfo::exists(QDir(folder).filePath(name + QStringLiteral(".JNL"))))
                continue;
        }
        const QString fresh = QDir(folder).filePath(name + QStringLiteral(".NEW"));
        try {
            f->create(fresh);
        } catch (const EngineError &e) {
            if (e.code() != ErrorCode::TableExists)
                throw;
            continue;
        }
        if (!locking::tryLock(f->handle(), 0, 1, locking::Kind::Exclusive, fresh)) {
            f->close(); // another process is removing it
            continue;
        }
        try {
            f->write(0, header.constData(), header.size());
        } catch (const EngineError &) {
            ::unlink(QFile::encodeName(fresh).constData());
            f->close();
            throw;
        }
        finalPath = QDir(folder).filePath(name + QStringLiteral(".JNL"));
        if (::rename(QFile::encodeName(fresh).constData(),
                     QFile::encodeName(finalPath).constData()) == 0)
            break;
        const int err = errno;
        f->close();
        if (err != ENOENT) {
            ::unlink(QFile::encodeName(fresh).constData());
            throw refused();
        }
    }
    f->setPath(finalPath);
    try {
        syncFolder(folder); // its name survives a power cut along with the first entry
    } catch (const EngineError &) {
        ::unlink(QFile::encodeName(finalPath).constData());
        throw;
    }
    return f;
}

// The tags and stored table name to build a table's index anew with: those of its open index,
// else those the journal kept.
struct IndexPlan {
    QList<IndexDef> tags;
    QString storedName;
};

// An older journal's dead group (before-images): undoes entries, newest first, then syncs; whileLocked (a live group's end: its journal emptied,
// its holds released) runs last, while every table's write lock is still held, so no other writer
// ever fills a slot the journal still names as the group's. Every table's write lock is held
// throughout, so no other writer sees a half-undone group.
//
// A live group's rollback goes through the table layer, so its indexes follow; when an index
// fails on the way (its upkeep failed in the first place), the records are put back alone and the
// index is then built anew. A dead process's group may have died half-way through an index
// update, so there the records are put back alone and each index is built anew from its table.
// A new index is built beside the old one and renamed into place, so a process killed at any point
// of a rollback leaves a whole index, and the next rollback of the same journal finishes the work.
void undo(const std::vector<Entry> &entries, bool deadWriter,
          const std::function<void()> &whileLocked = {})
{
    std::optional<UndoingScope> undoing(std::in_place);
    std::vector<std::shared_ptr<TableFile>> tables;
    for (const Entry &e : entries)
        if (std::find(tables.begin(), tables.end(), e.file) == tables.end())
            tables.push_back(e.file);
    std::sort(tables.begin(), tables.end(),
              [](const auto &a, const auto &b) { return a->path() < b->path(); });
    // Taken in one order by every process. A process rolling back a dead writer's group while it
    // holds another table's write lock (in the middle of its own write) does not wait long for the
    // rest: a live group rolling back may hold them and wait for that very table. It gives up
    // instead (RecordLocked) and leaves the journal to the next writer or opener.
    const int waitMs = deadWriter && TableFile::writeLocksHeld() > 0 ? 100 : locking::writeWaitMs();
    std::vector<std::unique_ptr<TableFile::WriteLock>> locks;
    for (const auto &tf : tables)
        locks.push_back(std::make_unique<TableFile::WriteLock>(*tf, waitMs));
    // The indexes are opened here: the cursors that kept them open may be gone.
    std::map<TableFile *, std::shared_ptr<ProductionIndex>> indexOf;
    for (const auto &tf : tables) {
        try {
            if (auto index = ProductionIndex::of(tf))
                indexOf[tf.get()] = index;
        } catch (const EngineError &) {
            // A damaged or missing index: built anew below from the tags the journal kept.
        }
    }
    // Indexes left out of the writes below (observers again on every way out).
    struct Detached {
        std::vector<std::pair<TableFile *, ProductionIndex *>> list;
        void add(TableFile *tf, ProductionIndex *index)
        {
            tf->removeObserver(index);
            list.emplace_back(tf, index);
        }
        ~Detached()
        {
            for (auto &[tf, index] : list)
                tf->addObserver(index);
        }
    } detached;
    std::set<TableFile *> rebuild;
    if (deadWriter) {
        for (const auto &tf : tables) {
            rebuild.insert(tf.get());
            if (const auto found = indexOf.find(tf.get()); found != indexOf.end())
                detached.add(tf.get(), found->second.get());
        }
    }
    // Writes a record back. On a live rollback, an index that fails after the bytes are in the
    // table is left out from then on and built anew at the end.
    const auto put = [&](TableFile &tf, quint32 recNo, const QByteArray &bytes) {
        try {
            tf.writeRecord(recNo, bytes);
        } catch (const EngineError &) {
            if (deadWriter ||
                std::memcmp(tf.rereadRecord(recNo), bytes.constData(), size_t(bytes.size())) != 0)
                throw;
            if (!rebuild.count(&tf)) {
                rebuild.insert(&tf);
                if (const auto found = indexOf.find(&tf); found != indexOf.end())
                    detached.add(&tf, found->second.get());
            }
        }
    };
    std::map<TableFile *, QList<IndexDef>> tagsOf;
    for (const Entry &e : entries)
        if (e.tags)
            tagsOf[e.file.get()] = e.tagList;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        TableFile &tf = *it->file;
        if (it->tags || it->before.size() != tf.recordLength())
            continue;
        if (!it->appended) {
            if (it->recNo <= tf.recordCount())
                put(tf, it->recNo, it->before);
            continue;
        }
        if (it->recNo > tf.recordCount()) { // written but never counted: cut the stray bytes
            if (it->recNo == tf.recordCount() + 1)
                tf.shrinkTo(tf.recordCount());
            continue;
        }
        // The slot is the group's: its lock was taken before its entry was written, and nobody
        // else appends to the table before this rollback is done (writers that find a journal
        // being rolled back wait, and a live group gives its slots back only once its journal no
        // longer names them).
        QByteArray rec(tf.record(it->recNo), tf.recordLength());
        if (rec[0] != dbf::kDeletedFlag) {
            rec[0] = dbf::kDeletedFlag;
            put(tf, it->recNo, rec);
        }
        if (it->recNo == tf.recordCount())
            tf.shrinkTo(it->recNo - 1);
    }
    for (const auto &tf : tables) {
        if (!rebuild.count(tf.get()) || !tf->productionIndex())
            continue;
        IndexPlan plan;
        const auto open = indexOf.find(tf.get());
        if (open != indexOf.end()) {
            plan.tags = open->second->mdx().tagDefs();
            plan.storedName = open->second->mdx().tableName();
        } else if (const auto kept = tagsOf.find(tf.get()); kept != tagsOf.end()) {
            plan.tags = kept->second;
        }
        if (plan.storedName.isEmpty())
            plan.storedName = QFileInfo(tf->path()).baseName().toUpper();
        if (plan.tags.isEmpty())
            continue; // nothing known to build it with: reported to the next cursor and repaired
        try {
            ProductionIndex::rebuildBeside(*tf, plan.tags, plan.storedName);
        } catch (const EngineError &e) {
            // A disk that refuses the new index leaves the journal for the next rollback; tags
            // that no longer fit the table are reported to whoever opens it.
            if (!deadWriter || e.code() == ErrorCode::WriteError ||
                e.code() == ErrorCode::FileNoAccess)
                throw;
        }
    }
    for (const auto &tf : tables)
        tf->flush();
    undoing.reset();
    if (whileLocked)
        whileLocked();
}

} // namespace

// The live group of one folder in this process.
class Journal {
public:
    QString folder; // canonical
    quint64 id = 0; // names the group's entries in the journal
    std::vector<std::shared_ptr<TableFile>> tables;
    std::vector<std::shared_ptr<ProductionIndex>> indexes;

    // The frames of a spill are built here, the records they take and where they went listed
    // here, their capacity kept from one spill to the next.
    QByteArray spillFrames;
    std::vector<std::pair<quint32, QByteArrayView>> spillRecords;
    std::vector<std::pair<quint32, qint64>> spillOffsets;
    // Cursors with a change not yet posted, made inside the group: cancelled if it rolls back.
    std::vector<std::pair<const void *, std::function<void()>>> unposted;

    FolderJournal &home() { return folderJournals()[folder]; }
    // Makes record (or slot) recNo of tf the group's: held to other processes, the table joined.
    void touch(TableFile &tf, quint32 recNo);
    // Before the first slot reserved in tf since the last checkpoint: a synced entry naming the
    // table, so that a power cut's recovery finds slots whose bytes were lost (I2).
    void reserve(TableFile &tf);
    // Writes the records the group holds in memory to the journal when they pass the bound (I10).
    void spillIfLarge();
    // Writes the group's entries and its commit, syncs the journal once, and applies the group to
    // its tables. Throws when it cannot; the group is then over (applied later by recovery when
    // the failure came after the commit point, rolled back before it).
    void commit();
    // Drops every change of the group and releases what it holds. Never throws.
    void drop(bool keepSlots = false);
    // The group is over: its tables leave it.
    void release();
};

namespace {

QHash<QString, Journal *> &activeGroups()
{
    static QHash<QString, Journal *> groups;
    return groups;
}

// The same groups in a list: every post asks each live group to forget its cursor, and walking a
// hash costs all its buckets.
std::vector<Journal *> &activeList()
{
    static std::vector<Journal *> list;
    return list;
}

// Raised at every change of activeGroups(), so that activeFor can keep its last answer.
quint64 g_groupsChanged = 0;

void addActiveGroup(Journal *j)
{
    activeGroups().insert(j->folder, j);
    activeList().push_back(j);
    ++g_groupsChanged;
}

void removeActiveGroup(Journal *j)
{
    activeGroups().remove(j->folder);
    auto &list = activeList();
    list.erase(std::remove(list.begin(), list.end(), j), list.end());
    ++g_groupsChanged;
}

// The group live in a folder (by its canonical path). A group's every append and record write
// asks, so the last answer is kept with the folder's text (a copy sharing it, so that text cannot
// become another folder's while kept) until activeGroups() changes.
Journal *groupIn(const QString &folder)
{
    auto &groups = activeGroups();
    if (groups.isEmpty())
        return nullptr;
    static struct {
        QString folder;
        quint64 changed = ~quint64(0);
        Journal *journal = nullptr;
    } last;
    if (last.changed == g_groupsChanged && folder.isSharedWith(last.folder))
        return last.journal;
    last.folder = folder;
    last.journal = groups.value(folder, nullptr);
    last.changed = g_groupsChanged;
    return last.journal;
}

Journal *activeFor(const TableFile &tf) { return g_undoing ? nullptr : groupIn(tf.folder()); }

// A journal past this size is checkpointed after the group that made it so (its tables synced
// and marked durable) and emptied; one past kTrimBytes is then cut back.
constexpr qint64 kCheckpointBytes = 4 * 1024 * 1024;
// Kept at its size below that: the next groups overwrite it (a fresh nonce voids the old entries),
// so the sync of a commit does not also carry the file's growth.
constexpr qint64 kTrimBytes = 16 * 1024 * 1024;

// Makes every group applied to the table at path durable and says so in its header (I7): the
// counter c is read first (an apply raises it last, so every group with seq <= c is wholly
// written), the index and the table are synced, then the durable mark becomes max(mark, c) and
// is synced. lockHeld: the caller holds the table's write lock (a recovery). False when the write
// lock could not be had in a short while (the journal then just grows until the next try).
bool checkpointTable(const QString &path, bool lockHeld)
{
    File t;
    try {
        t.open(path, File::Mode::ReadWrite);
    } catch (const EngineError &e) {
        if (e.code() == ErrorCode::TableNotFound)
            return true; // deleted or renamed since: nothing of it to keep
        throw;
    }
    char head[dbf::kPrefixSize];
    if (t.read(0, head, sizeof head) != qint64(sizeof head))
        return true;
    // Byte 14 set: the group of the counter may be one a killed recovery left half-written (it
    // writes the counter before it puts the index right, I11); the mark stays below it.
    const quint32 counter = qFromLittleEndian<quint32>(head + dbf::kOffsetCounter);
    const quint32 c = head[dbf::kOffsetApplyFlag] != 0 && counter > 0 ? counter - 1 : counter;
    const QString index = productionIndexPath(path, true);
    if (!index.isEmpty()) {
        File m;
        m.open(index, File::Mode::ReadWrite);
        m.sync();
    }
    t.sync();
    if (!lockHeld && !locking::lockWithin(t.handle(), locking::kWriteByte, 1,
                                          locking::Kind::Exclusive, 200, path))
        return false;
    struct Unlock {
        File &f;
        bool held;
        ~Unlock()
        {
            if (held)
                locking::unlock(f.handle(), locking::kWriteByte, 1);
        }
    } unlock{t, !lockHeld};
    char mark[4];
    if (t.read(dbf::kOffsetDurableMark, mark, 4) != 4 || qFromLittleEndian<quint32>(mark) >= c)
        return true;
    qToLittleEndian<quint32>(c, mark);
    t.write(dbf::kOffsetDurableMark, mark, 4);
    t.sync();
    return true;
}

// Checkpoints every table this process's journal of folder touched, then empties the journal
// (a fresh nonce, synced): no entry of it is needed any more (I8). False when a table's write
// lock could not be had; the journal then keeps its entries.
bool checkpointJournal(const QString &folder)
{
    FolderJournal &fj = folderJournals()[folder];
    if (!fj.file)
        return true;
    QStringList paths(fj.touched.begin(), fj.touched.end());
    paths.sort();
    for (const QString &p : std::as_const(paths))
        if (!checkpointTable(p, false))
            return false;
    const quint64 nonce = QRandomGenerator::global()->generate64();
    const QByteArray header = jnl::encodeHeader(nonce);
    fj.file->write(0, header.constData(), header.size());
    fj.file->sync();
    fj.nonce = nonce;
    fj.touched.clear();
    fj.reserving.clear();
    if (fj.end > kTrimBytes) {
        try {
            fj.file->truncate(jnl::kHeaderSize);
            fj.length = jnl::kHeaderSize;
        } catch (const EngineError &) {
            // Only the space stays taken; the entries past the header are no longer valid.
        }
    }
    fj.end = jnl::kHeaderSize;
    return true;
}

// Gives the journal up: closed, its lock goes with it, so it is a dead process's journal to the
// next writer or opener of its tables, who finish what it committed.
void giveUpJournal(FolderJournal &fj)
{
    if (fj.file) {
        fj.file->close();
        fj.file.reset();
    }
    fj.end = fj.length = 0;
    fj.touched.clear();
    fj.reserving.clear();
}

// Keeps written zeros ahead of the journal's entries: a sync of entries written over bytes the
// file already had carries no change of its length or its blocks, and so costs only their own
// bytes; a journal that grew by every entry paid the file system's own log at each commit. The
// zeros are written a megabyte at a time after a commit and synced there, out of the write locks:
// left for the next commit's sync, that megabyte and its new blocks reached the disk inside the
// locks, and every process waiting for them waited too. A reader takes a frame of zeros for the
// end of the entries. A failure (a full disk) leaves the journal to grow by its entries, as
// before.
void keepRoomAhead(FolderJournal &fj)
{
    constexpr qint64 kAhead = 1024 * 1024;
    constexpr qint64 kPiece = 64 * 1024;
    fj.length = qMax(fj.length, fj.end);
    if (fj.length - fj.end >= kAhead / 4)
        return;
    static const QByteArray zeros(kPiece, '\0');
    const qint64 target = (fj.end + kAhead + kPiece - 1) / kPiece * kPiece;
    try {
        while (fj.length < target) {
            const qint64 n = qMin(kPiece, target - fj.length);
            fj.file->write(fj.length, zeros.constData(), n);
            fj.length += n;
        }
        fj.file->sync();
    } catch (const EngineError &) {
    }
}

// The journal file of fj, made when it is not there yet.
void ensureJournalFile(FolderJournal &fj, const QString &folder)
{
    if (fj.file)
        return;
    const quint64 nonce = QRandomGenerator::global()->generate64();
    fj.file = newJournalFile(folder, nonce);
    fj.nonce = nonce;
    fj.end = fj.length = jnl::kHeaderSize;
}

} // namespace

void releaseJournalIfIdle(const QString &folder)
{
    auto &journals = folderJournals();
    const auto it = journals.find(folder);
    if (it == journals.end() || it->tablesOpen > 0 || it->groupLive)
        return;
    if (it->file) {
        bool done = false;
        try {
            done = it->touched.isEmpty() || checkpointJournal(folder);
        } catch (const EngineError &) {
        }
        if (done)
            ::unlink(QFile::encodeName(it->file->path()).constData());
        // Otherwise it stays, closed: the next opener finds every group of it applied (I8).
        it->file->close();
    }
    journals.erase(it);
}

void Journal::touch(TableFile &tf, quint32 recNo)
{
    bool known = false;
    for (const auto &t : tables)
        known = known || t.get() == &tf;
    if (!known) {
        auto shared = tf.shared_from_this();
        tf.joinGroup();
        tables.push_back(shared);
        // Kept open to the end of the group, so its changes stay in memory until the commit even
        // when the cursors that made them are closed.
        try {
            if (auto index = ProductionIndex::of(shared))
                indexes.push_back(index);
        } catch (const EngineError &) {
        }
    }
    if (recNo != 0)
        tf.holdForGroup(recNo);
}

void Journal::reserve(TableFile &tf)
{
    FolderJournal &fj = home();
    if (fj.file && fj.reserving.contains(tf.path()))
        return;
    ensureJournalFile(fj, folder);
    const QByteArray bytes = jnl::frame(fj.nonce, jnl::ReserveEntry{tf.fileName()}.encode());
    fj.file->write(fj.end, bytes.constData(), bytes.size());
    fj.file->sync();
    fj.end += bytes.size();
    fj.reserving.insert(tf.path());
    fj.touched.insert(tf.path());
}

void Journal::spillIfLarge()
{
    qint64 held = 0;
    for (const auto &tf : tables)
        held += tf->pendingBytesInMemory();
    if (held < g_spillBytes)
        return;
    try {
        FolderJournal &fj = home();
        ensureJournalFile(fj, folder);
        for (const auto &tf : tables) {
            auto &records = spillRecords;
            tf->pendingInMemory(records);
            if (records.empty())
                continue;
            // After-images of the group, without its commit entry (nothing of them counts until
            // the commit, I10); no sync: the commit's sync covers them.
            const QString name = tf->fileName();
            QByteArray &out = spillFrames;
            out.resize(0);
            auto &offsets = spillOffsets;
            offsets.clear();
            offsets.reserve(records.size());
            jnl::AfterImage image{id, name, tf->incarnation(), 0, QByteArray()};
            for (const auto &[recNo, recordBytes] : records) {
                image.recNo = recNo;
                // A plain reference for the lambda: structured bindings are not captured by
                // every compiler the fuzz build uses.
                const auto &bytes = recordBytes;
                jnl::appendFrame(out, fj.nonce,
                                 [&](jnl::PayloadWriter &w) { image.encodeTo(w, bytes); });
                if (offsets.empty()) // the frames of a table are all of one size
                    out.reserve(out.size() * qsizetype(records.size()));
                // The record's bytes end its frame.
                offsets.emplace_back(recNo, fj.end + out.size() - bytes.size());
            }
            fj.file->write(fj.end, out.constData(), out.size());
            fj.end += out.size();
            tf->markSpilled(fj.file, offsets);
        }
    } catch (const EngineError &) {
        // The records stay in memory; tried again at the next write.
    }
}

void Journal::release()
{
    for (const auto &tf : tables)
        if (tf->inGroup()) // not left already with its commit's write lock
            tf->leaveGroup();
    tables.clear();
    indexes.clear();
    home().groupLive = false;
    releaseJournalIfIdle(folder);
}

void Journal::drop(bool keepSlots)
{
    // keepSlots: the group may still be finished by the recovery of its journal, which writes
    // its records into the slots it reserved.
    for (const auto &tf : tables)
        tf->dropPending(!keepSlots);
    release();
}

namespace {

// The entries of a group's commit, framed and written to the journal as they are made, in pieces
// of about g_commitPieceBytes: the same bytes at the same places as one write of them all, with a
// group's memory at the commit bounded by the piece rather than by the group. beforeFirst runs
// once, before the first piece is written.
class CommitWriter {
public:
    CommitWriter(File &file, quint64 nonce, qint64 at, std::function<void()> beforeFirst)
            : file_(file), nonce_(nonce), at_(at), beforeFirst_(std::move(beforeFirst)),
              shared_(!std::exchange(pieceBufferTaken(), true)),
              piece_(shared_ ? pieceBuffer() : own_)
    {
        piece_.resize(0);
    }
    ~CommitWriter()
    {
        if (!shared_)
            return;
        // A small group's piece keeps its buffer for the next commit; a large one's goes.
        if (piece_.capacity() > kKeptPieceBytes)
            piece_ = QByteArray();
        pieceBufferTaken() = false;
    }
    CommitWriter(const CommitWriter &) = delete;
    CommitWriter &operator=(const CommitWriter &) = delete;
    // One entry's payload, framed.
    void add(QByteArrayView payload)
    {
        addInPlace([&](jnl::PayloadWriter &w) { w.bytes(payload); });
    }
    // One entry, encoded straight into the piece.
    template <class Entry>
    void addEntry(const Entry &entry)
    {
        addInPlace([&](jnl::PayloadWriter &w) { entry.encodeTo(w); });
    }
    // One entry whose payload write(PayloadWriter &) appends, framed in place.
    template <class Write>
    void addInPlace(Write &&write)
    {
        jnl::appendFrame(piece_, nonce_, write);
        if (piece_.size() >= g_commitPieceBytes)
            writePiece();
    }
    // Writes what is left of the last piece and pushes the whole to the disk. written is set once
    // the last bytes may be in the file.
    void finishAndSync(bool &written)
    {
        if (piece_.isEmpty()) {
            written = true;
            file_.sync();
            return;
        }
        writePiece(&written);
    }
    // Where the next entry goes in the journal.
    qint64 end() const { return at_ + written_ + piece_.size(); }
    // True once a piece was handed to the file (beforeFirst done).
    bool started() const { return started_; }

private:
    // Writes the piece; with handed given, also pushes it and every piece before it to the disk
    // (handed set once the piece may be in the file).
    void writePiece(bool *handed = nullptr)
    {
        if (piece_.isEmpty())
            return;
        if (!started_) {
            beforeFirst_();
            started_ = true;
        }
        if (handed)
            file_.writeAndSync(at_ + written_, piece_.constData(), piece_.size(), handed);
        else
            file_.write(at_ + written_, piece_.constData(), piece_.size());
        written_ += piece_.size();
        piece_.resize(0); // its capacity is kept for the next piece
    }

    static constexpr qsizetype kKeptPieceBytes = 256 * 1024;
    // The thread's piece buffer, kept between commits; a commit made while another one of the
    // thread is under way (none is, today) has a buffer of its own.
    static QByteArray &pieceBuffer()
    {
        thread_local QByteArray buffer;
        return buffer;
    }
    static bool &pieceBufferTaken()
    {
        thread_local bool taken = false;
        return taken;
    }

    File &file_;
    quint64 nonce_;
    qint64 at_;
    std::function<void()> beforeFirst_;
    bool shared_;
    QByteArray own_;
    QByteArray &piece_;
    qint64 written_ = 0;
    bool started_ = false;
};

} // namespace

void Journal::commit()
{
    g_failedAfterCommit = false;
    std::vector<TableFile *> work;
    for (const auto &tf : tables)
        if (tf->hasPending())
            work.push_back(tf.get());
    std::sort(work.begin(), work.end(),
              [](const TableFile *a, const TableFile *b) { return a->path() < b->path(); });
    if (work.empty()) {
        release();
        return;
    }
    // Every committer takes its tables' write locks in path order, so committers never wait on
    // each other in a circle. Each lock revalidates its table: another process's change made
    // since is under the group's index changes now (rebase, I4).
    std::vector<std::unique_ptr<TableFile::WriteLock>> locks;
    FolderJournal &fj = home();
    try {
        for (TableFile *tf : work) {
            locks.push_back(std::make_unique<TableFile::WriteLock>(*tf));
            tf->tellObserversLate(); // a lock taken inside another one looked at nothing
        }
        ensureJournalFile(fj, folder);
    } catch (...) {
        // Nothing of the group is anywhere but in this process: it is rolled back.
        locks.clear();
        drop();
        throw;
    }
    // Per table: its index tags (to build a torn index anew), its header as the group leaves it
    // with the group's sequence number, its records' after-images; then the commit (I5). Written
    // as they are made, a piece at a time (the group's index blocks and records are not copied
    // into one buffer); byte 14 of every table goes first, before the first piece: from there a
    // process that finds the table's write lock free knows an apply died, and looks in the
    // journals before it writes (I6).
    std::map<TableFile *, quint32> seqOf;
    for (TableFile *tf : work)
        tf->giveBackUnusedSlots(); // the count the header entries below carry
    CommitWriter out(*fj.file, fj.nonce, fj.end, [&] {
        for (TableFile *tf : work)
            tf->setApplyFlag();
    });
    qint64 commitAt = -1;
    bool written = false; // every piece, the commit entry's too, handed to the file
    try {
        for (TableFile *tf : work) {
            const QString name = tf->fileName();
            const quint32 seq = tf->changeCounter() + 1;
            seqOf[tf] = seq;
            for (const auto &index : indexes)
                if (&index->tableFile() == tf)
                    out.add(index->tagsEntry(name));
            out.addEntry(
                jnl::HeaderState{id, name, tf->incarnation(), seq, tf->prefixAfterGroup(seq)});
            // The index as the group leaves it, block by block, so that a recovery after a
            // process killed in the apply writes it instead of building it anew (I11).
            for (const auto &index : indexes) {
                if (&index->tableFile() != tf)
                    continue;
                const auto changes = index->heldChanges(seq);
                if (!changes)
                    continue;
                for (const auto &[offset, bytes] : *changes)
                    out.addEntry(
                        jnl::IndexImage{id, name, tf->incarnation(), quint64(offset), bytes});
                out.addEntry(jnl::IndexWhole{id, name});
            }
            // Spilled records are in the journal already; they are read back once, so that a
            // journal that lost them fails the group before its commit point.
            tf->readSpilledBack();
            tf->pendingInMemory(spillRecords);
            jnl::AfterImage image{id, name, tf->incarnation(), 0, QByteArray()};
            for (const auto &[recNo, recordBytes] : spillRecords) {
                image.recNo = recNo;
                const auto &bytes = recordBytes; // for the lambda, as in spillIfLarge
                out.addInPlace([&](jnl::PayloadWriter &w) { image.encodeTo(w, bytes); });
            }
        }
        commitAt = out.end();
        out.addEntry(jnl::CommitEntry{id});
        out.finishAndSync(written); // the commit point: one sync for the whole group (I5)
    } catch (...) {
        // Not committed: the commit entry is made unreadable, then the flags are cleared and the
        // group rolled back. When even that cannot be written, the journal is given up: its next
        // reader applies the group whole or not at all, as the disk kept it, and so the flags
        // stay for it. A piece that failed before the commit entry's leaves no commit entry.
        bool clean = false;
        try {
            if (commitAt >= 0 && out.started()) {
                const QByteArray zero(12, '\0');
                fj.file->write(commitAt, zero.constData(), zero.size());
                fj.file->sync();
            }
            clean = true;
            for (TableFile *tf : work)
                if (tf->applyFlag())
                    tf->clearApplyFlag();
        } catch (const EngineError &) {
        }
        if (!clean)
            giveUpJournal(fj);
        locks.clear();
        drop(!clean);
        if (!clean && written) {
            // The sync failed with the commit entry written, and it could not be undone: the
            // journal's next reader applies the group if the disk kept that entry, which is
            // likely. The caller must not store it again (that could store it twice).
            g_failedAfterCommit = true;
            QString why;
            try {
                throw;
            } catch (const EngineError &e) {
                why = e.message();
            } catch (...) {
            }
            throw EngineError(ErrorCode::WriteError,
                              QStringLiteral("No se ha podido confirmar en el disco la grabación. "
                                             "Los cambios están en el diario de escrituras y se "
                                             "completarán la próxima vez que se abra la tabla si "
                                             "el disco los conservó; compruébelo antes de volver "
                                             "a grabarlos: %1")
                                  .arg(why));
        }
        throw;
    }
    fj.end = out.end();
    for (TableFile *tf : work)
        fj.touched.insert(tf->path());
    try {
        for (TableFile *tf : work) {
            try {
                tf->applyPending(seqOf[tf]);
            } catch (const EngineError &) {
                tf->applyPending(seqOf[tf]); // once more: every write of an apply can be repeated
            }
        }
    } catch (const EngineError &e) {
        // Committed but not wholly applied: the tables keep byte 14 and the journal is given up,
        // so the next writer or opener finishes the group from it.
        giveUpJournal(fj);
        locks.clear();
        drop(true);
        g_failedAfterCommit = true;
        throw EngineError(ErrorCode::WriteError,
                          QStringLiteral("Los cambios están guardados en el diario de escrituras "
                                         "y se completarán la próxima vez que se abra la tabla: "
                                         "%1")
                              .arg(e.message()));
    }
    // The write locks go before the group's record holds or with them (I3), the last taken first:
    // a committer waiting for the first one finds the others free when it wakes.
    while (!locks.empty()) {
        work[locks.size() - 1]->leaveGroupEndingWrite();
        locks.pop_back();
    }
    if (fj.file && fj.end > kCheckpointBytes) {
        try {
            checkpointJournal(folder);
        } catch (const EngineError &) {
            // Tried again after a later group; the journal only grows meanwhile.
        }
    }
    if (fj.file)
        keepRoomAhead(fj); // out of the write locks
    release(); // may close the journal with the folder's last table: fj is gone after it
}

WriteGroup::WriteGroup(const QString &folder) : WriteGroup(canonicalFolder(folder), true) {}

WriteGroup::WriteGroup(const QString &canonical, bool)
{
    if (activeGroups().contains(canonical))
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("Ya hay un grupo de escrituras abierto en \"%1\".").arg(canonical));
    auto journal = std::make_unique<Journal>();
    journal->folder = canonical;
    journal->id = QRandomGenerator::global()->generate64();
    journal->home().groupLive = true;
    addActiveGroup(journal.get());
    journal_ = journal.release();
}

WriteGroup::WriteGroup(WriteGroup &&other) noexcept : journal_(other.journal_)
{
    other.journal_ = nullptr;
}

WriteGroup WriteGroup::joinOrBegin(const TableFile &file)
{
    if (groupIn(file.folder()))
        return WriteGroup();
    return WriteGroup(file.folder(), true);
}

WriteGroup::~WriteGroup()
{
    if (!journal_)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

void WriteGroup::commit()
{
    if (!journal_)
        return;
    std::unique_ptr<Journal> j(journal_);
    removeActiveGroup(j.get());
    journal_ = nullptr;
    try {
        j->commit();
    } catch (...) {
        for (const auto &u : j->unposted) {
            try {
                u.second();
            } catch (...) {
            }
        }
        throw;
    }
}

void WriteGroup::rollback()
{
    if (!journal_)
        return;
    std::unique_ptr<Journal> j(journal_);
    removeActiveGroup(j.get());
    journal_ = nullptr;
    // Nothing of the group is in any file but its reserved slots (I1): dropping it is enough.
    j->drop();
    // The changes the group's cursors had not posted go with it: a later move must not post them
    // outside the group.
    for (const auto &u : j->unposted) {
        try {
            u.second();
        } catch (...) {
        }
    }
}

namespace {

// One table's part of a committed group in a journal.
struct Part {
    quint32 seq = 0;
    quint32 incarnation = 0;
    QByteArray prefix;
    std::vector<std::pair<quint32, QByteArray>> records;
    std::vector<std::pair<quint64, QByteArray>> index; // its index bytes (offset, bytes)
    bool indexWhole = false; // index holds every change of the group to the table's index
};

struct JournalContents {
    std::map<QString, std::vector<Part>> committed; // table file name -> its parts
    std::map<QString, QList<IndexDef>> tags;
    std::vector<jnl::RecordEntry> legacy; // an older journal's before-images
    QSet<QString> reserving; // tables where slots may have been reserved
};

// The committed groups of a journal file's bytes; a group without its commit entry is none.
JournalContents readJournal(QByteArrayView bytes)
{
    JournalContents out;
    std::map<quint64, std::map<QString, Part>> open;
    jnl::FrameReader frames(bytes);
    while (const auto payload = frames.next()) {
        const auto kind = jnl::kindOf(*payload);
        if (!kind)
            break;
        if (*kind == jnl::Kind::Tags) {
            auto t = jnl::TagsEntry::decode(*payload);
            if (!t)
                break;
            out.tags[t->table] = t->tags;
        } else if (*kind == jnl::Kind::Header) {
            auto h = jnl::HeaderState::decode(*payload);
            if (!h)
                break;
            Part &p = open[h->group][h->table];
            p.seq = h->seq;
            p.incarnation = h->incarnation;
            p.prefix = h->prefix;
        } else if (*kind == jnl::Kind::Record) {
            auto r = jnl::AfterImage::decode(*payload);
            if (!r)
                break;
            open[r->group][r->table].records.emplace_back(r->recNo, std::move(r->bytes));
        } else if (*kind == jnl::Kind::Commit) {
            auto c = jnl::CommitEntry::decode(*payload);
            if (!c)
                break;
            const auto found = open.find(c->group);
            if (found == open.end())
                continue;
            for (auto &[table, part] : found->second)
                if (!part.prefix.isEmpty())
                    out.committed[table].push_back(std::move(part));
            open.erase(found);
        } else if (*kind == jnl::Kind::IndexBytes) {
            auto b = jnl::IndexImage::decode(*payload);
            if (!b)
                break;
            open[b->group][b->table].index.emplace_back(b->offset, std::move(b->bytes));
        } else if (*kind == jnl::Kind::IndexWhole) {
            auto w = jnl::IndexWhole::decode(*payload);
            if (!w)
                break;
            open[w->group][w->table].indexWhole = true;
        } else if (*kind == jnl::Kind::Reserve) {
            auto r = jnl::ReserveEntry::decode(*payload);
            if (!r)
                break;
            out.reserving.insert(r->table);
        } else if (*kind == jnl::Kind::BeforeImage || *kind == jnl::Kind::Appended) {
            auto r = jnl::RecordEntry::decode(*payload);
            if (!r)
                break;
            out.legacy.push_back(std::move(*r));
        } else {
            break;
        }
    }
    return out;
}

QByteArray readWhole(File &f)
{
    QByteArray bytes(f.size(), '\0');
    bytes.truncate(f.read(0, bytes.data(), bytes.size()));
    return bytes;
}

bool plainTableName(const QDir &dir, const QString &table)
{
    return QFileInfo(table).fileName() == table && !table.isEmpty() &&
           QFileInfo::exists(dir.filePath(table));
}

QStringList otherJournals(const QString &folder);

// True when a journal of folder other than this process's and those in skip holds a committed
// group on the table (file name) of that incarnation whose sequence number is past counter: a
// group not applied yet, whose applier is dead or dying (I6). In the journals of `recovering`
// (another process is recovering them, or died doing it) the group whose sequence number is the
// counter counts too: a recovery writes the counter before it puts the index right (I11).
bool groupLeftIn(const QString &folder, const QString &table, quint32 incarnation, quint32 counter,
                 const QSet<QString> &skip = {}, const QSet<QString> &recovering = {})
{
    for (const QString &path : otherJournals(folder)) {
        if (skip.contains(path))
            continue;
        const quint32 past = recovering.contains(path) && counter > 0 ? counter - 1 : counter;
        QByteArray bytes;
        try {
            File f;
            f.open(path, File::Mode::ReadOnly);
            bytes = readWhole(f);
        } catch (const EngineError &) {
            continue; // gone meanwhile: recovered and removed
        }
        const JournalContents c = readJournal(bytes);
        const auto found = c.committed.find(table);
        if (found == c.committed.end())
            continue;
        for (const Part &p : found->second)
            if (p.seq > past && p.incarnation == incarnation)
                return true;
    }
    return false;
}

// True when the process of the journal at path is alive: it holds byte 0 and no other process
// holds byte 1 (a recoverer takes byte 1 first, then byte 0).
bool journalLooksLive(const QString &path)
{
    File f;
    try {
        f.open(path, File::Mode::ReadWrite);
    } catch (const EngineError &) {
        return false; // recovered and removed meanwhile
    }
    return locking::tryLock(f.handle(), 1, 1, locking::Kind::Exclusive, path) &&
           !locking::tryLock(f.handle(), 0, 1, locking::Kind::Exclusive, path);
}

// Finishes the committed groups of dead journals on their tables (I9) and removes the journals.
void recoverDead(const QDir &dir, std::vector<std::pair<QString, std::unique_ptr<File>>> &dead,
                 bool allDead)
{
    UndoingScope undoing;
    std::map<QString, std::vector<Part>> parts;
    std::map<QString, QList<IndexDef>> tags;
    for (auto &[path, f] : dead) {
        JournalContents c = readJournal(readWhole(*f));
        if (!c.legacy.empty()) {
            // An older journal: its dead group is rolled back from its before-images.
            std::vector<Entry> entries;
            for (jnl::RecordEntry &r : c.legacy) {
                if (!plainTableName(dir, r.table))
                    continue;
                try {
                    Entry e;
                    e.file = TableFile::open(dir.filePath(r.table));
                    e.recNo = r.recNo;
                    e.appended = r.kind == jnl::Kind::Appended;
                    e.before = std::move(r.bytes);
                    entries.push_back(std::move(e));
                } catch (const EngineError &) {
                }
            }
            for (auto &[table, t] : c.tags) {
                if (!plainTableName(dir, table))
                    continue;
                try {
                    Entry e;
                    e.tags = true;
                    e.file = TableFile::open(dir.filePath(table));
                    e.tagList = t;
                    entries.push_back(std::move(e));
                } catch (const EngineError &) {
                }
            }
            undo(entries, true);
        }
        for (auto &[table, list] : c.committed)
            for (Part &p : list)
                parts[table].push_back(std::move(p));
        for (auto &[table, t] : c.tags)
            tags[table] = t;
        for (const QString &table : std::as_const(c.reserving))
            parts[table]; // looked at even with no committed group on it
    }
    std::vector<std::shared_ptr<TableFile>> tables;
    for (const auto &[table, list] : parts) {
        if (!plainTableName(dir, table))
            continue;
        try {
            tables.push_back(TableFile::open(dir.filePath(table)));
        } catch (const EngineError &) {
            // A table that cannot be opened now keeps its state, and the journal stays for later.
            return;
        }
    }
    std::sort(tables.begin(), tables.end(),
              [](const auto &a, const auto &b) { return a->path() < b->path(); });
    const int waitMs = TableFile::writeLocksHeld() > 0 ? 100 : locking::writeWaitMs();
    std::vector<std::unique_ptr<TableFile::WriteLock>> locks;
    for (const auto &tf : tables)
        locks.push_back(std::make_unique<TableFile::WriteLock>(*tf, waitMs));
    QSet<QString> deadPaths;
    for (const auto &d : dead)
        deadPaths.insert(d.first);
    // Asked again under the write locks: a process that began since the journals were looked at
    // may have committed to these tables, and its groups are in no journal read here.
    // The others, whose process is not alive now (dead, or another process recovering it, or its
    // recoverer killed), may hold a group a killed recovery left half-written.
    // Asked only for a table with byte 14 set.
    const QStringList others = otherJournals(dir.path());
    for (const QString &path : others)
        allDead = allDead && deadPaths.contains(path);
    std::optional<QSet<QString>> recovering;
    const auto recoveringNow = [&]() -> const QSet<QString> & {
        if (!recovering) {
            recovering.emplace();
            for (const QString &path : others)
                if (!deadPaths.contains(path) && !journalLooksLive(path))
                    recovering->insert(path);
        }
        return *recovering;
    };
    for (const auto &tf : tables) {
        const QString name = tf->fileName();
        std::vector<Part> &list = parts[name];
        std::sort(list.begin(), list.end(),
                  [](const Part &a, const Part &b) { return a.seq < b.seq; });
        // After a power cut every change since the durable mark is in some journal, and only
        // those are sure to be on the disk; otherwise the page cache holds every applied write
        // and only what the dead applier did not finish (seq past the counter) is missing.
        const QByteArray current = tf->headerInFile();
        const quint32 counter =
            qFromLittleEndian<quint32>(current.constData() + dbf::kOffsetCounter);
        // A journal that still looks live (its process dying), or that another process is
        // recovering, may hold a committed group on the table that is not applied yet, or not
        // wholly (byte 14 set for it): the table is left as it is, flag and counter included, for
        // that journal's own recovery. Raising the counter here would make its group look
        // applied (I6, I9).
        // Only one group of a table is ever left unapplied (a writer meeting byte 14 waits for
        // it): when one of the journals recovered here holds it, it is that one.
        const bool oursLeft = std::any_of(list.begin(), list.end(), [&](const Part &p) {
            return p.seq > counter && p.incarnation == tf->incarnation();
        });
        if (!allDead && current[dbf::kOffsetApplyFlag] != 0 &&
            groupLeftIn(dir.path(), name, tf->incarnation(), counter, deadPaths,
                        oursLeft ? QSet<QString>() : recoveringNow()))
            continue;
        // Byte 14 set: the group whose seq is the counter may be one a killed recovery applied
        // only in part (it writes the counter before it puts the index right, I11): it is
        // replayed again, which changes nothing that is whole (it is the table's last group).
        const char flagAtStart = current[dbf::kOffsetApplyFlag];
        const quint32 base =
            allDead ? qFromLittleEndian<quint32>(current.constData() + dbf::kOffsetDurableMark)
            : flagAtStart != 0 ? qMax(counter, 1u) - 1
                               : counter;
        // The index is built anew below; it does not follow the replay record by record.
        std::shared_ptr<ProductionIndex> index;
        try {
            index = ProductionIndex::of(tf);
        } catch (const EngineError &) {
        }
        if (index)
            tf->removeObserver(index.get());
        struct Reattach {
            TableFile &tf;
            ProductionIndex *index;
            ~Reattach()
            {
                if (index)
                    tf.addObserver(index);
            }
        } reattach{*tf, index.get()};
        const Part *last = nullptr;
        for (const Part &p : list) {
            if (p.seq <= base || p.incarnation != tf->incarnation())
                continue;
            for (const auto &[recNo, bytes] : p.records)
                tf->replayRecord(recNo, bytes);
            last = &p;
        }
        const quint32 fit = tf->recordsInFile();
        quint32 count = qMin(tf->recordCount(), fit);
        if (last)
            count = qMax(count,
                         qFromLittleEndian<quint32>(last->prefix.constData() + dbf::kOffsetCount));
        // Slots reserved for groups a power cut ended before they committed: a count raised
        // without their bytes leaves them missing or zeros; they become deleted, blank records.
        QByteArray blank(tf->recordLength(), ' ');
        blank[0] = dbf::kDeletedFlag;
        for (quint32 r = tf->recordsInFile() + 1; r <= count; ++r)
            tf->replayRecord(r, blank);
        QByteArray prefix = last ? last->prefix : current.left(dbf::kPrefixSize);
        qToLittleEndian<quint32>(last ? qMax(counter, last->seq) : counter + 1,
                                 prefix.data() + dbf::kOffsetCounter);
        // Byte 14 stays set until the index is right: 1 when the groups' index bytes may be
        // written over it again, 2 when it must be built anew (a power cut may have torn any of
        // its blocks).
        const bool indexWork = last && tf->productionIndex();
        const char pendingFlag = !indexWork ? 0 : (allDead || flagAtStart == 2) ? 2 : 1;
        tf->replayHeader(prefix, count, pendingFlag);
        if (allDead) {
            // A batch of slots torn by the power cut (a sector of it lost) left zeros in records
            // the raised count covers: they become deleted blank records too (I2).
            const size_t length = size_t(tf->recordLength());
            for (quint32 r = 1; r <= count; ++r) {
                const char *bytes = tf->recordInFile(r);
                if ((bytes[0] != dbf::kLiveFlag && bytes[0] != dbf::kDeletedFlag) ||
                    (bytes[0] == dbf::kDeletedFlag && std::memchr(bytes, 0, length)))
                    tf->replayRecord(r, blank);
            }
        }
        if (!indexWork)
            continue;
        const QString indexPath = productionIndexPath(tf->path(), true);
        if (pendingFlag == 1 && !indexPath.isEmpty()) {
            // A process killed in its apply, the others live: the page cache holds every write it
            // made, and the index bytes its groups logged (each group's every change, in seq
            // order) finish the index (I11). Also when the index could not be opened as the
            // applier left it (a tag's new root written before the header that counts its page).
            bool whole = true;
            for (const Part &p : list)
                if (p.seq > base && p.incarnation == tf->incarnation())
                    whole = whole && p.indexWhole;
            if (whole) {
                File m;
                m.open(indexPath, File::Mode::ReadWrite);
                // Each group's blocks before its header, as its apply wrote them: a recovery
                // killed half-way leaves no header counting pages past the file's end.
                for (const Part &p : list) {
                    if (p.seq <= base || p.incarnation != tf->incarnation())
                        continue;
                    for (const bool header : {false, true})
                        for (const auto &[offset, bytes] : p.index)
                            if ((offset < quint64(MdxFile::kHeaderSize)) == header)
                                m.write(qint64(offset), bytes.constData(), bytes.size());
                }
                m.close();
                if (!index) {
                    try {
                        index = ProductionIndex::of(tf); // sound now, or built anew below
                        tf->removeObserver(index.get());
                        reattach.index = index.get();
                    } catch (const EngineError &) {
                    }
                }
                if (index) {
                    index->tableChanged(*tf);
                    tf->clearApplyFlag();
                    continue;
                }
            }
        }
        IndexPlan plan;
        if (index) {
            plan.tags = index->mdx().tagDefs();
            plan.storedName = index->mdx().tableName();
        } else if (const auto kept = tags.find(name); kept != tags.end()) {
            plan.tags = kept->second;
        }
        if (plan.storedName.isEmpty())
            plan.storedName = QFileInfo(tf->path()).baseName().toUpper();
        if (!plan.tags.isEmpty()) {
            try {
                ProductionIndex::rebuildBeside(*tf, plan.tags, plan.storedName);
            } catch (const EngineError &e) {
                if (e.code() == ErrorCode::WriteError || e.code() == ErrorCode::FileNoAccess)
                    throw; // the journal and byte 14 stay for the next recovery
            }
        }
        tf->clearApplyFlag();
    }
    for (const auto &tf : tables)
        checkpointTable(tf->path(), true);
    for (auto &[path, f] : dead) {
        f->truncate(0);
        f->sync();
        ::unlink(QFile::encodeName(path).constData());
        f->close();
    }
}

// The file names of folder's journals ("QJ*.JNL") and of journals whose maker died before naming
// them ("QJ*.NEW"), any letter case, sorted: one pass over the folder, every name tried by its
// first and last bytes (an open lists a company folder of hundreds of files this way).
struct JournalNames {
    QStringList named;
    QStringList unnamed;
    bool swapWork = false; // a maintenance operation's work folder or plan (fileswap.h)
};

JournalNames journalNames(const QString &folder)
{
    JournalNames names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && name[1] == 'q' && (name[2] == 'w' || name[2] == 'n') &&
            name[3] == '-')
            names.swapWork = true;
        if (entry->d_type == DT_DIR)
            continue;
        const size_t length = std::strlen(name);
        if (length < 6 || (name[0] != 'Q' && name[0] != 'q') ||
            (name[1] != 'J' && name[1] != 'j') || name[length - 4] != '.')
            continue;
        const char *extension = name + length - 3;
        if (::strcasecmp(extension, "JNL") == 0)
            names.named << QFile::decodeName(name);
        else if (::strcasecmp(extension, "NEW") == 0)
            names.unnamed << QFile::decodeName(name);
    }
    ::closedir(dir);
    names.named.sort();
    names.unnamed.sort();
    return names;
}

// The journals of folder other than this process's, from the names of its journal files.
QStringList otherJournals(const QString &folder, const QStringList &named)
{
    const QDir dir(folder);
    QStringList paths;
    for (const QString &name : named) {
        const QString path = dir.filePath(name);
        if (!isOurJournal(folder, path))
            paths << path;
    }
    return paths;
}

// The journals of folder other than this process's, with what each holds.
QStringList otherJournals(const QString &folder)
{
    return otherJournals(folder, journalNames(folder).named);
}

} // namespace

void recoverFolder(const QString &folder, bool *busy)
{
    if (g_undoing)
        return;
    const QString key = canonicalFolder(folder);
    const QDir dir(key);
    const JournalNames names = journalNames(key);
    // What a maintenance operation that died left (a work folder, a plan): finished or removed
    // now, whichever table the mark is on.
    if (names.swapWork)
        completePendingSwaps(key);
    // Journal files whose maker died before naming them (see newJournalFile): never written to a
    // table's account, since nothing is journalled before the name is given.
    for (const QString &name : names.unnamed) {
        const QString path = dir.filePath(name);
        File f;
        try {
            f.open(path, File::Mode::ReadWrite);
            if (locking::tryLock(f.handle(), 0, 1, locking::Kind::Exclusive, path))
                ::unlink(QFile::encodeName(path).constData());
        } catch (const EngineError &) {
        }
    }
    const auto ours = folderJournals().constFind(key);
    bool someLive = ours != folderJournals().constEnd() && ours->file != nullptr;
    std::vector<std::pair<QString, std::unique_ptr<File>>> dead;
    for (const QString &path : otherJournals(key, names.named)) {
        auto f = std::make_unique<File>();
        try {
            f->open(path, File::Mode::ReadWrite);
            // Byte 1 first: whoever holds byte 0 of a dead journal already holds byte 1, so a
            // process that finds byte 0 taken and cannot get byte 1 within a second knows the
            // journal is being recovered. A live journal's byte 1 is only held for the moment
            // another process looks at it. A process that holds a table's write lock looks only
            // briefly: the recoverer may be waiting for that very lock, and a second's hold at
            // each look of every writer that meets the dead group's flag would keep it from it.
            const int lookMs = TableFile::writeLocksHeld() > 0 ? 100 : 1000;
            if (!locking::lockWithin(f->handle(), 1, 1, locking::Kind::Exclusive, lookMs, path)) {
                if (busy)
                    *busy = true;
                someLive = true;
                continue;
            }
            if (!locking::tryLock(f->handle(), 0, 1, locking::Kind::Exclusive, path)) {
                locking::unlock(f->handle(), 1, 1); // its process is alive
                someLive = true;
                continue;
            }
            // Recovered and removed by another process while this one waited for its locks.
            if (!f->stillAtPath())
                continue;
        } catch (const EngineError &) {
            continue;
        }
        dead.emplace_back(path, std::move(f));
    }
    if (dead.empty())
        return;
    // On NFS a process killed during a write may leave its requests in flight: they can reach the
    // server after its locks were released, and so after this process took them. What is on the
    // wire lands within milliseconds; the recovery waits for it before it reads or writes, on a
    // client as on the server's own disk when the folder is exported (the dead process may have
    // been a client's, and a process there takes the freed locks first).
    if (servedOverNfs(key) ||
        std::any_of(dead.begin(), dead.end(), [](const auto &d) { return d.second->isNetwork(); }))
        std::this_thread::sleep_for(std::chrono::milliseconds(File::kLateWritesMs));
    recoverDead(dir, dead, !someLive);
}

namespace journal {

bool beforeRecordWrite(TableFile &file, quint32 recNo, QByteArrayView)
{
    Journal *j = activeFor(file);
    if (!j)
        return false;
    j->touch(file, recNo);
    return true;
}

bool beforeAppend(TableFile &file)
{
    Journal *j = activeFor(file);
    if (!j)
        return false;
    j->touch(file, 0); // the slots are held by the table as it reserves them
    j->reserve(file);
    return true;
}

void afterGroupWrite(TableFile &file)
{
    if (Journal *j = activeFor(file))
        j->spillIfLarge();
}

void setSpillBytes(qint64 bytes) { g_spillBytes = bytes; }

void setCommitPieceBytes(qint64 bytes) { g_commitPieceBytes = bytes; }

bool groupLeftFor(const TableFile &file)
{
    return groupLeftIn(file.folder(), file.fileName(), file.incarnation(), file.changeCounter());
}

bool groupMayBeUnfinished(const TableFile &file)
{
    const quint32 counter = file.changeCounter();
    return groupLeftIn(file.folder(), file.fileName(), file.incarnation(),
                       counter == 0 ? 0 : counter - 1);
}

bool isUndoing() { return g_undoing; }

bool failedAfterCommitPoint() { return g_failedAfterCommit; }

bool hasGroup(const QString &folder) { return groupIn(folder) != nullptr; }

void watchUnposted(const QString &folder, const void *cursor, std::function<void()> cancel)
{
    Journal *j = g_undoing ? nullptr : groupIn(folder);
    if (!j)
        return;
    for (auto &u : j->unposted) {
        if (u.first == cursor) {
            u.second = std::move(cancel);
            return;
        }
    }
    j->unposted.emplace_back(cursor, std::move(cancel));
}

void forgetUnposted(const void *cursor)
{
    for (Journal *j : activeList())
        j->unposted.erase(std::remove_if(j->unposted.begin(), j->unposted.end(),
                                         [cursor](const auto &u) { return u.first == cursor; }),
                          j->unposted.end());
}

QString workstationName(const QString &folder, quint32 workstation)
{
    const QString prefix =
        QStringLiteral("QJ%1-").arg(workstation, 8, 16, QLatin1Char('0')).toUpper();
    for (const QString &name : journalNames(folder).named)
        if (name.size() > prefix.size() + 4 && name.startsWith(prefix, Qt::CaseInsensitive))
            return name.mid(prefix.size(), name.size() - prefix.size() - 4);
    return QString();
}

void tableOpened(const QString &folder) { ++folderJournals()[folder].tablesOpen; }

void tableClosed(const QString &folder)
{
    auto &journals = folderJournals();
    const auto it = journals.find(folder);
    if (it == journals.end())
        return;
    --it->tablesOpen;
    releaseJournalIfIdle(folder);
}

} // namespace journal

bool commitFailedAfterCommitPoint() { return journal::failedAfterCommitPoint(); }

} // namespace db
