// The file layout of the registry store: the text of a registry export.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Verozera]
//   "Path"="/opt/verozera"
//   "HideFileExt"=dword:00000000
//   "Ruta larga"=hex(2):2f,00,6f,00,70,00,74,00,00,00
//   @="default value"
//
// A long "hex" entry may go on over further lines, each line but the last ending in "\". A key's
// values are the entries between its header and the next header; a key may have more
// than one header, and then its entries are those under all of them, in file order. Of entries
// that share a name (in any letter case) the first is the value, for reading and writing alike.
// Inside quotes "\\" is a backslash, "\"" a quote, "\r" and "\n" line breaks. Texts, integers
// ("dword:" and one to eight hexadecimal digits) and expandable texts ("hex(2):", UTF-16) are
// read; any other entry (binary "hex:", other types, a broken text, "dword:xyz") is a value of
// the key that cannot be read. Everything else (the export header, comments, entries before the
// first key, lines not understood) belongs to no value.
//
// A document keeps the file's lines: a change replaces, inserts or removes the lines of the
// entries it changes and no others, so every other line is written back as it was. Lines are
// decoded as platform/text/textlines.h says; new lines are written in UTF-8.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace reg {

struct RegValue {
    enum class Type { Text, Integer, Unreadable };
    QString name; // empty: the key's default value
    QString text; // Text: the text; Integer: its decimal text; Unreadable: empty
    Type type = Type::Text;
};

// A key path ("ROOT\a\b") in the form used to compare: its parts without empty ones, joined by
// "\" and case-folded. Blanks are part of a name.
QString foldKey(const QString &key);

class RegDocument {
public:
    RegDocument() = default;
    static RegDocument fromBytes(QByteArrayView bytes);
    // The file's bytes.
    QByteArray toBytes() const;
    // True when reading lost text (a damaged UTF-16 file): writing it back would make that final.
    bool lostText() const { return lostText_; }

    // ---- Reading ----

    // The key of every header, as written, in file order (a key with two headers comes twice).
    QStringList keys() const;
    // The values of a key (given folded), in file order, the first entry of each name only.
    QList<RegValue> values(const QString &foldedKey) const;

    // ---- Writing ----

    // Adds a header for the key at the end when none exists.
    void addKey(const QString &key);
    // Sets a value of the key: the first entry of its name is rewritten in place (with the
    // continuation lines of a long entry removed); a new entry goes after the last entry under
    // the key's first header; a missing key gets a header at the end. REQUIRES: value.type is
    // Text or Integer.
    void setValue(const QString &key, const RegValue &value);
    // Removes every entry of the name under the key (given folded); false when there was none.
    bool removeValue(const QString &foldedKey, const QString &name);
    // Removes the key (given folded) and every key below it with all their lines but comments
    // (lines beginning with ";"), which stay. False when none was there.
    bool removeTree(const QString &foldedKey);

private:
    struct Line {
        enum Kind { Other, Key, Value, More } kind = Other; // More: continuation of the entry above
        QString text;
        QByteArray kept; // bytes written back while the line is unchanged (see textlines.h)
        bool crlf = false;
        QString key; // Key: its key as written
        QString folded; // Key: foldKey of its key
        RegValue value; // Value
    };

    void classify();
    Line newLine(const QString &text) const;
    size_t entryEnd(size_t value) const; // index after a value's line and its continuation lines

    std::vector<Line> lines_;
    bool bom_ = false;
    bool crlf_ = false;
    bool lostText_ = false;
};

// A store file read: its document, or why it could not be read.
struct RegFileRead {
    RegDocument document; // empty when the file is missing or could not be read
    bool ok = true; // false when the file exists but could not be read
    QString error; // then: "No se puede leer el fichero <path>: <reason>"
};
RegFileRead readRegFile(const QString &path);

} // namespace reg
