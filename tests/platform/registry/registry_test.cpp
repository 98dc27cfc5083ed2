/*
 * Checks the registry emulation that keeps keys and values in .reg text files: a user's file that
 * takes the writes and machine-wide files consulted beneath it. The fixture points the
 * process-wide store paths at a temporary folder, and the tests then work through key handles or
 * read the raw bytes of the files to see what was stored. Later tests feed in damaged, foreign,
 * unreadable and contended stores, where a write has to keep what it does not replace or else fail
 * and leave the file alone. The paths are shared by every handle in the process, so whatever a
 * test changes there has to be put back.
 */
#include "platform/registry/registry.h"
#include "platform/registry/regfile.h"
#include "platform/text/inifile.h"
#include "platform/text/textlines.h"

#include "tests/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using reg::RootKey;

namespace {

// A file that cannot be opened gives empty bytes, so a missing file and an empty one look the same
// to the caller.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder first, since the fixture's "usuario" folder does not exist until
// something is written there. A failed assertion here ends only this helper, not the test that
// called it.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every test gets a new fixture object and so a temporary folder of its own, with neither store
// file present at the start.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The user's file sits one folder deeper than the temporary one, so the first write
        // through a handle also has to create that folder.
        user = dir.filePath("usuario/registro.reg");
        machine = dir.filePath("maquina.reg");
        reg::Registry::setStoreFiles(user, {machine});
    }
    // The paths are static and would outlive the temporary folder; clearing them also lets the
    // later test see the path that the environment variable gives.
    void TearDown() override { reg::Registry::setStoreFiles({}); }

    QTemporaryDir dir;
    QString user;
    QString machine;
};

} // namespace

TEST_F(Registry, ValuesRoundTripThroughTheUsersFile)
{
    reg::Registry r(RootKey::LocalMachine);
    // Without the create flag a missing key is a failure; the same call with true then creates the
    // key and its parents.
    EXPECT_FALSE(r.openKey("\\SOFTWARE\\Verozera\\Zidividir 5", false));
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera\\Zidividir 5", true));
    EXPECT_TRUE(r.writeString("Directorio", "/opt/verozera/QN5"));
    EXPECT_TRUE(r.writeString("Versión", "S"));
    // Holds everything the file format has to escape or could trim: quotes, a backslash, a CR LF
    // pair and blanks at both ends.
    EXPECT_TRUE(r.writeString("Raro", "  \"entre comillas\" \\ y\r\nsalto  "));
    EXPECT_TRUE(r.writeInteger("HideFileExt", 0));
    EXPECT_TRUE(r.writeInteger("Negativo", -5));
    // The empty name is the key's default value, which the file writes as @ instead of a quoted
    // name.
    EXPECT_TRUE(r.writeString("", "por omisión"));

    reg::Registry again(RootKey::LocalMachine);
    // Opened through a second handle with different letter case, so the key must be found whatever
    // its spelling.
    ASSERT_TRUE(again.openKeyReadOnly("\\software\\VEROZERA\\zidividir 5"));
    EXPECT_EQ(again.readString("directorio"), "/opt/verozera/QN5");
    EXPECT_EQ(again.readString("VERSIÓN"), "S") << "value names ignore case, accents included";
    EXPECT_EQ(again.readString("Raro"), "  \"entre comillas\" \\ y\r\nsalto  ");
    EXPECT_EQ(again.readInteger("HideFileExt"), 0);
    EXPECT_EQ(again.readInteger("Negativo"), -5);
    // An integer can be read as text, in decimal. The reverse gives no integer: "Directorio" below
    // holds text and yields nullopt, just as a missing value does.
    EXPECT_EQ(again.readString("HideFileExt"), "0");
    EXPECT_EQ(again.readString(""), "por omisión");
    EXPECT_EQ(again.readInteger("Directorio"), std::nullopt);
    EXPECT_EQ(again.readInteger("Falta"), std::nullopt);
    // A missing text reads as empty, the same as a stored empty text, so only valueExists tells
    // the two apart.
    EXPECT_EQ(again.readString("Falta"), "");
    EXPECT_FALSE(again.valueExists("Falta"));
    EXPECT_TRUE(again.valueExists("versión"));
    // Names come back in the order they were written and with the spelling of the write, the
    // default value as an empty name.
    EXPECT_EQ(again.valueNames(),
              QStringList({"Directorio", "Versión", "Raro", "HideFileExt", "Negativo", ""}));
    EXPECT_FALSE(again.writeString("Directorio", "x")) << "a read-only handle must refuse writes";
    EXPECT_EQ(again.readString("Directorio"), "/opt/verozera/QN5");

    // Roots are separate trees.
    reg::Registry cu(RootKey::CurrentUser);
    EXPECT_FALSE(cu.keyExists("\\SOFTWARE\\Verozera"));

    // Looks at the file itself, because a reader and a writer that shared the same mistake would
    // still agree with each other.
    const QString text = QString::fromUtf8(readAll(user));
    EXPECT_TRUE(text.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Zidividir 5]"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\"Versión\"=\"S\"")) << "written in UTF-8";
    EXPECT_TRUE(text.contains("\"HideFileExt\"=dword:00000000"));
}

