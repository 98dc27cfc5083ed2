// The journal that keeps groups of writes (db::WriteGroup, declared in writegroup.h), and the
// hooks through which the table layer keeps a group's writes.
//
// A group keeps its writes in this process until it commits (other processes see them then, all
// together); an append takes a slot reserved at once with a deleted, blank record. The commit writes
// the group's after-images and a commit entry to this process's journal file in the folder
// (QJxxxxxxxx-host.JNL) and syncs it once: the commit point. Then it writes the tables and indexes,
// which reach the disk at the next checkpoint (the journal keeps what is needed until then).
// A rollback drops what the group kept. Records written inside a group stay locked to every
// other writer until the group ends. A dead process's committed groups are finished from its
// journal by the next opener of the folder's tables, or by the next writer that finds header
// byte 14 ("apply in progress") set. The invariants (I1, I2, ...) are in README.md.
//
// One group per folder per process at a time. Posts outside any group are each a group of their
// own (Table::post does this), so a single post is also whole after a crash.
#pragma once

#include "platform/db/writegroup.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace db {

class Journal;
class TableFile;

// Rolls back the journals that dead processes left in folder (those whose owner lock can be
// taken). Harmless when there are none; quiet about journals it cannot open or read. busy, when
// given, is set when another process is rolling one back right now (its tables are not to be
// written until it is done).
void recoverFolder(const QString &folder, bool *busy = nullptr);

namespace journal {
// Hooks of the table layer, called under the table write lock before a record is written or a
// slot appended: true when this process has a live group on the file's folder, which then holds
// the record (or slot) to other processes until it ends (RecordLocked when another holds it) and
// keeps the write pending.
bool beforeRecordWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord);
// beforeAppend: the table then reserves its slots (a batch at a time) under the write lock, or
// takes one an earlier group of this process left reserved.
bool beforeAppend(TableFile &file);
// Called after a write kept pending in the live group: when the group's records held in memory
// pass a bound, they are written to the journal as after-images not yet committed (a spill), so
// a group of any size keeps bounded memory. Never throws (a spill that fails is tried again at
// the next write; the records stay in memory meanwhile).
void afterGroupWrite(TableFile &file);
// For tests: the bound of afterGroupWrite (4 MB unless set), so a small group spills.
void setSpillBytes(qint64 bytes);
// For tests: the size of the pieces in which a commit writes its entries to the journal (1 MB
// unless set), so a small group's commit is written in several.
void setCommitPieceBytes(qint64 bytes);
// True when a journal of the folder other than this process's holds a committed group on file
// (its incarnation) that the table's change counter shows not applied yet. Asked under the table
// write lock with header byte 14 set: the applier is dead or dying, and its group must be
// finished from its journal before anyone writes the table.
bool groupLeftFor(const TableFile &file);
// For a reader that may not write the table, with header byte 14 set and no applier at work: true
// when a journal of the folder holds a committed group of the table (its incarnation) that the
// table may lack in part, the one its change counter names included (a recovery killed before it
// put the index right).
bool groupMayBeUnfinished(const TableFile &file);
// True when the last group this process tried to commit failed after its commit point: it is
// durable in the journal and finished by the next writer or opener of its tables.
bool failedAfterCommitPoint();
// True while this process rolls back or recovers (no journalling, no nested recovery).
bool isUndoing();
// True while this process has a group of writes open on folder (canonical).
bool hasGroup(const QString &folder);
// A cursor's change not yet posted, begun (or whose post failed) inside this process's live group
// on folder: if the group rolls back, cancel() is called, so the change never posts outside it.
// Nothing happens without a live group. forgetUnposted() once the change is posted or dropped.
void watchUnposted(const QString &folder, const void *cursor, std::function<void()> cancel);
void forgetUnposted(const void *cursor);
// The host name of the workstation whose process has that number (locking::workstationId()), as
// the name of its journal in folder gives it ("QJ<number>-<host>.JNL"); empty when no journal
// there tells it.
QString workstationName(const QString &folder, quint32 workstation);
// A table of folder (canonical) was opened or closed by this process: the folder's journal file
// is removed when its last table is closed.
void tableOpened(const QString &folder);
void tableClosed(const QString &folder);
} // namespace journal

} // namespace db
