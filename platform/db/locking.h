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
//   kHolderBase+m  exclusive, one byte, by the process holding the table's write lock: its mark
//                  (m = its workstation number and a beat that moves on as it works; see "Holder
//                  marks" below)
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

#include <atomic>
#include <optional>

namespace db::locking {

inline constexpr qint64 kBase = qint64(1) << 62;
inline constexpr int kBeatBits = 16;
inline constexpr qint64 kHolderBase = kBase - (qint64(1) << 50);
inline constexpr qint64 kHolderSpan = qint64(1) << (32 + kBeatBits);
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

// --- Holder marks ---------------------------------------------------------------------------------
//
// A table's write lock is held for a few milliseconds as a rule, but a large group's commit, a
// recovery or an index built anew hold it for as long as their work takes, and on a slow share
// that may be many seconds. From the lock alone a waiter cannot tell such a holder from one that
// is stuck (a workstation frozen or cut off, a process hanging), nor say who it is. So the holder
// of a table's write lock also holds one byte of the table's file, its mark:
// kHolderBase + (workstation << kBeatBits) + beat, where workstation is the process's number
// (workstationId(), which the names of its journals carry with the machine's host name) and beat
// moves on as the process works: at a read, a write or a sync of any of its files (its journal
// growing, the tables and indexes it applies to), and, while it waits for another table's lock
// itself, to the beat that table's holder moved on to. A beat costs two lock calls and comes at
// most once per beatMs(); a hold costs one call to mark and one to unmark. A waiter looks at the mark every
// beatMs() (F_OFD_GETLK: one call, a request to the server on NFS) and waits as long as it moves.
// A process of an earlier version holds no mark: its waiters wait as before.

struct Holder {
    quint32 workstation = 0;
    quint32 beat = 0;
    friend bool operator==(const Holder &, const Holder &) = default;
};

// This process's workstation number: random, drawn once (again in a forked child), never 0.
quint32 workstationId();
// After taking the table's write lock on fd: its mark. Harmless when it cannot be taken (a
// waiter then sees no mark, as of an earlier version's holder).
void markHolder(int fd);
// Before letting the write lock on fd go.
void unmarkHolder(int fd);
// The mark another process holds on the table open at fd; nullopt when none does.
std::optional<Holder> holderOf(int fd);
// How often a holder's mark may move, and a waiter looks at it: an eighth of the write wait,
// between 10 ms and a second.
int beatMs();

namespace detail {
extern std::atomic<int> g_marksHeld;
void beat();
// This process's marks take that beat (while it waits for a lock whose holder's mark moved to it).
void relay(quint32 beat);
} // namespace detail
// Called as the process gets on with its work (every read, write and sync of a File): moves the
// marks of the write locks it holds, when the last move is beatMs() old. Costs a load when it
// holds none.
inline void noteProgress()
{
    if (detail::g_marksHeld.load(std::memory_order_relaxed) > 0)
        detail::beat();
}

// As lockWithin, for a table's write lock (kWriteByte, exclusive): a writer that finds it taken
// first waits for the table's turn (kWriteTurnByte), which one waiter at a time holds while it
// looks at the write lock: the hand-overs between committers do not multiply with the writers
// waiting. The wait, the turn's included, goes on while the holder's mark moves, and ends once it
// has not moved for timeoutMs. holder, when given, is set at a refusal to the mark last seen.
bool writeLockWithin(int fd, int timeoutMs, const QString &path,
                     std::optional<Holder> *holder = nullptr);
// The same for a shared hold of a table's write-lock byte (a reader of the index), without a turn.
bool readLockWithin(int fd, int timeoutMs, const QString &path,
                    std::optional<Holder> *holder = nullptr);
// Releases the range; harmless when not held.
void unlock(int fd, qint64 start, qint64 len);

// How long a writer waits for another process's table write lock to show progress before it
// reports the table as locked (10241). Tests shorten it.
int writeWaitMs();
void setWriteWaitMs(int ms);

} // namespace db::locking
