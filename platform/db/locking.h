// The lock protocol of the table engine between processes and workstations sharing a data folder.
//
// All locks are open-file-description locks (fcntl F_OFD_SETLK): they belong to one open file,
// are released when it is closed or its process dies, and are seen by every other process on
// this host and, through NFSv4 or SMB mounts, on every other host. Locks of one open file never
// conflict with each other, so the cursors of one process (which share one open file per table)
// are kept apart by TableFile's own bookkeeping on top of these.
//
// Every range lies far beyond any real file size, so locking never stops a reader (no mandatory
// locking on Linux anyway) and never touches bytes an outside program reads. On a table's .dbf:
//
//   kOpenByte      shared by every opener; exclusive for an exclusive open (10243 when refused)
//   kBase-1        exclusive while a writer waiting for the write lock has its turn to look at it:
//                  the writers behind it wait for this byte instead (writeLockWithin)
//   kWriteByte     exclusive around every change of the table and its index (a post, an append,
//                  the header): writers take turns, record counts and index blocks never tear;
//                  shared for a moment by a process reading the index again after another's change
//   kBase+2..15    never locked: a commit lets a table's write lock go in one release with the
//                  first run of its records when nothing it keeps lies between
//   kRecordBase+n  exclusive while record n is being changed (Edit until Post/Cancel, and until
//                  the end of the group of writes that wrote it); a group that has changed many
//                  records of the table holds every existing one with one lock over their run
//                  when no other process holds any, until it ends
//
// On a process's journal file (see journal.h), byte 0 is held exclusive by its owner for as long
// as the journal lives; a journal whose byte 0 can be taken belongs to a dead process. Byte 1 is
// held exclusive by a process rolling such a journal back (taken before byte 0, and only for a
// moment by one that finds the owner alive).
#pragma once

#include <QString>
#include <QtGlobal>

namespace db::locking {

inline constexpr qint64 kBase = qint64(1) << 62;
inline constexpr qint64 kWriteTurnByte = kBase - 1;
inline constexpr qint64 kOpenByte = kBase;
inline constexpr qint64 kWriteByte = kBase + 1;
inline constexpr qint64 kRecordBase = kBase + 16;

enum class Kind { Shared, Exclusive };

// Takes the lock on [start, start + len) of the open file fd without waiting. Returns false when
// another open file holds a conflicting lock; a lock this open file already holds is converted.
// Throws FileNoAccess (naming path) when the file system refuses locks altogether.
bool tryLock(int fd, qint64 start, qint64 len, Kind kind, const QString &path);
// As tryLock, waiting for up to timeoutMs milliseconds (for locks that are only held briefly):
// first looking again after pauses that double from 50 microseconds (a queue of commits passes
// without a hand-over at each one), then, past 100 ms for an exclusive lock and 50 ms for a
// shared one, blocked in the kernel, so the lock is had
// the moment its holder lets it go; the deadline is then a timer of the calling thread that
// interrupts the wait with a real-time signal (looking again every few milliseconds instead when
// the thread blocks that signal).
bool lockWithin(int fd, qint64 start, qint64 len, Kind kind, int timeoutMs, const QString &path);
// As lockWithin, for a table's write lock (kWriteByte, exclusive): a writer that finds it taken
// first waits for the table's turn (kWriteTurnByte), which one waiter at a time holds while it
// looks at the write lock: the hand-overs between committers do not multiply with the writers
// waiting. The whole wait, the turn's included, ends at timeoutMs.
bool writeLockWithin(int fd, int timeoutMs, const QString &path);
// Releases the range; harmless when not held.
void unlock(int fd, qint64 start, qint64 len);

// How long a writer waits for another process's brief table write lock before it reports the
// table as locked (10241). Tests shorten it.
int writeWaitMs();
void setWriteWaitMs(int ms);

} // namespace db::locking
