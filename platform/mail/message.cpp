/*
 * Turns a Message into MIME text and back, and checks the addresses that go into it. toMime writes
 * the top headers and then appends a part that brings its own Content-Type header and blank line:
 * a single text, or multiparts nested around texts and attachments. In the other direction
 * fromMime splits off the headers and decodes those it needs, and walk goes down the tree of
 * parts, filling the text, HTML and attachments of one shared Message. The two directions mirror
 * each other, so a change in how names or words are encoded must still be readable by decodeHeader
 * and parseParams.
 */
#include "platform/mail/message.h"

#include "platform/text/codepage.h"

#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace mail {

namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");

// Accepts 0x20 to 0x7E, so a tab or a line break fails; an empty string passes.
bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x7F || c.unicode() < 0x20)
            return false;
    return true;
}

// Gives two hex digits per byte: 12 bytes make 24 characters.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

// RFC 2047 encoded words of at most 75 characters, never cutting a character, joined by a
// folding line break.
QByteArray encodedWords(const QString &text)
{
    // A multiple of 3, so a full chunk encodes without padding: 39 / 3 * 4 = 52.
    constexpr int kMaxBytes =
        39; // 52 base64 characters + "=?UTF-8?B?" + "?=": 64, and a header name
    QList<QByteArray> words;
    QByteArray chunk;
    for (int i = 0; i < text.size(); ++i) {
        // Both halves of a surrogate pair are converted together, since one half alone has no
        // UTF-8 form.
        int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, len).toUtf8();
        i += len - 1;
        // The chunk closes before the character that would overflow it: with 38 bytes held, a
        // two-byte "ñ" would make 40, so it opens the next word. Each word can then be decoded on
        // its own, as decodeHeader does.
        if (chunk.size() + ch.size() > kMaxBytes) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += ch;
    }
    // An empty text still gives one word, with an empty payload.
    if (!chunk.isEmpty() || words.isEmpty())
        words.append(chunk);
    QByteArray out;
    for (const QByteArray &w : words) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

// Plain ASCII of up to 76 characters goes as it is. A text holding "=?" is encoded even so,
// because a reader would take that for the start of an encoded word.
QByteArray headerValue(const QString &text)
{
    if (isAscii(text) && text.size() <= 76 && !text.contains(QLatin1String("=?")))
        return text.toLatin1();
    return encodedWords(text);
}

// Wraps base64 at 76 characters, which is 57 bytes of data per line. For example, 100 bytes give
// 136 characters, in lines of 76 and 60. The last line ends in CR LF too; empty data gives no
// line.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + kCrlf;
    return out;
}

// Drops control characters, double quotes and both slashes, so the name can stand inside a quoted
// parameter and holds no folder separator: a/b"c.pdf becomes abc.pdf. A name left empty becomes
// "anexo".
QString safeFileName(const QString &name)
{
    QString s;
    for (QChar c : name)
        if (c.unicode() >= 0x20 && c != u'"' && c != u'/' && c != u'\\' && c.unicode() != 0x7F)
            s += c;
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("anexo") : s;
}

// Content-Disposition's file name in RFC 2231 form, split into continuations of a short length.
QByteArray dispositionFileName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray pct;
    QList<QByteArray> pieces;
    // Works on UTF-8 bytes: "nº.pdf" becomes n%C2%BA.pdf.
    for (char ch : utf8) {
        const uchar c = uchar(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        const QByteArray enc =
            plain ? QByteArray(1, char(c))
                  : "%" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        // An escape is added whole, so no piece ends inside a "%C2". A character of several bytes
        // may still fall across two pieces, which is why a reader must join the bytes before
        // decoding them.
        if (pct.size() + enc.size() > 48) {
            pieces.append(pct);
            pct.clear();
        }
        pct += enc;
    }
    pieces.append(pct);
    QByteArray out;
    if (pieces.size() == 1)
        return "filename*=UTF-8''" + pieces.first();
    // Pieces are numbered from 0, and only the first carries the charset prefix.
    for (int i = 0; i < pieces.size(); ++i) {
        out += ";\r\n filename*" + QByteArray::number(i) +
               "*=" + (i == 0 ? QByteArray("UTF-8''") : QByteArray()) + pieces[i];
    }
    return out.mid(3); // without the first ";\r\n "
}

