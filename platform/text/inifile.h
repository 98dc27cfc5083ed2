// Settings files in the Windows INI layout: "[Section]" lines followed by "key=value" lines.
//
// The whole file is held in memory as its lines, so that everything not touched (the order of
// sections and keys, comments, blank lines, keys this program does not know) is written back as
// it was. Nothing reaches the disk until updateFile(), which replaces the file atomically.
//
// Sections and keys are found ignoring case; the first section of a name wins. A value read is
// trimmed and one pair of enclosing double quotes is removed, so blanks inside quotes survive.
// Files are written in UTF-8; a file that is not valid UTF-8 is read as Windows-1252 (settings
// of earlier generations). A missing file is an empty file.
//
// Booleans are the words "Sí" and "No"; lists are comma texts in parentheses; numbers use the
// suite's decimal ",".
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace text {

class IniFile {
public:
    // Reads the file (a missing file gives an empty one; an unreadable one too, with
    // errorString() saying why).
    explicit IniFile(const QString &fileName);
    // Builds an empty file in memory, or one from the given text, with no disk file behind it
    // until setFileName().
    IniFile();
    static IniFile fromText(const QString &text);

    QString fileName() const { return fileName_; }
    void setFileName(const QString &fileName) { fileName_ = fileName; }

    // ---- Reading ----

    // The value, trimmed and without one pair of enclosing double quotes; `def` when the key is
    // missing.
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // A decimal integer (also "$1F" and "0x1F" hexadecimal); `def` when missing or not a number.
    int readInteger(const QString &section, const QString &key, int def) const;
    // A number with "," decimal ("." accepted when there is no ","); `def` when missing or not one.
    double readFloat(const QString &section, const QString &key, double def) const;
    // True only when the value is exactly "Sí" (case and accent as written); `def` when missing.
    bool readBool(const QString &section, const QString &key, bool def) const;
    // The items of a comma text in parentheses "(a,b,c)" (parentheses optional); `def` when
    // missing. "()" is an empty list.
    QStringList readList(const QString &section, const QString &key, const QStringList &def = {}) const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // The key names of a section, in file order.
    QStringList readSection(const QString &section) const;
    // "key=value" for every key of a section, values as readString gives them.
    QStringList readSectionValues(const QString &section) const;
    // The section names, in file order.
    QStringList readSections() const;

    // ---- Writing (in memory until updateFile) ----

    // Sets the value: an existing key keeps its place and spelling; a new key goes after the last
    // key of its section; a new section goes at the end of the file. A value with blanks at either
    // end is written in double quotes so it reads back the same; a value in quotes already is
    // written as it stands. Line breaks in a value become blanks.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);
    // The general text of the number with "," decimal (FloatToStr).
    void writeFloat(const QString &section, const QString &key, double value);
    // "Sí" or "No".
    void writeBool(const QString &section, const QString &key, bool value);
    // "(" + comma text + ")".
    void writeList(const QString &section, const QString &key, const QStringList &items);

    // Removes a section with all its lines; nothing when missing.
    void eraseSection(const QString &section);
    // Removes a key; nothing when missing.
    void deleteKey(const QString &section, const QString &key);

    // ---- Saving ----

    // True when something was written or erased since the file was read or last saved.
    bool isModified() const { return modified_; }
    // Writes the file when modified, through a temporary file renamed over the old one, so a full
    // disk or a crash leaves the old file whole. False on failure, with errorString() in Spanish;
    // the changes then stay in memory and modified.
    bool updateFile();
    // The reason of the last failure (reading or writing), empty after success.
    QString errorString() const { return error_; }

    // The text updateFile() would write.
    QString toText() const;

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString text; // the line as read or written
        QString name; // section or key name, trimmed
    };

    void parse(const QString &text);
    int findSection(const QString &section) const;        // index of the header line, or -1
    int sectionEnd(int header) const;                      // index after the section's last line
    int findKey(const QString &section, const QString &key) const; // index of the key line, or -1
    QString rawValue(int line) const;

    QString fileName_;
    std::vector<Line> lines_;
    bool crlf_ = false;
    bool modified_ = false;
    QString error_;
};

namespace testing {
// Makes every IniFile::updateFile() fail after writing `bytes` bytes, as a full disk would;
// a negative value ends it. For tests only.
void failIniWritesAfter(qint64 bytes);
} // namespace testing

} // namespace text
