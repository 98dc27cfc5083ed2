/*
 * Each registry query reads the store files afresh, so a handle holds only its root, its current
 * path, its open and read-only flags and the last error. Reads merge the documents from
 * loadLayers(), the user's last; writes go through changeUserFile(), which rereads the user's file
 * under a lock, runs a small change on the parsed document and replaces the file when needed.
 * userFile() and machineFiles() choose the files from process-wide settings guarded by a mutex, or
 * else from the environment. Values are written only after a key has been opened for writing,
 * while reads without an open key look at the root.
 */
#include "platform/registry/registry.h"

#include "platform/registry/regfile.h"
#include "platform/text/sharedfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

namespace reg {

namespace {

// Relative to a configuration folder. A folder named by QUANTORIA_REGISTRO holds "registro.reg"
// directly, without the subfolder.
const QString kFileName = QStringLiteral("quantoria/registro.reg");

// Process-wide choice of files; the mutex guards the other fields. writeFile, when set, wins over
// everything else, and user and machine count only while overridden is true.
struct StoreFiles {
    QMutex mutex;
    bool overridden = false;
    QString writeFile; // the installer's target instead of the user's file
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
    // Leading, trailing and doubled separators vanish: "\a\\b\" gives "a" and "b".
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString fold(const QString &s) { return s.toCaseFolded(); }

// A section name "ROOT\a\b" for a key path "a\b" under a root.
QString sectionName(RootKey root, const QString &path)
{
    return path.isEmpty() ? rootKeyName(root) : rootKeyName(root) + QLatin1Char('\\') + path;
}

// Both arguments must already be folded. The added separator keeps a mere common prefix from
// matching: "root\ab" is not below "root\a".
bool isSameOrBelow(const QString &folded, const QString &foldedKey)
{
    return folded == foldedKey || folded.startsWith(foldedKey + QLatin1Char('\\'));
}

// A key exists as soon as a deeper one has a header: "[ROOT\a\b]" alone makes "ROOT\a" exist too.
bool hasKeyOrBelow(const RegDocument &doc, const QString &foldedKey)
{
    for (const QString &key : doc.keys())
        if (isSameOrBelow(foldKey(key), foldedKey))
            return true;
    return false;
}

// Every file of the store, lowest priority first, the user's last. A file that cannot be read
// reads as empty here; writes refuse it (changeUserFile).
QList<RegDocument> loadLayers()
{
    // The user's layer is appended even when its file is missing, so the list is never empty and
    // its last entry is the user's; deleteKey() relies on both.
    QList<RegDocument> layers;
    for (const QString &f : Registry::machineFiles())
        layers.append(readRegFile(f).document);
    layers.append(readRegFile(Registry::userFile()).document);
    return layers;
}

// Runs a change on the user's file under its lock and replaces the file when the change says so.
// A file that exists but cannot be read, or whose reading lost text, is never replaced: the
// change is refused with `error` naming the file.
template <typename Change>
bool changeUserFile(QString &error, Change change)
{
    error.clear();
    const QString file = Registry::userFile();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        error =
            QStringLiteral("No se puede escribir el fichero %1: no se puede crear la carpeta %2")
                .arg(file, folder);
        return false;
    }
    text::FileReplaceLock lock(file);
    if (!lock.isLocked()) {
        error = lock.errorString();
        return false;
    }
    // Reading happens under the same lock as the replacement, so a change made by another process
    // since an earlier loadLayers() is kept rather than overwritten.
    const text::FileRead read = lock.read();
    if (read.state == text::FileRead::Failed) {
        error = read.error;
        return false;
    }
    RegDocument doc = RegDocument::fromBytes(read.bytes);
    if (doc.lostText()) {
        error = QStringLiteral(
                    "No se puede escribir el fichero %1: parte de su texto no se ha podido leer "
                    "(UTF-16 dañado) y se perdería")
                    .arg(file);
        return false;
    }
    // A change that returns false had nothing to do: the file stays as it is and the error stays
    // empty, which tells this case from a failure on the file.
    if (!change(doc))
        return false;
    const QByteArray bytes = doc.toBytes();
    // Identical bytes need no rewrite. The state is tested as well because a file that was not
    // read has no contents on disk to match, so it goes on to replace().
    if (read.state == text::FileRead::Read && bytes == read.bytes)
        return true;
    return lock.replace(bytes, &error);
}

} // namespace

QString rootKeyName(RootKey root)
{
    switch (root) {
    case RootKey::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RootKey::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RootKey::Users:
        return QStringLiteral("HKEY_USERS");
    }
    return {};
}

Registry::Registry(RootKey root) : root_(root) {}

void Registry::setRootKey(RootKey root)
{
    // The current path is relative to the root, so it would name an unrelated key under the new
    // one.
    root_ = root;
    closeKey();
}

QString Registry::resolve(const QString &path) const
{
    // With "a\b" open, "c" resolves to "a\b\c", "\c" to "c" and an empty path to "a\b" itself.
    QStringList parts = path.startsWith(QLatin1Char('\\')) ? QStringList() : splitPath(current_);
    parts += splitPath(path);
    return parts.join(QLatin1Char('\\'));
}

bool Registry::keyExists(const QString &path) const
{
    const QString key = resolve(path);
    // The root exists even when no file mentions it.
    if (key.isEmpty())
        return true;
    const QString folded = foldKey(sectionName(root_, key));
    for (const RegDocument &layer : loadLayers())
        if (hasKeyOrBelow(layer, folded))
            return true;
    return false;
}

bool Registry::openKey(const QString &path, bool create)
{
    error_.clear();
    const QString key = resolve(path);
    // The key is already resolved. The leading separator stops keyExists() from adding the current
    // path again: with "a" open, "b" would otherwise be looked up as "a\a\b".
    if (!keyExists(QLatin1Char('\\') + key)) {
        if (!create || key.isEmpty())
            return false;
        const QString section = sectionName(root_, key);
        const bool made = changeUserFile(error_, [&](RegDocument &doc) {
            doc.addKey(section);
            return true;
        });
        if (!made)
            return false;
    }
    // The handle changes only here, so a failed open leaves it on its former key with its former
    // access.
    current_ = key;
    open_ = true;
    readOnly_ = false;
    return true;
}

bool Registry::openKeyReadOnly(const QString &path)
{
    if (!openKey(path, false))
        return false;
    // Set after openKey(), which clears the flag on success.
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
    error_.clear();
    const QString key = resolve(path);
    if (key.isEmpty())
        return false;
    const QString folded = foldKey(sectionName(root_, key));
    const QList<RegDocument> layers = loadLayers();
    // The bound leaves out the last layer, the user's, which is the only one that may be changed.
    for (int i = 0; i + 1 < layers.size(); ++i)
        if (hasKeyOrBelow(layers[i], folded))
            return false; // part of it is machine-wide
    if (!hasKeyOrBelow(layers.last(), folded))
        return false;
    // The check above ran without the lock; removeTree() decides again on the contents read under
    // it, as another process may have removed the key meanwhile.
    const bool done = changeUserFile(error_, [&](RegDocument &doc) {
        if (!doc.removeTree(folded))
            return false;
        // The parent stays a key of its own even when the deleted key was all that made it exist.
        QStringList parent = splitPath(key);
        // The key is not empty here, so there is a part to remove. For "a\b" the parent "a" gets a
        // header if nothing else under it is left; a key directly below the root has no parent to
        // keep.
        parent.removeLast();
        if (!parent.isEmpty()) {
            const QString parentSection = sectionName(root_, parent.join(QLatin1Char('\\')));
            if (!hasKeyOrBelow(doc, foldKey(parentSection)))
                doc.addKey(parentSection);
        }
        return true;
    });
    // Deleting "a" also closes a handle standing on "a\b", whose key is gone, but not one on "ab".
    if (done && open_ && isSameOrBelow(fold(current_), fold(key)))
        closeKey();
    return done;
}

QStringList Registry::keyNames() const
{
    const QString base = sectionName(root_, current_);
    // The number of parts in the base is the index of the child's name: for the base
    // "HKEY_USERS\a" it is 2, and the header "HKEY_USERS\a\b\c" yields "b".
    const int depth = splitPath(base).size();
    const QString below = foldKey(base) + QLatin1Char('\\');
    QStringList names;
    QSet<QString> seen;
    for (const RegDocument &layer : loadLayers())
        for (const QString &key : layer.keys()) {
            if (!foldKey(key).startsWith(below))
                continue;
            const QString name = splitPath(key).value(depth);
            // An unchanged size after the insert means the name was seen before in some letter
            // case, so the first spelling met, from the lowest layer, is the one listed.
            const qsizetype before = seen.size();
            seen.insert(fold(name));
            if (seen.size() != before)
                names.append(name);
        }
    return names;
}

bool Registry::hasSubKeys() const { return !keyNames().isEmpty(); }

namespace {

// The merged values of one key: machine-wide first, the user's overriding them.
QList<RegValue> mergedValues(RootKey root, const QString &key)
{
    const QString folded = foldKey(sectionName(root, key));
    QList<RegValue> values;
    QHash<QString, qsizetype> index;
    for (const RegDocument &layer : loadLayers())
        for (const RegValue &v : layer.values(folded)) {
            // An override replaces text and type but keeps the earlier position and spelling:
            // machine-wide "Path"="x" and the user's "PATH"="y" give one value "Path" holding "y".
            // An unreadable entry overrides too, hiding a readable one below it.
            const auto it = index.constFind(fold(v.name));
            if (it != index.constEnd()) {
                values[*it].text = v.text;
                values[*it].type = v.type;
            } else {
                index.insert(fold(v.name), values.size());
                values.append(v);
            }
        }
    return values;
}

// The result points into the given list, so callers that use the value keep the list in a local
// variable; null when no name matches.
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
    // Missing, unreadable and empty values all read as empty text; valueExists() tells a missing
    // one apart.
    return v ? v->text : QString();
}

std::optional<int> Registry::readInteger(const QString &name) const
{
    const auto values = mergedValues(root_, current_);
    const RegValue *v = lookup(values, name);
    if (!v || v->type == RegValue::Type::Unreadable)
        return std::nullopt;
    bool ok = false;
    // A value stored as text counts when it parses: " 12 " gives 12, while "12a" or 3000000000,
    // beyond the range of int, gives nullopt.
    const int n = v->text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool Registry::writeValue(const QString &name, const QString &text, bool isInteger)
{
    error_.clear();
    // A refusal here leaves errorString() empty, since no file was touched.
    if (!open_ || readOnly_)
        return false;
    const QString section = sectionName(root_, current_);
    const RegValue value{name, text, isInteger ? RegValue::Type::Integer : RegValue::Type::Text};
    // The open key may exist only in a machine-wide file; setValue() then adds its header to the
    // user's file.
    return changeUserFile(error_, [&](RegDocument &doc) {
        doc.setValue(section, value);
        return true;
    });
}

bool Registry::writeString(const QString &name, const QString &value)
{
    return writeValue(name, value, false);
}

bool Registry::writeInteger(const QString &name, int value)
{
    return writeValue(name, QString::number(value), true);
}

bool Registry::deleteValue(const QString &name)
{
    error_.clear();
    if (!open_ || readOnly_)
        return false;
    const QString folded = foldKey(sectionName(root_, current_));
    // Removing the user's entry would only uncover the machine-wide one, so the deletion is
    // refused even when the user's file overrides it.
    for (const QString &f : machineFiles())
        if (lookup(readRegFile(f).document.values(folded), name))
            return false;
    return changeUserFile(error_, [&](RegDocument &doc) { return doc.removeValue(folded, name); });
}

QString Registry::userFile()
{
    // The mutex is not recursive: nothing that holds it may call userFile() or machineFiles().
    auto &files = storeFiles();
    QMutexLocker locker(&files.mutex);
    if (!files.writeFile.isEmpty())
        return files.writeFile;
    if (files.overridden)
        return files.user;
    const QString folder = qEnvironmentVariable("QUANTORIA_REGISTRO");
    if (!folder.isEmpty())
        return QDir(folder).filePath(QStringLiteral("registro.reg"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(kFileName);
}

QStringList Registry::machineFiles()
{
    auto &files = storeFiles();
    QMutexLocker locker(&files.mutex);
    // The write target already serves as the user's layer. Listed here too, it would be loaded
    // twice, and deleteKey() and deleteValue() would refuse its contents as machine-wide.
    const QString target = files.writeFile;
    const auto other = [&](const QStringList &list) {
        QStringList result;
        for (const QString &f : list)
            if (target.isEmpty() || QFileInfo(f) != QFileInfo(target))
                result.append(f);
        return result;
    };
    if (files.overridden)
        return other(files.machine);
    if (!qEnvironmentVariable("QUANTORIA_REGISTRO").isEmpty())
        return {};
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList result;
    // Listed by falling priority; the store wants the lowest first.
    for (auto it = dirs.crbegin(); it != dirs.crend(); ++it) {
        // The user's own folder is covered by userFile().
        if (QDir(*it) == QDir(own))
            continue;
        const QString f = QDir(*it).filePath(kFileName);
        if (QFileInfo::exists(f))
            result.append(f);
    }
    return other(result);
}

void Registry::setWriteFile(const QString &file)
{
    auto &files = storeFiles();
    QMutexLocker locker(&files.mutex);
    files.writeFile = file;
}

// Neither setStoreFiles() nor QUANTORIA_REGISTRO affects this path, and the file need not exist.
QString Registry::systemFile()
{
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString &d : dirs)
        if (QDir(d) != QDir(own))
            return QDir(d).filePath(kFileName);
    return QStringLiteral("/etc/xdg/") + kFileName;
}

void Registry::setStoreFiles(const QString &userFile, const QStringList &machineFiles)
{
    auto &files = storeFiles();
    QMutexLocker locker(&files.mutex);
    // An empty user file switches the override off, so the machine list stored with it is then
    // ignored. A write file set earlier stays in force.
    files.overridden = !userFile.isEmpty();
    files.user = userFile;
    files.machine = machineFiles;
}

} // namespace reg
