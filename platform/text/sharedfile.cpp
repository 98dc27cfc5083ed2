/*
 * Reads small settings files whole and replaces them so that other processes see either the old or
 * the new content. A writer constructs a FileReplaceLock, checks that it is locked, reads, calls
 * replace and lets the destructor release it. The lock sits on a separate ".lock" file, because
 * replace renames a new file over the target and a lock on the target itself would stay with the
 * old one. readWholeFile takes no lock. Failures come back as Spanish messages that carry the path
 * the caller gave.
 */
#include "platform/text/sharedfile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {
namespace {

// Number of bytes after which replace() pretends the disk is full; negative means off. Set through
// testing::failFileWritesAfter.
qint64 g_failAfter = -1;

// Settings files are small; anything larger is not one and is not loaded into memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString readError(const QString &path, const QString &reason)
{
    return QStringLiteral("No se puede leer el fichero %1: %2").arg(path, reason);
}

QString writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("No se puede escribir el fichero %1: %2").arg(path, reason);
}

// The file a path names once its symbolic links are followed, so that replacing it leaves the
// link in place; the path itself when the links go round in circles.
QString followLinks(const QString &path)
{
    // Because the lock name is built from the result, processes that reach one file through
    // different links share one lock. A link to a missing file is followed as well, so the file is
    // then created at the link's target.
    QFileInfo info(path);
    for (int depth = 0; depth < 40; ++depth) {
        if (!info.isSymLink())
            return info.filePath();
        info.setFile(info.symLinkTarget());
    }
    return path;
}

// 0 when taken, EWOULDBLOCK when another holds it, else the error.
int tryExclusive(int fd)
{
    // The zeroed structure matters: F_OFD_SETLK requires l_pid to be 0. Start 0 with length 0
    // covers the whole file.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return 0;
    // POSIX allows either code when another holder has the lock.
    if (errno == EAGAIN || errno == EACCES)
        return EWOULDBLOCK;
    if (errno != EINVAL)
        return errno;
    // A kernel or file system without open-file-description locks: whole-file locks instead.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// write() may take fewer bytes than asked, so it goes on from where the last call stopped. *err is
// set only on failure.
bool writeAll(int fd, const char *data, qint64 size, int *err)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

namespace testing {
void failFileWritesAfter(qint64 bytes) { g_failAfter = bytes; }
} // namespace testing

QString systemReason(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("no queda espacio en el disco");
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para hacerlo");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    // Callers reach this when creating or renaming a file, where ENOENT points to the folder;
    // readWholeFile handles a missing file before asking for a reason.
    case ENOENT:
        return QStringLiteral("la carpeta no existe");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("en su lugar hay una carpeta");
    case EFBIG:
        return QStringLiteral("el fichero supera el tamaño máximo permitido");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados ficheros abiertos");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

FileRead readWholeFile(const QString &path)
{
    FileRead result;
    // Non-blocking, so that a pipe in the file's place is refused instead of waited on.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file is no error: the result goes back in its initial state with no message.
        if (errno != ENOENT) {
            result.state = FileRead::Failed;
            result.error = readError(path, systemReason(errno));
        }
        return result;
    }
    // The reason is worked out before the call, so close() cannot disturb the errno it comes from.
    auto fail = [&](const QString &reason) {
        ::close(fd);
        result.state = FileRead::Failed;
        result.bytes.clear();
        result.error = readError(path, reason);
        return result;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(systemReason(errno));
    if (S_ISDIR(st.st_mode))
        return fail(systemReason(EISDIR));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("no es un fichero normal"));
    // Exactly 64 MiB, 67108864 bytes, is still accepted.
    if (st.st_size > kMaxFileSize)
        return fail(QStringLiteral("es demasiado grande para un fichero de configuración"));
    result.bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(systemReason(errno));
        }
        if (n == 0)
            break;
        // Checked again because the file may grow after fstat gave its size.
        if (result.bytes.size() + n > kMaxFileSize)
            return fail(QStringLiteral("es demasiado grande para un fichero de configuración"));
        result.bytes.append(buffer, n);
    }
    ::close(fd);
    result.state = FileRead::Read;
    return result;
}