TEST_F(Registry, KeysNestCreateAndDelete)
{
    reg::Registry r(RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera\\AEAT\\Trimestrales", true));
    EXPECT_EQ(r.currentPath(), "\\SOFTWARE\\Verozera\\AEAT\\Trimestrales");
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false)) << "parents of a created key exist";
    ASSERT_TRUE(r.openKey("AEAT\\390", true)) << "a relative path starts at the open key";
    EXPECT_EQ(r.currentPath(), "\\SOFTWARE\\Verozera\\AEAT\\390");
    r.writeString("Directorio", "d");
    // Opens AEAT under another spelling; the deletion below uses the first spelling and still has
    // to recognise this as the open key.
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera\\aeat", false));
    EXPECT_TRUE(r.hasSubKeys());
    // Only direct children are listed, by their own names and in the order of creation.
    EXPECT_EQ(r.keyNames(), QStringList({"Trimestrales", "390"}));

    // Deletion takes the whole subtree, so 390 goes with its parent while the key above stays.
    EXPECT_TRUE(r.deleteKey("\\SOFTWARE\\Verozera\\AEAT"));
    EXPECT_FALSE(r.isKeyOpen()) << "deleting the open key closes it";
    EXPECT_FALSE(r.keyExists("\\SOFTWARE\\Verozera\\AEAT\\390"));
    EXPECT_TRUE(r.keyExists("\\SOFTWARE\\Verozera"));
    EXPECT_FALSE(r.deleteKey("\\SOFTWARE\\Verozera\\AEAT")) << "already gone";

    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false));
    r.writeString("Flags", "Q");
    // Deleting ignores case as reading does, and the second attempt returns false because nothing
    // is left to delete.
    EXPECT_TRUE(r.deleteValue("FLAGS"));
    EXPECT_FALSE(r.deleteValue("Flags"));
    EXPECT_FALSE(r.valueExists("Flags"));

    reg::Registry closed;
    EXPECT_FALSE(closed.writeString("x", "y")) << "no key open";
}

TEST_F(Registry, MachineWideFileIsReadFirstAndNeverWritten)
{
    // The line that cannot be understood stands between two keys on purpose: reading has to go on
    // past it and still find Extras.
    const QByteArray machineText = "; machine-wide\n"
                                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera]\n"
                                   "\"Path\"=\"/opt/verozera\"\n"
                                   "\"Flags\"=\"Q\"\n"
                                   "line that is not understood\n"
                                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Extras]\n"
                                   "\"Directorio\"=\"/opt/verozera/Extras\"\n";
    writeAll(machine, machineText);

    reg::Registry r(RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false));
    EXPECT_EQ(r.readString("Path"), "/opt/verozera");
    // The new value goes to the user's file and hides the machine-wide one. The name is then
    // listed once, in its machine-wide position, and the machine file keeps its exact bytes.
    EXPECT_TRUE(r.writeString("Flags", "QR"));
    EXPECT_EQ(r.readString("Flags"), "QR") << "the user's value overrides";
    EXPECT_EQ(r.valueNames(), QStringList({"Path", "Flags"}));
    EXPECT_EQ(readAll(machine), machineText);

    // Path exists only in the machine-wide file, which this handle may not write, so there is
    // nothing it can remove. The same holds for the key Extras, given relative to the open key.
    EXPECT_FALSE(r.deleteValue("Path")) << "machine-wide values cannot be deleted";
    EXPECT_FALSE(r.deleteKey("Extras"));
    EXPECT_TRUE(r.keyExists("Extras"));
    EXPECT_EQ(r.keyNames(), QStringList({"Extras"}));
}