// The domain for a generated Message-ID; a fixed one stands in when there is no "@" or nothing
// before it.
QByteArray domainOf(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    return at > 0 ? address.mid(at + 1).toLatin1() : QByteArray("quantoria.localdomain");
}

// Returns headers, blank line and body in one piece, so it can follow the top headers directly or
// be a part of a multipart.
QByteArray textPart(const QByteArray &subtype, const QString &text)
{
    return "Content-Type: text/" + subtype + "; charset=UTF-8\r\n" +
           "Content-Transfer-Encoding: base64\r\n\r\n" + base64Lines(text.toUtf8());
}

// Each part must start with its own headers and end in CR LF, as the next boundary has to begin a
// line. The boundary contains "_", which base64 does not use, so no encoded body line can be
// mistaken for it.
QByteArray multipart(const QByteArray &subtype, const QList<QByteArray> &parts)
{
    const QByteArray boundary = "=_Quantoria_" + randomHex(12);
    QByteArray out = "Content-Type: multipart/" + subtype + ";\r\n boundary=\"" + boundary +
                     "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n";
    for (const QByteArray &p : parts)
        out += "--" + boundary + kCrlf + p;
    out += "--" + boundary + "--" + kCrlf;
    return out;
}

// ---- Reading ----

struct Headers {
    QHash<QByteArray, QByteArray> values; // lower-case name: unfolded raw value (first one)
};

// Splits a header block and body; false when there is no header line at all.
bool splitEntity(QByteArrayView entity, Headers *headers, QByteArrayView *body)
{
    // `end` is where the header block stops and `bodyStart` where the body begins. The loop looks
    // for a line break followed by an empty line, with or without CR.
    qsizetype end = -1;
    qsizetype bodyStart = entity.size();
    for (qsizetype i = 0; i < entity.size(); ++i) {
        if (entity[i] != '\n')
            continue;
        qsizetype j = i + 1;
        if (j < entity.size() && entity[j] == '\r')
            ++j;
        if (j < entity.size() && entity[j] == '\n') {
            end = i;
            bodyStart = j + 1;
            break;
        }
        // The last line break ends the entity: everything is headers and the body is empty. walk
        // meets this with an empty text part, whose blank line was removed as the boundary's line
        // break.
        if (j >= entity.size()) {
            end = i;
            bodyStart = entity.size();
            break;
        }
    }
    if (end < 0)
        end = entity.size();
    // An entity that opens with an empty line has no headers, and the rest is body. The loop above
    // cannot see this, as it needs a line break before the empty line.
    if (entity.startsWith("\r\n") || entity.startsWith("\n")) {
        end = 0;
        bodyStart = entity.startsWith("\r\n") ? 2 : 1;
    }
    QByteArray current;
    auto flush = [&] {
        // A line without a colon, or with nothing before it, is dropped.
        const qsizetype colon = current.indexOf(':');
        if (colon > 0) {
            const QByteArray name = current.left(colon).trimmed().toLower();
            if (!headers->values.contains(name))
                headers->values.insert(name, current.mid(colon + 1).trimmed());
        }
        current.clear();
    };
    for (QByteArrayView line : entity.first(end).toByteArray().split('\n')) {
        QByteArray l = line.toByteArray();
        if (l.endsWith('\r'))
            l.chop(1);
        // A line starting with a blank continues the header above; its indentation shrinks to one
        // blank.
        if (!l.isEmpty() && (l[0] == ' ' || l[0] == '\t')) {
            current += ' ' + l.trimmed();
            continue;
        }
        flush();
        current = l;
    }
    // The last header has no following line to trigger its flush.
    flush();
    *body = entity.sliced(bodyStart);
    return !headers->values.isEmpty();
}

// The four names listed go straight to text::toUnicode. Any other charset is tried as UTF-8, and
// bytes that are not valid UTF-8 fall back to the same conversion.
QString decodeCharset(const QByteArray &bytes, QByteArray charset)
{
    charset = charset.toLower();
    if (charset == "iso-8859-1" || charset == "windows-1252" || charset == "us-ascii" ||
        charset == "iso-8859-15")
        return text::toUnicode(bytes);
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    QString s = decoder(bytes);
    return decoder.hasError() ? text::toUnicode(bytes) : s;
}

