#include "platform/db/file.h"

#include "platform/db/error.h"
#include "platform/db/filesystem.h"
#include "platform/db/locking.h"

#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace db {
namespace {

// State of the armed WriteFault, if any. The engine is used from one thread.
struct FaultState {
    bool armed = false;
    int okLeft = 0;
    bool torn = false;
    bool crash = false;
    bool once = false;
    int failures = 0;
};
FaultState g_fault;

// True when the current write operation must fail (and counts it).
bool injectFailure()
{
    if (!g_fault.armed)
        return false;
    if (g_fault.okLeft > 0) {
        --g_fault.okLeft;
        return false;
    }
    ++g_fault.failures;
    if (g_fault.crash)
        ::raise(SIGKILL);
    if (g_fault.once)
        g_fault.armed = false;
    return true;
}

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// Every read, write and sync tells the lock layer that the process is getting on with its work
// (a writer waiting for a table this process holds waits while it does), on every way out.
struct ProgressNote {
    ~ProgressNote() { locking::noteProgress(); }
};

// Under SlowWrites: how much longer each write, cut and sync takes.
int g_slowWritesMs = 0;

void slowDown()
{
    if (g_slowWritesMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_slowWritesMs));
}

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

[[noreturn]] void throwWrite(const QString &path, int err)
{
    if (err == ENOSPC || err == EDQUOT)
        throw EngineError(
            ErrorCode::WriteError,
            QStringLiteral("No queda espacio en el disco para escribir en \"%1\".").arg(path));
    throw EngineError(
        ErrorCode::WriteError,
        QStringLiteral("Error al escribir en \"%1\": %2.").arg(path, systemText(err)));
}

} // namespace

WriteFault::WriteFault(int okBefore, Kind kind, bool failOnce)
{
    g_fault = FaultState{true, okBefore, kind == Kind::Torn, kind == Kind::Crash, failOnce, 0};
}

WriteFault::~WriteFault() { g_fault = FaultState{}; }

SlowWrites::SlowWrites(int ms) : before_(std::exchange(g_slowWritesMs, ms)) {}

SlowWrites::~SlowWrites() { g_slowWritesMs = before_; }

namespace {
int g_staleHandles = 0;
// Under StaleHandles(path, by): the file renamed over path right after its next open.
QString g_replacedAfterOpen;
QString g_replacedBy;

// Under StaleHandles: the file open at fd has no name left.
bool goneStale(int fd)
{
    struct stat st {};
    return g_staleHandles > 0 && fd >= 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

[[noreturn]] void throwRead(const QString &path, int err)
{
    throw EngineError(ErrorCode::ReadError,
                      QStringLiteral("Error al leer \"%1\": %2.").arg(path, systemText(err)));
}
} // namespace

StaleHandles::StaleHandles() { ++g_staleHandles; }

StaleHandles::StaleHandles(const QString &path, const QString &by) : StaleHandles()
{
    g_replacedAfterOpen = path;
    g_replacedBy = by;
}

StaleHandles::~StaleHandles()
{
    if (--g_staleHandles == 0) {
        g_replacedAfterOpen.clear();
        g_replacedBy.clear();
    }
}

int WriteFault::failures() const { return g_fault.failures; }

namespace {

// The simulated disk of PowerCut.
struct DiskOp {
    bool truncate = false;
    qint64 offset = 0; // or the new size
    QByteArray bytes;
    bool durable = false; // written and synced in one call: kept whatever befalls the others
};
struct DiskFile {
    QByteArray synced; // the file as of its last sync
    std::vector<DiskOp> ops;
};
struct Disk {
    bool armed = false;
    int okLeft = 0;
    QRandomGenerator random;
    std::map<QString, DiskFile> files;
};
Disk g_disk;

void readWhole(int fd, QByteArray &out)
{
    struct stat st {};
    out.clear();
    if (::fstat(fd, &st) != 0)
        return;
    out.resize(st.st_size);
    qint64 done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(out.size() - done), off_t(done));
        if (n <= 0)
            break;
        done += n;
    }
    out.truncate(done);
}

void applyWrite(QByteArray &content, qint64 offset, QByteArrayView bytes)
{
    if (offset + bytes.size() > content.size())
        content.resize(offset + bytes.size(), '\0');
    std::memcpy(content.data() + offset, bytes.data(), size_t(bytes.size()));
}

