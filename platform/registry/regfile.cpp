#include "platform/registry/regfile.h"

#include "platform/text/sharedfile.h"
#include "platform/text/textlines.h"

#include <QSet>
#include <QtEndian>

namespace reg {

namespace {

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote. False when
// the text has no closing quote.
bool readQuoted(QStringView s, qsizetype &pos, QString &out)
{
    out.clear();
    ++pos;
    while (pos < s.size()) {
        const QChar c = s[pos++];
        if (c == u'"')
            return true;
        if (c == u'\\' && pos < s.size()) {
            const QChar e = s[pos++];
            out += e == u'r' ? QChar(u'\r') : e == u'n' ? QChar(u'\n') : e;
        } else {
            out += c;
        }
    }
    return false;
}

QString quoted(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == u'\\' || c == u'"')
            out += u'\\' + QString(c);
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out + u'"';
}

QString formatEntry(const RegValue &v)
{
    QString out = v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
    out += u'=';
    if (v.type == RegValue::Type::Integer)
        out += QStringLiteral("dword:%1").arg(quint32(v.text.toInt()), 8, 16, QLatin1Char('0'));
    else
        out += quoted(v.text);
    return out;
}

// The key of a header line "[ROOT\path]", which may be followed by a comment; false when the line
// is none. The name is taken as written: blanks inside the brackets belong to it.
bool parseHeader(QStringView t, QString &key)
{
    if (!t.startsWith(u'['))
        return false;
    for (qsizetype p = t.indexOf(u']'); p >= 0; p = t.indexOf(u']', p + 1)) {
        const QStringView rest = t.mid(p + 1).trimmed();
        if (rest.isEmpty() || rest.startsWith(u';')) {
            key = t.mid(1, p - 1).toString();
            return true;
        }
    }
    return false;
}

// The name and the data of an entry line ("name"=data or @=data); false when the line is none.
bool parseEntryName(QStringView t, QString &name, QStringView &data)
{
    qsizetype pos = 0;
    if (t.startsWith(u'@')) {
        name.clear();
        pos = 1;
    } else if (!t.startsWith(u'"') || !readQuoted(t, pos, name)) {
        return false;
    }
    while (pos < t.size() && t[pos].isSpace())
        ++pos;
    if (pos >= t.size() || t[pos] != u'=')
        return false;
    ++pos;
    while (pos < t.size() && t[pos].isSpace())
        ++pos;
    data = t.mid(pos);
    return true;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isHexDigits(QStringView s)
{
    for (QChar c : s)
        if (!isHexDigit(c))
            return false;
    return true;
}

// A continuation line of a long "hex" entry: hexadecimal bytes, commas, blanks, a final "\".
bool isHexContinuation(QStringView t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!(c == u',' || c == u'\\' || c.isSpace() || isHexDigit(c)))
            return false;
    return true;
}

// The text of a "hex(2):" entry's bytes (UTF-16, little-endian, ending in a null character).
bool decodeExpandable(const QString &hex, QString &text)
{
    QString digits = hex;
    digits.remove(u'\\');
    digits.remove(u' ');
    digits.remove(u'\t');
    QByteArray bytes;
    if (!digits.isEmpty())
        for (QStringView part : QStringView(digits).split(u',')) {
            if (part.isEmpty() || part.size() > 2 || !isHexDigits(part))
                return false;
            bytes.append(char(part.toUInt(nullptr, 16)));
        }
    if (bytes.size() % 2 != 0)
        return false;
    text = QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    for (QChar &c : text) // the bytes are little-endian whatever this machine is
        c = QChar(qFromLittleEndian(c.unicode()));
    while (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return true;
}

// The value of an entry's data; hex text gathers the entry's continuation lines.
RegValue::Type readData(QStringView data, const QString &hex, QString &text)
{
    text.clear();
    if (data.startsWith(u'"')) {
        qsizetype p = 0;
        if (readQuoted(data, p, text))
            return RegValue::Type::Text;
        text.clear(); // a text with no end is not read in part
        return RegValue::Type::Unreadable;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QStringView digits = data.mid(6).trimmed();
        if (digits.isEmpty() || digits.size() > 8 || !isHexDigits(digits))
            return RegValue::Type::Unreadable;
        text = QString::number(qint32(digits.toUInt(nullptr, 16)));
        return RegValue::Type::Integer;
    }
    if (data.startsWith(QLatin1String("hex(2):"), Qt::CaseInsensitive))
        return decodeExpandable(hex, text) ? RegValue::Type::Text : RegValue::Type::Unreadable;
    return RegValue::Type::Unreadable;
}

bool isSameOrBelow(const QString &folded, const QString &foldedKey)
{
    return folded == foldedKey ||
           (folded.size() > foldedKey.size() && folded.startsWith(foldedKey) &&
            folded[foldedKey.size()] == u'\\');
}

} // namespace

QString foldKey(const QString &key)
{
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\').toCaseFolded();
}

RegDocument RegDocument::fromBytes(QByteArrayView bytes)
{
    text::TextLines decoded = text::decodeLines(bytes);
    RegDocument doc;
    doc.lines_.reserve(decoded.lines.size());
    for (text::TextLine &l : decoded.lines) {
        Line line;
        line.text = std::move(l.text);
        line.kept = std::move(l.kept);
        line.crlf = l.crlf;
        doc.lines_.push_back(std::move(line));
    }
    doc.bom_ = decoded.bom;
    doc.crlf_ = decoded.crlf;
    doc.lostText_ = decoded.lostText;
    doc.classify();
    return doc;
}

void RegDocument::classify()
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line &line = lines_[i];
        const QStringView t = QStringView(line.text).trimmed();
        QString name;
        QStringView data;
        if (parseHeader(t, name)) {
            line.kind = Line::Key;
            line.folded = foldKey(name);
            line.key = name;
        } else if ((t.startsWith(u'"') || t.startsWith(u'@')) && parseEntryName(t, name, data)) {
            line.kind = Line::Value;
            QString hex;
            if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
                hex = data.mid(data.indexOf(u':') + 1).toString();
                // A long entry goes on over lines that end in "\".
                size_t j = i;
                while (QStringView(lines_[j].text).trimmed().endsWith(u'\\') &&
                       j + 1 < lines_.size() &&
                       isHexContinuation(QStringView(lines_[j + 1].text).trimmed())) {
                    ++j;
                    lines_[j].kind = Line::More;
                    hex += lines_[j].text;
                }
            }
            line.value.name = name;
            line.value.type = readData(data, hex, line.value.text);
            while (i + 1 < lines_.size() && lines_[i + 1].kind == Line::More)
                ++i;
        } else {
            line.kind = Line::Other;
        }
    }
}