// Decodes quoted-printable. With `header` set it follows the Q form of encoded words, where "_"
// stands for a blank; in a body "_" is itself.
QByteArray decodeQ(const QByteArray &s, bool header)
{
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (header && c == '_') {
            out += ' ';
        } else if (c == '=') {
            // A soft line break of a body, then an escaped byte.
            if (s.mid(i + 1, 2) == "\r\n") {
                i += 2;
                continue;
            }
            if (s.mid(i + 1, 1) == "\n") {
                i += 1;
                continue;
            }
            // "=C3" gives the byte 0xC3 and skips two characters. An "=" without two hex digits
            // after it is kept as text.
            const QByteArray hex = s.mid(i + 1, 2);
            bool ok = false;
            const int v = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2) {
                out += char(v);
                i += 2;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Decodes RFC 2047 words in a header value; blanks between two words go.
QString decodeHeader(const QByteArray &raw)
{
    QString out;
    qsizetype i = 0;
    bool lastWasWord = false;
    QString pendingBlank;
    while (i < raw.size()) {
        const qsizetype start = raw.indexOf("=?", i);
        if (start < 0) {
            out += pendingBlank + decodeCharset(raw.mid(i), "utf-8");
            break;
        }
        const qsizetype q1 = raw.indexOf('?', start + 2);
        const qsizetype q2 = q1 < 0 ? -1 : raw.indexOf('?', q1 + 1);
        // Searched from after the second "?", because a Q payload may start with "=": in
        // "=?utf-8?Q?=C3=B1?=" a search from that "?" itself would find "?=" at once and end the
        // word empty.
        const qsizetype end = q2 < 0 ? -1 : raw.indexOf("?=", q2 + 1);
        // A word that is not closed is kept as plain text, with all that follows it.
        if (end < 0) {
            out += pendingBlank + decodeCharset(raw.mid(i), "utf-8");
            break;
        }
        const QByteArray between = raw.mid(i, start - i);
        // Blanks between two words come from folding, so they go; before the first word, or next
        // to other text, they stay.
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out += decodeCharset(between, "utf-8");
        QByteArray charset = raw.mid(start + 2, q1 - start - 2);
        // Cuts a language suffix: "utf-8*es" becomes "utf-8".
        if (const qsizetype star = charset.indexOf('*'); star >= 0)
            charset.truncate(star);
        const QByteArray encoding = raw.mid(q1 + 1, q2 - q1 - 1).toUpper();
        const QByteArray payload = raw.mid(q2 + 1, end - q2 - 1);
        // Any encoding other than B is read as Q.
        const QByteArray bytes =
            encoding == "B" ? QByteArray::fromBase64(payload) : decodeQ(payload, true);
        out += decodeCharset(bytes, charset);
        lastWasWord = true;
        i = end + 2;
    }
    return out;
}

struct ContentType {
    QByteArray type = "text/plain";
    QHash<QByteArray, QString> params;
};

// Splits a header such as Content-Type into its leading value, returned lower-case in `first`, and
// its parameters, keyed by lower-case name. The returned type is left at its default; contentType
// sets it.
ContentType parseParams(const QByteArray &raw, QByteArray *first)
{
    ContentType ct;
    QList<QByteArray> items;
    QByteArray cur;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A semicolon inside quotes belongs to the value, and an escaped quote does not end it.
        if (c == '"' && (i == 0 || raw[i - 1] != '\\'))
            quoted = !quoted;
        if (c == ';' && !quoted) {
            items.append(cur.trimmed());
            cur.clear();
        } else {
            cur += c;
        }
    }
    items.append(cur.trimmed());
    *first = items.isEmpty() ? QByteArray() : items.takeFirst().toLower();
    QMap<int, QByteArray> pieces; // RFC 2231 continuations of filename* / name*
    // Parameter name, then piece number, to the value and whether it is percent-encoded. The inner
    // map is sorted, so pieces join in numeric order whatever order they came in.
    QHash<QByteArray, QMap<int, QPair<QByteArray, bool>>> continued;
    for (const QByteArray &item : items) {
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0)
            continue;
        QByteArray name = item.left(eq).trimmed().toLower();
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        // "filename*1*" loses its last star here and its "*1" below, leaving the name "filename",
        // index 1 and the extended mark. A plain "filename" gets index 0.
        bool extended = name.endsWith('*');
        if (extended)
            name.chop(1);
        int index = 0;
        if (const qsizetype star = name.indexOf('*'); star > 0) {
            index = name.mid(star + 1).toInt();
            name.truncate(star);
        }
        continued[name].insert(index, {value, extended});
    }
    for (auto it = continued.cbegin(); it != continued.cend(); ++it) {
        QByteArray bytes;
        QByteArray charset = "utf-8";
        bool anyExtended = false;
        bool first = true;
        for (const auto &[value, extended] : it.value()) {
            QByteArray v = value;
            if (extended) {
                anyExtended = true;
                if (first) {
                    // The first piece reads charset'language'text: UTF-8''n%C2%BA.pdf gives the
                    // charset UTF-8 and the text n%C2%BA.pdf. The language is ignored.
                    const qsizetype a = v.indexOf('\'');
                    const qsizetype b = a < 0 ? -1 : v.indexOf('\'', a + 1);
                    if (b >= 0) {
                        charset = v.left(a);
                        v = v.mid(b + 1);
                    }
                }
                v = QByteArray::fromPercentEncoding(v);
            }
            bytes += v;
            first = false;
        }
        // The charset is applied to the joined bytes, so a character cut between two pieces comes
        // out whole. Without an extended piece the value may hold encoded words, as toMime writes
        // in "name", so it goes through decodeHeader.
        ct.params.insert(it.key(),
                         anyExtended ? decodeCharset(bytes, charset) : decodeHeader(bytes));
    }
    return ct;
}