[[noreturn]] void cutPower()
{
    for (auto &[path, file] : g_disk.files) {
        QByteArray content = file.synced;
        for (const DiskOp &op : file.ops) {
            const quint32 roll = op.durable ? 3u : g_disk.random.bounded(4u);
            if (op.truncate) {
                if (roll != 0)
                    content.resize(op.offset, '\0');
                continue;
            }
            if (roll == 0)
                continue; // lost
            QByteArrayView bytes(op.bytes);
            if (roll == 1) { // torn: only the sectors before a boundary inside the write
                const qint64 firstBoundary = (op.offset / 512 + 1) * 512;
                const qint64 keep =
                    qMax<qint64>(0, qMin<qint64>(bytes.size(), firstBoundary - op.offset));
                bytes = bytes.first(keep);
            }
            applyWrite(content, op.offset, bytes);
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // removed since: a directory change, kept as made
        (void)::ftruncate(fd, off_t(content.size()));
        (void)::pwrite(fd, content.constData(), size_t(content.size()), 0);
        ::close(fd);
    }
    ::raise(SIGKILL);
    std::abort();
}

// Before a write or truncate of fd (at path): remembers the synced state, counts the operation.
void diskBefore(int fd, const QString &path)
{
    if (!g_disk.armed)
        return;
    if (g_disk.okLeft-- <= 0)
        cutPower();
    auto it = g_disk.files.find(path);
    if (it == g_disk.files.end()) {
        DiskFile f;
        readWhole(fd, f.synced);
        g_disk.files.emplace(path, std::move(f));
    }
}

void diskRecord(const QString &path, DiskOp op)
{
    if (g_disk.armed)
        g_disk.files[path].ops.push_back(std::move(op));
}

void diskSync(const QString &path)
{
    if (!g_disk.armed)
        return;
    if (g_disk.okLeft-- <= 0)
        cutPower();
    g_disk.files.erase(path);
}

} // namespace

PowerCut::PowerCut(int okBefore, quint64 seed)
{
    g_disk.files.clear();
    g_disk.random.seed(quint32(seed ^ (seed >> 32)));
    g_disk.okLeft = okBefore;
    g_disk.armed = true;
}

PowerCut::~PowerCut()
{
    g_disk.armed = false;
    g_disk.files.clear();
}

File::~File() { close(); }

File::File(File &&other) noexcept
        : fd_(other.fd_), writable_(other.writable_), network_(other.network_),
          unsynced_(other.unsynced_), path_(std::move(other.path_))
{
    other.fd_ = -1;
    other.writable_ = false;
}

File &File::operator=(File &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        writable_ = other.writable_;
        network_ = other.network_;
        unsynced_ = other.unsynced_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
        other.writable_ = false;
    }
    return *this;
}

void File::open(const QString &path, Mode mode)
{
    close();
    const int flags = (mode == Mode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd;
    do {
        fd = ::open(nativePath(path).constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            throw EngineError(ErrorCode::TableNotFound,
                              QStringLiteral("No existe el fichero \"%1\".").arg(path));
        throw EngineError(
            ErrorCode::FileNoAccess,
            QStringLiteral("No se puede abrir el fichero \"%1\": %2.").arg(path, systemText(err)));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("\"%1\" no es un fichero.").arg(path));
    }
    adopt(fd);
    writable_ = mode == Mode::ReadWrite;
    path_ = path;
    if (g_staleHandles > 0 && !g_replacedAfterOpen.isEmpty() && path == g_replacedAfterOpen) {
        g_replacedAfterOpen.clear();
        (void)std::rename(nativePath(g_replacedBy).constData(), nativePath(path).constData());
    }
}

namespace {
bool writableTo(const QByteArray &path)
{
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return false;
    if (::geteuid() != 0)
        return true;
    struct stat st {};
    return ::stat(path.constData(), &st) != 0 || (st.st_mode & 0222) != 0;
}
} // namespace

bool File::mayWrite(const QString &path)
{
    const QByteArray native = nativePath(path);
    const int slash = int(native.lastIndexOf('/'));
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : native.left(slash);
    return writableTo(native) && writableTo(folder);
}

void File::create(const QString &path)
{
    close();
    int fd;
    do {
        fd = ::open(nativePath(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST)
            throw EngineError(ErrorCode::TableExists,
                              QStringLiteral("El fichero \"%1\" ya existe.").arg(path));
        throw EngineError(
            ErrorCode::FileNoAccess,
            QStringLiteral("No se puede crear el fichero \"%1\": %2.").arg(path, systemText(err)));
    }
    adopt(fd);
    writable_ = true;
    path_ = path;
}

// An NFS client serves reads from its page cache and sizes from its attribute cache for as long
// as it believes them fresh, which it judges by the file's change attribute and timers: a client
// may read bytes or a size that another client, or a process on the server's own disk, has
// changed since, even after taking a lock on another file of the table. Files there are therefore
// read and written past the client's caches: O_DIRECT, which the NFS client takes at any offset
// and length, and sizes asked of the server. Locks are the server's own in any case.
void File::adopt(int fd)
{
    struct statfs fs {};
    network_ = ::fstatfs(fd, &fs) == 0 && quint32(fs.f_type) == fsmagic::kNfs;
    if (network_) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0)
            network_ = false;
    }
    fd_ = fd;
}

