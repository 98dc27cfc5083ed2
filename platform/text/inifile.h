// Settings files in the INI layout: "[Section]" lines followed by "key=value" lines.
//
// The whole file is held in memory as its lines, so that everything not touched (the order of
// sections and keys, comments, blank lines, keys this program does not know, line breaks) is
// written back as it was. Nothing reaches the disk until updateFile(), which replaces the file
// atomically.
//
// Sections and keys are found ignoring case; the first section of a name and the first key of a
// name within it win, for reading and writing alike. A value read is trimmed and one pair of
// enclosing double quotes is removed, so blanks inside quotes survive. Files are written in
// UTF-8 and read line by line (platform/text/textlines.h): a line that is not valid UTF-8 reads as
// Windows-1252 (settings of earlier generations), a file with a UTF-16 byte-order mark as UTF-16.
//
// Several processes may save one file: the object remembers what it set, deleted and erased since
// it read the file, and a save that finds the file changed by someone else reads it again and
// applies those changes to it, key by key, under a lock (platform/text/sharedfile.h). A save thus
// changes only the keys this object changed.
//
// Booleans are the words "Sí" and "No"; lists are comma texts in parentheses; numbers use the
// suite's decimal ",".
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace text {

struct TextLines;

class IniFile {
public:
    // Reads the file. Only a file that does not exist reads as an empty one; a file that cannot
    // be read (no permission, a folder in its place, ...) reads as empty too, with errorString()
    // saying why, and a caller that would write it back whole must not go on.
    explicit IniFile(const QString &fileName);
    // Builds an empty file in memory, or one from the given text, with no disk file behind it
    // until setFileName(); its updateFile() then replaces whatever file is there.
    IniFile();
    static IniFile fromText(const QString &text);

    QString fileName() const { return fileName_; }
    // Names the file updateFile() writes. What this object holds then stands on its own: the
    // next updateFile() replaces whatever file is there instead of merging with it.
    void setFileName(const QString &fileName);

    // ---- Reading ----

    // The value, trimmed and without one pair of enclosing double quotes; `def` when the key is
    // missing.
    QString readString(const QString &section, const QString &key,
                       const QString &def = QString()) const;
    // A decimal integer (also "$1F" and "0x1F" hexadecimal); `def` when missing or not a number.
    int readInteger(const QString &section, const QString &key, int def) const;
    // A number with "," decimal ("." accepted when there is no ","); `def` when missing or not one.
    double readFloat(const QString &section, const QString &key, double def) const;
    // True only when the value is exactly "Sí" (case and accent as written); `def` when missing.
    bool readBool(const QString &section, const QString &key, bool def) const;
    // The items of a comma text in parentheses "(a,b,c)" (parentheses optional); `def` when
    // missing. "()" is an empty list.
    QStringList readList(const QString &section, const QString &key,
                         const QStringList &def = {}) const;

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
    // The general text of the number with "," decimal (text::floatToStr).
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
    // disk or a crash leaves the old file whole. Under the file's lock it is read again first;
    // when someone else changed it since it was read (or replaced it), this object takes the new
    // contents with its own changes applied again on top, in their order, and writes that. False
    // on failure, with errorString() in Spanish naming the file: the file cannot be read again or
    // written, or its reading lost text (a damaged UTF-16 file), which a save would make
    // permanent. The changes then stay in memory and modified.
    bool updateFile();
    // The reason of the last failure (reading or writing), empty after success.
    QString errorString() const { return error_; }

    // The text updateFile() would write.
    QString toText() const;

    // The bytes updateFile() would write.
    QByteArray toBytes() const;

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString text; // the line as read or written
        QString name; // section or key name, trimmed
        QByteArray kept; // bytes written back while the line is unchanged (see textlines.h)
        bool crlf = false;
    };
    // One change made since the file was read, replayed on the file's new contents when someone
    // else changed it meanwhile.
    struct Change {
        enum Kind { Set, Delete, Erase } kind;
        QString section;
        QString key; // Set, Delete
        QString value; // Set: the value as written after the "="
    };
    // What the file held when this object last read or wrote it.
    enum class Origin { None, Missing, Read, Failed };

    void parse(const QString &text);
    void load(const QByteArray &bytes);
    void setLines(TextLines &&decoded);
    Line makeLine(QString text) const;
    int findSection(const QString &section) const; // index of the header line, or -1
    int sectionEnd(int header) const; // index after the section's last line
    int findKey(const QString &section, const QString &key) const; // index of the key line, or -1
    QString rawValue(int line) const;
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);
    void record(Change change);
    void apply(const Change &change);

    QString fileName_;
    std::vector<Line> lines_;
    bool bom_ = false;
    bool crlf_ = false;
    bool modified_ = false;
    bool lostText_ = false;
    Origin origin_ = Origin::None;
    QByteArray originBytes_;
    std::vector<Change> changes_;
    QString error_;
};

namespace testing {
// Makes every IniFile::updateFile() (every replacement of a shared file) fail after writing
// `bytes` bytes, as a full disk would; a negative value ends it. For tests only.
void failIniWritesAfter(qint64 bytes);
} // namespace testing

} // namespace text
