#include "platform/text/inifile.h"

#include "platform/text/codepage.h"
#include "platform/text/commatext.h"
#include "platform/text/numformat.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <climits>

namespace text {
namespace {

qint64 g_failAfter = -1;

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

QString decodeFile(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(view);
    if (!utf8.hasError())
        return decoded;
    return toUnicode(view, CodePage::Windows1252);
}

} // namespace

namespace testing {
void failIniWritesAfter(qint64 bytes) { g_failAfter = bytes; }
} // namespace testing

IniFile::IniFile() = default;

IniFile::IniFile(const QString &fileName)
    : fileName_(fileName)
{
    QFile f(fileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("No se puede leer el fichero %1: %2").arg(fileName, f.errorString());
        return;
    }
    parse(decodeFile(f.readAll()));
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString &text)
{
    lines_.clear();
    crlf_ = text.contains(QStringLiteral("\r\n"));
    QStringList raw = text.split(u'\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast(); // the final line break ends the last line, it does not start a new one
    lines_.reserve(raw.size());
    for (QString &s : raw) {
        if (s.endsWith(u'\r'))
            s.chop(1);
        Line line;
        line.text = s;
        const QString t = s.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            line.kind = Line::Section;
            line.name = t.mid(1, t.indexOf(u']') - 1).trimmed();
        } else if (!t.isEmpty() && !t.startsWith(u';') && t.contains(u'=')) {
            line.kind = Line::Key;
            line.name = t.left(t.indexOf(u'=')).trimmed();
        }
        lines_.push_back(std::move(line));
    }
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

QStringList IniFile::readList(const QString &section, const QString &key, const QStringList &def) const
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

bool IniFile::valueExists(const QString &section, const QString &key) const { return findKey(section, key) >= 0; }

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    const int header = findSection(section);
    if (header < 0)
        return keys;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key && !keys.contains(lines_[i].name, Qt::CaseInsensitive))
            keys.append(lines_[i].name);
    return keys;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList values;
    for (const QString &key : readSection(section))
        values.append(key + u'=' + readString(section, key));
    return values;
}

QStringList IniFile::readSections() const
{
    QStringList names;
    for (const Line &line : lines_)
        if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    return names;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    const bool quoted = v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"');
    if (!quoted && !v.isEmpty() && (v.front().isSpace() || v.back().isSpace()))
        v = u'"' + v + u'"';

    const int existing = findKey(section, key);
    if (existing >= 0) {
        Line &line = lines_[existing];
        const QString newText = line.text.left(line.text.indexOf(u'=') + 1) + v;
        if (newText != line.text) {
            line.text = newText;
            modified_ = true;
        }
        return;
    }
    Line line;
    line.kind = Line::Key;
    line.name = key.trimmed();
    line.text = line.name + u'=' + v;
    int header = findSection(section);
    if (header < 0) {
        Line head;
        head.kind = Line::Section;
        head.name = section.trimmed();
        head.text = u'[' + head.name + u']';
        if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty())
            lines_.push_back(Line()); // a blank line between sections, for the reader's eye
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
    int header;
    while ((header = findSection(section)) >= 0) {
        lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
        modified_ = true;
    }
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    int i;
    while ((i = findKey(section, key)) >= 0) {
        lines_.erase(lines_.begin() + i);
        modified_ = true;
    }
}

QString IniFile::toText() const
{
    const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const Line &line : lines_) {
        out.append(line.text);
        out.append(eol);
    }
    return out;
}

bool IniFile::updateFile()
{
    if (!modified_) {
        error_.clear();
        return true;
    }
    const QByteArray bytes = toText().toUtf8();
    QSaveFile f(fileName_);
    auto fail = [&](const QString &reason) {
        error_ = QStringLiteral("No se puede escribir el fichero %1: %2").arg(fileName_, reason);
        return false;
    };
    if (fileName_.isEmpty())
        return fail(QStringLiteral("no tiene nombre"));
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    const qint64 limit = g_failAfter >= 0 ? std::min<qint64>(g_failAfter, bytes.size()) : bytes.size();
    if (f.write(bytes.constData(), limit) != limit || limit < bytes.size()) {
        f.cancelWriting();
        return fail(limit < bytes.size() ? QStringLiteral("no queda espacio en el disco") : f.errorString());
    }
    if (!f.commit())
        return fail(f.errorString());
    modified_ = false;
    error_.clear();
    return true;
}

} // namespace text
