// A device file opened for raw output: a serial line, a parallel port or anything the port table
// names, written without blocking the caller.
//
// The device is opened for writing without becoming the process's controlling terminal and
// without blocking. On a terminal device output processing is switched off, so the bytes reach
// the wire exactly as given (no line-feed translation); its other settings stay unless a serial
// mode is applied. write() hands over what the device takes at once and says how much that was;
// waitWritable() waits for room. The caller decides what to do while a device takes nothing.
#pragma once

#include "platform/ports/serialmode.h"

#include <QByteArray>
#include <QString>

namespace ports {

class RawPort {
public:
    RawPort() = default;
    ~RawPort() { close(); }
    RawPort(const RawPort &) = delete;
    RawPort &operator=(const RawPort &) = delete;

    // Opens an existing device for writing. False with the reason in Spanish in *error (the
    // device does not exist, no permission, busy, not responding).
    bool open(const QString &device, QString *error = nullptr);
    // Applies a serial mode (serialmode.h). REQUIRES: isOpen().
    bool configure(const SerialMode &mode, QString *error = nullptr);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int handle() const { return fd_; }

    // Writes as much of `bytes` as the device takes now: the count written (0 when it takes
    // nothing at present), or −1 when the device reports a fault (unplugged, off line).
    qint64 write(QByteArrayView bytes);
    // Waits up to `ms` milliseconds for the device to take data; true when it would.
    bool waitWritable(int ms);

private:
    int fd_ = -1;
};

} // namespace ports
