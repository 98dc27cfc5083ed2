#include "platform/registry/regfile.h"

#include "platform/text/codepage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace reg {

namespace {

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool readQuoted(const QString &s, qsizetype &pos, QString &out)
{
    out.clear();
    ++pos;
    while (pos < s.size()) {
        const QChar c = s[pos++];
        if (c == QLatin1Char('"'))
            return true;
        if (c == QLatin1Char('\\') && pos < s.size()) {
            const QChar e = s[pos++];
            out += e == QLatin1Char('r') ? QChar(u'\r') : e == QLatin1Char('n') ? QChar(u'\n') : e;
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
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

bool parseEntry(const QString &line, RegValue &v)
{
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        v.name.clear();
        pos = 1;
    } else if (!line.startsWith(QLatin1Char('"')) || !readQuoted(line, pos, v.name)) {
        return false;
    }
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
    if (pos >= line.size() || line[pos] != QLatin1Char('='))
        return false;
    ++pos;
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
    const QString rest = line.mid(pos);
    if (rest.startsWith(QLatin1Char('"'))) {
        qsizetype p = pos;
        v.isInteger = false;
        return readQuoted(line, p, v.text);
    }
    if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const quint32 n = rest.mid(6).trimmed().toUInt(&ok, 16);
        if (!ok)
            return false;
        v.isInteger = true;
        v.text = QString::number(qint32(n));
        return true;
    }
    return false;
}

} // namespace

RegFileData parseRegText(const QString &text)
{
    RegFileData data;
    RegSection *current = nullptr;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView raw : lines) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            data.sections.append(RegSection{line.mid(1, line.size() - 2).trimmed(), {}});
            current = &data.sections.last();
            continue;
        }
        RegValue v;
        if (current && parseEntry(line, v))
            current->values.append(v);
    }
    return data;
}

QString formatRegText(const RegFileData &data)
{
    QString out;
    for (const auto &s : data.sections) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const auto &v : s.values) {
            out += v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
            out += QLatin1Char('=');
            if (v.isInteger)
                out += QStringLiteral("dword:%1").arg(quint32(v.text.toInt()), 8, 16, QLatin1Char('0'));
            else
                out += quoted(v.text);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

RegFileData readRegFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = text::toUnicode(bytes, text::CodePage::Windows1252);
    return parseRegText(text);
}

bool writeRegFile(const QString &path, const RegFileData &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = formatRegText(data).toUtf8();
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

} // namespace reg
