#include "platform/db/locking.h"

#include "platform/db/error.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace db::locking {
namespace {

int g_writeWaitMs = 15000;

int setLock(int fd, qint64 start, qint64 len, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(len);
    fl.l_pid = 0; // required by open-file-description locks
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

} // namespace

bool tryLock(int fd, qint64 start, qint64 len, Kind kind, const QString &path)
{
    const int err = setLock(fd, start, len, kind == Kind::Exclusive ? F_WRLCK : F_RDLCK);
    if (err == 0)
        return true;
    if (err == EAGAIN || err == EACCES)
        return false;
    throw EngineError(
        ErrorCode::FileNoAccess,
        QStringLiteral(
            "No se puede bloquear \"%1\" (%2): la carpeta compartida no admite bloqueos.")
            .arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

bool lockWithin(int fd, qint64 start, qint64 len, Kind kind, int timeoutMs, const QString &path)
{
    if (tryLock(fd, start, len, kind, path))
        return true;
    QElapsedTimer clock;
    clock.start();
    unsigned long pauseUs = 50;
    while (clock.elapsed() < timeoutMs) {
        QThread::usleep(pauseUs);
        pauseUs = qMin<unsigned long>(pauseUs * 2, 5000);
        if (tryLock(fd, start, len, kind, path))
            return true;
    }
    return false;
}

void unlock(int fd, qint64 start, qint64 len)
{
    if (fd >= 0)
        (void)setLock(fd, start, len, F_UNLCK);
}

int writeWaitMs() { return g_writeWaitMs; }

void setWriteWaitMs(int ms) { g_writeWaitMs = ms; }

} // namespace db::locking
