#include "platform/text/textlines.h"

#include "platform/text/codepage.h"

namespace text {
namespace {

// The length of the UTF-8 sequence a lead byte announces (2..4), or 0 when it leads none.
int leadLength(uchar b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

bool isContinuation(uchar b) { return (b & 0xC0) == 0x80; }

// The length of the valid multi-byte sequence at p (2..4), or 0.
int sequenceAt(const uchar *p, qsizetype left)
{
    const int n = leadLength(p[0]);
    if (n == 0 || left < n)
        return 0;
    for (int i = 1; i < n; ++i)
        if (!isContinuation(p[i]))
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] >= 0xA0) ||
        (p[0] == 0xF0 && p[1] < 0x90) || (p[0] == 0xF4 && p[1] >= 0x90))
        return 0;
    return n;
}

// True when the line ends inside a character: its last bytes begin a sequence of UTF-8 that stops
// short. A lone lead byte at the end is not taken for one: "Sí" in Windows-1252 ends so.
bool endsCut(const uchar *p, qsizetype size)
{
    for (int k = 2; k <= 3 && k <= size; ++k) {
        if (!isContinuation(p[size - k + 1]))
            return false;
        const uchar b = p[size - k];
        if (!isContinuation(b))
            return leadLength(b) > k;
    }
    return false;
}

// A line that is not UTF-8 reads as Windows-1252; it is plain Windows-1252 text (safe to write
// back in UTF-8) when it holds no control byte, no byte Windows-1252 leaves undefined, no valid
// UTF-8 sequence (a mixed line) and no character cut off at its end.
bool isPlainWindows1252(QByteArrayView line)
{
    const auto *p = reinterpret_cast<const uchar *>(line.data());
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const uchar b = p[i];
        if ((b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F ||
            b == 0x90 || b == 0x9D)
            return false;
        if (b >= 0x80 && sequenceAt(p + i, size - i) > 0)
            return false;
    }
    return !endsCut(p, size);
}

void addLine(TextLines &out, QByteArrayView line, bool crlf)
{
    TextLine l;
    l.crlf = crlf;
    if (isValidUtf8(line)) {
        l.text = QString::fromUtf8(line);
    } else {
        l.text = toUnicode(line, CodePage::Windows1252);
        if (!isPlainWindows1252(line))
            l.kept = line.toByteArray();
    }
    out.crlf = out.crlf || crlf;
    out.lines.push_back(std::move(l));
}

// UTF-16 of either byte order, after its mark. Broken: an odd byte count or a lone surrogate.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian, bool *broken)
{
    const qsizetype units = bytes.size() / 2;
    QString out(units, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i)
        dst[i] = bigEndian ? char16_t(p[2 * i] << 8 | p[2 * i + 1])
                           : char16_t(p[2 * i + 1] << 8 | p[2 * i]);
    *broken = bytes.size() % 2 != 0;
    for (qsizetype i = 0; i < units && !*broken; ++i) {
        if (QChar::isHighSurrogate(dst[i]) && i + 1 < units && QChar::isLowSurrogate(dst[i + 1]))
            ++i;
        else if (QChar::isSurrogate(dst[i]))
            *broken = true;
    }
    return out;
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int n = sequenceAt(p + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

TextLines splitLines(const QString &text)
{
    TextLines out;
    out.lines.reserve(size_t(text.count(u'\n')) + 1);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        TextLine l;
        qsizetype stop = end;
        if (stop > start && text[stop - 1] == u'\r') {
            --stop;
            l.crlf = true;
        } else if (last) {
            l.crlf = out.crlf; // a last line without its break gets the file's own
        }
        l.text = text.mid(start, stop - start);
        out.crlf = out.crlf || l.crlf;
        out.lines.push_back(std::move(l));
        start = end + 1;
    }
    return out;
}

TextLines decodeLines(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        bool broken = false;
        const QString decoded = decodeUtf16(bytes.sliced(2), bytes.startsWith("\xFE\xFF"), &broken);
        TextLines out = splitLines(decoded);
        out.lostText = broken;
        return out;
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes = bytes.sliced(3);
    if (isValidUtf8(bytes)) {
        TextLines out = splitLines(QString::fromUtf8(bytes));
        out.bom = bom;
        return out;
    }

    TextLines out;
    out.bom = bom;
    out.lines.reserve(size_t(bytes.count('\n')) + 1);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = bytes.size();
        qsizetype stop = end;
        const bool cr = stop > start && bytes[stop - 1] == '\r';
        if (cr)
            --stop;
        addLine(out, bytes.sliced(start, stop - start), cr || (last && out.crlf));
        start = end + 1;
    }
    return out;
}

void appendStart(QByteArray &out, bool bom, const QString &firstLine)
{
    if (bom || firstLine.startsWith(QChar(0xFEFF)))
        out += "\xEF\xBB\xBF";
}

void appendLine(QByteArray &out, const QString &text, const QByteArray &kept, bool crlf)
{
    out += kept.isNull() ? text.toUtf8() : kept;
    out += crlf ? "\r\n" : "\n";
}

} // namespace text
