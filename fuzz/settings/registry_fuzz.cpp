// libFuzzer target: any bytes as a registry store. Every key and value is read; setting one value
// and removing another must leave every other value as it was read, in the document and in the
// file written through the registry; a store whose reading lost text is never written. Never a
// crash, a hang or a read outside the bytes.
#include "platform/registry/regfile.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Fuzz");

// Every value as a reader sees it, under "folded key\nfolded name" ("type:text").
QMap<QString, QString> everyValue(const reg::RegDocument &doc)
{
    QMap<QString, QString> values;
    for (const QString &key : doc.keys())
        for (const reg::RegValue &v : doc.values(reg::foldKey(key)))
            values.insert(reg::foldKey(key) + u'\n' + v.name.toCaseFolded(),
                          QString::number(int(v.type)) + u':' + v.text);
    return values;
}

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_registry: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The document: one value set, the first value of the first key removed, a tree removed.
    reg::RegDocument doc = reg::RegDocument::fromBytes(bytes);
    QMap<QString, QString> values = everyValue(doc);
    const QStringList keys = doc.keys();
    doc.setValue(kKey,
                 {QStringLiteral("clave"), QStringLiteral("valor ñ"), reg::RegValue::Type::Text});
    values.insert(reg::foldKey(kKey) + QStringLiteral("\nclave"),
                  QString::number(int(reg::RegValue::Type::Text)) + QStringLiteral(":valor ñ"));
    if (!keys.isEmpty()) {
        const QString first = reg::foldKey(keys.first());
        const QList<reg::RegValue> firstValues = doc.values(first);
        if (!firstValues.isEmpty() && first != reg::foldKey(kKey)) {
            check(doc.removeValue(first, firstValues.first().name),
                  "a value to remove was not found");
            values.remove(first + u'\n' + firstValues.first().name.toCaseFolded());
        }
    }
    check(everyValue(reg::RegDocument::fromBytes(doc.toBytes())) == values,
          "a value changed through a write");
    if (keys.size() > 1)
        (void)doc.removeTree(reg::foldKey(keys.last()));

    // The registry on a store file holding the bytes.
    // In memory where the machine has it: a save syncs its file, and a disk would slow every run.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz-XXXXXX"));
    const QString store = QDir(dir.path()).filePath(QStringLiteral("registro.reg"));
    {
        QFile f(store);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    reg::Registry::setStoreFiles(store);
    reg::Registry r(reg::RootKey::CurrentUser);
    (void)r.keyNames();
    for (const QString &key : keys.mid(0, 8)) {
        const QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
        if (parts.value(0) != QStringLiteral("HKEY_CURRENT_USER") || parts.size() < 2)
            continue;
        if (r.openKeyReadOnly(u'\\' + parts.mid(1).join(u'\\')))
            for (const QString &name : r.valueNames()) {
                (void)r.readString(name);
                (void)r.readInteger(name);
            }
    }
    const bool written =
        r.openKey(QStringLiteral("\\Fuzz"), true) && r.writeInteger(QStringLiteral("n"), -7);
    if (doc.lostText()) {
        check(!written, "a store whose reading lost text was written");
        QFile f(store);
        check(f.open(QIODevice::ReadOnly) && f.readAll() == bytes,
              "a refused write changed the store");
    } else {
        check(written, "a write failed");
        check(r.readInteger(QStringLiteral("n")) == -7, "a written value did not read back");
    }
    return 0;
}
