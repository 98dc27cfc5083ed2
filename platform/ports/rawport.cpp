#include "platform/ports/rawport.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ports {

namespace {

QString reason(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
        return QStringLiteral("el dispositivo no existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para usar el dispositivo");
    case EBUSY:
        return QStringLiteral("el dispositivo está ocupado");
    case ENXIO:
    case EIO:
        return QStringLiteral("el dispositivo no responde");
    case EISDIR:
        return QStringLiteral("es una carpeta, no un dispositivo");
    default:
        return QStringLiteral("error %1 del sistema").arg(error);
    }
}

} // namespace

bool RawPort::open(const QString &device, QString *error)
{
    close();
    const QByteArray path = QFile::encodeName(device);
    // O_CREAT is never given: only an existing device opens.
    int fd;
    do
        fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error)
            *error = reason(errno);
        return false;
    }
    termios t{};
    if (isatty(fd) && tcgetattr(fd, &t) == 0) {
        t.c_oflag &= ~OPOST;
        tcsetattr(fd, TCSANOW, &t);
    }
    fd_ = fd;
    return true;
}

bool RawPort::configure(const SerialMode &mode, QString *error)
{
    return applySerialMode(fd_, mode, error);
}

void RawPort::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

qint64 RawPort::write(QByteArrayView bytes)
{
    if (fd_ < 0)
        return -1;
    if (bytes.isEmpty())
        return 0;
    ssize_t n;
    do
        n = ::write(fd_, bytes.data(), size_t(bytes.size()));
    while (n < 0 && errno == EINTR);
    if (n >= 0)
        return n;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

bool RawPort::waitWritable(int ms)
{
    if (fd_ < 0)
        return false;
    pollfd p{fd_, POLLOUT, 0};
    int r;
    do
        r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
}

} // namespace ports
