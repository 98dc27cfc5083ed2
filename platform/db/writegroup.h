// Groups of writes, as the rest of the suite uses them: several posts to the tables of one data
// folder that land together or not at all, also across a crash of the process or the machine.
//
//   db::WriteGroup group(folder);
//   ... posts, appends and deletes on tables of folder ...
//   group.commit();              // leaving the scope without commit() rolls the group back
//
// A group keeps its writes in this process until it commits: other processes and workstations see
// them then, all together, and cannot change a record the group wrote until it ends. The commit
// costs one sync of this process's journal in the folder; a crash or power cut at any point leaves
// the group whole or absent (the next opener finishes or drops it). One group per folder per
// process at a time; a post outside any group is a group of its own. How the journal keeps these
// guarantees is in journal.h and the README's "Groups of writes", inside the engine.
#pragma once

#include "platform/db/table.h"

#include <QString>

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

    // Makes every write of the group durable and ends it. Throws WriteError when the journal
    // cannot be written (the group is then rolled back), or when the tables cannot be written
    // after the commit point (the message says the changes will be completed when the table is
    // next opened: the journal holds them); RecordLocked when a table's write lock is not had.
    void commit();
    // Drops every write of the group and ends it, and cancels the changes this process's
    // cursors began in it (or failed to post in it) and had not posted. Nothing is in any table
    // but the reserved slots, given back when they are still the last records.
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

// A group on the folder of the open table, or none when this process has one open there already
// (then commit and rollback are left to that group): a routine that must write several records
// whole whether or not its caller opened a group. Throws TableClosed on a closed table.
WriteGroup joinOrBeginGroup(const Table &table);

// After a commit threw: true when it failed past its commit point, so the group is stored all the
// same (its journal completes it at the table's next opening) and writing it again would store
// it twice; also when the sync of the commit point failed with the commit entry written and it
// could not be undone (the journal then completes the group if the disk kept that entry).
bool commitFailedAfterCommitPoint();

} // namespace db
