#include "platform/ports/serialmode.h"

#include <QStringList>

#include <termios.h>

namespace ports {

namespace {

struct Speed {
    int baud;
    speed_t code;
};

constexpr Speed kSpeeds[] = {
    {110, B110},     {150, B150},       {300, B300},       {600, B600},     {1200, B1200},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// The two-digit speeds of the old mode syntax.
int longSpeed(int baud)
{
    switch (baud) {
    case 11:
        return 110;
    case 15:
        return 150;
    case 30:
        return 300;
    case 60:
        return 600;
    case 12:
        return 1200;
    case 24:
        return 2400;
    case 48:
        return 4800;
    case 96:
        return 9600;
    case 19:
        return 19200;
    default:
        return baud;
    }
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

std::optional<SerialMode> parseSerialMode(const QString &text, QString *error)
{
    SerialMode mode;
    QString baud, parity, data, stop, handshake;
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char('='))) {
        for (const QString &part : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = part.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            const QString value = part.section(QLatin1Char('='), 1).trimmed();
            if (key == QLatin1String("baud"))
                baud = value;
            else if (key == QLatin1String("parity"))
                parity = value;
            else if (key == QLatin1String("data"))
                data = value;
            else if (key == QLatin1String("stop"))
                stop = value;
            else if (key == QLatin1String("xon"))
                handshake = value.toLower() == QLatin1String("on") ? QStringLiteral("x") : "";
            else {
                fail(error, QStringLiteral("no se reconoce «%1»").arg(part));
                return std::nullopt;
            }
        }
    } else {
        const QStringList parts = t.split(QLatin1Char(','));
        if (parts.size() > 5) {
            fail(error, QStringLiteral("sobran partes en «%1»").arg(t));
            return std::nullopt;
        }
        QString *destinos[] = {&baud, &parity, &data, &stop, &handshake};
        for (int i = 0; i < parts.size(); ++i)
            *destinos[i] = parts[i].trimmed();
    }
    if (!baud.isEmpty()) {
        bool ok = false;
        const int b = longSpeed(baud.toInt(&ok));
        bool known = false;
        for (const Speed &s : kSpeeds)
            known = known || s.baud == b;
        if (!ok || !known) {
            fail(error, QStringLiteral("la velocidad %1 no es válida").arg(baud));
            return std::nullopt;
        }
        mode.baud = b;
    }
    if (!parity.isEmpty()) {
        const QString p = parity.toLower();
        if (p.size() != 1 || !QStringLiteral("neoms").contains(p)) {
            fail(error, QStringLiteral("la paridad %1 no es válida").arg(parity));
            return std::nullopt;
        }
        mode.parity = p[0].toLatin1();
    }
    if (!data.isEmpty()) {
        bool ok = false;
        const int d = data.toInt(&ok);
        if (!ok || d < 5 || d > 8) {
            fail(error, QStringLiteral("los bits de datos %1 no son válidos").arg(data));
            return std::nullopt;
        }
        mode.dataBits = d;
    }
    if (!stop.isEmpty()) {
        if (stop == QLatin1String("1"))
            mode.stopBits = 1;
        else if (stop == QLatin1String("2") || stop == QLatin1String("1.5"))
            mode.stopBits = 2; // a serial line of this system has no one and a half
        else {
            fail(error, QStringLiteral("los bits de parada %1 no son válidos").arg(stop));
            return std::nullopt;
        }
    }
    if (!handshake.isEmpty()) {
        const QString h = handshake.toLower();
        if (h != QLatin1String("x") && h != QLatin1String("p")) {
            fail(error, QStringLiteral("el control de flujo %1 no es válido").arg(handshake));
            return std::nullopt;
        }
        mode.handshake = h[0].toLatin1();
    }
    return mode;
}

bool applySerialMode(int fd, const SerialMode &mode, QString *error)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return fail(error, QStringLiteral("el dispositivo no es un puerto serie"));
    if (mode.baud) {
        for (const Speed &s : kSpeeds)
            if (s.baud == mode.baud) {
                cfsetispeed(&t, s.code);
                cfsetospeed(&t, s.code);
            }
    }
    if (mode.parity) {
        t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
        switch (mode.parity) {
        case 'e':
            t.c_cflag |= PARENB;
            break;
        case 'o':
            t.c_cflag |= PARENB | PARODD;
            break;
        case 'm':
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case 's':
            t.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
        }
    }
    if (mode.dataBits) {
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[mode.dataBits - 5];
    }
    if (mode.stopBits)
        t.c_cflag = mode.stopBits == 2 ? (t.c_cflag | CSTOPB) : (t.c_cflag & ~CSTOPB);
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF);
    if (mode.handshake == 'x')
        t.c_iflag |= IXON | IXOFF;
    else if (mode.handshake == 'p')
        t.c_cflag |= CRTSCTS;
    t.c_cflag |= CLOCAL;
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return fail(error, QStringLiteral("el dispositivo rechaza la configuración"));
    // tcsetattr succeeds when any one change took: read back what the device kept.
    termios kept{};
    if (tcgetattr(fd, &kept) != 0 || (mode.baud && cfgetospeed(&kept) != cfgetospeed(&t)) ||
        (kept.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD)) !=
            (t.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD)))
        return fail(error, QStringLiteral("el dispositivo no admite esa configuración"));
    return true;
}

} // namespace ports
