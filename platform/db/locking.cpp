#include "platform/db/locking.h"

#include "platform/db/error.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace db::locking {
namespace {

int g_writeWaitMs = 15000;

struct flock lockRange(qint64 start, qint64 len, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(len);
    fl.l_pid = 0; // required by open-file-description locks
    return fl;
}

int setLock(int fd, qint64 start, qint64 len, short type)
{
    struct flock fl = lockRange(start, len, type);
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// --- Waiting ---------------------------------------------------------------------------------------
//
// Processes committing one group after another queue for the same table locks. A waiter woken by
// the kernel at each release takes the lock over from the committer every time, paying its wake-up
// and the catch-up with the other's changes (its index blocks read again, its group's index
// changes made again) on the path of every commit. A waiter that looks again after short pauses
// lets a committer that comes back within the pause go on with its next group at once, as SQLite's
// writers do. The pauses double from 50 microseconds, so a look costs little beside a commit.
//
// Each look that finds the lock free between two of a committer's groups hands the series over to
// the looker, who pays for it at the next commit: its catch-up, and a sync of a journal file left
// idle while it waited, which takes about twice as long as the committer's next one would have.
// With eight processes storing documents, writers that looked every 5 ms took the lock over at
// one commit in ten, and the whole folder committed a tenth fewer groups than with looks every
// 20 ms for 100 ms, which take it over half as often. A reader needs only a moment between two
// commits and holds the lock briefly, so readers keep looking every 5 ms, for 50 ms.
//
// A wait longer than that (a checkpoint, a large group's apply, a long series of another
// process's commits) blocks in F_OFD_SETLKW, so it gets the lock the moment its holder lets go and
// is not passed over for long. The deadline is a timer of this thread that sends it a signal whose
// handler does nothing, installed without SA_RESTART, so the wait returns EINTR; the timer fires
// again every couple of milliseconds until it is disarmed, so a signal that came just before the
// wait began cannot leave the wait without an end.

// Writers waiting for one table take turns: only the one holding the table's turn byte looks at
// (and then blocks for) its write lock; the others wait for the turn, blocked in the kernel. When
// every waiter looked, each of them took the lock over now and then at a look that fell between
// two of the committer's groups, so the hand-overs, each paying a catch-up and a journal sync
// after an idle file, grew with the number of waiters: with eight processes storing documents
// there were three to four times as many as with one looker, and each group cost about a sixth
// more processor time. Readers, who hold the lock only for a moment, do not queue for the turn.

struct Pace {
    qint64 lookingMs; // looks again for that long before it blocks
    unsigned long longestPauseUs;
};

Pace paceOf(Kind kind) { return kind == Kind::Exclusive ? Pace{100, 20000} : Pace{50, 5000}; }

int deadlineSignal() { return SIGRTMIN + 5; }

void onDeadline(int) {}

bool installDeadlineSignal()
{
    struct sigaction current {};
    if (::sigaction(deadlineSignal(), nullptr, &current) != 0)
        return false;
    if (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN &&
        current.sa_handler != onDeadline)
        return false; // someone else's signal: waits keep looking every so often instead
    struct sigaction action {};
    action.sa_handler = onDeadline;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the blocked wait must return at the deadline
    return ::sigaction(deadlineSignal(), &action, nullptr) == 0;
}

struct ThreadTimer {
    timer_t id{};
    bool made = false;
    bool tried = false;
    ~ThreadTimer()
    {
        if (made)
            ::timer_delete(id);
    }
};

// This thread's deadline timer, or null when there can be none (the signal is blocked here, or
// taken by someone else).
ThreadTimer *threadTimer()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] { installed = installDeadlineSignal(); });
    if (!installed)
        return nullptr;
    thread_local ThreadTimer timer;
    if (!timer.tried) {
        timer.tried = true;
        struct sigevent ev {};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = deadlineSignal();
        ev._sigev_un._tid = ::gettid();
        timer.made = ::timer_create(CLOCK_MONOTONIC, &ev, &timer.id) == 0;
    }
    if (!timer.made)
        return nullptr;
    sigset_t mask;
    if (::pthread_sigmask(SIG_BLOCK, nullptr, &mask) != 0 ||
        sigismember(&mask, deadlineSignal()) == 1)
        return nullptr;
    return &timer;
}