TEST_F(Registry, TheInstallerWritesTheMachineWideFileThatUsersReadFirst)
{
    // Redirects the writes of the whole process to the machine-wide file; reads still go through
    // the usual paths.
    reg::Registry::setWriteFile(machine);
    {
        reg::Registry r(RootKey::LocalMachine);
        ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", true));
        ASSERT_TRUE(r.writeString("Path", "/opt/Verozera"));
        EXPECT_EQ(r.readString("Path"), "/opt/Verozera");
        EXPECT_FALSE(QFile::exists(user)) << "the user's file is not written";
    }
    // An empty path sends writes back to the user's file, so the write below creates an override
    // and leaves the installer's value in place.
    reg::Registry::setWriteFile({});
    reg::Registry r(RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false));
    EXPECT_EQ(r.readString("Path"), "/opt/Verozera");
    ASSERT_TRUE(r.writeString("Path", "/home/ana/Verozera"));
    EXPECT_EQ(r.readString("Path"), "/home/ana/Verozera") << "the user's file overrides it";
    EXPECT_TRUE(readAll(machine).contains("/opt/Verozera"));
}

TEST_F(Registry, OldFilesInWindows1252AreRead)
{
    // The byte F3 is ó in Windows-1252. In UTF-8 it would open a four-byte sequence, which the
    // plain n after it cannot continue, so the line can only be read as the older encoding.
    writeAll(user,
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Zidividir 5]\r\n\"Versi\xF3n\"=\"P\"\r\n");
    reg::Registry r(RootKey::LocalMachine);
    ASSERT_TRUE(r.openKeyReadOnly("\\SOFTWARE\\Verozera\\Zidividir 5"));
    EXPECT_EQ(r.readString("Versión"), "P");
}

// Uses no fixture, because store paths set by hand would stand in the way of the ones worked out
// from the environment.
TEST(RegistryStore, EnvironmentVariableNamesTheFolder)
{
    QTemporaryDir dir;
    qputenv("QUANTORIA_REGISTRO", dir.path().toUtf8());
    EXPECT_EQ(reg::Registry::userFile(), dir.filePath("registro.reg"));
    // With the variable set, the folder it names is the only source and no machine-wide file is
    // read.
    EXPECT_TRUE(reg::Registry::machineFiles().isEmpty());
    qunsetenv("QUANTORIA_REGISTRO");
    // Only the end of the path is checked, since the part before it depends on the user running
    // the test.
    EXPECT_TRUE(reg::Registry::userFile().endsWith("/quantoria/registro.reg"));
}

