/*
 * Runs text::IniFile against real files in a temporary directory and checks values, exact bytes
 * and error texts. A typical test writes raw bytes, loads an object, edits it in memory, calls
 * updateFile and reads the bytes or a second object back. Loading takes a snapshot, and a save
 * applies only the object's own changes to what the file holds by then, which the tests with
 * several writers depend on. Failures are provoked through a process-wide test hook and a system
 * file size limit, and both have to be put back before the test goes on.
 */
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

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Each test gets its own object and so its own empty directory, which QTemporaryDir removes at the
// end. Tests can therefore share the default file name without seeing each other's files.
class IniFile : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("Quantoria.ini")) const
    {
        return dir.filePath(name);
    }
    // The file is closed when f goes out of scope, so the bytes are on hand for whoever opens it
    // next. A failed ASSERT_TRUE leaves only this helper, not the calling test.
    void writeBytes(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened and an empty one both give an empty array, so a test that cares
    // about the difference must ask QFile::exists.
    QByteArray readBytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(IniFile, RoundTripKeepsEverythingNotTouched)
{
    // Holds what a rewrite from parsed values would lose: comments, a blank line, spaces around an
    // equals sign, a blank at the end of a line, quotes and a line with no equals sign.
    const QByteArray original = "; Configuración de la estación\r\n"
                                "[General]\r\n"
                                "Directorio de red=/datos/quantoria\r\n"
                                "Clave desconocida = algo raro \r\n"
                                "\r\n"
                                "; fin de General\r\n"
                                "[Internet]\r\n"
                                "Servidor=\"smtp.ejemplo.es\"\r\n"
                                "línea sin igual\r\n";
    writeBytes(path(), original);
    text::IniFile ini(path());
    ini.writeString(u"general"_qs, u"directorio de red"_qs,
                    u"/otros/datos"_qs); // in place, its spelling kept
    ini.writeString(u"General"_qs, u"Resaltar líneas"_qs, u"Sí"_qs); // after the last key
    ini.writeString(u"Visor de cliente"_qs, u"Puerto"_qs, u"COM1"_qs); // new section at the end
    ASSERT_TRUE(ini.updateFile()) << ini.errorString().toStdString();
    // The added key follows the last key of its section, ahead of the blank line and the closing
    // comment. The new section is set off by a blank line, and added lines end in CRLF like the
    // rest.
    const QByteArray expected = "; Configuración de la estación\r\n"
                                "[General]\r\n"
                                "Directorio de red=/otros/datos\r\n"
                                "Clave desconocida = algo raro \r\n"
                                "Resaltar líneas=Sí\r\n"
                                "\r\n"
                                "; fin de General\r\n"
                                "[Internet]\r\n"
                                "Servidor=\"smtp.ejemplo.es\"\r\n"
                                "línea sin igual\r\n"
                                "\r\n"
                                "[Visor de cliente]\r\n"
                                "Puerto=COM1\r\n";
    EXPECT_EQ(readBytes(path()), expected);
}

TEST_F(IniFile, ValuesAreTrimmedAndLoseOnePairOfQuotes)
{
    // Blanks around the raw value go first, then one pair of enclosing quotes, so blanks inside
    // the quotes survive. Dobles loses only its outer pair and keeps "x". The lone quote of Una is
    // no pair, and the IVA y RE value starts with a parenthesis, so its inner quotes stay.
    const text::IniFile ini =
        text::IniFile::fromText(QStringLiteral("[Cajón portamonedas]\n"
                                               "Comando=\"27+'p'+0+'<'+240\"\n"
                                               "Blancos=\"  dentro  \"\n"
                                               "Dobles=\"\"x\"\"\n"
                                               "Sueltas=  a b  \n"
                                               "Una=\"\n"
                                               "Vacia=\n"
                                               "IVA y RE=(IVA,RE,\"0\",\"0\",\"4\",\"0,5\")\n"
                                               "  Sangrada  =  1\n"));
    struct Case {
        const char *key;
        const char *value;
    };
    const Case cases[] = {
        {"Comando", "27+'p'+0+'<'+240"},
        {"blancos", "  dentro  "},
        {"Dobles", "\"x\""},
        {"Sueltas", "a b"},
        {"Una", "\""},
        {"Vacia", ""},
        {"IVA Y RE", "(IVA,RE,\"0\",\"0\",\"4\",\"0,5\")"},
        {"Sangrada", "1"},
    };
    // The section is asked for in capitals, accent included, so name matching has to fold letters
    // beyond ASCII. The default "?" would show up if a lookup missed.
    for (const auto &c : cases)
        EXPECT_EQ(ini.readString(u"CAJÓN PORTAMONEDAS"_qs, QString::fromUtf8(c.key), u"?"_qs),
                  QString::fromUtf8(c.value))
            << c.key;
    // The default is returned both when only the key is missing and when the section is.
    EXPECT_EQ(ini.readString(u"Cajón portamonedas"_qs, u"Falta"_qs, u"omisión"_qs), u"omisión");
    EXPECT_EQ(ini.readString(u"Falta"_qs, u"Comando"_qs, u"omisión"_qs), u"omisión");
}

TEST_F(IniFile, WrittenValuesReadBackTheSame)
{
    const QString values[] = {u"  con blancos  "_qs,
                              u"\"entre comillas\""_qs,
                              u"acentos áéíóú ñ €"_qs,
                              u""_qs,
                              u" "_qs,
                              u"a=b;c"_qs};
    {
        // The writing object lives in its own block, so the checks below can only see what reached
        // the disk.
        text::IniFile ini(path());
        int n = 0;
        for (const QString &v : values)
            ini.writeString(u"S"_qs, QString::number(n++), v);
        // A line break inside a value would split the entry in two, so each break becomes one
        // blank. CRLF counts as a single break: "uno\r\ndos\nres" is read back as "uno dos res".
        ini.writeString(u"S"_qs, u"linea"_qs, u"uno\r\ndos\nres"_qs);
        ASSERT_TRUE(ini.updateFile());
    }
    text::IniFile ini(path());
    EXPECT_EQ(ini.readString(u"S"_qs, u"0"_qs), u"  con blancos  ");
    EXPECT_EQ(ini.readString(u"S"_qs, u"1"_qs),
              u"entre comillas"); // one pair is the file's own quoting
    EXPECT_EQ(ini.readString(u"S"_qs, u"2"_qs), u"acentos áéíóú ñ €");
    // A key with an empty value counts as present, so the default "?" is not used.
    EXPECT_EQ(ini.readString(u"S"_qs, u"3"_qs, u"?"_qs), u"");
    // A lone blank would vanish in trimming, so it can only come back if the writer put quotes
    // around it.
    EXPECT_EQ(ini.readString(u"S"_qs, u"4"_qs), u" ");
    EXPECT_EQ(ini.readString(u"S"_qs, u"5"_qs), u"a=b;c");
    EXPECT_EQ(ini.readString(u"S"_qs, u"linea"_qs), u"uno dos res");
    // Six values from the array plus the key linea.
    EXPECT_EQ(ini.readSection(u"S"_qs).size(), 7);
}

TEST_F(IniFile, EncodingsOfOldAndNewFiles)
{
    // Windows-1252 from an earlier generation: "Días aviso alb=7", "Texto=Sí"
    writeBytes(path(u"viejo.ini"_qs), "[Funcionamiento]\r\nD\xED"
                                      "as aviso alb=7\r\nTexto=S\xED\r\n");
    text::IniFile viejo(path(u"viejo.ini"_qs));
    // The accented key is found only if the bytes were decoded as Windows-1252, where ED is í; on
    // its own that byte is not valid UTF-8.
    EXPECT_EQ(viejo.readInteger(u"Funcionamiento"_qs, u"Días aviso alb"_qs, 0), 7);
    EXPECT_TRUE(viejo.readBool(u"Funcionamiento"_qs, u"Texto"_qs, false));
    viejo.writeInteger(u"Funcionamiento"_qs, u"Días aviso alb"_qs, 9);
    ASSERT_TRUE(viejo.updateFile());
    // The save turns the whole file into UTF-8, so the untouched Texto line changes its bytes too:
    // ED becomes C3 AD. The literal is split after AD because a hex escape takes in every hex
    // digit that follows, and the "a" of "as" is one.
    EXPECT_EQ(readBytes(path(u"viejo.ini"_qs)),
              QByteArray("[Funcionamiento]\r\nD\xC3\xAD"
                         "as aviso alb=9\r\nTexto=S\xC3\xAD\r\n"));

    writeBytes(path(u"bom.ini"_qs), "\xEF\xBB\xBF[General]\nIdioma=Catal\xC3\xA1n\n");
    text::IniFile bom(path(u"bom.ini"_qs));
    // The byte-order mark has to be dropped before parsing; left in place it would stand before
    // the bracket and hide the first section header.
    EXPECT_EQ(bom.readSections(), QStringList{u"General"_qs});
    EXPECT_EQ(bom.readString(u"General"_qs, u"Idioma"_qs), u"Catalán");
}

TEST_F(IniFile, TypedValues)
{
    text::IniFile ini = text::IniFile::fromText(QStringLiteral(
        "[T]\nsi=Sí\nsi2=\"Sí\"\nsi minuscula=si\nsin acento=Si\nmayusculas=SÍ\nuno=1\nno=No\n"
        "entero=-42\nhex=$1F\nhex2=0x10\nmal=12a\ngrande=99999999999\n"
        "real=1234,5\npunto=2.5\nmalreal=1.234,5\n"));
    struct BoolCase {
        const char *key;
        bool value;
    };
    // Only the exact spelling Sí is true, with its accent and its capital; quotes around it are
    // removed first. Even 1 reads as false.
    const BoolCase bools[] = {{"si", true},          {"si2", true},         {"si minuscula", false},
                              {"sin acento", false}, {"mayusculas", false}, {"uno", false},
                              {"no", false}};
    // The default passed is the opposite of the expected value, so a read that fell back to it
    // would fail. This also shows that a present but unrecognised text gives false, not the
    // default.
    for (const auto &c : bools)
        EXPECT_EQ(ini.readBool(u"T"_qs, QString::fromUtf8(c.key), !c.value), c.value) << c.key;
    EXPECT_TRUE(ini.readBool(u"T"_qs, u"falta"_qs, true));
    EXPECT_FALSE(ini.readBool(u"T"_qs, u"falta"_qs, false));

    EXPECT_EQ(ini.readInteger(u"T"_qs, u"entero"_qs, 0), -42);
    // Both $ and 0x introduce hexadecimal: $1F is 1*16 + 15 = 31 and 0x10 is 16.
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"hex"_qs, 0), 31);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"hex2"_qs, 0), 16);
    // Trailing letters make the whole text invalid instead of yielding 12, and 99999999999 does
    // not fit in 32 bits; both give the default.
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"mal"_qs, 5), 5);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"grande"_qs, 5), 5);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"falta"_qs, 7), 7);

    // A comma or a point is taken as the decimal separator, but 1.234,5 has both and gives the
    // default -1, because thousands separators are not read.
    EXPECT_EQ(ini.readFloat(u"T"_qs, u"real"_qs, 0), 1234.5);
    EXPECT_EQ(ini.readFloat(u"T"_qs, u"punto"_qs, 0), 2.5);
    EXPECT_EQ(ini.readFloat(u"T"_qs, u"malreal"_qs, -1), -1);

    ini.writeBool(u"T"_qs, u"b"_qs, true);
    ini.writeBool(u"T"_qs, u"c"_qs, false);
    ini.writeFloat(u"T"_qs, u"Compensar 2024"_qs, 1234.56);
    ini.writeInteger(u"T"_qs, u"n"_qs, -3);
    EXPECT_EQ(ini.readString(u"T"_qs, u"b"_qs), u"Sí");
    EXPECT_EQ(ini.readString(u"T"_qs, u"c"_qs), u"No");
    // Floats are written with a decimal comma and no thousands point, the form readFloat takes
    // back.
    EXPECT_EQ(ini.readString(u"T"_qs, u"Compensar 2024"_qs), u"1234,56");
    EXPECT_EQ(ini.readFloat(u"T"_qs, u"Compensar 2024"_qs, 0), 1234.56);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"n"_qs, 0), -3);
}