// A missing or empty header counts as text/plain.
ContentType contentType(const Headers &h)
{
    QByteArray first;
    ContentType ct = parseParams(h.values.value("content-type", "text/plain"), &first);
    ct.type = first.isEmpty() ? QByteArray("text/plain") : first;
    return ct;
}

// fromBase64 skips characters outside its alphabet, so the line breaks need no removal. An
// encoding other than these two leaves the bytes as they are.
QByteArray decodeBody(const Headers &h, QByteArrayView body)
{
    const QByteArray cte = h.values.value("content-transfer-encoding").trimmed().toLower();
    if (cte == "base64")
        return QByteArray::fromBase64(body.toByteArray());
    if (cte == "quoted-printable")
        return decodeQ(body.toByteArray(), false);
    return body.toByteArray();
}

// Handles one entity: a multipart is cut into parts, each walked in turn, and anything else lands
// in `m`. Results depend on the order of the parts, since the first suitable text and HTML win.
void walk(QByteArrayView entity, Message &m, int depth)
{
    Headers h;
    QByteArrayView body;
    splitEntity(entity, &h, &body);
    const ContentType ct = contentType(h);
    // Bounds the recursion: a multipart at depth 8 is not opened but kept as an attachment.
    if (ct.type.startsWith("multipart/") && depth < 8) {
        const QByteArray boundary = "--" + ct.params.value("boundary").toLatin1();
        // Only the two dashes: without a boundary there is nothing to split by.
        if (boundary.size() <= 2)
            return;
        QList<QByteArrayView> parts;
        qsizetype pos = 0;
        // Negative until the first boundary line, so the preamble before it is not taken as a
        // part.
        qsizetype partStart = -1;
        while (pos < body.size()) {
            qsizetype eol = body.indexOf('\n', pos);
            if (eol < 0)
                eol = body.size();
            QByteArrayView line = body.sliced(pos, eol - pos);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.startsWith(boundary)) {
                if (partStart >= 0) {
                    qsizetype partEnd = pos;
                    // The line break before a boundary belongs to the boundary.
                    if (partEnd > partStart && body[partEnd - 1] == '\n')
                        --partEnd;
                    if (partEnd > partStart && body[partEnd - 1] == '\r')
                        --partEnd;
                    parts.append(body.sliced(partStart, partEnd - partStart));
                }
                if (line.sliced(boundary.size()).startsWith("--"))
                    break;
                // When the boundary is the last line without a line break, eol + 1 would pass the
                // end of the body.
                partStart = std::min(eol + 1, body.size());
            }
            pos = eol + 1;
        }
        for (QByteArrayView p : parts)
            walk(p, m, depth + 1);
        return;
    }
    QByteArray dispFirst;
    const ContentType disp = parseParams(h.values.value("content-disposition"), &dispFirst);
    // The disposition's name comes first; "name" of Content-Type serves only when that is missing.
    QString name = disp.params.value("filename");
    if (name.isEmpty())
        name = ct.params.value("name");
    const QByteArray data = decodeBody(h, body);
    // isNull, not isEmpty: an empty first text part already counts as the body, so a later one
    // becomes an attachment. For this the text is made non-null below.
    if (name.isEmpty() && dispFirst != "attachment" && ct.type == "text/plain" && m.text.isNull()) {
        m.text =
            decodeCharset(data, ct.params.value("charset", QStringLiteral("utf-8")).toLatin1());
        m.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (m.text.isNull())
            m.text = QLatin1String("");
    } else if (name.isEmpty() && dispFirst != "attachment" && ct.type == "text/html" &&
               m.html.isEmpty()) {
        m.html =
            decodeCharset(data, ct.params.value("charset", QStringLiteral("utf-8")).toLatin1());
    } else {
        // Takes everything else, named or not: a second text part or an image without a name is
        // kept as "anexo".
        m.attachments.append({name.isEmpty() ? QStringLiteral("anexo") : name, data, ct.type});
    }
}

