// Serial line settings written as a mode string ("9600,n,8,1"), and their application to a
// terminal device.
//
// The mode string is the one the suite's settings have always used for a serial port: speed,
// parity, data bits and stop bits separated by commas, optionally followed by the handshake
// ("x" XON/XOFF, "p" hardware). Old two-digit speeds are understood (96 for 9600, 19 for 19200),
// and so is the keyword form "baud=9600 parity=n data=8 stop=1". Missing trailing parts keep the
// device's own values.
#pragma once

#include <QString>

#include <optional>

namespace ports {

struct SerialMode {
    int baud = 0; // bits per second; 0 keeps the device's
    char parity = 0; // 'n', 'e', 'o', 'm', 's'; 0 keeps the device's
    int dataBits = 0; // 5..8; 0 keeps the device's
    int stopBits = 0; // 1 or 2; 0 keeps the device's
    char handshake = 0; // 'x' XON/XOFF, 'p' hardware, 0 none
};

// The settings of a mode string; empty with the reason in Spanish in *error when a part is not
// understood ("la velocidad 9601 no es válida").
std::optional<SerialMode> parseSerialMode(const QString &text, QString *error = nullptr);

// Applies the settings to the open terminal device `fd` and checks that the device took them.
// False with the reason in Spanish in *error when the device is not a serial line or refuses a
// setting (its speed, its data bits).
bool applySerialMode(int fd, const SerialMode &mode, QString *error = nullptr);

} // namespace ports
