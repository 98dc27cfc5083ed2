// libFuzzer target: any bytes as an INI file. Reading every section and key, setting one key and
// saving must end in a file that reads back every other value as it was read and the key as set;
// a second reader of the same bytes that saves after it must add its key to that file, not to the
// bytes it read. A file whose reading lost text must be refused and left as it was. Never a crash,
// a hang or a read outside the bytes.
#include "platform/text/inifile.h"
#include "platform/text/textlines.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Every value as a reader sees it, under "section\nkey" (no line holds a line break).
QMap<QString, QString> everyValue(const text::IniFile &ini)
{
    QMap<QString, QString> values;
    for (const QString &section : ini.readSections())
        for (const QString &key : ini.readSection(section))
            values.insert(section.toCaseFolded() + u'\n' + key.toCaseFolded(),
                          ini.readString(section, key));
    return values;
}

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_ini: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // In memory where the machine has it: a save syncs its file, and a disk would slow every run.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz-XXXXXX"));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("fuzz.ini"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    text::IniFile ini(path);
    check(ini.errorString().isEmpty(), "a regular file could not be read");
    QMap<QString, QString> values = everyValue(ini);
    for (const QString &section : ini.readSections()) {
        (void)ini.readSectionValues(section);
        for (const QString &key : ini.readSection(section)) {
            (void)ini.readInteger(section, key, 0);
            (void)ini.readFloat(section, key, 0);
            (void)ini.readBool(section, key, false);
            (void)ini.readList(section, key);
        }
    }

    text::IniFile other(path);
    other.writeString(QStringLiteral("Otro"), QStringLiteral("clave"),
                      QStringLiteral("otro valor"));
    ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("clave"), QStringLiteral("valor ñ"));
    const bool saved = ini.updateFile();
    if (text::decodeLines(bytes).lostText) {
        check(!saved, "a file whose reading lost text was saved");
        QFile f(path);
        check(f.open(QIODevice::ReadOnly) && f.readAll() == bytes,
              "a refused save changed the file");
        return 0;
    }
    check(saved, "a save failed");
    values.insert(QStringLiteral("fuzz\nclave"), QStringLiteral("valor ñ"));
    check(everyValue(text::IniFile(path)) == values, "a value changed through a save");
    check(other.updateFile(), "a save after another's failed");
    values.insert(QStringLiteral("otro\nclave"), QStringLiteral("otro valor"));
    check(everyValue(text::IniFile(path)) == values,
          "a save after another's lost or changed a value");
    return 0;
}