TEST_F(IniFile, Lists)
{
    text::IniFile ini;
    const QStringList formas = {u"Contado"_qs, u"30 días"_qs, u"30/60 días"_qs, u"4 meses"_qs};
    ini.writeList(u"Listas"_qs, u"Formas de pago"_qs, formas);
    ini.writeList(u"Listas"_qs, u"Familias"_qs, {});
    // A list is stored as comma text inside parentheses. As the value then starts with a
    // parenthesis, the removal of enclosing quotes cannot touch the quotes of the items.
    EXPECT_EQ(ini.readString(u"Listas"_qs, u"Formas de pago"_qs),
              u"(Contado,\"30 días\",\"30/60 días\",\"4 meses\")");
    EXPECT_EQ(ini.readString(u"Listas"_qs, u"Familias"_qs), u"()");
    EXPECT_EQ(ini.readList(u"Listas"_qs, u"Formas de pago"_qs), formas);
    // "()" is a stored empty list and wins over the default; only the key that does not exist,
    // Rutas, gives the default back.
    EXPECT_EQ(ini.readList(u"Listas"_qs, u"Familias"_qs, {u"x"_qs}), QStringList());
    EXPECT_EQ(ini.readList(u"Listas"_qs, u"Rutas"_qs, {u"x"_qs}), QStringList{u"x"_qs});
}

