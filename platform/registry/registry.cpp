#include "platform/registry/registry.h"

#include "platform/registry/regfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>

namespace reg {

namespace {

const QString kFileName = QStringLiteral("quantoria/registro.reg");

struct StoreFiles {
    QMutex mutex;
    bool overridden = false;
    QString user;
    QStringList machine;
};

StoreFiles &storeFiles()
{
    static StoreFiles files;
    return files;
}

QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString fold(const QString &s) { return s.toCaseFolded(); }

// A section name "ROOT\a\b" for a key path "a\b" under a root.
QString sectionName(RootKey root, const QString &path)
{
    return path.isEmpty() ? rootKeyName(root) : rootKeyName(root) + QLatin1Char('\\') + path;
}

// The folded section name, with the parts normalised, so that "[HKEY_X\\a\\]" matches "a".
QString foldedSection(const QString &section)
{
    return fold(splitPath(section).join(QLatin1Char('\\')));
}

bool isSameOrBelow(const QString &folded, const QString &foldedKey)
{
    return folded == foldedKey || folded.startsWith(foldedKey + QLatin1Char('\\'));
}

RegSection *findSection(RegFileData &data, const QString &foldedKey)
{
    for (auto &s : data.sections)
        if (foldedSection(s.name) == foldedKey)
            return &s;
    return nullptr;
}

int findValue(const RegSection &s, const QString &name)
{
    const QString f = fold(name);
    for (int i = 0; i < s.values.size(); ++i)
        if (fold(s.values[i].name) == f)
            return i;
    return -1;
}

// Every file of the store, lowest priority first, the user's last.
QList<RegFileData> loadLayers()
{
    QList<RegFileData> layers;
    for (const QString &f : Registry::machineFiles())
        layers.append(readRegFile(f));
    layers.append(readRegFile(Registry::userFile()));
    return layers;
}

// Runs a change on the user's file under its lock and replaces the file when the change says so.
template <typename Change>
bool changeUserFile(Change change)
{
    const QString file = Registry::userFile();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return false;
    RegFileData data = readRegFile(file);
    if (!change(data))
        return false;
    return writeRegFile(file, data);
}

} // namespace

QString rootKeyName(RootKey root)
{
    switch (root) {
    case RootKey::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RootKey::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RootKey::Users: return QStringLiteral("HKEY_USERS");
    }
    return {};
}

Registry::Registry(RootKey root) : root_(root) {}

void Registry::setRootKey(RootKey root)
{
    root_ = root;
    closeKey();
}

QString Registry::resolve(const QString &path) const
{
    QStringList parts = path.startsWith(QLatin1Char('\\')) ? QStringList() : splitPath(current_);
    parts += splitPath(path);
    return parts.join(QLatin1Char('\\'));
}

bool Registry::keyExists(const QString &path) const
{
    const QString key = resolve(path);
    if (key.isEmpty())
        return true;
    const QString folded = fold(sectionName(root_, key));
    for (const auto &layer : loadLayers())
        for (const auto &s : layer.sections)
            if (isSameOrBelow(foldedSection(s.name), folded))
                return true;
    return false;
}

bool Registry::openKey(const QString &path, bool create)
{
    const QString key = resolve(path);
    if (!keyExists(QLatin1Char('\\') + key)) {
        if (!create || key.isEmpty())
            return false;
        const QString section = sectionName(root_, key);
        const bool made = changeUserFile([&](RegFileData &data) {
            if (!findSection(data, foldedSection(section)))
                data.sections.append(RegSection{section, {}});
            return true;
        });
        if (!made)
            return false;
    }
    current_ = key;
    open_ = true;
    readOnly_ = false;
    return true;
}

bool Registry::openKeyReadOnly(const QString &path)
{
    if (!openKey(path, false))
        return false;
    readOnly_ = true;
    return true;
}

void Registry::closeKey()
{
    current_.clear();
    open_ = false;
    readOnly_ = false;
}

bool Registry::deleteKey(const QString &path)
{
    const QString key = resolve(path);
    if (key.isEmpty())
        return false;
    const QString folded = fold(sectionName(root_, key));
    const QList<RegFileData> layers = loadLayers();
    bool found = false;
    for (int i = 0; i < layers.size(); ++i)
        for (const auto &s : layers[i].sections)
            if (isSameOrBelow(foldedSection(s.name), folded)) {
                if (i + 1 < layers.size())
                    return false;   // part of it is machine-wide
                found = true;
            }
    if (!found)
        return false;
    const bool done = changeUserFile([&](RegFileData &data) {
        data.sections.removeIf([&](const RegSection &s) { return isSameOrBelow(foldedSection(s.name), folded); });
        // The parent stays a key of its own even when the deleted key was all that made it exist.
        QStringList parent = splitPath(key);
        parent.removeLast();
        if (!parent.isEmpty()) {
            const QString parentSection = sectionName(root_, parent.join(QLatin1Char('\\')));
            const QString foldedParent = foldedSection(parentSection);
            bool parentLeft = false;
            for (const auto &s : data.sections)
                parentLeft = parentLeft || isSameOrBelow(foldedSection(s.name), foldedParent);
            if (!parentLeft)
                data.sections.append(RegSection{parentSection, {}});
        }
        return true;
    });
    if (done && open_ && isSameOrBelow(fold(current_), fold(key)))
        closeKey();
    return done;
}

QStringList Registry::keyNames() const
{
    const QString base = sectionName(root_, current_);
    const int depth = splitPath(base).size();
    const QString folded = fold(base);
    QStringList names;
    QStringList foldedNames;
    for (const auto &layer : loadLayers())
        for (const auto &s : layer.sections) {
            const QString fs = foldedSection(s.name);
            if (!fs.startsWith(folded + QLatin1Char('\\')))
                continue;
            const QString name = splitPath(s.name).value(depth);
            if (!foldedNames.contains(fold(name))) {
                names.append(name);
                foldedNames.append(fold(name));
            }
        }
    return names;
}

bool Registry::hasSubKeys() const
{
    return !keyNames().isEmpty();
}

namespace {

// The merged values of one key: machine-wide first, the user's overriding them.
QList<RegValue> mergedValues(RootKey root, const QString &key)
{
    const QString folded = fold(sectionName(root, key));
    QList<RegValue> values;
    for (const auto &layer : loadLayers())
        for (const auto &s : layer.sections) {
            if (foldedSection(s.name) != folded)
                continue;
            for (const auto &v : s.values) {
                bool replaced = false;
                for (auto &m : values)
                    if (fold(m.name) == fold(v.name)) {
                        m.text = v.text;
                        m.isInteger = v.isInteger;
                        replaced = true;
                    }
                if (!replaced)
                    values.append(v);
            }
        }
    return values;
}

const RegValue *lookup(const QList<RegValue> &values, const QString &name)
{
    for (const auto &v : values)
        if (fold(v.name) == fold(name))
            return &v;
    return nullptr;
}

} // namespace

QStringList Registry::valueNames() const
{
    QStringList names;
    for (const auto &v : mergedValues(root_, current_))
        names.append(v.name);
    return names;
}

bool Registry::valueExists(const QString &name) const
{
    const auto values = mergedValues(root_, current_);
    return lookup(values, name) != nullptr;
}

QString Registry::readString(const QString &name) const
{
    const auto values = mergedValues(root_, current_);
    const RegValue *v = lookup(values, name);
    return v ? v->text : QString();
}

std::optional<int> Registry::readInteger(const QString &name) const
{
    const auto values = mergedValues(root_, current_);
    const RegValue *v = lookup(values, name);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const int n = v->text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

namespace {

bool writeValue(RootKey root, const QString &key, const QString &name, const QString &text, bool isInteger)
{
    const QString section = sectionName(root, key);
    return changeUserFile([&](RegFileData &data) {
        RegSection *s = findSection(data, foldedSection(section));
        if (!s) {
            data.sections.append(RegSection{section, {}});
            s = &data.sections.last();
        }
        const int i = findValue(*s, name);
        if (i >= 0) {
            s->values[i].text = text;
            s->values[i].isInteger = isInteger;
        } else {
            s->values.append(RegValue{name, text, isInteger});
        }
        return true;
    });
}

} // namespace

bool Registry::writeString(const QString &name, const QString &value)
{
    if (!open_ || readOnly_)
        return false;
    return writeValue(root_, current_, name, value, false);
}

bool Registry::writeInteger(const QString &name, int value)
{
    if (!open_ || readOnly_)
        return false;
    return writeValue(root_, current_, name, QString::number(value), true);
}

bool Registry::deleteValue(const QString &name)
{
    if (!open_ || readOnly_)
        return false;
    const QString section = sectionName(root_, current_);
    for (const QString &f : machineFiles()) {
        RegFileData machine = readRegFile(f);
        if (RegSection *s = findSection(machine, foldedSection(section)); s && findValue(*s, name) >= 0)
            return false;
    }
    return changeUserFile([&](RegFileData &data) {
        RegSection *s = findSection(data, foldedSection(section));
        const int i = s ? findValue(*s, name) : -1;
        if (i < 0)
            return false;
        s->values.removeAt(i);
        return true;
    });
}

QString Registry::userFile()
{
    auto &files = storeFiles();
    QMutexLocker locker(&files.mutex);
    if (files.overridden)
        return files.user;
    const QString folder = qEnvironmentVariable("QUANTORIA_REGISTRO");
    if (!folder.isEmpty())
        return QDir(folder).filePath(QStringLiteral("registro.reg"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(kFileName);
}

QStringList Registry::machineFiles()
{
    auto &files = storeFiles();
    QMutexLocker locker(&files.mutex);
    if (files.overridden)
        return files.machine;
    if (!qEnvironmentVariable("QUANTORIA_REGISTRO").isEmpty())
        return {};
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList result;
    // Listed by falling priority; the store wants the lowest first.
    for (auto it = dirs.crbegin(); it != dirs.crend(); ++it) {
        if (QDir(*it) == QDir(own))
            continue;
        const QString f = QDir(*it).filePath(kFileName);
        if (QFileInfo::exists(f))
            result.append(f);
    }
    return result;
}

void Registry::setStoreFiles(const QString &userFile, const QStringList &machineFiles)
{
    auto &files = storeFiles();
    QMutexLocker locker(&files.mutex);
    files.overridden = !userFile.isEmpty();
    files.user = userFile;
    files.machine = machineFiles;
}

} // namespace reg
