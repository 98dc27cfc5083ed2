#include "platform/db/journal.h"

#include "platform/db/journalcodec.h"

#include "platform/db/dbfformat.h"
#include "platform/db/error.h"
#include "platform/db/file.h"
#include "platform/db/fileswap.h"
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

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace db {
namespace {

bool g_undoing = false;

struct UndoingScope {
    bool was = g_undoing;
    UndoingScope() { g_undoing = true; }
    ~UndoingScope() { g_undoing = was; }
};

QString canonicalFolder(const QString &folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(folder) : c;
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
    int tablesOpen = 0; // tables of the folder open in this process
    bool groupLive = false;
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
        const QString name =
            QStringLiteral("QJ%1")
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                .toUpper();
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

// Removes this process's journal of folder once nothing of the folder is open or being written.
void releaseJournalIfIdle(const QString &folder)
{
    auto &journals = folderJournals();
    const auto it = journals.find(folder);
    if (it == journals.end() || it->tablesOpen > 0 || it->groupLive)
        return;
    if (it->file) {
        // Its header holds a nonce no entry was written with: an empty journal, whatever the disk
        // keeps of the removal.
        ::unlink(QFile::encodeName(it->file->path()).constData());
        it->file->close();
    }
    journals.erase(it);
}

// The tags and stored table name to build a table's index anew with: those of its open index,
// else those the journal kept.
struct IndexPlan {
    QList<IndexDef> tags;
    QString storedName;
};

// Undoes entries, newest first, then syncs; whileLocked (a live group's end: its journal emptied,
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
    qint64 end = 0; // where the next entry goes; 0 before the group's first entry
    bool dirty = false; // something was written to the journal file for this group
    std::vector<Entry> entries;
    QSet<QPair<TableFile *, quint32>> seen;
    std::vector<std::shared_ptr<TableFile>> tables;
    std::vector<std::shared_ptr<ProductionIndex>> indexes;

    // Cursors with a change not yet posted, made inside the group: cancelled if it rolls back.
    std::vector<std::pair<const void *, std::function<void()>>> unposted;

    FolderJournal &home() { return folderJournals()[folder]; }
    void add(TableFile &tf, quint32 recNo, bool appended, QByteArrayView before);
    void write(const QByteArray &payload, bool sync = true);
    void end_(); // empties the journal, then releases holds and flags
    // The group is over, whatever became of its journal. journalLeft: the journal was given up
    // with entries still valid (for the next rollback), so the tables keep their group flag.
    void release(bool journalLeft = false);
};

namespace {

QHash<QString, Journal *> &activeGroups()
{
    static QHash<QString, Journal *> groups;
    return groups;
}

Journal *activeFor(const TableFile &tf)
{
    auto &groups = activeGroups();
    if (groups.isEmpty() || g_undoing)
        return nullptr;
    return groups.value(tf.folder(), nullptr);
}

// A journal past this size is cut back when its group ends (a long batch should not leave a
// large file behind for the rest of the session).
constexpr qint64 kTrimBytes = 1024 * 1024;

} // namespace

void Journal::add(TableFile &tf, quint32 recNo, bool appended, QByteArrayView before)
{
    const QPair<TableFile *, quint32> key(&tf, recNo);
    if (seen.contains(key))
        return;
    std::shared_ptr<TableFile> shared;
    for (const auto &t : tables)
        if (t.get() == &tf)
            shared = t;
    const QString name = QFileInfo(tf.path()).fileName();
    if (!shared) {
        shared = tf.shared_from_this();
        tf.joinGroup();
        tables.push_back(shared);
        // The index's tags, so that a rollback after a power cut can build a torn index anew.
        // Kept open to the end of the group, so commit syncs it even after its cursors closed.
        QList<IndexDef> tags;
        try {
            if (auto index = ProductionIndex::of(shared)) {
                tags = index->mdx().tagDefs();
                indexes.push_back(index);
            }
        } catch (const EngineError &) {
        }
        if (!tags.isEmpty())
            write(jnl::TagsEntry{name, tags}.encode(), false); // synced with the first record
    }
    // The record (or the slot of an append) is the group's before its entry is written: one that
    // another holds (RecordLocked) is never taken back by the group's rollback.
    tf.holdForGroup(recNo);
    write(jnl::RecordEntry{appended ? jnl::Kind::Appended : jnl::Kind::BeforeImage, name, recNo,
                           before.toByteArray()}
              .encode());
    entries.push_back(
        Entry{false, shared, recNo, appended, QByteArray(before.data(), before.size()), {}});
    seen.insert(key);
}

void Journal::write(const QByteArray &payload, bool sync)
{
    FolderJournal &fj = home();
    if (!fj.file) {
        const quint64 nonce = QRandomGenerator::global()->generate64();
        fj.file = newJournalFile(folder, nonce);
        fj.nonce = nonce;
    }
    if (end == 0)
        end = jnl::kHeaderSize;
    const QByteArray bytes = jnl::frame(fj.nonce, payload);
    dirty = true;
    fj.file->write(end, bytes.constData(), bytes.size());
    if (sync)
        fj.file->sync(); // the before-image is on the disk before the record changes
    end += bytes.size();
}

void Journal::end_()
{
    FolderJournal &fj = home();
    if (dirty && fj.file) {
        // A fresh nonce in the header on the disk is the commit point: no entry is valid after it.
        const quint64 nonce = QRandomGenerator::global()->generate64();
        const QByteArray header = jnl::encodeHeader(nonce);
        fj.file->write(0, header.constData(), header.size());
        fj.file->sync();
        fj.nonce = nonce;
        if (end > kTrimBytes) {
            try {
                fj.file->truncate(jnl::kHeaderSize);
            } catch (const EngineError &) {
                // Only the space stays taken; the entries past the header are no longer valid.
            }
        }
    }
    release();
}

void Journal::release(bool journalLeft)
{
    end = 0;
    dirty = false;
    entries.clear();
    seen.clear();
    for (const auto &tf : tables)
        tf->leaveGroup(journalLeft);
    tables.clear();
    indexes.clear();
    home().groupLive = false;
    releaseJournalIfIdle(folder);
}

WriteGroup::WriteGroup(const QString &folder) : WriteGroup(canonicalFolder(folder), true) {}

WriteGroup::WriteGroup(const QString &canonical, bool)
{
    if (activeGroups().contains(canonical))
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("Ya hay un grupo de escrituras abierto en \"%1\".").arg(canonical));
    // Dead writers' journals need no search here: the tables they changed carry the group flag,
    // and whoever writes such a table (or opens it) rolls them back first.
    auto journal = std::make_unique<Journal>();
    journal->folder = canonical;
    journal->home().groupLive = true;
    activeGroups().insert(canonical, journal.get());
    journal_ = journal.release();
}

WriteGroup::WriteGroup(WriteGroup &&other) noexcept : journal_(other.journal_)
{
    other.journal_ = nullptr;
}

WriteGroup WriteGroup::joinOrBegin(const TableFile &file)
{
    if (activeGroups().contains(file.folder()))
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
        // Left for the next opener, as after a crash.
    }
}