TEST_F(IniFile, SectionsAndKeys)
{
    text::IniFile ini = text::IniFile::fromText(
        QStringLiteral("[A]\nuno=1\n; nota\ndos=2\n[B]\ntres=\"3\"\n[a]\nuno=otra\n[C]\n"));
    // The later [a] has the same name as [A] apart from case, so it is listed once, in the
    // spelling met first.
    EXPECT_EQ(ini.readSections(), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
    // Keys come from the first section of that name only, and the comment line between them is not
    // a key.
    EXPECT_EQ(ini.readSection(u"a"_qs), (QStringList{u"uno"_qs, u"dos"_qs}));
    EXPECT_EQ(ini.readString(u"a"_qs, u"UNO"_qs), u"1"); // the first section of a name wins
    EXPECT_EQ(ini.readSectionValues(u"B"_qs), QStringList{u"tres=3"_qs});
    EXPECT_TRUE(ini.sectionExists(u"c"_qs));
    EXPECT_FALSE(ini.sectionExists(u"D"_qs));
    EXPECT_TRUE(ini.valueExists(u"A"_qs, u"Dos"_qs));
    EXPECT_FALSE(ini.valueExists(u"A"_qs, u"tres"_qs));
    // Loading and reading do not mark the object as modified; updateFile can then succeed without
    // writing.
    EXPECT_FALSE(ini.isModified());

    ini.deleteKey(u"A"_qs, u"dos"_qs);
    // Deleting a key or section that does not exist is accepted and changes nothing.
    ini.deleteKey(u"A"_qs, u"no existe"_qs);
    ini.eraseSection(u"b"_qs);
    ini.eraseSection(u"no existe"_qs);
    EXPECT_TRUE(ini.isModified());
    // Erasing B removes its header and its keys. The comment stays although the key below it went,
    // and the second [a] is left as it was.
    EXPECT_EQ(ini.toText(), u"[A]\nuno=1\n; nota\n[a]\nuno=otra\n[C]\n");
}

TEST_F(IniFile, MissingFileIsEmptyAndNotWrittenUnlessChanged)
{
    text::IniFile ini(path(u"no existe.ini"_qs));
    // A missing file is a normal start, not an error: every lookup gives its default.
    EXPECT_TRUE(ini.errorString().isEmpty());
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_EQ(ini.readString(u"General"_qs, u"Directorio de red"_qs, u"x"_qs), u"x");
    // With no changes a save succeeds without creating the file; the first real change creates it,
    // with plain LF breaks and no blank line before the first section.
    EXPECT_TRUE(ini.updateFile());
    EXPECT_FALSE(QFile::exists(path(u"no existe.ini"_qs)));
    ini.writeString(u"General"_qs, u"k"_qs, u"v"_qs);
    EXPECT_TRUE(ini.updateFile());
    EXPECT_EQ(readBytes(path(u"no existe.ini"_qs)), QByteArray("[General]\nk=v\n"));
}

TEST_F(IniFile, FailedWriteLeavesTheOldFileWhole)
{
    writeBytes(path(), "[General]\nk=viejo\n");
    text::IniFile ini(path());
    ini.writeString(u"General"_qs, u"k"_qs, u"nuevo valor mucho más largo"_qs);
    // The hook is a free function and not part of this object, so it is switched off with -1
    // before the retry further down.
    text::testing::failIniWritesAfter(5);
    EXPECT_FALSE(ini.updateFile());
    text::testing::failIniWritesAfter(-1);
    EXPECT_TRUE(ini.errorString().contains(u"No se puede escribir el fichero"_qs))
        << ini.errorString().toStdString();
    // The new text is longer than the old, so writing straight into the file would have left it
    // damaged; after the failure its old bytes must all be there.
    EXPECT_EQ(readBytes(path()), QByteArray("[General]\nk=viejo\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{u"Quantoria.ini"_qs}); // no leftovers
    EXPECT_TRUE(ini.isModified());
    EXPECT_TRUE(ini.updateFile()); // the changes were kept for a second try
    EXPECT_EQ(readBytes(path()), QByteArray("[General]\nk=nuevo valor mucho más largo\n"));

    // Loading from a folder that does not exist is fine, but saving does not create the folder and
    // fails with a message.
    text::IniFile sinCarpeta(dir.filePath(u"no/hay/carpeta.ini"_qs));
    sinCarpeta.writeString(u"A"_qs, u"b"_qs, u"c"_qs);
    EXPECT_FALSE(sinCarpeta.updateFile());
    EXPECT_FALSE(sinCarpeta.errorString().isEmpty());
}

} // namespace

// ---- Damaged and foreign files ----

namespace {

// True when `lines` holds `wanted` in order, all but `allowedMissing` of them.
::testing::AssertionResult keepsLinesInOrder(const QStringList &wanted, const QStringList &lines,
                                             int allowedMissing)
{
    // Each search starts just after the previous match, which enforces the order. A line not found
    // leaves the position alone, so one changed line does not hide those after it: looking for a,
    // b, c in a, x, c misses only b.
    qsizetype at = 0;
    QStringList missing;
    for (const QString &w : wanted) {
        const qsizetype found = lines.indexOf(w, at);
        if (found < 0)
            missing << w;
        else
            at = found + 1;
    }
    if (missing.size() <= allowedMissing)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "lines lost: " << missing.join(u" | "_qs).toStdString();
}

bool sameKey(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Compares decoded text instead of bytes, so the lines of a file can be matched before and after a
// save even if its encoding changed.
QStringList textOfLines(const QByteArray &bytes)
{
    QStringList out;
    for (const text::TextLine &l : text::decodeLines(bytes).lines)
        out << l.text;
    return out;
}

// Every "section/key=value" the file reads, the first of each name as a reader sees it.
QMap<QString, QString> everyValue(const text::IniFile &ini)
{
    // Names are case-folded so that two spellings of one name share an entry. Repeated names
    // cannot bring in a second value, because the value comes from readString, which takes the
    // first.
    QMap<QString, QString> values;
    for (const QString &s : ini.readSections())
        for (const QString &key : ini.readSection(s))
            values.insert(s.toCaseFolded() + u'/' + key.toCaseFolded(), ini.readString(s, key));
    return values;
}

// A byte literal with the null bytes inside it.
template <size_t N>
QByteArray bytesOf(const char (&s)[N])
{
    // N counts the null that ends the literal, hence N - 1. Without an explicit length QByteArray
    // would stop at the first null byte inside.
    return QByteArray(s, qsizetype(N - 1));
}

// Writes the byte-order mark and then each 16-bit unit as two bytes. For ñ, 00F1, that is F1 00 in
// little-endian and 00 F1 in big-endian order.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1}
                         : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

} // namespace

// Every case goes through the same steps: load, compare some values, change one key, save, load
// again, and then compare all values, the order of the lines and, where given, exact bytes.
TEST_F(IniFile, DamagedAndForeignFilesKeepEveryOtherValueAndLineThroughASave)
{
    struct Case {
        const char *why;
        QByteArray bytes;
        QStringList reads; // "section/key=value" read before and after the save
        QString key; // key of section "General" set to "nuevo"
        QByteArray stays = {}; // bytes found as they were after the save
        int changedLines = 0; // lines of the file the change replaces
        bool saved = true;
    };
    const QString windows = u"[General]\r\nPaís=España\r\nCiudad=Logroño\r\nNombre=Ana\r\n"_qs;
    // changedLines is 1 where the key already exists, since its old line is replaced. It stays 0
    // where the key is added, as Nombre is in the file with a byte-order mark and Ciudad in the
    // Windows-1252 one, and where the save is refused.
    const Case cases[] = {
        {"one Windows-1252 byte in a UTF-8 file",
         "[General]\nPa\xC3\xADs=Espa\xC3\xB1"
         "a\nCiudad=Logro\xF1o\nNombre=Ana\n",
         {u"General/País=España"_qs, u"General/Ciudad=Logroño"_qs},
         u"Nombre"_qs,
         {},
         1},
        {"a file cut inside a character",
         "[General]\nPa\xC3\xADs=Espa\xC3\xB1"
         "a\nNombre=Ana\nCalle=Ma\xC3",
         {u"General/País=España"_qs, u"General/Nombre=Ana"_qs},
         u"Nombre"_qs,
         {},
         1},
        {"UTF-16 as a Windows editor saves \"Unicode\"",
         utf16(windows, false),
         {u"General/País=España"_qs, u"General/Ciudad=Logroño"_qs},
         u"Nombre"_qs,
         {},
         1},
        {"UTF-16 big-endian",
         utf16(windows, true),
         {u"General/País=España"_qs},
         u"Nombre"_qs,
         {},
         1},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF[General]\nPa\xC3\xADs=Espa\xC3\xB1"
         "a\n",
         {u"General/País=España"_qs},
         u"Nombre"_qs},
        {"a whole file of an earlier generation in Windows-1252",
         "[General]\r\nPa\xEDs=Espa\xF1"
         "a\r\nNombre=S\xED\r\n",
         {u"General/País=España"_qs, u"General/Nombre=Sí"_qs},
         u"Ciudad"_qs},
        {"a line mixing UTF-8 and Windows-1252 keeps its bytes",
         "[General]\nMezcla=Mar\xC3\xAD"
         "a y Espa\xF1"
         "a\nNombre=Ana\n",
         {u"General/Nombre=Ana"_qs},
         u"Nombre"_qs,
         "Mezcla=Mar\xC3\xAD"
         "a y Espa\xF1"
         "a\n",
         1},
        {"null bytes left at the end by a crash",
         bytesOf("[General]\nNombre=Ana\n\0\0\0\0\0\0"),
         {u"General/Nombre=Ana"_qs},
         u"Nombre"_qs,
         bytesOf("\n\0\0\0\0\0\0"),
         1},
        {"lines no reader understands",
         "sin igual\n[Sin cierre\n=sin nombre\n[General]\n;nota\nNombre=Ana\n",
         {u"General/Nombre=Ana"_qs},
         u"Nombre"_qs,
         "sin igual\n[Sin cierre\n=sin nombre\n",
         1},
        {"mixed line breaks and no final one",
         "[General]\r\nA=1\nB=2\r\nNombre=Ana",
         {u"General/A=1"_qs, u"General/B=2"_qs},
         u"Nombre"_qs,
         "[General]\r\nA=1\nB=2\r\n",
         1},
        {"repeated sections and keys: the first is read and written",
         "[General]\nNombre=primero\nNombre=segundo\n[general]\nNombre=tercero\nB=2\n",
         {u"General/Nombre=primero"_qs},
         u"Nombre"_qs,
         "Nombre=segundo\n[general]\nNombre=tercero\nB=2\n",
         1},
        {"UTF-16 with a broken character is not saved",
         utf16(u"[General]\nNombre=Ana\nX="_qs, false) + bytesOf("\x00\xD8"
                                                                 "A\x00"),
         {u"General/Nombre=Ana"_qs},
         u"Nombre"_qs,
         {},
         0,
         false},
        {"UTF-16 cut to an odd length is not saved",
         utf16(u"[General]\nNombre=Ana\n"_qs, false) + "x",
         {u"General/Nombre=Ana"_qs},
         u"Nombre"_qs,
         {},
         0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        writeBytes(path(), c.bytes);
        text::IniFile ini(path());
        // Damage inside a file is not a load error: what can be understood is still read.
        EXPECT_TRUE(ini.errorString().isEmpty()) << ini.errorString().toStdString();
        auto expectReads = [&](const text::IniFile &f) {
            for (const QString &r : c.reads) {
                const QString section = r.section(u'/', 0, 0),
                              key = r.section(u'/', 1).section(u'=', 0, 0);
                // Once the file has been saved, the edited key no longer has its listed value, so
                // it is skipped for every object but the first, told apart by address. Its new
                // value is checked separately.
                if (&f != &ini && sameKey(key, c.key))
                    continue;
                EXPECT_EQ(f.readString(section, key, u"?"_qs), r.section(u'=', 1))
                    << r.toStdString();
            }
        };
        expectReads(ini);
        // Taken before the edit, so it describes the file as it was loaded.
        QMap<QString, QString> before = everyValue(ini);
        ini.writeString(u"General"_qs, c.key, u"nuevo"_qs);
        EXPECT_EQ(ini.updateFile(), c.saved) << ini.errorString().toStdString();
        // A lone high surrogate, D800 followed by a plain A, and an odd number of bytes cannot be
        // decoded in full. Such files can be read, but a save is refused with a message naming the
        // path, and not one byte on disk changes.
        if (!c.saved) {
            EXPECT_TRUE(ini.errorString().contains(path())) << ini.errorString().toStdString();
            EXPECT_EQ(readBytes(path()), c.bytes) << "the file is left as it was";
            continue;
        }
        const QByteArray after = readBytes(path());
        text::IniFile again(path());
        expectReads(again);
        EXPECT_EQ(again.readString(u"General"_qs, c.key), u"nuevo");
        // The edit is applied to the earlier map, in the case-folded form everyValue uses. Both
        // maps must then be equal, so a value lost, altered or added anywhere else fails the test.
        before.insert(u"general/"_qs + c.key.toCaseFolded(), u"nuevo"_qs);
        EXPECT_EQ(everyValue(again), before);
        // The edited line may differ; every other line must still be there, in the same order.
        EXPECT_TRUE(keepsLinesInOrder(textOfLines(c.bytes), textOfLines(after), c.changedLines));
        if (!c.stays.isEmpty()) {
            EXPECT_TRUE(after.contains(c.stays)) << after.toStdString();
        }
    }
}

TEST_F(IniFile, OnlyAFileThatDoesNotExistReadsAsEmpty)
{
    // A directory exists under that name but cannot be read as a file, so the object has to report
    // an error instead of passing for an empty file.
    QDir().mkpath(path(u"carpeta.ini"_qs));
    text::IniFile folder(path(u"carpeta.ini"_qs));
    EXPECT_TRUE(folder.errorString().contains(path(u"carpeta.ini"_qs)))
        << folder.errorString().toStdString();
    folder.writeString(u"A"_qs, u"b"_qs, u"c"_qs);
    // After a failed load the save must fail as well: the object does not know the real content,
    // and the directory has to stay.
    EXPECT_FALSE(folder.updateFile());
    EXPECT_TRUE(QFileInfo(path(u"carpeta.ini"_qs)).isDir());

    // A pipe in the file's place is refused at once; reading it would wait for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"tubo.ini"_qs)).constData(), 0600), 0);
    text::IniFile pipe(path(u"tubo.ini"_qs));
    EXPECT_FALSE(pipe.errorString().isEmpty());

    // A missing parent folder counts as a missing file, so this is no error either.
    text::IniFile missingFolder(path(u"no/existe.ini"_qs));
    EXPECT_TRUE(missingFolder.errorString().isEmpty());
    EXPECT_TRUE(missingFolder.readSections().isEmpty());
}

TEST_F(IniFile, AFailedWriteReportsItsRealCause)
{
    writeBytes(path(), "[General]\nk=viejo\n");
    text::IniFile ini(path());
    // 200000 characters are far above the 4096 bytes allowed below, so the write is sure to meet
    // the limit.
    ini.writeString(u"General"_qs, u"k"_qs, QString(200000, u'x'));

    // The system itself refuses to let the file grow past 4 KB.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. The hard limit stays, which lets the process raise the soft
    // one again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. While it is ignored, the write fails with an error code
    // instead, and that is the cause updateFile has to report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.updateFile();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler belong to the whole process, so both are restored before any
    // expectation runs, the limit first while the signal is still ignored.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ini.errorString(), u"No se puede escribir el fichero "_qs + path() +
                                     u": el fichero supera el tamaño máximo permitido"_qs);

    text::testing::failIniWritesAfter(100); // the disk fills up
    // The same object is saved again: its change is still pending after the first failure, and the
    // message must now give the new cause.
    EXPECT_FALSE(ini.updateFile());
    text::testing::failIniWritesAfter(-1);
    EXPECT_EQ(ini.errorString(), u"No se puede escribir el fichero "_qs + path() +
                                     u": no queda espacio en el disco"_qs);
    EXPECT_EQ(readBytes(path()), QByteArray("[General]\nk=viejo\n"));
    // Hidden names are listed too, so a leftover temporary file starting with a dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"Quantoria.ini"_qs});
}

// ---- Several writers ----

TEST_F(IniFile, ASaveAppliesItsOwnChangesToWhatOthersSavedMeanwhile)
{
    using Edit = std::function<void(text::IniFile &)>;
    struct Case {
        const char *why;
        QByteArray original; // null: no file when this object reads it
        Edit other; // saved by someone else after this object read the file
        Edit mine;
        QByteArray expected;
    };
    // The returned function keeps copies of the pointers, not of the text; that works because the
    // table passes string literals, which live as long as the program.
    auto set = [](const char *s, const char *k, const char *v) {
        return [=](text::IniFile &f) {
            f.writeString(QString::fromUtf8(s), QString::fromUtf8(k), QString::fromUtf8(v));
        };
    };
    // Both edits are captured by copy, since the parameters are gone by the time the returned
    // function runs.
    auto both = [](Edit a, Edit b) {
        return [=](text::IniFile &f) {
            a(f);
            b(f);
        };
    };
    // In the section case, erasing B also removes w, which the other writer added after this
    // object had read the file, while v in A stays. In the case with an unchanged value, setting x
    // to 1 again records nothing, so the other writer's x=2 survives and only y is added.
    const Case cases[] = {
        {"keys of others in the same section stay", "[A]\nx=1\n", set("A", "y", "2"),
         set("A", "z", "3"), "[A]\nx=1\ny=2\nz=3\n"},
        {"a key changed by another stays changed", "[A]\nx=1\n[B]\nz=1\n", set("A", "x", "2"),
         set("B", "z", "3"), "[A]\nx=2\n[B]\nz=3\n"},
        {"a key deleted by another stays deleted", "[A]\nx=1\ny=1\n",
         [](text::IniFile &f) { f.deleteKey(u"A"_qs, u"x"_qs); }, set("A", "y", "3"), "[A]\ny=3\n"},
        {"a key deleted here goes", "[A]\nx=1\n", set("A", "y", "2"),
         [](text::IniFile &f) { f.deleteKey(u"a"_qs, u"X"_qs); }, "[A]\ny=2\n"},
        {"a section erased here goes, with what another added to it", "[A]\nx=1\n[B]\ny=1\n",
         both(set("B", "w", "2"), set("A", "v", "2")),
         [](text::IniFile &f) { f.eraseSection(u"B"_qs); }, "[A]\nx=1\nv=2\n"},
        {"of one key set by both, the last save's value stays", "[A]\nx=1\n", set("A", "x", "2"),
         set("A", "x", "3"), "[A]\nx=3\n"},
        {"a key set here to the value it already had is not a change", "[A]\nx=1\n",
         set("A", "x", "2"), both(set("A", "x", "1"), set("A", "y", "3")), "[A]\nx=2\ny=3\n"},
        {"a file that was missing when read and exists when saved", QByteArray(),
         set("A", "x", "1"), set("B", "y", "2"), "[A]\nx=1\n\n[B]\ny=2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // All cases share one path. Without this the case with no original file would start from
        // the result of the case before it.
        QFile::remove(path());
        if (!c.original.isNull())
            writeBytes(path(), c.original);
        // This object reads and edits first, then the other one loads the same original and saves,
        // and only then does this one save. Its view of the file is therefore out of date when
        // updateFile runs.
        text::IniFile mine(path());
        c.mine(mine);
        text::IniFile other(path());
        c.other(other);
        ASSERT_TRUE(other.updateFile()) << other.errorString().toStdString();
        ASSERT_TRUE(mine.updateFile()) << mine.errorString().toStdString();
        EXPECT_EQ(readBytes(path()), c.expected);
        // After the save the object holds the merged content, including the other writer's keys,
        // and not just its own edits on the old text.
        EXPECT_EQ(mine.toBytes(), c.expected) << "the object holds what it saved";
        EXPECT_FALSE(mine.isModified());
    }
}

TEST_F(IniFile, ALockOrTemporaryFileLeftByADeadWriterDoesNotStopASave)
{
    writeBytes(path(), "[A]\nx=1\n");
    // Both leftovers sit next to the file under its own name plus a suffix. An existing lock file
    // must not block the save, and the half-written text must not find its way into the result.
    writeBytes(path() + u".lock"_qs, "");
    writeBytes(path() + u".tmp"_qs, "[A]\nmedio escrito");
    text::IniFile ini(path());
    ini.writeString(u"A"_qs, u"y"_qs, u"2"_qs);
    ASSERT_TRUE(ini.updateFile()) << ini.errorString().toStdString();
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\nx=1\ny=2\n"));
    // The save also clears both leftovers away.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"Quantoria.ini"_qs});
}

TEST_F(IniFile, TwoProcessesSavingOneFileAThousandTimesEachLoseNoKey)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Compartido.ini"_qs);
    // No process edits this section, so it shows whether anything but the edited keys moves or
    // changes.
    const QByteArray untouched =
        "; de nadie\n[Intocable]\nAcentos=áéíóú ñ €\nRuta=/datos/quantoria\n";
    {
        // The block closes the file, and so flushes it, before the two processes start.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(untouched);
    }
    const int saves = 1000;
    QProcess a, b;
    // Both processes are started before either is waited for, so their saves overlap.
    a.start(QStringLiteral(INIWORKER_PATH), {file, u"A"_qs, QString::number(saves)});
    b.start(QStringLiteral(INIWORKER_PATH), {file, u"B"_qs, QString::number(saves)});
    for (QProcess *p : {&a, &b}) {
        // The limit is in milliseconds, four minutes for each process; the default of 30 seconds
        // could be too short for a thousand saves.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    const text::IniFile ini(file);
    for (const QString &tag : {u"A"_qs, u"B"_qs}) {
        const QString section = u"Proceso "_qs + tag;
        int lost = 0;
        // Each mismatch adds 1 to the count. A key that is gone reads as the default and differs
        // as well, so lost and altered values are both counted.
        for (int i = 1; i <= saves; ++i)
            lost += ini.readString(section, QStringLiteral("k%1").arg(i)) !=
                    QStringLiteral("%1 %2 ñ").arg(tag).arg(i);
        EXPECT_EQ(lost, 0) << tag.toStdString();
        // Each multiple of 7 sets its own t key and deletes the one before, so only the last may
        // remain: 1000 / 7 is 142 in whole numbers, times 7 gives t994. An older key would mean
        // that a save had brought back something already deleted.
        QStringList temporales;
        for (const QString &key : ini.readSection(section))
            if (key.startsWith(u't'))
                temporales << key;
        EXPECT_EQ(temporales, QStringList{QStringLiteral("t%1").arg(saves / 7 * 7)})
            << "deleted keys stay deleted";
    }
    // New sections go behind the existing text, so the file must still start with exactly these
    // bytes.
    EXPECT_TRUE(ini.toBytes().startsWith(untouched));
}

TEST_F(IniFile, AnObjectGivenAnotherFileNameReplacesThatFileWithWhatItHolds)
{
    writeBytes(path(u"a.ini"_qs), "[A]\nx=1\n");
    writeBytes(path(u"b.ini"_qs), "[B]\ny=2\n");
    text::IniFile ini(path(u"a.ini"_qs));
    // From here a save goes to b.ini but does not merge with it, since this object never read that
    // file: [B] disappears, the keys read from a.ini are written there, and a.ini itself stays as
    // it was.
    ini.setFileName(path(u"b.ini"_qs));
    ini.writeString(u"A"_qs, u"z"_qs, u"3"_qs);
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(readBytes(path(u"b.ini"_qs)), QByteArray("[A]\nx=1\nz=3\n"));
    EXPECT_EQ(readBytes(path(u"a.ini"_qs)), QByteArray("[A]\nx=1\n"));
}