void File::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    writable_ = false;
}

bool File::identityAt(const QString &path, bool network, dev_t *device, ino_t *inode, qint64 *size)
{
    const QByteArray name = nativePath(path);
    if (network) {
        // Forced to the server: a name whose cached file is gone there is looked up again.
        struct statx sx {};
        if (::statx(AT_FDCWD, name.constData(), AT_STATX_FORCE_SYNC,
                    STATX_INO | (size ? STATX_SIZE : 0), &sx) != 0)
            return false;
        if (size && !(sx.stx_mask & STATX_SIZE))
            return false;
        *device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        *inode = ino_t(sx.stx_ino);
        if (size)
            *size = qint64(sx.stx_size);
        return true;
    }
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    *device = st.st_dev;
    *inode = st.st_ino;
    if (size)
        *size = st.st_size;
    return true;
}

bool File::statOpen(unsigned int mask, struct statx &sx) const
{
    const int flags = AT_EMPTY_PATH | (network_ ? AT_STATX_FORCE_SYNC : 0);
    return ::statx(fd_, "", flags, mask, &sx) == 0;
}

bool File::identity(dev_t *device, ino_t *inode) const
{
    struct statx sx {};
    if (fd_ < 0 || goneStale(fd_) || !statOpen(STATX_INO, sx))
        return false;
    *device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    *inode = ino_t(sx.stx_ino);
    return true;
}

bool File::stillAtPath() const
{
    struct statx open {};
    if (fd_ < 0 || !statOpen(STATX_INO | STATX_NLINK, open) || open.stx_nlink == 0)
        return false;
    dev_t device = 0;
    ino_t inode = 0;
    return identityAt(path_, network_, &device, &inode) &&
           device == makedev(open.stx_dev_major, open.stx_dev_minor) && inode == open.stx_ino;
}

