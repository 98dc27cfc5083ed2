// Which device file each port name of the workstation stands for, and its serial mode string.
//
// Port names are the ones formats and settings hold: "COM1".."COM4" for serial lines and
// "LPT1".."LPT4" for parallel ones, compared ignoring case. By default COM1..COM4 are
// /dev/ttyS0..3 and LPT1..LPT4 /dev/lp0..3; the program INI's section "Puertos" changes a device
// (key "COM1", e.g. "/dev/ttyUSB0" for a USB adapter), adds a name, and holds each serial port's
// mode string (key "COM1:", e.g. "9600,n,8,1"). Only a name in the table opens: a setting never
// reaches an arbitrary file through a name that is not a port.
#pragma once

#include <QMap>
#include <QString>

namespace text {
class IniFile;
}

namespace ports {

struct PortEntry {
    QString device; // an absolute device path
    QString mode; // serial mode string; empty keeps the device's settings
};

class PortTable {
public:
    // The default table: COM1..COM4 and LPT1..LPT4 on their usual devices, no modes.
    PortTable();
    // The default table changed by section "Puertos" of the INI. A device that is not an absolute
    // path is ignored (the name keeps its default, or stays out of the table).
    static PortTable fromIni(const text::IniFile &ini);

    // The entry of a port name (any letter case); empty when the name is not a port here.
    const PortEntry *find(const QString &name) const;
    void set(const QString &name, const PortEntry &entry);

private:
    QMap<QString, PortEntry> entries_; // keyed by the upper-case name
};

// The table of this process (the defaults until setPortTable); the program sets it when it reads
// its INI, tests set their own.
const PortTable &portTable();
void setPortTable(const PortTable &table);

} // namespace ports
