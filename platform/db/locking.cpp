#include "platform/db/locking.h"

#include "platform/db/error.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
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

// --- Holder marks ---------------------------------------------------------------------------------

namespace detail {
std::atomic<int> g_marksHeld{0};
} // namespace detail

namespace {

std::atomic<quint32> g_workstation{0};

struct Mark {
    int fd;
    qint64 at;
};
std::mutex g_marksMutex;
std::vector<Mark> g_marks; // under g_marksMutex
quint32 g_beat = 0; // this process's last beat
qint64 g_lastBeatMs = 0;

qint64 coarseMs()
{
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

qint64 markAt(quint32 workstation, quint32 beat)
{
    return kHolderBase + (qint64(workstation) << kBeatBits) +
           qint64(beat & ((1u << kBeatBits) - 1));
}

// The wait of a process for a table's write-lock byte: it goes on while the holder's mark moves,
// and ends timeoutMs after the wait began or the mark last moved. The first look only notes the
// mark.
class Patience {
public:
    Patience(int fd, qint64 timeoutMs) : fd_(fd), timeoutMs_(timeoutMs) { sinceMove_.start(); }
    qint64 left() const { return timeoutMs_ - sinceMove_.elapsed(); }
    void look()
    {
        const std::optional<Holder> now = holderOf(fd_);
        if (looked_ && now != seen_) {
            sinceMove_.restart();
            // The holder is at work, and so is this process waiting for it: the writers waiting
            // for the locks this one holds (a committer takes its tables' locks one after another)
            // keep waiting. Its marks take the holder's beat as it is, not one of their own: two
            // processes that wait for each other, each seeing the other's mark move, copy one
            // value back and forth and soon stand still, and each wait ends at its deadline.
            if (now)
                detail::relay(now->beat);
        }
        looked_ = true;
        seen_ = now;
    }
    // The holder as last seen: looked at now when it never was.
    std::optional<Holder> holder()
    {
        if (!looked_)
            look();
        return seen_;
    }

private:
    int fd_;
    qint64 timeoutMs_;
    QElapsedTimer sinceMove_;
    bool looked_ = false;
    std::optional<Holder> seen_;
};

// Blocks for the lock in slices of beatMs(), looking at the holder's mark after each, until it is
// taken (true) or the holder stood still too long (false).
bool blockPatiently(int fd, qint64 start, qint64 len, Kind kind, Patience &patience,
                    const QString &path)
{
    for (;;) {
        const qint64 left = patience.left();
        if (left <= 0)
            return false;
        if (blockFor(fd, start, len, kind, qMin<qint64>(left, beatMs()), path))
            return true;
        patience.look();
    }
}

bool refused(Patience &patience, std::optional<Holder> *holder)
{
    if (holder)
        *holder = patience.holder();
    return false;
}

} // namespace

quint32 workstationId()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A forked child is another process: it draws its own.
        ::pthread_atfork(nullptr, nullptr, [] { g_workstation.store(0); });
    });
    quint32 id = g_workstation.load();
    while (id == 0) {
        id = QRandomGenerator::system()->generate();
        g_workstation.store(id);
    }
    return id;
}

int beatMs() { return qBound(10, writeWaitMs() / 8, 1000); }

void markHolder(int fd)
{
    const quint32 id = workstationId();
    const std::lock_guard<std::mutex> guard(g_marksMutex);
    if (std::any_of(g_marks.begin(), g_marks.end(), [fd](const Mark &m) { return m.fd == fd; }))
        return;
    // Each hold shows a beat of its own: a waiter that sees one hold after another of a process
    // committing group after group sees it at work.
    const qint64 at = markAt(id, ++g_beat);
    if (setLock(fd, at, 1, F_WRLCK) != 0)
        return;
    if (g_marks.empty())
        g_lastBeatMs = coarseMs();
    g_marks.push_back(Mark{fd, at});
    detail::g_marksHeld.store(int(g_marks.size()), std::memory_order_relaxed);
}

