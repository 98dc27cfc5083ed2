#include "platform/text/inifile.h"

#include "platform/text/commatext.h"
#include "platform/text/numformat.h"
#include "platform/text/sharedfile.h"
#include "platform/text/textlines.h"

#include <QSet>

#include <algorithm>
#include <climits>

namespace text {
namespace {

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

namespace testing {
void failIniWritesAfter(qint64 bytes) { failFileWritesAfter(bytes); }
} // namespace testing

IniFile::IniFile() = default;

IniFile::IniFile(const QString &fileName) : fileName_(fileName)
{
    const FileRead read = readWholeFile(fileName);
    switch (read.state) {
    case FileRead::Missing:
        origin_ = Origin::Missing;
        break;
    case FileRead::Failed:
        origin_ = Origin::Failed;
        error_ = read.error;
        break;
    case FileRead::Read:
        load(read.bytes);
        break;
    }
}

void IniFile::setFileName(const QString &fileName)
{
    fileName_ = fileName;
    origin_ = Origin::None;
    originBytes_.clear();
    changes_.clear();
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString &text) { setLines(splitLines(text)); }

void IniFile::load(const QByteArray &bytes)
{
    setLines(decodeLines(bytes));
    origin_ = Origin::Read;
    originBytes_ = bytes;
}

IniFile::Line IniFile::makeLine(QString s) const
{
    Line line;
    const QString t = s.trimmed();
    if (t.startsWith(u'[') && t.contains(u']')) {
        line.kind = Line::Section;
        line.name = t.mid(1, t.indexOf(u']') - 1).trimmed();
    } else if (!t.isEmpty() && !t.startsWith(u';') && t.contains(u'=')) {
        line.kind = Line::Key;
        line.name = t.left(t.indexOf(u'=')).trimmed();
    }
    line.text = std::move(s);
    line.crlf = crlf_;
    return line;
}

void IniFile::setLines(TextLines &&decoded)
{
    lines_.clear();
    lines_.reserve(decoded.lines.size());
    for (TextLine &l : decoded.lines) {
        Line line = makeLine(std::move(l.text));
        line.kept = std::move(l.kept);
        line.crlf = l.crlf;
        lines_.push_back(std::move(line));
    }
    bom_ = decoded.bom;
    crlf_ = decoded.crlf;
    lostText_ = decoded.lostText;
}

int IniFile::findSection(const QString &section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section))
            return int(i);
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return int(i);
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key && sameName(lines_[i].name, key))
            return i;
    return -1;
}

QString IniFile::rawValue(int line) const
{
    const QString &t = lines_[line].text;
    return t.mid(t.indexOf(u'=') + 1);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int i = findKey(section, key);
    return i < 0 ? def : unquoted(rawValue(i));
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return def;
    QString s = unquoted(rawValue(i));
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    bool ok = false;
    qint64 v = 0;
    if (s.startsWith(u'$'))
        v = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toLongLong(&ok, 16);
    else if (!s.isEmpty() && s[0].isDigit())
        v = s.toLongLong(&ok, 10);
    if (!ok || v > qint64(INT_MAX) + (negative ? 1 : 0))
        return def;
    return int(negative ? -v : v);
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return def;
    bool ok = false;
    const double v = strToFloat(unquoted(rawValue(i)), &ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return def;
    return unquoted(rawValue(i)) == QStringLiteral("Sí");
}

QStringList IniFile::readList(const QString &section, const QString &key,
                              const QStringList &def) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return def;
    QString s = unquoted(rawValue(i));
    if (s.size() >= 2 && s.startsWith(u'(') && s.endsWith(u')'))
        s = s.mid(1, s.size() - 2);
    return fromCommaText(s);
}

bool IniFile::sectionExists(const QString &section) const { return findSection(section) >= 0; }

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    const int header = findSection(section);
    if (header < 0)
        return keys;
    QSet<QString> seen;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line &line = lines_[i];
        if (line.kind != Line::Key)
            continue;
        const qsizetype before = seen.size();
        seen.insert(line.name.toCaseFolded());
        if (seen.size() != before)
            keys.append(line.name);
    }
    return keys;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList values;
    const int header = findSection(section);
    if (header < 0)
        return values;
    QSet<QString> seen;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line &line = lines_[i];
        if (line.kind != Line::Key)
            continue;
        const qsizetype before = seen.size();
        seen.insert(line.name.toCaseFolded());
        if (seen.size() != before) // the first key of a name is the one read
            values.append(line.name + u'=' + unquoted(rawValue(i)));
    }
    return values;
}