// Splits at commas and, for an item written as a name and <address>, keeps what is between the
// brackets. The addresses are not checked here.
QStringList addressList(const QString &value)
{
    QStringList out;
    for (QString item : value.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype lt = item.lastIndexOf(u'<');
        const qsizetype gt = item.lastIndexOf(u'>');
        if (lt >= 0 && gt > lt)
            item = item.mid(lt + 1, gt - lt - 1);
        item = item.trimmed();
        if (!item.isEmpty())
            out.append(item);
    }
    return out;
}

} // namespace

bool isAddress(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    // lastIndexOf gives -1 without an "@", so this refuses an empty string and an empty local part
    // as well as an empty domain.
    if (at <= 0 || at == address.size() - 1 || address.size() > 254)
        return false;
    if (address.indexOf(u'@') != at)
        return false;
    // Only 0x21 to 0x7E pass, so toLatin1 in toMime loses nothing. Refusing commas and semicolons
    // keeps an address whole in the "To" list and in a "; " list.
    for (QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u >= 0x7F)
            return false;
        if (QStringView(u"\"(),:;<>[\\]").contains(c))
            return false;
    }
    const QString domain = address.mid(at + 1);
    if (domain.startsWith(u'.') || domain.endsWith(u'.') || domain.contains(QLatin1String("..")))
        return false;
    const QString local = address.left(at);
    if (local.startsWith(u'.') || local.endsWith(u'.') || local.contains(QLatin1String("..")))
        return false;
    return true;
}

// Stops at the first bad item and leaves `addresses` untouched then. A list with no items succeeds
// with an empty result, so a caller that needs a recipient must check for one.
bool parseRecipients(const QString &list, QStringList *addresses, QString *error)
{
    QStringList out;
    for (const QString &raw : list.split(u';')) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        if (!isAddress(item)) {
            if (error) {
                QString shown = item;
                // Only the copy shown in the message is tidied, so that it stays on one line.
                for (QChar &c : shown)
                    if (c.unicode() < 0x20)
                        c = u' ';
                *error = QStringLiteral("\"%1\" no es una dirección de correo-e válida: cada "
                                        "destinatario debe ser una sola dirección, y los "
                                        "destinatarios se separan con \"; \".")
                             .arg(shown.simplified());
            }
            return false;
        }
        out.append(item);
    }
    if (addresses)
        *addresses = out;
    return true;
}

QString joinRecipients(const QStringList &addresses) { return addresses.join(QLatin1String("; ")); }

// Each character is replaced by one blank, so "a", CR, LF, "b" gives two blanks between the
// letters. A line break left in would end the header and start another.
QString headerText(const QString &subject)
{
    QString s = subject;
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar(0x2028) || c == QChar(0x2029) ||
            c == QChar(0x85))
            c = u' ';
    return s.trimmed();
}