QByteArray RegDocument::toBytes() const
{
    QByteArray out;
    text::appendStart(out, bom_, lines_.empty() ? QString() : lines_.front().text);
    for (const Line &line : lines_)
        text::appendLine(out, line.text, line.kept, line.crlf);
    return out;
}

QStringList RegDocument::keys() const
{
    QStringList keys;
    for (const Line &line : lines_)
        if (line.kind == Line::Key)
            keys.append(line.key);
    return keys;
}

QList<RegValue> RegDocument::values(const QString &foldedKey) const
{
    QList<RegValue> values;
    QSet<QString> seen;
    bool inKey = false;
    for (const Line &line : lines_) {
        if (line.kind == Line::Key) {
            inKey = line.folded == foldedKey;
        } else if (inKey && line.kind == Line::Value) {
            const qsizetype before = seen.size();
            seen.insert(line.value.name.toCaseFolded());
            if (seen.size() != before)
                values.append(line.value);
        }
    }
    return values;
}

RegDocument::Line RegDocument::newLine(const QString &text) const
{
    Line line;
    line.text = text;
    line.crlf = crlf_;
    return line;
}

size_t RegDocument::entryEnd(size_t value) const
{
    size_t end = value + 1;
    while (end < lines_.size() && lines_[end].kind == Line::More)
        ++end;
    return end;
}

void RegDocument::addKey(const QString &key)
{
    const QString folded = foldKey(key);
    for (const Line &line : lines_)
        if (line.kind == Line::Key && line.folded == folded)
            return;
    if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty())
        lines_.push_back(newLine(QString())); // a blank line between keys, as an export has
    Line header = newLine(u'[' + key + u']');
    header.kind = Line::Key;
    header.key = key;
    header.folded = folded;
    lines_.push_back(std::move(header));
}

void RegDocument::setValue(const QString &key, const RegValue &value)
{
    Q_ASSERT(value.type != RegValue::Type::Unreadable);
    const QString folded = foldKey(key);
    Line entry = newLine(formatEntry(value));
    entry.kind = Line::Value;
    entry.value = value;

    bool inKey = false;
    bool inFirst = false;
    size_t insertAt = 0;
    bool found = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line &line = lines_[i];
        if (line.kind == Line::Key) {
            inKey = line.folded == folded;
            inFirst = inKey && !found;
            if (inFirst) {
                found = true;
                insertAt = i + 1;
            }
        } else if (inKey && line.kind == Line::Value) {
            if (sameName(line.value.name, value.name)) {
                entry.crlf = line.crlf;
                const size_t end = entryEnd(i);
                lines_.erase(lines_.begin() + i + 1, lines_.begin() + end);
                lines_[i] = std::move(entry);
                return;
            }
            if (inFirst)
                insertAt = entryEnd(i);
        }
    }
    if (!found) {
        addKey(key);
        insertAt = lines_.size();
    }
    lines_.insert(lines_.begin() + insertAt, std::move(entry));
}

bool RegDocument::removeValue(const QString &foldedKey, const QString &name)
{
    bool removed = false;
    bool inKey = false;
    for (size_t i = 0; i < lines_.size();) {
        const Line &line = lines_[i];
        if (line.kind == Line::Key)
            inKey = line.folded == foldedKey;
        if (inKey && line.kind == Line::Value && sameName(line.value.name, name)) {
            lines_.erase(lines_.begin() + i, lines_.begin() + entryEnd(i));
            removed = true;
            continue;
        }
        ++i;
    }
    return removed;
}

bool RegDocument::removeTree(const QString &foldedKey)
{
    bool removed = false;
    bool inTree = false;
    std::vector<Line> kept;
    kept.reserve(lines_.size());
    for (Line &line : lines_) {
        if (line.kind == Line::Key) {
            inTree = isSameOrBelow(line.folded, foldedKey);
            removed = removed || inTree;
        }
        const bool comment = line.kind == Line::Other && line.text.trimmed().startsWith(u';');
        if (!inTree || comment)
            kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    return removed;
}

RegFileRead readRegFile(const QString &path)
{
    RegFileRead result;
    const text::FileRead read = text::readWholeFile(path);
    if (read.state == text::FileRead::Failed) {
        result.ok = false;
        result.error = read.error;
    } else if (read.state == text::FileRead::Read) {
        result.document = RegDocument::fromBytes(read.bytes);
    }
    return result;
}

} // namespace reg