TEST(RegFile, WrittenValuesParseBackTheSame)
{
    // Works on a document in memory, so the format is tested apart from files, handles and the
    // layering of stores.
    reg::RegDocument doc;
    doc.setValue("HKEY_USERS\\.DEFAULT\\Software",
                 {"HideFileExt", "7", reg::RegValue::Type::Integer});
    doc.setValue("HKEY_USERS\\.DEFAULT\\Software",
                 {"", "x \"y\" \\ z\r\n", reg::RegValue::Type::Text});
    doc.setValue("HKEY_USERS\\.DEFAULT\\Software",
                 {"Negativo", "-2", reg::RegValue::Type::Integer});
    // A key without values must survive too: its header alone is enough to record that it exists.
    doc.addKey("HKEY_CURRENT_USER\\Vacía");
    const reg::RegDocument back = reg::RegDocument::fromBytes(doc.toBytes());
    EXPECT_EQ(back.keys(),
              QStringList({"HKEY_USERS\\.DEFAULT\\Software", "HKEY_CURRENT_USER\\Vacía"}));
    // foldKey takes away the differences of case and the final backslash, so this spelling finds
    // the key stored above.
    const auto values = back.values(reg::foldKey("hkey_users\\.default\\SOFTWARE\\"));
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].name, "HideFileExt");
    EXPECT_EQ(values[0].text, "7");
    EXPECT_EQ(values[0].type, reg::RegValue::Type::Integer);
    EXPECT_EQ(values[1].name, "");
    EXPECT_EQ(values[1].text, "x \"y\" \\ z\r\n");
    EXPECT_EQ(values[2].text, "-2");
    // Integers are written as 32-bit two's complement in eight hex digits: 7 gives 00000007 and -2
    // gives fffffffe. CR and LF become the letters \r and \n, which keeps each value on one line,
    // and a blank line separates the keys.
    EXPECT_EQ(QString::fromUtf8(doc.toBytes()), "[HKEY_USERS\\.DEFAULT\\Software]\n"
                                                "\"HideFileExt\"=dword:00000007\n"
                                                "@=\"x \\\"y\\\" \\\\ z\\r\\n\"\n"
                                                "\"Negativo\"=dword:fffffffe\n"
                                                "\n"
                                                "[HKEY_CURRENT_USER\\Vacía]\n");
}

// ---- Damaged and foreign stores ----

