#include "platform/db/file.h"

#include "platform/db/error.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void throwWrite(const QString &path, int err)
{
    if (err == ENOSPC || err == EDQUOT)
        throw EngineError(ErrorCode::WriteError,
                          QStringLiteral("No queda espacio en el disco para escribir en \"%1\".").arg(path));
    throw EngineError(ErrorCode::WriteError,
                      QStringLiteral("Error al escribir en \"%1\": %2.").arg(path, systemText(err)));
}

} // namespace

WriteFault::WriteFault(int okBefore, Kind kind, bool failOnce)
{
    g_fault = FaultState{true, okBefore, kind == Kind::Torn, kind == Kind::Crash, failOnce, 0};
}

WriteFault::~WriteFault()
{
    g_fault = FaultState{};
}

int WriteFault::failures() const
{
    return g_fault.failures;
}

File::~File()
{
    close();
}

File::File(File &&other) noexcept
    : fd_(other.fd_), writable_(other.writable_), path_(std::move(other.path_))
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
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No se puede abrir el fichero \"%1\": %2.").arg(path, systemText(err)));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("\"%1\" no es un fichero.").arg(path));
    }
    fd_ = fd;
    writable_ = mode == Mode::ReadWrite;
    path_ = path;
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
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No se puede crear el fichero \"%1\": %2.").arg(path, systemText(err)));
    }
    fd_ = fd;
    writable_ = true;
    path_ = path;
}

void File::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    writable_ = false;
}

qint64 File::size() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        throw EngineError(ErrorCode::ReadError,
                          QStringLiteral("No se puede leer el tamaño de \"%1\".").arg(path_));
    return st.st_size;
}

qint64 File::read(qint64 offset, char *data, qint64 len) const
{
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::pread(fd_, data + done, size_t(len - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EngineError(ErrorCode::ReadError,
                              QStringLiteral("Error al leer \"%1\": %2.").arg(path_, systemText(errno)));
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void File::write(qint64 offset, const char *data, qint64 len)
{
    if (!writable_)
        throw EngineError(ErrorCode::WriteError,
                          QStringLiteral("El fichero \"%1\" está abierto solo para lectura.").arg(path_));
    if (injectFailure()) {
        if (g_fault.torn && len > 1)
            (void)::pwrite(fd_, data, size_t(len / 2), off_t(offset));
        throwWrite(path_, ENOSPC);
    }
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
    if (::ftruncate(fd_, off_t(size)) != 0)
        throwWrite(path_, errno);
}

void File::sync()
{
    if (injectFailure())
        throwWrite(path_, EIO);
    static const bool skip = qEnvironmentVariableIsSet("QUANTORIA_DB_NOSYNC");
    if (!skip && ::fdatasync(fd_) != 0)
        throwWrite(path_, errno);
}

} // namespace db