// lockPath_ is built from target_, so the class must declare target_ before it. After construction
// either fd_ holds the lock or error_ tells why not.
FileReplaceLock::FileReplaceLock(const QString &path, int timeoutMs)
        : path_(path), target_(followLinks(path)), lockPath_(target_ + QStringLiteral(".lock"))
{
    // One deadline covers all rounds of the loop below; with a timeout of 0 the lock is still
    // tried once.
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray lockName = native(lockPath_);
    for (;;) {
        const int fd =
            ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            error_ = writeError(path_, systemReason(errno));
            return;
        }
        int err;
        unsigned long pauseUs = 50;
        // The pause doubles from 50 microseconds up to a ceiling of 5000: 50, 100, 200 and so on
        // to 3200, then 5000. Short waits end quickly and long ones cost little processor time.
        while ((err = tryExclusive(fd)) == EWOULDBLOCK && !deadline.hasExpired()) {
            QThread::usleep(pauseUs);
            pauseUs = qMin<unsigned long>(pauseUs * 2, 5000);
        }
        if (err != 0) {
            ::close(fd);
            error_ = writeError(
                path_, err == EWOULDBLOCK
                           ? QStringLiteral("otro proceso lo está guardando y no termina")
                           : QStringLiteral("no se puede bloquear (%1)").arg(systemReason(err)));
            return;
        }
        // The previous holder removes the lock file as it lets go: a lock taken on a removed
        // file holds nothing, so the file now at the name is locked instead.
        struct stat held {
        }, named{};
        // Device and inode together identify a file. If they differ, or the name is gone, the loop
        // opens the name again.
        if (::fstat(fd, &held) == 0 && ::stat(lockName.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

// The name is removed while the lock is still held. Closing first would let another process lock
// this file and then lose its name to the unlink.
FileReplaceLock::~FileReplaceLock()
{
    if (fd_ < 0)
        return;
    ::unlink(native(lockPath_).constData());
    ::close(fd_);
}

FileRead FileReplaceLock::read() const
{
    FileRead result = readWholeFile(target_);
    // The read uses the resolved target, but the message should show the path the caller knows.
    if (result.state == FileRead::Failed)
        result.error.replace(target_, path_);
    return result;
}

// Writes a temporary file beside the target and renames it over the target; until the rename the
// old content stays untouched. On failure *error is written, so it must point to a string.
bool FileReplaceLock::replace(const QByteArray &bytes, QString *error)
{
    Q_ASSERT(isLocked());
    // One temporary name per file is enough: only the lock's holder writes it, and a copy left
    // by a holder that died is simply written over.
    const QByteArray temp = native(target_ + QStringLiteral(".tmp"));
    // The error number comes in as an argument because close() and unlink() may change errno. fd
    // is -1 when there is nothing to close.
    auto fail = [&](int err, int fd) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        *error = writeError(path_, systemReason(err));
        return false;
    };
    ::unlink(temp.constData());
    // O_EXCL demands a new file, so nothing is written through a link or into a file that appeared
    // at this name after the unlink.
    const int fd =
        ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errno, -1);
    // The rename brings in a new file, so the old one's permission bits are copied first;
    // otherwise a save would reset them to the umask default.
    struct stat old {};
    if (::stat(native(target_).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    int err = 0;
    qint64 size = bytes.size();
    // With a limit of 10 and 100 bytes to write, 10 are written and the call then fails as if the
    // disk were full. Contents no longer than the limit are written normally.
    if (g_failAfter >= 0 && g_failAfter < size) {
        if (!writeAll(fd, bytes.constData(), g_failAfter, &err))
            return fail(err, fd);
        return fail(ENOSPC, fd);
    }
    if (!writeAll(fd, bytes.constData(), size, &err))
        return fail(err, fd);
    // The data must reach the disk before the rename, or a crash could leave the name on a file
    // with missing content.
    if (::fsync(fd) != 0)
        return fail(errno, fd);
    // Some file systems report a write error only here. The descriptor is given up even then, so
    // fail gets -1.
    if (::close(fd) != 0)
        return fail(errno, -1);
    // Both names are in the same folder, so the rename swaps the file in one step.
    if (::rename(temp.constData(), native(target_).constData()) != 0)
        return fail(errno, -1);
    return true;
}

} // namespace text
