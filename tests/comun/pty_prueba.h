// A pseudo-terminal pair standing for a serial or parallel device in the port tests: the program
// writes to the terminal side by its path, the test reads what arrived on the other side. The
// test holds the terminal side open too, so its settings can be read and nothing is lost when the
// program closes it.
#pragma once

#include "platform/ports/porttable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace pruebas {

class ParPty {
public:
    ParPty()
    {
        char nombre[128] = {};
        if (openpty(&maestro_, &esclavo_, nombre, nullptr, nullptr) != 0)
            return;
        ruta_ = QString::fromLocal8Bit(nombre);
        fcntl(maestro_, F_SETFL, fcntl(maestro_, F_GETFL) | O_NONBLOCK);
        termios t{};
        tcgetattr(esclavo_, &t);
        cfmakeraw(&t);
        t.c_oflag |= OPOST | ONLCR; // as a fresh serial line: the port must switch it off
        tcsetattr(esclavo_, TCSANOW, &t);
    }
    ~ParPty()
    {
        if (maestro_ >= 0)
            close(maestro_);
        if (esclavo_ >= 0)
            close(esclavo_);
    }
    ParPty(const ParPty &) = delete;
    ParPty &operator=(const ParPty &) = delete;

    bool valido() const { return maestro_ >= 0; }
    const QString &ruta() const { return ruta_; }

    // What arrived, read until nothing more comes for `quietoMs`.
    QByteArray Leer(int quietoMs = 100)
    {
        QByteArray todo;
        char bloque[4096];
        for (;;) {
            pollfd p{maestro_, POLLIN, 0};
            if (poll(&p, 1, quietoMs) <= 0)
                break;
            const ssize_t n = read(maestro_, bloque, sizeof bloque);
            if (n <= 0)
                break;
            todo.append(bloque, n);
        }
        return todo;
    }

    termios Ajustes() const
    {
        termios t{};
        tcgetattr(esclavo_, &t);
        return t;
    }
    void FijarVelocidad(speed_t velocidad)
    {
        termios t = Ajustes();
        cfsetispeed(&t, velocidad);
        cfsetospeed(&t, velocidad);
        tcsetattr(esclavo_, TCSANOW, &t);
    }

private:
    int maestro_ = -1;
    int esclavo_ = -1;
    QString ruta_;
};

// The process's port table for a scope, put back at its end.
class TablaPuertosDePrueba {
public:
    TablaPuertosDePrueba() : anterior_(ports::portTable()) {}
    ~TablaPuertosDePrueba() { ports::setPortTable(anterior_); }
    TablaPuertosDePrueba(const TablaPuertosDePrueba &) = delete;
    TablaPuertosDePrueba &operator=(const TablaPuertosDePrueba &) = delete;

    void Asignar(const QString &nombre, const QString &dispositivo, const QString &modo = {})
    {
        ports::PortTable t = ports::portTable();
        t.set(nombre, ports::PortEntry{dispositivo, modo});
        ports::setPortTable(t);
    }

private:
    ports::PortTable anterior_;
};

} // namespace pruebas