void WriteGroup::commit()
{
    if (!journal_)
        return;
    Journal *j = journal_;
    try {
        for (const auto &tf : j->tables)
            tf->flush();
        j->end_(); // the emptied journal on the disk is the commit
    } catch (...) {
        rollback();
        throw;
    }
    activeGroups().remove(j->folder);
    journal_ = nullptr;
    delete j;
}

void WriteGroup::rollback()
{
    if (!journal_)
        return;
    Journal *j = journal_;
    activeGroups().remove(j->folder);
    journal_ = nullptr;
    std::unique_ptr<Journal> owned(j);
    // The changes the group's cursors had not posted go with it: a later move must not post them
    // outside the group.
    const auto cancelUnposted = [unposted = std::move(j->unposted)] {
        for (const auto &u : unposted) {
            try {
                u.second();
            } catch (...) {
            }
        }
    };
    try {
        // The journal is emptied, and the group's slots and records given back, before the write
        // locks go: no other writer fills a slot the journal still names as the group's.
        undo(j->entries, false, [j] { j->end_(); });
    } catch (...) {
        // Give the journal up: with its lock released it is a dead process's journal, which
        // the next opener (or the next writer of a flagged table) rolls back.
        FolderJournal &fj = j->home();
        if (fj.file) {
            fj.file->close();
            fj.file.reset();
        }
        j->release(true);
        cancelUnposted();
        throw;
    }
    cancelUnposted();
}

