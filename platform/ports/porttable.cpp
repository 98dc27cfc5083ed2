#include "platform/ports/porttable.h"

#include "platform/text/inifile.h"

#include <QDir>

namespace ports {

namespace {

const QString kSection = QStringLiteral("Puertos");

PortTable &current()
{
    static PortTable table;
    return table;
}

} // namespace

PortTable::PortTable()
{
    for (int i = 1; i <= 4; ++i) {
        entries_.insert(QStringLiteral("COM%1").arg(i),
                        PortEntry{QStringLiteral("/dev/ttyS%1").arg(i - 1), QString()});
        entries_.insert(QStringLiteral("LPT%1").arg(i),
                        PortEntry{QStringLiteral("/dev/lp%1").arg(i - 1), QString()});
    }
}

PortTable PortTable::fromIni(const text::IniFile &ini)
{
    PortTable table;
    for (const QString &key : ini.readSection(kSection)) {
        if (key.endsWith(QLatin1Char(':')))
            continue;
        const QString device = ini.readString(kSection, key);
        if (!QDir::isAbsolutePath(device) || key.trimmed().isEmpty())
            continue;
        table.set(key.trimmed(), PortEntry{device, QString()});
    }
    for (const QString &key : ini.readSection(kSection)) {
        if (!key.endsWith(QLatin1Char(':')))
            continue;
        const QString name = key.chopped(1).trimmed().toUpper();
        auto it = table.entries_.find(name);
        if (it != table.entries_.end())
            it->mode = ini.readString(kSection, key);
    }
    return table;
}

const PortEntry *PortTable::find(const QString &name) const
{
    auto it = entries_.constFind(name.trimmed().toUpper());
    return it == entries_.constEnd() ? nullptr : &*it;
}

void PortTable::set(const QString &name, const PortEntry &entry)
{
    entries_.insert(name.trimmed().toUpper(), entry);
}

const PortTable &portTable() { return current(); }

void setPortTable(const PortTable &table) { current() = table; }

} // namespace ports
