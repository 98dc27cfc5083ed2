#include "platform/db/dbfvalue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace db::dbf {
namespace {

QByteArrayView trimmed(QByteArrayView raw)
{
    qsizetype b = 0, e = raw.size();
    while (b < e && (raw[b] == ' ' || raw[b] == '\0'))
        ++b;
    while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\0'))
        --e;
    return raw.sliced(b, e - b);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "[+-]digits[.digits]" with at most 15 digits: the digits as an integer divided by a power of ten
// are two exact doubles and one correctly rounded division, the same double from_chars gives.
bool parseShortDecimal(QByteArrayView t, double *value)
{
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        ++i;
    }
    qint64 digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            if (++count > 15)
                return false;
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    const double v = double(digits) / kPowersOfTen[decimals];
    *value = negative ? -v : v;
    return true;
}

// Parses a whole plain decimal "[+-]digits[.digits]" (at least one digit), or one with an exponent.
bool parseDecimal(QByteArrayView t, double *value)
{
    if (t.isEmpty())
        return false;
    if (parseShortDecimal(t, value))
        return true;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        ++i;
    }
    const QByteArrayView body = t.sliced(i);
    if (body.isEmpty() || body[0] == '+' || body[0] == '-')
        return false;
    bool digits = false;
    for (char c : body) {
        if (isDigit(c))
            digits = true;
        else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return false;
    }
    if (!digits)
        return false;
    double v = 0;
    const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
    if (r.ec != std::errc() || r.ptr != body.data() + body.size() || !std::isfinite(v))
        return false;
    *value = negative ? -v : v;
    return true;
}

QString shortestText(double v)
{
    if (v == 0)
        v = 0; // no "-0"
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, r.ptr - buf);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace

bool isBlank(QByteArrayView raw)
{
    for (char c : raw)
        if (c != ' ' && c != '\0')
            return false;
    return true;
}

QString decodeText(QByteArrayView raw, text::CodePage page)
{
    qsizetype e = raw.size();
    while (e > 0 && (raw[e - 1] == ' ' || raw[e - 1] == '\0'))
        --e;
    return text::toUnicode(raw.first(e), page);
}

namespace {

// Widens the bytes of a text field to UTF-16 sixteen or eight at a time where no byte needs the
// code page's table (ASCII; in Windows-1252 also 0xA0-0xFF, which are Latin-1), and returns how
// many it did; the caller decodes the rest through the table.
qsizetype widenPlain(const char *src, qsizetype n, text::CodePage page, QChar *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const bool latin = page == text::CodePage::Windows1252;
    // The bytes that need the table: 0x80-0x9F in Windows-1252, every byte from 0x80 in CP850.
    const auto needsTable = [&](__m128i v) {
        return latin ? _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xE0))),
                                                        _mm_set1_epi8(char(0x80))))
                     : _mm_movemask_epi8(v);
    };
    auto *dst = reinterpret_cast<char16_t *>(out);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        if (needsTable(v))
            return i;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    if (i + 8 <= n) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(src + i));
        if (needsTable(v) & 0xFF)
            return i;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_unpacklo_epi8(v, zero));
        i += 8;
    }
    if (i < n && n >= 8) {
        // The last few bytes as the eight that end the text, over some already done.
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(src + n - 8));
        if (needsTable(v) & 0xFF)
            return i;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + n - 8), _mm_unpacklo_epi8(v, zero));
        i = n;
    }
#else
    Q_UNUSED(src);
    Q_UNUSED(n);
    Q_UNUSED(page);
    Q_UNUSED(out);
#endif
    return i;
}

} // namespace