QByteArray toMime(const Message &message)
{
    QByteArray out;
    const QDateTime date = message.date.isValid() ? message.date : QDateTime::currentDateTime();
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + kCrlf;
    if (isAddress(message.from)) {
        const QString name = headerText(message.fromName);
        // The display name is encoded even when it is ASCII, so a comma or a quote in it needs no
        // quoting.
        out += "From: " + (name.isEmpty() ? QByteArray() : encodedWords(name) + ' ') + "<" +
               message.from.toLatin1() + ">" + kCrlf;
    }
    QList<QByteArray> to;
    for (const QString &a : message.to)
        if (isAddress(a))
            to.append(a.toLatin1());
    // Folded after each comma, which puts one address on a line; without a valid address the
    // header is omitted.
    if (!to.isEmpty())
        out += "To: " + to.join(",\r\n ") + kCrlf;
    out += "Subject: " + headerValue(headerText(message.subject)) + kCrlf;
    QByteArray id = message.messageId;
    id.replace('<', "").replace('>', "").replace('\r', "").replace('\n', "");
    // Brackets and line breaks were removed first, so an id made only of those is replaced too.
    if (id.isEmpty())
        id = randomHex(12) + "@" + domainOf(message.from);
    out += "Message-ID: <" + id + ">" + kCrlf;
    out += "MIME-Version: 1.0" + kCrlf;
    out += "X-Mailer: Quantoria" + kCrlf;

    // No blank line is written after the headers above: the body starts with its own Content-Type
    // header, which joins them, and brings the blank line.
    const QByteArray plain = textPart("plain", message.text);
    const QByteArray body = message.html.isEmpty()
                                ? plain
                                : multipart("alternative", {plain, textPart("html", message.html)});
    if (message.attachments.isEmpty())
        return out + body;
    // With attachments the body becomes the first part of multipart/mixed, so an HTML message
    // nests alternative inside mixed. walk relies on finding it before the attachments.
    QList<QByteArray> parts{body};
    for (const Attachment &a : message.attachments) {
        const QString name = safeFileName(a.name);
        const QByteArray type = a.mimeType.isEmpty() ? mimeTypeFor(name) : a.mimeType;
        QByteArray quotedName = isAscii(name) ? name.toLatin1() : encodedWords(name);
        if (isAscii(name))
            quotedName.replace('\\', "\\\\");
        // The name is written twice, as "name" and as "filename*"; walk prefers the second.
        parts.append("Content-Type: " + type + ";\r\n name=\"" + quotedName + "\"\r\n" +
                     "Content-Transfer-Encoding: base64\r\n" +
                     "Content-Disposition: attachment;\r\n " + dispositionFileName(name) +
                     "\r\n\r\n" + base64Lines(a.data));
    }
    return out + multipart("mixed", parts);
}

std::optional<Message> fromMime(QByteArrayView mime, QString *error)
{
    Headers h;
    QByteArrayView body;
    // Any line with a colon looks like a header, so at least one of these three must be present
    // for the text to count as a message.
    if (!splitEntity(mime, &h, &body) ||
        (!h.values.contains("subject") && !h.values.contains("to") &&
         !h.values.contains("content-type"))) {
        if (error)
            *error = QStringLiteral("El fichero no contiene un mensaje de correo-e.");
        return std::nullopt;
    }
    Message m;
    const QString from = decodeHeader(h.values.value("from"));
    const QStringList fromList = addressList(from);
    m.from = fromList.value(0);
    // Greater than 0, as a "<" at the start means there is no name before it.
    if (const qsizetype lt = from.lastIndexOf(u'<'); lt > 0)
        m.fromName = from.left(lt).trimmed().remove(u'"');
    m.to = addressList(decodeHeader(h.values.value("to")));
    m.subject = decodeHeader(h.values.value("subject"));
    // A missing or unreadable date stays invalid, which toMime replaces with the current time.
    m.date = QDateTime::fromString(QString::fromLatin1(h.values.value("date")), Qt::RFC2822Date);
    QByteArray id = h.values.value("message-id").trimmed();
    m.messageId = id.replace('<', "").replace('>', "");
    // Gets the whole text again, not `body`, because walk splits off the headers itself to learn
    // the content type.
    walk(mime, m, 0);
    if (m.text.isNull())
        m.text = QLatin1String("");
    return m;
}

// Looks only at what follows the last dot, in any letter case: "a.b.PDF" is application/pdf. A
// name without an extension gets the general type.
QByteArray mimeTypeFor(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("pdf"), "application/pdf"}, {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("html"), "text/html"},      {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("csv"), "text/csv"},        {QStringLiteral("xml"), "application/xml"},
        {QStringLiteral("jpg"), "image/jpeg"},      {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("png"), "image/png"},       {QStringLiteral("zip"), "application/zip"},
    };
    return types.value(ext, "application/octet-stream");
}

} // namespace mail