void recoverFolder(const QString &folder, bool *busy)
{
    if (g_undoing)
        return;
    const QString key = canonicalFolder(folder);
    const QDir dir(key);
    // Journal files whose maker died before naming them (see newJournalFile): never written to a
    // table's account, since nothing is journalled before the name is given.
    for (const QString &name : dir.entryList({QStringLiteral("QJ*.NEW"), QStringLiteral("qj*.new")},
                                             QDir::Files | QDir::Hidden)) {
        const QString path = dir.filePath(name);
        File f;
        try {
            f.open(path, File::Mode::ReadWrite);
            if (locking::tryLock(f.handle(), 0, 1, locking::Kind::Exclusive, path))
                ::unlink(QFile::encodeName(path).constData());
        } catch (const EngineError &) {
        }
    }
    const QStringList names = dir.entryList({QStringLiteral("QJ*.JNL"), QStringLiteral("qj*.jnl")},
                                            QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (isOurJournal(key, path))
            continue;
        File f;
        try {
            f.open(path, File::Mode::ReadWrite);
            // Byte 1 first: whoever holds byte 0 of a dead journal already holds byte 1, so a
            // process that finds byte 0 taken and cannot get byte 1 within a second knows the
            // journal is being rolled back. A live journal's byte 1 is only held for the moment
            // another process looks at it.
            if (!locking::lockWithin(f.handle(), 1, 1, locking::Kind::Exclusive, 1000, path)) {
                if (busy)
                    *busy = true;
                continue;
            }
            if (!locking::tryLock(f.handle(), 0, 1, locking::Kind::Exclusive, path)) {
                locking::unlock(f.handle(), 1, 1); // its process is alive
                continue;
            }
        } catch (const EngineError &) {
            continue;
        }
        UndoingScope undoing;
        QByteArray bytes(f.size(), '\0');
        bytes.truncate(f.read(0, bytes.data(), bytes.size()));
        std::vector<Entry> entries;
        jnl::FrameReader frames(bytes);
        while (const auto payload = frames.next()) {
            Entry e;
            QString table;
            if (jnl::kindOf(*payload) == jnl::Kind::Tags) {
                auto tags = jnl::TagsEntry::decode(*payload);
                if (!tags)
                    break;
                e.tags = true;
                e.tagList = std::move(tags->tags);
                table = tags->table;
            } else {
                auto record = jnl::RecordEntry::decode(*payload);
                if (!record)
                    break;
                e.recNo = record->recNo;
                e.appended = record->kind == jnl::Kind::Appended;
                e.before = std::move(record->bytes);
                table = record->table;
            }
            const QString tablePath = dir.filePath(table);
            if (QFileInfo(table).fileName() == table && QFileInfo::exists(tablePath)) {
                try {
                    e.file = TableFile::open(tablePath);
                    entries.push_back(std::move(e));
                } catch (const EngineError &) {
                    // A table that cannot be opened now keeps its state; the rest is undone.
                }
            }
        }
        undo(entries, true);
        f.truncate(0);
        f.sync();
        ::unlink(QFile::encodeName(path).constData());
        f.close();
        QSet<TableFile *> done;
        for (const Entry &e : entries)
            if (!done.contains(e.file.get())) {
                done.insert(e.file.get());
                e.file->clearStaleGroupFlag();
            }
    }
}

namespace journal {

void beforeRecordWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord)
{
    if (Journal *j = activeFor(file))
        j->add(file, recNo, false, oldRecord);
}

void beforeAppend(TableFile &file, quint32 recNo, QByteArrayView newRecord)
{
    if (Journal *j = activeFor(file))
        j->add(file, recNo, true, newRecord);
}

bool namedByOtherJournal(const TableFile &file, quint32 recNo, bool orLater)
{
    const QDir dir(file.folder());
    const QString table = QFileInfo(file.path()).fileName();
    const QStringList names = dir.entryList({QStringLiteral("QJ*.JNL"), QStringLiteral("qj*.jnl")},
                                            QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (isOurJournal(file.folder(), path))
            continue;
        QByteArray bytes;
        try {
            File f;
            f.open(path, File::Mode::ReadOnly);
            bytes.resize(f.size());
            bytes.truncate(f.read(0, bytes.data(), bytes.size()));
        } catch (const EngineError &) {
            continue; // gone meanwhile: rolled back and removed
        }
        jnl::FrameReader frames(bytes);
        while (const auto payload = frames.next()) {
            if (jnl::kindOf(*payload) == jnl::Kind::Tags)
                continue;
            const auto e = jnl::RecordEntry::decode(*payload);
            if (!e)
                break;
            if (e->table == table && (e->recNo == recNo || (orLater && e->recNo > recNo)))
                return true;
        }
    }
    return false;
}

bool isUndoing() { return g_undoing; }

bool hasGroup(const QString &folder) { return activeGroups().contains(folder); }

void watchUnposted(const QString &folder, const void *cursor, std::function<void()> cancel)
{
    Journal *j = g_undoing ? nullptr : activeGroups().value(folder, nullptr);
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
    for (Journal *j : std::as_const(activeGroups()))
        j->unposted.erase(std::remove_if(j->unposted.begin(), j->unposted.end(),
                                         [cursor](const auto &u) { return u.first == cursor; }),
                          j->unposted.end());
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
} // namespace db