namespace {

::testing::AssertionResult keepsLinesInOrder(const QStringList &wanted, const QStringList &lines,
                                             int allowedMissing)
{
    // First position not matched yet. Each wanted line is searched from here on, which is what
    // enforces the order. With wanted a, b, c and lines a, x, c, the search for b fails without
    // moving the position, c is still found, and one line counts as missing.
    qsizetype at = 0;
    QStringList missing;
    for (const QString &w : wanted) {
        const qsizetype found = lines.indexOf(w, at);
        if (found < 0)
            missing << w;
        else
            at = found + 1;
    }
    // A replaced line no longer matches its old text, so the caller allows as many losses as the
    // write was meant to replace. Lines added by the write are not counted.
    if (missing.size() <= allowedMissing)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "lines lost: " << missing.join(" | ").toStdString();
}

// Comparing decoded lines rather than bytes keeps the file's encoding and line ends out of the
// result.
QStringList textOfLines(const QByteArray &bytes)
{
    QStringList out;
    for (const text::TextLine &l : text::decodeLines(bytes).lines)
        out << l.text;
    return out;
}

// Every value of every key, as "key|name" -> "type:text".
QMap<QString, QString> everyValue(const QByteArray &bytes)
{
    // Key and name are folded so that spellings differing only in case fall on one entry. The type
    // goes into the entry as well, so a text "1" and an integer 1 do not compare equal.
    QMap<QString, QString> values;
    const reg::RegDocument doc = reg::RegDocument::fromBytes(bytes);
    for (const QString &key : doc.keys())
        for (const reg::RegValue &v : doc.values(reg::foldKey(key)))
            values.insert(reg::foldKey(key) + "|" + v.name.toCaseFolded(),
                          QString::number(int(v.type)) + ":" + v.text);
    return values;
}

QByteArray utf16le(const QString &text)
{
    // Starts with the byte order mark and puts the low byte of each unit first, so ñ (U+00F1)
    // becomes F1 00.
    QByteArray out("\xFF\xFE");
    for (QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// Drops the power of the superuser to read and write any file, so that a file's permissions
// stop this process as they stop a user's; restored on destruction. Nothing to do for a user.
class FilePermissionsApply {
public:
    // When the capabilities cannot be read or lowered, active_ stays false and the destructor
    // leaves them alone.
    FilePermissionsApply()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Only the effective set is lowered. The permitted set keeps both capabilities, and that
        // is what allows the destructor to raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FilePermissionsApply()
    {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }

private:
    // Version 3 of this interface describes 64 capabilities in two 32-bit halves, hence the arrays
    // of two; the zero stands for the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

} // namespace

// Each case goes through the same steps: store the bytes, check the reads, write one value, check
// the other reads again, then compare all values and lines before and after. A case that has to be
// refused stops after checking that the file did not change.
TEST_F(Registry, DamagedAndForeignStoresKeepEveryOtherValueAndLineThroughAWrite)
{
    struct Case {
        const char *why;
        QByteArray bytes;
        QStringList reads; // "Key|name=text" under HKEY_CURRENT_USER\Software; "#name": an integer
            // (empty: none), "!name": no such value
        QString write; // "Key|name" set to "nuevo"
        QByteArray stays = {}; // bytes found as they were after the write
        int changedLines = 0; // lines of the file the write replaces
        // False when the write must fail; the file then has to stay identical byte for byte.
        bool written = true;
    };
    // The count of changed lines follows from the case: replacing a value on one line gives 1,
    // replacing a hex(2) value continued on a second line gives 2, and adding a value such as B|z
    // gives 0. An unreadable value still exists: dword:xyz is no integer, yet its line has to
    // survive a write to its neighbour.
    const Case cases[] = {
        {"an export with its header and comments",
         "Windows Registry Editor Version 5.00\r\n\r\n; exportado a "
         "mano\r\n[HKEY_CURRENT_USER\\Software\\Verozera]\r\n"
         "\"Ruta\"=\"/opt/verozera\"\r\n; entre valores\r\n\"Modo\"=\"S\"\r\n",
         {"Verozera|Ruta=/opt/verozera"},
         "Verozera|Modo",
         "Windows Registry Editor Version 5.00\r\n\r\n; exportado a mano\r\n",
         1},
        {"binary and expandable values, one of them over two lines",
         "[HKEY_CURRENT_USER\\Software\\K]\n\"Binario\"=hex:01,02,03\n\"Largo\"=hex(2):2f,00,6f,00,"
         "\\\n"
         "  70,00,74,00,00,00\n\"Texto\"=\"a\"\n",
         {"K|Largo=/opt", "K|Binario=", "K|#Binario="},
         "K|Texto",
         "\"Binario\"=hex:01,02,03\n\"Largo\"=hex(2):2f,00,6f,00,\\\n  70,00,74,00,00,00\n",
         1},
        {"an expandable value written over replaces its continuation lines too",
         "[HKEY_CURRENT_USER\\Software\\K]\n\"Largo\"=hex(2):2f,00,\\\n  "
         "6f,00,00,00\n\"Texto\"=\"a\"\n",
         {"K|Texto=a"},
         "K|Largo",
         "\"Texto\"=\"a\"\n",
         2},
        {"values before the first key belong to none",
         "\"Suelto\"=\"x\"\n[HKEY_CURRENT_USER\\Software\\K]\n\"A\"=\"1\"\n",
         {"K|A=1", "K|!Suelto"},
         "K|A",
         "\"Suelto\"=\"x\"\n",
         1},
        {"a text that never ends",
         "[HKEY_CURRENT_USER\\Software\\K]\n\"Roto\"=\"abc\\\"\n\"Bien\"=\"ok\"\n",
         {"K|Bien=ok", "K|Roto="},
         "K|Bien",
         "\"Roto\"=\"abc\\\"\n",
         1},
        {"integers that are none",
         "[HKEY_CURRENT_USER\\Software\\K]\n\"Malo\"=dword:xyz\n\"Largo\"=dword:"
         "123456789\n\"Bueno\"=dword:0000000a\n",
         {"K|#Bueno=10", "K|#Malo=", "K|#Largo="},
         "K|Bueno",
         "\"Malo\"=dword:xyz\n\"Largo\"=dword:123456789\n",
         1},
        {"a key header followed by a comment",
         "[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=\"1\"\n[HKEY_CURRENT_USER\\Software\\B] ; "
         "nota\n\"y\"=\"2\"\n",
         {"B|y=2", "A|!y"},
         "A|x",
         "[HKEY_CURRENT_USER\\Software\\B] ; nota\n\"y\"=\"2\"\n",
         1},
        {"a new value goes under its key's header even with a comment after it",
         "[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=\"1\"\n[HKEY_CURRENT_USER\\Software\\B] ; "
         "nota\n\"y\"=\"2\"\n",
         {"A|x=1", "B|y=2"},
         "B|z"},
        {"repeated keys and values: the first is read and written",
         "[HKEY_CURRENT_USER\\Software\\K]\n\"v\"=\"primero\"\n\"V\"=\"segundo\"\n[HKEY_CURRENT_"
         "USER\\Software\\k]\n"
         "\"v\"=\"tercero\"\n\"w\"=\"w\"\n",
         {"K|v=primero", "K|w=w"},
         "K|v",
         "\"V\"=\"segundo\"\n[HKEY_CURRENT_USER\\Software\\k]\n\"v\"=\"tercero\"\n",
         1},
        {"an export in UTF-16, as the registry editor saves it",
         utf16le("Windows Registry Editor Version "
                 "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Verozera]\r\n"
                 "\"País\"=\"España\"\r\n\"Modo\"=\"S\"\r\n"),
         {"Verozera|País=España"},
         "Verozera|Modo",
         {},
         1},
        {"one Windows-1252 line in a UTF-8 store",
         "[HKEY_CURRENT_USER\\Software\\K]\n\"Pa\xC3\xADs\"=\"Espa\xC3\xB1"
         "a\"\n\"Ciudad\"=\"Logro\xF1o\"\n\"Modo\"=\"S\"\n",
         {"K|País=España", "K|Ciudad=Logroño"},
         "K|Modo",
         {},
         1},
        {"deletion marks of an export",
         "[-HKEY_CURRENT_USER\\Software\\Viejo]\n[HKEY_CURRENT_USER\\Software\\K]\n\"Borrado\"=-"
         "\n\"Modo\"=\"S\"\n",
         {"K|Borrado="},
         "K|Modo",
         "[-HKEY_CURRENT_USER\\Software\\Viejo]\n[HKEY_CURRENT_USER\\Software\\K]\n\"Borrado\"=-\n",
         1},
        {"UTF-16 with a broken character is not written",
         utf16le("[HKEY_CURRENT_USER\\Software\\K]\r\n\"Modo\"=\"S\"\r\n") +
             QByteArray("\x00\xD8", 2),
         {"K|Modo=S"},
         "K|Modo",
         {},
         0,
         false},
    };
    for (const Case &c : cases) {
        // Adds the case's description to any failure below, as all cases share the same
        // assertions.
        SCOPED_TRACE(c.why);
        writeAll(user, c.bytes);
        const QString writtenKey = c.write.section('|', 0, 0),
                      writtenName = c.write.section('|', 1);
        // Checks the listed reads, each through a fresh handle. After the write it runs with
        // skipWritten, because the list still holds the old text of the value just replaced.
        auto expectReads = [&](bool skipWritten) {
            for (const QString &r : c.reads) {
                const QString key = r.section('|', 0, 0);
                // Splits an entry such as "K|#Bueno=10" into key K, name #Bueno and value 10. The
                // value is everything after the first equals sign, so it may contain more of them.
                QString name = r.section('|', 1).section('=', 0, 0);
                const QString value = r.section('=', 1);
                const QString plainName =
                    name.startsWith('!') || name.startsWith('#') ? name.mid(1) : name;
                // Compared without regard to case, as value names are.
                if (skipWritten && key == writtenKey &&
                    plainName.compare(writtenName, Qt::CaseInsensitive) == 0)
                    continue;
                reg::Registry reader(RootKey::CurrentUser);
                ASSERT_TRUE(reader.openKeyReadOnly("\\Software\\" + key)) << r.toStdString();
                if (name.startsWith('!')) {
                    EXPECT_FALSE(reader.valueExists(name.mid(1))) << r.toStdString();
                } else if (name.startsWith('#')) {
                    const auto n = reader.readInteger(name.mid(1));
                    // A value that is no integer turns into an empty string, which matches entries
                    // such as "K|#Malo=" with nothing after the sign.
                    EXPECT_EQ(n ? QString::number(*n) : QString(), value) << r.toStdString();
                } else {
                    // Existence is checked apart from the text because a damaged value, such as
                    // Roto, must be present and read as empty.
                    EXPECT_TRUE(reader.valueExists(name)) << r.toStdString();
                    EXPECT_EQ(reader.readString(name), value) << r.toStdString();
                }
            }
        };
        expectReads(false);
        // Taken before the write. The one expected change is made to this map below, so a value
        // lost, altered or added elsewhere shows up as a difference.
        QMap<QString, QString> values = everyValue(c.bytes);

        reg::Registry r(RootKey::CurrentUser);
        ASSERT_TRUE(r.openKey("\\Software\\" + writtenKey, false));
        EXPECT_EQ(r.writeString(writtenName, "nuevo"), c.written) << r.errorString().toStdString();
        if (!c.written) {
            // The message has to name the file, so that the user can tell which store was refused.
            EXPECT_TRUE(r.errorString().contains(user)) << r.errorString().toStdString();
            EXPECT_EQ(readAll(user), c.bytes) << "the store is left as it was";
            continue;
        }
        EXPECT_EQ(r.readString(writtenName), "nuevo");
        expectReads(true);
        const QByteArray after = readAll(user);
        // Replaces the old entry, or adds one when the value is new. The type becomes text
        // whatever it was before, as with the hex(2) value that is written over.
        values.insert(reg::foldKey("HKEY_CURRENT_USER\\Software\\" + writtenKey) + "|" +
                          writtenName.toCaseFolded(),
                      QString::number(int(reg::RegValue::Type::Text)) + ":nuevo");
        EXPECT_EQ(everyValue(after), values);
        EXPECT_TRUE(keepsLinesInOrder(textOfLines(c.bytes), textOfLines(after), c.changedLines));
        if (!c.stays.isEmpty()) {
            EXPECT_TRUE(after.contains(c.stays)) << after.toStdString();
        }
    }
}

TEST_F(Registry, AStoreThatCannotBeReadIsNeverReplaced)
{
    const QByteArray stored =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera]\n\"Path\"=\"/opt/verozera\"\n\"Flags\"=\"Q\"\n";
    writeAll(user, stored);
    writeAll(machine, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera]\n\"Modo\"=\"S\"\n");
    // Write-only on purpose: the file could be overwritten but not read, so a writer that took an
    // unreadable store for an empty one would wipe out its values.
    ASSERT_TRUE(QFile::setPermissions(user, QFileDevice::WriteOwner));
    {
        // Lives only in this block, so the capabilities are back before the permissions are
        // restored and the file is read.
        FilePermissionsApply permissions;
        reg::Registry r(RootKey::LocalMachine);
        ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false)) << "the machine-wide file has it";
        EXPECT_FALSE(r.writeString("Modo", "M"));
        EXPECT_EQ(r.errorString(),
                  "No se puede leer el fichero " + user + ": no hay permiso para hacerlo");
        // Creating a key is a write as well, so it meets the same refusal, as does deleting one.
        EXPECT_FALSE(r.openKey("\\SOFTWARE\\Otra", true));
        EXPECT_TRUE(r.errorString().contains(user));
        EXPECT_FALSE(r.deleteKey("\\SOFTWARE\\Verozera"));
    }
    // Without read permission readAll would return empty bytes and the comparison would fail for
    // the wrong reason.
    ASSERT_TRUE(QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readAll(user), stored);

    // A folder in the store's place.
    QFile::remove(user);
    // A path that exists but cannot be opened as a file must also count as unreadable, not as a
    // store still to be created.
    QDir().mkpath(user);
    reg::Registry r(RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false));
    EXPECT_FALSE(r.writeString("Modo", "M"));
    EXPECT_TRUE(r.errorString().contains(user)) << r.errorString().toStdString();
    EXPECT_TRUE(QFileInfo(user).isDir());
}