qint64 File::size() const
{
    const auto fail = [this](int err) {
        return EngineError(ErrorCode::ReadError,
                           QStringLiteral("No se puede leer el tamaño de \"%1\": %2.")
                               .arg(path_, systemText(err)));
    };
    if (fd_ < 0)
        throw fail(EBADF);
    if (goneStale(fd_))
        throw fail(ESTALE);
    if (network_) {
        struct statx sx {};
        if (::statx(fd_, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &sx) == 0)
            return qint64(sx.stx_size);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw fail(errno);
    return st.st_size;
}

qint64 File::read(qint64 offset, char *data, qint64 len) const
{
    const ProgressNote note;
    if (goneStale(fd_))
        throwRead(path_, ESTALE);
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::pread(fd_, data + done, size_t(len - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwRead(path_, errno);
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

qint64 File::read(qint64 offset, const Piece *pieces, int count) const
{
    const ProgressNote note;
    if (goneStale(fd_))
        throwRead(path_, ESTALE);
    constexpr int kMaxPieces = 64;
    qint64 done = 0;
    int first = 0;
    qint64 skip = 0; // bytes of pieces[first] already read
    while (first < count) {
        iovec vec[kMaxPieces];
        int n = 0;
        for (int i = first; i < count && n < kMaxPieces; ++i, ++n) {
            const qint64 from = i == first ? skip : 0;
            vec[n].iov_base = pieces[i].data + from;
            vec[n].iov_len = size_t(pieces[i].len - from);
        }
        const ssize_t got = ::preadv(fd_, vec, n, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwRead(path_, errno);
        }
        if (got == 0)
            break;
        done += got;
        for (qint64 left = got; left > 0 && first < count;) {
            const qint64 rest = pieces[first].len - skip;
            if (left >= rest) {
                left -= rest;
                ++first;
                skip = 0;
            } else {
                skip += left;
                left = 0;
            }
        }
    }
    return done;
}

void File::write(qint64 offset, const char *data, qint64 len)
{
    if (!writable_)
        throw EngineError(
            ErrorCode::WriteError,
            QStringLiteral("El fichero \"%1\" está abierto solo para lectura.").arg(path_));
    if (injectFailure()) {
        if (g_fault.torn && len > 1)
            (void)::pwrite(fd_, data, size_t(len / 2), off_t(offset));
        throwWrite(path_, ENOSPC);
    }
    const ProgressNote note;
    slowDown();
    diskBefore(fd_, path_);
    if (g_disk.armed) // the copy is only for the simulated disk
        diskRecord(path_, DiskOp{false, offset, QByteArray(data, len)});
    unsynced_ = true;
    writeAll(offset, data, len);
}

void File::writeAll(qint64 offset, const char *data, qint64 len)
{
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::pwrite(fd_, data + done, size_t(len - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwWrite(path_, errno);
        }
        done += n;
    }
}

void File::truncate(qint64 size)
{
    if (injectFailure())
        throwWrite(path_, ENOSPC);
    const ProgressNote note;
    slowDown();
    diskBefore(fd_, path_);
    diskRecord(path_, DiskOp{true, size, QByteArray()});
    unsynced_ = true;
    if (::ftruncate(fd_, off_t(size)) != 0)
        throwWrite(path_, errno);
}

namespace {

// With QUANTORIA_DB_NOSYNC set in the environment (the test suite does, to spare the disk) no sync
// reaches the disk.
bool syncSkipped()
{
    static const bool skip = qEnvironmentVariableIsSet("QUANTORIA_DB_NOSYNC");
    return skip;
}

} // namespace

void File::sync()
{
    if (injectFailure())
        throwWrite(path_, EIO);
    const ProgressNote note;
    slowDown();
    diskSync(path_);
    if (!syncSkipped() && ::fdatasync(fd_) != 0)
        throwWrite(path_, errno);
    unsynced_ = false;
}

void File::writeAndSync(qint64 offset, const char *data, qint64 len, bool *written)
{
    // A write with RWF_DSYNC returns once its own bytes (and what reading them needs of the
    // file's size and blocks) are on the disk, as fdatasync would have them: one system call
    // where a commit made two. It pushes nothing else of the file, so it serves only when no
    // other write waits for a sync. A write fault sees the two steps apart.
    const auto inTwoCalls = [&] {
        write(offset, data, len);
        if (written)
            *written = true;
        sync();
    };
#ifdef RWF_DSYNC
    static std::atomic<bool> supported{true};
#else
    constexpr bool supported = false;
#endif
    if (!supported || unsynced_ || !writable_ || network_ || g_fault.armed || len <= 0 ||
        (syncSkipped() && !g_disk.armed)) {
        inTwoCalls();
        return;
    }
    if (written)
        *written = true;
    const ProgressNote note;
    slowDown();
    if (g_disk.armed) {
        // The simulated disk keeps this write through a power cut once the call has returned,
        // and of the file's earlier writes only what it would have kept anyway.
        diskBefore(fd_, path_);
        diskRecord(path_, DiskOp{false, offset, QByteArray(data, len)});
        writeAll(offset, data, len);
        if (g_disk.okLeft-- <= 0)
            cutPower();
        g_disk.files[path_].ops.back().durable = true;
        if (!syncSkipped() && ::fdatasync(fd_) != 0)
            throwWrite(path_, errno);
        return;
    }
#ifdef RWF_DSYNC
    qint64 done = 0;
    while (done < len) {
        struct iovec vec {
            const_cast<char *>(data + done), size_t(len - done)
        };
        const ssize_t n = ::pwritev2(fd_, &vec, 1, off_t(offset + done), RWF_DSYNC);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (done == 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
                supported = false; // a system without the flag: never asked again
                inTwoCalls();
                return;
            }
            unsynced_ = true;
            throwWrite(path_, errno);
        }
        done += n;
    }
#endif
}

} // namespace db