void unmarkHolder(int fd)
{
    const std::lock_guard<std::mutex> guard(g_marksMutex);
    const auto it =
        std::find_if(g_marks.begin(), g_marks.end(), [fd](const Mark &m) { return m.fd == fd; });
    if (it == g_marks.end())
        return;
    (void)setLock(fd, it->at, 1, F_UNLCK);
    g_marks.erase(it);
    detail::g_marksHeld.store(int(g_marks.size()), std::memory_order_relaxed);
}

void detail::beat()
{
    const quint32 id = workstationId();
    const std::lock_guard<std::mutex> guard(g_marksMutex);
    if (g_marks.empty())
        return;
    const qint64 now = coarseMs();
    if (now - g_lastBeatMs < beatMs())
        return;
    g_lastBeatMs = now;
    const qint64 at = markAt(id, ++g_beat);
    for (Mark &m : g_marks) {
        // The new byte first: the mark is never missing meanwhile.
        if (setLock(m.fd, at, 1, F_WRLCK) != 0)
            continue;
        (void)setLock(m.fd, m.at, 1, F_UNLCK);
        m.at = at;
    }
}

void detail::relay(quint32 beat)
{
    const quint32 id = workstationId();
    const std::lock_guard<std::mutex> guard(g_marksMutex);
    const qint64 at = markAt(id, beat);
    for (Mark &m : g_marks) {
        if (m.at == at || setLock(m.fd, at, 1, F_WRLCK) != 0)
            continue;
        (void)setLock(m.fd, m.at, 1, F_UNLCK);
        m.at = at;
    }
}

std::optional<Holder> holderOf(int fd)
{
    // A probe for a shared lock meets every mark (each is exclusive) and no lock of this process.
    struct flock fl = lockRange(kHolderBase, kHolderSpan, F_RDLCK);
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_GETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 || fl.l_type == F_UNLCK || qint64(fl.l_start) < kHolderBase)
        return std::nullopt;
    const qint64 offset = qint64(fl.l_start) - kHolderBase;
    return Holder{quint32(offset >> kBeatBits), quint32(offset & ((1 << kBeatBits) - 1))};
}

bool writeLockWithin(int fd, int timeoutMs, const QString &path, std::optional<Holder> *holder)
{
    const Kind kind = Kind::Exclusive;
    if (tryLock(fd, kWriteByte, 1, kind, path))
        return true;
    Patience patience(fd, timeoutMs);
    if (timeoutMs <= 0)
        return refused(patience, holder);
    if (!tryLock(fd, kWriteTurnByte, 1, kind, path) &&
        !blockPatiently(fd, kWriteTurnByte, 1, kind, patience, path))
        return refused(patience, holder);
    struct Turn {
        int fd;
        ~Turn() { unlock(fd, kWriteTurnByte, 1); }
    } turn{fd};
    if (tryLock(fd, kWriteByte, 1, kind, path) ||
        lookAgainFor(fd, kWriteByte, 1, kind, qMin(patience.left(), paceOf(kind).lookingMs),
                     path) ||
        blockPatiently(fd, kWriteByte, 1, kind, patience, path))
        return true;
    return refused(patience, holder);
}

bool readLockWithin(int fd, int timeoutMs, const QString &path, std::optional<Holder> *holder)
{
    const Kind kind = Kind::Shared;
    if (tryLock(fd, kWriteByte, 1, kind, path))
        return true;
    Patience patience(fd, timeoutMs);
    if (timeoutMs > 0 && (lookAgainFor(fd, kWriteByte, 1, kind,
                                       qMin(patience.left(), paceOf(kind).lookingMs), path) ||
                          blockPatiently(fd, kWriteByte, 1, kind, patience, path)))
        return true;
    return refused(patience, holder);
}

void unlock(int fd, qint64 start, qint64 len)
{
    if (fd >= 0)
        (void)setLock(fd, start, len, F_UNLCK);
}

int writeWaitMs() { return g_writeWaitMs; }

void setWriteWaitMs(int ms) { g_writeWaitMs = ms; }

} // namespace db::locking