TEST_F(Registry, AFullDiskIsReportedWithItsCauseAndChangesNothing)
{
    reg::Registry r(RootKey::CurrentUser);
    ASSERT_TRUE(r.openKey("\\Software\\Verozera", true));
    ASSERT_TRUE(r.writeString("Modo", "S"));
    const QByteArray before = readAll(user);
    // Simulates the full disk. The result of the write is kept in a variable and the switch turned
    // off with -1 before any check, so that a failed assertion cannot leave later writes failing.
    text::testing::failIniWritesAfter(10);
    const bool written = r.writeString("Modo", "M");
    text::testing::failIniWritesAfter(-1);
    EXPECT_FALSE(written);
    EXPECT_EQ(r.errorString(),
              "No se puede escribir el fichero " + user + ": no queda espacio en el disco");
    EXPECT_EQ(readAll(user), before);
    // Lists hidden files too, so a half-written temporary file left beside the store would be
    // noticed.
    EXPECT_EQ(QDir(QFileInfo(user).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"registro.reg"});
}

TEST_F(Registry, KeyNamesKeepTheirBlanks)
{
    reg::Registry r(RootKey::CurrentUser);
    ASSERT_TRUE(r.openKey("\\Software\\Con blanco ", true));
    ASSERT_TRUE(r.writeString("a", "1"));
    ASSERT_TRUE(r.writeString("b", "2"));
    // If the final blank were trimmed on reading, the second write would not find its key and
    // would add another header.
    EXPECT_EQ(readAll(user),
              "[HKEY_CURRENT_USER\\Software\\Con blanco ]\n\"a\"=\"1\"\n\"b\"=\"2\"\n")
        << "one key, written once";
    reg::Registry again(RootKey::CurrentUser);
    ASSERT_TRUE(again.openKeyReadOnly("\\Software\\Con blanco "));
    EXPECT_EQ(again.readString("a"), "1");
    ASSERT_TRUE(again.openKeyReadOnly("\\Software"));
    EXPECT_EQ(again.keyNames(), QStringList{"Con blanco "});
    EXPECT_FALSE(again.keyExists("\\Software\\Con blanco")) << "another name";
}