QStringList IniFile::readSections() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line &line : lines_) {
        if (line.kind != Line::Section)
            continue;
        const qsizetype before = seen.size();
        seen.insert(line.name.toCaseFolded());
        if (seen.size() != before)
            names.append(line.name);
    }
    return names;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
    const bool quoted = v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"');
    if (!quoted && !v.isEmpty() && (v.front().isSpace() || v.back().isSpace()))
        v = u'"' + v + u'"';
    if (setValue(section, key, v))
        record({Change::Set, section, key, v});
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &v)
{
    const int existing = findKey(section, key);
    if (existing >= 0) {
        Line &line = lines_[existing];
        const QString newText = line.text.left(line.text.indexOf(u'=') + 1) + v;
        if (newText == line.text)
            return false;
        line.text = newText;
        line.kept = QByteArray();
        modified_ = true;
        return true;
    }
    Line line = makeLine(key.trimmed() + u'=' + v);
    line.kind = Line::Key;
    line.name = key.trimmed();
    int header = findSection(section);
    if (header < 0) {
        Line head = makeLine(u'[' + section.trimmed() + u']');
        head.kind = Line::Section;
        head.name = section.trimmed();
        if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty())
            lines_.push_back(
                makeLine(QString())); // a blank line between sections, for the reader's eye
        lines_.push_back(head);
        lines_.push_back(line);
    } else {
        // After the section's last key, so comments and blank lines that end it stay at its end.
        int at = header + 1;
        const int end = sectionEnd(header);
        for (int i = header + 1; i < end; ++i)
            if (lines_[i].kind == Line::Key)
                at = i + 1;
        lines_.insert(lines_.begin() + at, line);
    }
    modified_ = true;
    return true;
}

void IniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, floatToStr(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("Sí") : QStringLiteral("No"));
}

void IniFile::writeList(const QString &section, const QString &key, const QStringList &items)
{
    writeString(section, key, u'(' + toCommaText(items) + u')');
}

void IniFile::eraseSection(const QString &section)
{
    if (removeSection(section))
        record({Change::Erase, section, {}, {}});
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (removeKey(section, key))
        record({Change::Delete, section, key, {}});
}

bool IniFile::removeSection(const QString &section)
{
    bool removed = false;
    int header;
    while ((header = findSection(section)) >= 0) {
        lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
        removed = true;
    }
    modified_ = modified_ || removed;
    return removed;
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    bool removed = false;
    int i;
    while ((i = findKey(section, key)) >= 0) {
        lines_.erase(lines_.begin() + i);
        removed = true;
    }
    modified_ = modified_ || removed;
    return removed;
}

void IniFile::record(Change change)
{
    if (origin_ == Origin::None)
        return; // nothing read from a file: nothing to merge with
    // A later change of a key (or of its whole section) makes an earlier one of it pointless.
    std::erase_if(changes_, [&](const Change &c) {
        return sameName(c.section, change.section) &&
               (change.kind == Change::Erase ||
                (c.kind != Change::Erase && sameName(c.key, change.key)));
    });
    changes_.push_back(std::move(change));
}

void IniFile::apply(const Change &change)
{
    switch (change.kind) {
    case Change::Set:
        setValue(change.section, change.key, change.value);
        break;
    case Change::Delete:
        removeKey(change.section, change.key);
        break;
    case Change::Erase:
        removeSection(change.section);
        break;
    }
}

QString IniFile::toText() const
{
    QString out;
    for (const Line &line : lines_) {
        out.append(line.text);
        out.append(line.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    }
    return out;
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    appendStart(out, bom_, lines_.empty() ? QString() : lines_.front().text);
    for (const Line &line : lines_)
        appendLine(out, line.text, line.kept, line.crlf);
    return out;
}

bool IniFile::updateFile()
{
    if (!modified_) {
        error_.clear();
        return true;
    }
    auto fail = [&](const QString &reason) {
        error_ = QStringLiteral("No se puede escribir el fichero %1: %2").arg(fileName_, reason);
        return false;
    };
    if (fileName_.isEmpty())
        return fail(QStringLiteral("no tiene nombre"));
    FileReplaceLock lock(fileName_);
    if (!lock.isLocked()) {
        error_ = lock.errorString();
        return false;
    }
    if (origin_ != Origin::None) {
        const FileRead now = lock.read();
        if (now.state == FileRead::Failed) {
            error_ = now.error;
            return false;
        }
        const bool unchanged = now.state == FileRead::Read
                                   ? origin_ == Origin::Read && now.bytes == originBytes_
                                   : origin_ == Origin::Missing;
        if (!unchanged) {
            // Someone else saved it meanwhile: their file, with this object's changes on top.
            IniFile fresh;
            if (now.state == FileRead::Read)
                fresh.load(now.bytes);
            for (const Change &c : changes_)
                fresh.apply(c);
            lines_ = std::move(fresh.lines_);
            bom_ = fresh.bom_;
            crlf_ = fresh.crlf_;
            lostText_ = fresh.lostText_;
            origin_ = now.state == FileRead::Read ? Origin::Read : Origin::Missing;
            originBytes_ = now.bytes;
        }
    }
    if (lostText_)
        return fail(
            QStringLiteral("parte de su texto no se ha podido leer (UTF-16 dañado) y se perdería"));
    const QByteArray bytes = toBytes();
    if (origin_ != Origin::Read || bytes != originBytes_) {
        QString reason;
        if (!lock.replace(bytes, &reason)) {
            error_ = reason;
            return false;
        }
    }
    origin_ = Origin::Read;
    originBytes_ = bytes;
    changes_.clear();
    modified_ = false;
    error_.clear();
    return true;
}

} // namespace text