// Waits in the kernel for the lock up to timeoutMs. 0 when taken, EAGAIN at the deadline, -1
// when this thread cannot wait so, another errno when locking fails altogether.
int waitForLock(int fd, qint64 start, qint64 len, short type, int timeoutMs)
{
    ThreadTimer *timer = threadTimer();
    if (!timer)
        return -1;
    struct itimerspec arm {};
    arm.it_value.tv_sec = timeoutMs / 1000;
    arm.it_value.tv_nsec = long(timeoutMs % 1000) * 1000000L + 1;
    arm.it_interval.tv_nsec = 2 * 1000000L;
    if (::timer_settime(timer->id, 0, &arm, nullptr) != 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    int result = EAGAIN;
    for (;;) {
        struct flock fl = lockRange(start, len, type);
        if (::fcntl(fd, F_OFD_SETLKW, &fl) == 0) {
            result = 0;
            break;
        }
        if (errno != EINTR) {
            result = errno;
            break;
        }
        if (clock.elapsed() >= timeoutMs)
            break; // EAGAIN: the deadline passed
    }
    const struct itimerspec disarm {
    };
    ::timer_settime(timer->id, 0, &disarm, nullptr);
    return result;
}

} // namespace

namespace {

[[noreturn]] void throwNoLocks(const QString &path, int err)
{
    throw EngineError(
        ErrorCode::FileNoAccess,
        QStringLiteral(
            "No se puede bloquear \"%1\" (%2): la carpeta compartida no admite bloqueos.")
            .arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace

bool tryLock(int fd, qint64 start, qint64 len, Kind kind, const QString &path)
{
    const int err = setLock(fd, start, len, kind == Kind::Exclusive ? F_WRLCK : F_RDLCK);
    if (err == 0)
        return true;
    if (err == EAGAIN || err == EACCES)
        return false;
    throwNoLocks(path, err);
}

namespace {

// Looks again after pauses that double from 50 microseconds up to the kind's longest, for up to
// ms milliseconds: true once the lock is taken.
bool lookAgainFor(int fd, qint64 start, qint64 len, Kind kind, qint64 ms, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    const unsigned long longestUs = paceOf(kind).longestPauseUs;
    unsigned long pauseUs = 50;
    while (clock.elapsed() < ms) {
        QThread::usleep(pauseUs);
        pauseUs = qMin<unsigned long>(pauseUs * 2, longestUs);
        if (tryLock(fd, start, len, kind, path))
            return true;
    }
    return false;
}

} // namespace

namespace {

// The wait past the looks: blocked in the kernel for up to ms milliseconds.
bool blockFor(int fd, qint64 start, qint64 len, Kind kind, qint64 ms, const QString &path)
{
    const int waited =
        waitForLock(fd, start, len, kind == Kind::Exclusive ? F_WRLCK : F_RDLCK, int(ms));
    if (waited == 0)
        return true;
    if (waited == EAGAIN || waited == EACCES)
        return false;
    if (waited != -1)
        throwNoLocks(path, waited);
    // No timer for this thread: looking again every so often.
    return lookAgainFor(fd, start, len, kind, ms, path);
}

// Looks, then blocks, for up to timeoutMs in all.
bool waitWithin(int fd, qint64 start, qint64 len, Kind kind, qint64 timeoutMs, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    if (lookAgainFor(fd, start, len, kind, qMin<qint64>(timeoutMs, paceOf(kind).lookingMs), path))
        return true;
    const qint64 left = timeoutMs - clock.elapsed();
    return left > 0 && blockFor(fd, start, len, kind, left, path);
}

} // namespace

bool lockWithin(int fd, qint64 start, qint64 len, Kind kind, int timeoutMs, const QString &path)
{
    if (tryLock(fd, start, len, kind, path))
        return true;
    return timeoutMs > 0 && waitWithin(fd, start, len, kind, timeoutMs, path);
}

bool writeLockWithin(int fd, int timeoutMs, const QString &path)
{
    const Kind kind = Kind::Exclusive;
    if (tryLock(fd, kWriteByte, 1, kind, path))
        return true;
    if (timeoutMs <= 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    if (!tryLock(fd, kWriteTurnByte, 1, kind, path) &&
        !blockFor(fd, kWriteTurnByte, 1, kind, timeoutMs, path))
        return false;
    struct Turn {
        int fd;
        ~Turn() { unlock(fd, kWriteTurnByte, 1); }
    } turn{fd};
    return lockWithin(fd, kWriteByte, 1, kind, int(qMax<qint64>(0, timeoutMs - clock.elapsed())),
                      path);
}

void unlock(int fd, qint64 start, qint64 len)
{
    if (fd >= 0)
        (void)setLock(fd, start, len, F_UNLCK);
}

int writeWaitMs() { return g_writeWaitMs; }

void setWriteWaitMs(int ms) { g_writeWaitMs = ms; }

} // namespace db::locking