// Two real processes are needed because handles inside one process would not show whether the file
// itself is shared correctly. Each worker reopens its keys on every round, so its writes keep
// interleaving with the other's.
TEST(RegistrySharing, TwoProcessesWritingOneStoreAThousandTimesEachLoseNoValue)
{
    QTemporaryDir dir;
    const QString store = dir.filePath("registro.reg");
    const QByteArray untouched = "Windows Registry Editor Version 5.00\n\n; de "
                                 "nadie\n[HKEY_CURRENT_USER\\Software\\Intocable]\n"
                                 "\"Acentos\"=\"áéíóú ñ €\"\n\"Datos\"=hex:00,01\n";
    // Content that neither worker touches: a header, a comment, accents and a binary value, all of
    // which have to come through 4000 writes unchanged.
    writeAll(store, untouched);
    const int writes = 1000;
    QProcess a, b;
    a.start(REGWORKER_PATH, {store, "A", QString::number(writes)});
    b.start(REGWORKER_PATH, {store, "B", QString::number(writes)});
    for (QProcess *p : {&a, &b}) {
        // Allows four minutes per worker. The exit code is 2 if a write failed, and the worker's
        // output then gives the cause.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    // This process turns to the store only after both workers have ended, so it reads the final
    // state.
    reg::Registry::setStoreFiles(store);
    for (const QString &tag : {QString("A"), QString("B")}) {
        reg::Registry r(RootKey::CurrentUser);
        ASSERT_TRUE(r.openKeyReadOnly("\\Software\\Prueba\\" + tag));
        // Counts mismatches instead of asserting each value, so one broken run gives a single
        // number rather than up to a thousand failures.
        int lost = 0;
        for (int i = 1; i <= writes; ++i)
            lost += r.readString(QStringLiteral("v%1").arg(i)) !=
                    QStringLiteral("%1 %2 ñ").arg(tag).arg(i);
        EXPECT_EQ(lost, 0) << tag.toStdString();
    }
    reg::Registry common(RootKey::CurrentUser);
    ASSERT_TRUE(common.openKeyReadOnly("\\Software\\Prueba\\Común"));
    // Both workers write this value over and over and either may be the last, so the name is
    // checked and the text is not.
    EXPECT_EQ(common.valueNames(), QStringList{"Último"});
    // The workers' keys have to come after the original text, which stays identical byte for byte
    // at the start of the file.
    EXPECT_TRUE(readAll(store).startsWith(untouched));
    reg::Registry::setStoreFiles({});
}
