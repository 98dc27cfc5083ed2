// Groups of writes: several posts to the tables of one data folder that land together or not at
// all, also across a crash of the process or of the machine.
//
//   db::WriteGroup group(folder);
//   ... posts, appends and deletes on tables of folder ...
//   group.commit();              // leaving the scope without commit() rolls the group back
//
// Writes go through to the files as they happen (the engine has no private copy of a table);
// before the first change of each record the group writes the record's before-image (or, for an
// append, its number) to the process's journal file in the folder and syncs it. Commit syncs every table the
// group touched and then empties the journal: that sync is the moment the group becomes durable.
// Rollback writes the before-images back through the table layer (so indexes follow) and gives
// the appended records back: cut off when they are still the table's last ones, deleted otherwise
// (no other writer fills a slot before a dead group's rollback is done). It touches only what the
// group wrote: a record or slot is the group's (locked to others) before its entry is written.
// A rollback rebuilds an index it could not keep in step (always after a dead writer) beside the
// old one and renames it into place, so a rollback killed at any point is finished by the next.
// The changes a group's cursors had begun and not posted inside it are cancelled with it.
//
// Records written inside a group stay locked to every other writer until the group ends, and
// every table it changed is flagged (header byte 14, dBASE's "transaction in progress") so that
// any process that finds the flag with no live group behind it first rolls back the journals of
// dead processes. Each process keeps one journal file (QJxxxxxxxx.JNL) per data folder, from its
// first group's first write until it closes the last table of the folder, with its owner's lock
// on byte 0. Its header carries a random nonce and every entry a checksum over it; a group ends
// by writing a fresh nonce, which leaves no entry valid (an emptied journal). A dead process's
// journal is finished by the next process that opens a table of the folder, or that locks a
// record of a flagged table or appends to it.
//
// Other processes read the group's writes as they are made (as with every post), but cannot
// change the records it wrote; after a crash they see the rollback on their next move.
//
// One group per folder per process at a time. Posts outside any group are each a group of their
// own (Table::post does this), so a single post is also whole after a crash.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace db {

class Journal;
class TableFile;

class WriteGroup {
public:
    // Begins a group on the tables of folder. Throws InvalidParameter when this process already
    // has a group on that folder. The journal file is made at the group's first write, which
    // throws FileNoAccess/WriteError when it cannot be (nothing of that write is done then).
    explicit WriteGroup(const QString &folder);
    // Rolls back unless committed; never throws (a rollback that fails is finished by the next
    // opener, as after a crash).
    ~WriteGroup();
    WriteGroup(const WriteGroup &) = delete;
    WriteGroup &operator=(const WriteGroup &) = delete;

    // Makes every write of the group durable and ends it. Throws WriteError when a sync fails;
    // the group is then rolled back.
    void commit();
    // Undoes every write of the group and ends it, and cancels the changes this process's
    // cursors began in it (or failed to post in it) and had not posted. Throws WriteError when
    // the undo cannot be written (the journal then stays for the next opener to finish).
    void rollback();
    bool isActive() const { return journal_ != nullptr; }

    // A group on the folder of file, or none when this process has one open there already (then
    // commit and rollback are left to that group). Used by single posts.
    static WriteGroup joinOrBegin(const TableFile &file);

private:
    WriteGroup() = default;
    WriteGroup(const QString &canonicalFolder, bool);
    WriteGroup(WriteGroup &&other) noexcept;
    Journal *journal_ = nullptr;
};

// Rolls back the journals that dead processes left in folder (those whose owner lock can be
// taken). Harmless when there are none; quiet about journals it cannot open or read. busy, when
// given, is set when another process is rolling one back right now (its tables are not to be
// written until it is done).
void recoverFolder(const QString &folder, bool *busy = nullptr);

namespace journal {
// Hooks of the table layer, called under the table write lock before the bytes change.
void beforeRecordWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord);
void beforeAppend(TableFile &file, quint32 recNo, QByteArrayView newRecord);
// True when a journal of folder other than this process's names record recNo of file (or, with
// orLater, any record from recNo on) in an entry still valid. Asked under the table write lock
// after recoverFolder, by a writer about to take a record or fill a slot: no live group can name
// a record whose lock the asker holds, nor a slot past the count under that write lock, so such an
// entry is a dying process's (its table locks already gone with its table file, its journal lock
// not yet) or a dead one's not yet rolled back; its rollback would undo the asker's write.
bool namedByOtherJournal(const TableFile &file, quint32 recNo, bool orLater);
// True while this process rolls back or recovers (no journalling, no nested recovery).
bool isUndoing();
// True while this process has a group of writes open on folder (canonical).
bool hasGroup(const QString &folder);
// A cursor's change not yet posted, begun (or whose post failed) inside this process's live group
// on folder: if the group rolls back, cancel() is called, so the change never posts outside it.
// Nothing happens without a live group. forgetUnposted() once the change is posted or dropped.
void watchUnposted(const QString &folder, const void *cursor, std::function<void()> cancel);
void forgetUnposted(const void *cursor);
// A table of folder (canonical) was opened or closed by this process: the folder's journal file
// is removed when its last table is closed.
void tableOpened(const QString &folder);
void tableClosed(const QString &folder);
} // namespace journal

} // namespace db