void decodeText(QByteArrayView raw, text::CodePage page, QString &out)
{
    // Trailing blanks eight at a time first: a name field is often more blanks than name.
    qsizetype e = raw.size();
    for (quint64 word = 0; e >= 8; e -= 8) {
        std::memcpy(&word, raw.data() + e - 8, 8);
        if (word != 0x2020202020202020ULL)
            break;
    }
    while (e > 0 && (raw[e - 1] == ' ' || raw[e - 1] == '\0'))
        --e;
    if (!out.isDetached())
        out = QString(); // someone else holds the last text: leave it to them
    if (e == 0) {
        out.resize(0);
        return;
    }
    if (out.size() != e)
        out.resize(e); // within the buffer already there, once it is large enough
    QChar *to = out.data();
    const qsizetype done = widenPlain(raw.data(), e, page, to);
    if (done < e)
        text::toUnicode(raw.sliced(done, e - done), page, to + done);
}

void encodeText(QStringView value, text::CodePage page, char *out, int width)
{
    // A byte a character: the first width characters fill the field, blanks the rest.
    const int n = int(qMin<qsizetype>(value.size(), width));
    text::fromUnicodeInto(value.first(n), page, out);
    std::memset(out + n, ' ', size_t(width - n));
}

bool parseStoredNumber(QByteArrayView raw, double *value)
{
    // The form fields hold, blanks then "[-]digits[.digits]" with at most 15 digits, in one pass
    // (the double parseShortDecimal gives); anything else the general way.
    const char *p = raw.data();
    const char *end = p + raw.size();
    // Leading blanks eight at a time first: a right-aligned number is mostly blanks.
    for (quint64 word = 0; end - p >= 8; p += 8) {
        std::memcpy(&word, p, 8);
        if (word != 0x2020202020202020ULL)
            break;
    }
    while (p != end && (*p == ' ' || *p == '\0'))
        ++p;
    const char *q = p;
    bool negative = false;
    if (q != end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        ++q;
    }
    // Past 15 digits the sum may wrap (unsigned, harmless): such a number goes the general way.
    quint64 digits = 0;
    const char *integer = q;
    for (unsigned d; q != end && (d = unsigned(static_cast<unsigned char>(*q)) - '0') <= 9; ++q)
        digits = digits * 10 + d;
    qsizetype count = q - integer;
    qsizetype decimals = 0;
    if (q != end && *q == '.') {
        const char *fraction = ++q;
        for (unsigned d; q != end && (d = unsigned(static_cast<unsigned char>(*q)) - '0') <= 9; ++q)
            digits = digits * 10 + d;
        decimals = q - fraction;
        count += decimals;
    }
    while (q != end && (*q == ' ' || *q == '\0'))
        ++q;
    if (q == end && count > 0 && count <= 15) {
        const double v = double(digits) / kPowersOfTen[decimals];
        *value = negative ? -v : v;
        return true;
    }
    while (end != p && (end[-1] == ' ' || end[-1] == '\0'))
        --end;
    return parseDecimal(QByteArrayView(p, end - p), value);
}

bool storedNumberText(QByteArrayView raw, QString *out)
{
    const QByteArrayView t = trimmed(raw);
    if (t.isEmpty()) {
        out->clear();
        return true;
    }
    // Plain decimals are rewritten as text so that no digit is lost to a double.
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        ++i;
    }
    QByteArray intPart, fracPart;
    bool point = false, plain = i < t.size();
    for (; i < t.size() && plain; ++i) {
        const char c = t[i];
        if (isDigit(c))
            (point ? fracPart : intPart).append(c);
        else if (c == '.' && !point)
            point = true;
        else
            plain = false;
    }
    if (plain && (!intPart.isEmpty() || !fracPart.isEmpty())) {
        qsizetype lead = 0;
        while (lead < intPart.size() - 1 && intPart[lead] == '0')
            ++lead;
        intPart = intPart.mid(lead);
        if (intPart.isEmpty())
            intPart = "0";
        while (!fracPart.isEmpty() && fracPart.endsWith('0'))
            fracPart.chop(1);
        QString s;
        if (negative && (intPart != "0" || !fracPart.isEmpty()))
            s += QLatin1Char('-');
        s += QString::fromLatin1(intPart);
        if (!fracPart.isEmpty())
            s += QLatin1Char(',') + QString::fromLatin1(fracPart);
        *out = s;
        return true;
    }
    double v = 0;
    if (!parseDecimal(t, &v))
        return false;
    *out = shortestText(v);
    return true;
}

namespace {

// encodeNumber for the common case, without the decimal text: the value times 10^decimals is
// below 2^52 and lies clearly off the half between two integers, so rounding it gives what
// rounding the shortest text gives (that text is within half an ulp of the value, and the product
// is within one more; both far below the distance to the half). False when not sure (an exact
// half, as 0.125 at two decimals, or a product near one): the caller takes the text then.
bool encodeNumberQuickly(double value, int width, int decimals, char *out, bool *fits)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr quint64 kIntPowers[] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
    if (decimals > 9)
        return false;
    const double scaled = std::fabs(value) * kPowers[decimals];
    if (!(scaled < 4503599627370496.0)) // 2^52
        return false;
    const double whole = std::floor(scaled);
    const double offHalf = std::fabs(scaled - whole - 0.5);
    if (offHalf <= scaled * 0x1p-48 + 0x1p-60)
        return false;
    const quint64 units = quint64(whole) + (scaled - whole > 0.5 ? 1 : 0);
    const quint64 integer = units / kIntPowers[decimals];
    quint64 fraction = units % kIntPowers[decimals];
    char digits[24];
    int integers = 0;
    quint64 rest = integer;
    do {
        digits[sizeof digits - 1 - integers++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    const bool minus = std::signbit(value) && units != 0;
    const int length = (minus ? 1 : 0) + integers + (decimals > 0 ? 1 + decimals : 0);
    if (length > width) {
        *fits = false;
        return true;
    }
    *fits = true;
    char *to = out;
    std::memset(to, ' ', size_t(width - length));
    to += width - length;
    if (minus)
        *to++ = '-';
    std::memcpy(to, digits + sizeof digits - integers, size_t(integers));
    to += integers;
    if (decimals > 0) {
        *to++ = '.';
        for (int i = decimals - 1; i >= 0; --i) {
            to[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
    }
    return true;
}

} // namespace

bool encodeNumber(double value, int width, int decimals, char *out)
{
    if (!std::isfinite(value) || width <= 0 || decimals < 0 || decimals > 30)
        return false;
    bool fits = false;
    if (encodeNumberQuickly(value, width, decimals, out, &fits))
        return fits;
    // The decimal text of the number (the shortest that reads back as it, so 7.005 is "7.005" and
    // not 7.00499...) rounded half away from zero at the given decimals, made in place.
    char text[400];
    const char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char *dot = std::find(p, end, '.');
    const char *fraction = dot == end ? end : dot + 1;
    const qsizetype fractionLength = end - fraction;
    // A place for a carry, the integer digits, then exactly `decimals` digits.
    char digits[sizeof text + 32];
    qsizetype n = 0;
    digits[n++] = '0';
    for (const char *q = p; q != dot; ++q)
        digits[n++] = *q;
    for (qsizetype i = 0; i < decimals; ++i)
        digits[n++] = i < fractionLength ? fraction[i] : '0';
    if (fractionLength > decimals && fraction[decimals] >= '5') {
        qsizetype i = n - 1;
        for (; digits[i] == '9'; --i)
            digits[i] = '0';
        ++digits[i];
    }
    const qsizetype first = digits[0] == '0' ? 1 : 0;
    const qsizetype integers = n - decimals - first;
    bool zero = true;
    for (qsizetype i = first; i < n && zero; ++i)
        zero = digits[i] == '0';
    const bool minus = negative && !zero;
    const qsizetype length = (minus ? 1 : 0) + integers + (decimals > 0 ? 1 + decimals : 0);
    if (length > width)
        return false;
    char *to = out;
    std::memset(to, ' ', size_t(width - length));
    to += width - length;
    if (minus)
        *to++ = '-';
    std::memcpy(to, digits + first, size_t(integers));
    to += integers;
    if (decimals > 0) {
        *to++ = '.';
        std::memcpy(to, digits + n - decimals, size_t(decimals));
    }
    return true;
}

bool parseNumberText(QStringView text, double *value)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    QByteArray a;
    a.reserve(t.size());
    const bool comma = t.contains(QLatin1Char(','));
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u == '.' && comma)
            continue; // thousands separator before a decimal comma
        if (u == ',')
            a.append('.');
        else if ((u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-')
            a.append(char(u));
        else
            return false;
    }
    if (a.count('.') > 1 || a.lastIndexOf('+') > 0 || a.lastIndexOf('-') > 0)
        return false;
    return parseDecimal(a, value);
}

bool parseStoredDate(QByteArrayView raw, QDate *value)
{
    if (raw.size() != 8 || !isDigit(raw[0])) {
        if (!isBlank(raw))
            return false;
        *value = QDate();
        return true;
    }
    int parts[3] = {0, 0, 0}; // year, month, day
    for (int i = 0; i < 8; ++i) {
        if (!isDigit(raw[i]))
            return false;
        int &part = parts[i < 4 ? 0 : i < 6 ? 1 : 2];
        part = part * 10 + (raw[i] - '0');
    }
    const auto [year, month, day] = parts;
    if (year == 0 && month == 0 && day == 0) { // "00000000" is null, as blanks are
        *value = QDate();
        return true;
    }
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // The Julian day straight from the Gregorian date, as QDate counts it.
    const qint64 a = (14 - month) / 12;
    const qint64 y = year + 4800 - a;
    const qint64 m = month + 12 * a - 3;
    *value =
        QDate::fromJulianDay(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
    return true;
}

bool encodeDate(QDate value, char *out)
{
    if (!value.isValid()) {
        std::memset(out, ' ', 8);
        return true;
    }
    int year = 0, month = 0, day = 0;
    value.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return false;
    const int parts[] = {year / 100, year % 100, month, day};
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = char('0' + parts[i] / 10);
        out[2 * i + 1] = char('0' + parts[i] % 10);
    }
    return true;
}

bool parseDateText(QStringView text, QDate *value)
{
    const QStringView t = text.trimmed();
    int parts[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    int part = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') {
            if (++lengths[part] > 4)
                return false;
            parts[part] = parts[part] * 10 + (u - '0');
        } else if ((u == '/' || u == '-' || u == '.') && part < 2 && lengths[part] > 0) {
            ++part;
        } else {
            return false;
        }
    }
    if (part != 2 || lengths[0] > 2 || lengths[1] > 2 || lengths[2] == 0 || lengths[2] == 3)
        return false;
    int year = parts[2];
    if (lengths[2] <= 2)
        year += 2000;
    const QDate d(year, parts[1], parts[0]);
    if (!d.isValid() || year < 1)
        return false;
    *value = d;
    return true;
}

QString dateText(QDate value)
{
    if (!value.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(value.day(), 2, 10, QLatin1Char('0'))
        .arg(value.month(), 2, 10, QLatin1Char('0'))
        .arg(value.year(), 4, 10, QLatin1Char('0'));
}

int parseStoredLogical(char raw)
{
    switch (raw) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return 1;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return 0;
    case '?':
    case ' ':
    case '\0':
        return -1;
    default:
        return -2;
    }
}

char encodeLogical(int value) { return value > 0 ? 'T' : value == 0 ? 'F' : '?'; }

int parseLogicalText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return -1;
    auto prefixOf = [&](QStringView word) {
        return t.size() <= word.size() && word.startsWith(t, Qt::CaseInsensitive);
    };
    if (prefixOf(u"True") || prefixOf(u"Yes") || prefixOf(u"Sí") ||
        t.compare(u"Si", Qt::CaseInsensitive) == 0)
        return 1;
    if (prefixOf(u"False") || prefixOf(u"No"))
        return 0;
    return -2;
}

} // namespace db::dbf
