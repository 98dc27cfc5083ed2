/*
 * Turns doubles and whole numbers into text and reads decimal text back into doubles. The finite
 * formats share one path: toDecimal makes a digit string with a decimal exponent, roundDigits cuts
 * it, and helpers then read whole and fraction digits from it, so no rounding is done in binary.
 * formatFloat also splits a mask into sections, measures the chosen one and draws the digits into
 * it. format parses % placeholders and hands each argument to one of these formatters. No state is
 * kept between calls, but order matters inside them: rounding comes before the choice of sign,
 * exponent or mask section, because it can turn a value into zero or add a leading digit.
 */
#include "platform/text/numformat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace text {
namespace {

// A finite double as decimal digits: value = 0.<digits> x 10^point, sign apart. The digits are the
// shortest ones that read back as the same double, so rounding them rounds what a person reads.
struct Decimal {
    // Stays set for -0.0 and for a negative value that rounds to zero, so whoever writes the sign
    // must also check isZero().
    bool negative = false;
    std::string digits; // no leading or trailing zeros; empty for zero
    int point = 0; // how many digits stand before the decimal point (may be <= 0 or > size)

    bool isZero() const { return digits.empty(); }
};

// The value must be finite, because the parsing relies on the "e" that only finite numbers have in
// scientific form. For example, 1234.5 prints as "1.2345e+03", which gives digits "12345",
// exponent 3 and point 4.
Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buf, res.ptr - buf);
    const auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            d.digits.push_back(c);
    int exponent = 0;
    // std::from_chars accepts a minus sign but not a plus, so a "+" after the "e" has to be
    // stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    // Scientific form has one digit before its point, while Decimal puts the point ahead of all
    // the digits, hence the extra one.
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

void stripTrailingZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void roundDigits(Decimal &d, int keep)
{
    if (d.isZero() || keep >= int(d.digits.size()))
        return;
    // The cut lies at least one place to the left of the first digit, so the value is under a
    // tenth of the last kept unit and becomes zero. With two decimals, 0.0006 has point -3, so
    // keep is -1.
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    // keep may be 0 here, when the first digit alone decides: 0.006 to two decimals has digits "6"
    // and point -2, rounds up through the insert below to "1" with point -1, and so reads 0.01.
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        // The carry ran past the first digit. For 9.996 kept to three digits, "999" becomes "000",
        // then "1000" with point 2, which strips to "1" and means 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i];
        }
    }
    // significantDecimals counts the stored digits, so zeros left by the cut or the carry would
    // show up as decimals.
    stripTrailingZeros(d);
    if (d.isZero())
        d.point = 0;
}

// Digits before the point plus the wanted decimals is how many to keep. 1.005 to two decimals
// keeps 3 of "1005" and the following 5 rounds it to 1.01, even though the binary value lies
// slightly under 1.005.
void roundToDecimals(Decimal &d, int decimals) { roundDigits(d, d.point + decimals); }

// Empty when the value is below 1, leaving it to the caller to write a "0" or nothing. Zeros
// dropped from the end are put back: 1200 is stored as "12" with point 4 and gives "1200".
std::string integerDigits(const Decimal &d)
{
    if (d.point <= 0 || d.isZero())
        return {};
    std::string s = d.digits.substr(0, std::min<size_t>(d.point, d.digits.size()));
    if (d.point > int(d.digits.size()))
        s.append(d.point - d.digits.size(), '0');
    return s;
}

// j counts decimals from 0. Positions outside the stored digits read as zero: 0.05 is "5" with
// point -1, so j = 0 falls at index -1 and gives '0', and j = 1 gives '5'.
char fractionDigit(const Decimal &d, int j)
{
    const int index = d.point + j;
    if (index < 0 || index >= int(d.digits.size()))
        return '0';
    return d.digits[index];
}

// Decimals needed to show every stored digit: 12.345 gives 5 - 2 = 3, and 0.05 gives 1 + 1 = 2.
int significantDecimals(const Decimal &d)
{
    return d.isZero() ? 0 : std::max(0, int(d.digits.size()) - d.point);
}

QString grouped(const std::string &digits, bool thousands)
{
    QString out;
    out.reserve(int(digits.size() * 4 / 3 + 1));
    for (size_t k = 0; k < digits.size(); ++k) {
        out.append(QChar(digits[k]));
        const size_t remaining = digits.size() - 1 - k;
        if (thousands && remaining > 0 && remaining % 3 == 0)
            out.append(kThousandsSeparator);
    }
    return out;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// General format with `precision` significant digits (no trailing zeros, an exponent when the
// digits would not show the value's magnitude).
QString generalText(double value, int precision)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    Decimal d = toDecimal(value);
    roundDigits(d, precision);
    if (d.isZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    // Tested after rounding, which may have moved the point. With 15 digits, 1E14 (point 15) is
    // still written out and 1E15 (point 16) takes an exponent; 0,00001 (point -4) is written out
    // and 0.000001 becomes 1E-6.
    if (d.point > precision || d.point < -4) {
        out.append(QChar(d.digits[0]));
        if (d.digits.size() > 1) {
            out.append(kDecimalSeparator);
            out.append(QString::fromLatin1(d.digits.substr(1)));
        }
        const int exponent = d.point - 1;
        out.append(u'E');
        out.append(QString::number(exponent));
        return out;
    }
    std::string whole = integerDigits(d);
    out.append(whole.empty() ? QStringLiteral("0") : QString::fromLatin1(whole));
    const int decimals = significantDecimals(d);
    if (decimals > 0) {
        out.append(kDecimalSeparator);
        for (int j = 0; j < decimals; ++j)
            out.append(QChar(fractionDigit(d, j)));
    }
    return out;
}

// Scientific format (Format "%e"): d,ddd...E+ddd with `precision` significant digits.
QString exponentText(double value, int precision)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    precision = std::clamp(precision, 1, 18);
    Decimal d = toDecimal(value);
    roundDigits(d, precision);
    QString out = (d.negative && !d.isZero()) ? QStringLiteral("-") : QString();
    std::string digits = d.digits;
    // Puts back the zeros that Decimal drops, so the width is fixed, and gives zero, which has no
    // digits at all, a first digit to show. 1234.5 with precision 3 gives 1,23E+003.
    digits.resize(precision, '0');
    const int exponent = d.isZero() ? 0 : d.point - 1;
    out.append(QChar(digits[0]));
    if (precision > 1) {
        out.append(kDecimalSeparator);
        out.append(QString::fromLatin1(digits.substr(1)));
    }
    out.append(exponent < 0 ? u"E-" : u"E+");
    out.append(QString::number(std::abs(exponent)).rightJustified(3, u'0'));
    return out;
}

// ---- Number masks ----

struct SectionShape {
    int intPlaces = 0; // digit places before the decimal point
    int minInt = 0; // digits always shown before the point
    int decPlaces = 0; // digit places after the point
    int minDec = 0; // decimals always shown
    bool thousands = false;
};

// Measures one mask section before anything is drawn, as the digits line up from the right.
// "#,##0.00" gives 4 whole places with 1 always shown, 2 decimals both always shown, and grouping
// on.
SectionShape shapeOf(QStringView section)
{
    SectionShape s;
    bool afterPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        // Quoted text holds no places. The same skipping is done in splitSections and
        // renderSection, and the three must agree or the counted places would not match the drawn
        // ones. An unclosed quote runs to the end.
        if (c == u'\'' || c == u'"') {
            const qsizetype close = section.indexOf(c, i + 1);
            i = close < 0 ? section.size() : close;
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            s.thousands = true;
        } else if (c == u'0' || c == u'#') {
            if (!afterPoint) {
                if (c == u'0' && firstZero < 0)
                    firstZero = s.intPlaces;
                ++s.intPlaces;
            } else {
                ++s.decPlaces;
                if (c == u'0')
                    s.minDec = s.decPlaces;
            }
        }
    }
    // Every place from the first "0" up to the point is always shown, even when written "#": "0##"
    // shows at least three digits.
    s.minInt = firstZero < 0 ? 0 : s.intPlaces - firstZero;
    return s;
}

// Splits at semicolons outside quotes and always returns at least one section, possibly empty.
// Sections after the third are dropped. The views point into the mask, so its text must outlive
// them.
QList<QStringView> splitSections(QStringView mask)
{
    QList<QStringView> sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = mask.indexOf(c, i + 1);
            i = close < 0 ? mask.size() - 1 : close;
        } else if (c == u';') {
            sections.append(mask.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.append(mask.mid(start));
    if (sections.size() > 3)
        sections.resize(3);
    return sections;
}

// Expects d already rounded to the section's decimals, since digits beyond the last place are
// simply not drawn. The sign comes only from minus; d.negative is not looked at.
QString renderSection(QStringView section, const SectionShape &shape, const Decimal &d, bool minus)
{
    std::string whole = integerDigits(d);
    if (int(whole.size()) < shape.minInt)
        whole.insert(0, shape.minInt - whole.size(), '0');
    const int length = int(whole.size());
    // Optional places show only the digits that exist: "0.##" writes 1.5 as "1,5" and 2 as "2",
    // without a separator.
    const int shownDecimals =
        std::max(shape.minDec, std::min(shape.decPlaces, significantDecimals(d)));

    QString out = minus ? QStringLiteral("-") : QString();
    auto emitDigit = [&](int k) {
        out.append(QChar(whole[k]));
        const int remaining = length - 1 - k;
        if (shape.thousands && remaining > 0 && remaining % 3 == 0)
            out.append(kThousandsSeparator);
    };
    int intPlace = 0;
    int decPlace = 0;
    bool afterPoint = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\'' || c == u'"') {
            qsizetype close = section.indexOf(c, i + 1);
            if (close < 0)
                close = section.size();
            out.append(section.mid(i + 1, close - i - 1));
            i = close;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            // A mask such as ".00" has no whole places to carry the digits, so they are all
            // written just before the point: 12.5 gives "12,50".
            if (shape.intPlaces == 0)
                for (int k = 0; k < length; ++k)
                    emitDigit(k);
            if (shownDecimals > 0)
                out.append(kDecimalSeparator);
        } else if (c == u'.' || c == u',') {
            // A second point or a thousands mark shows nothing of its own.
        } else if (c == u'0' || c == u'#') {
            if (!afterPoint) {
                // Places line up with the digits from the right; extra leading digits go at the first.
                const int k = length - shape.intPlaces + intPlace;
                // The first place takes all the surplus digits, so none are lost: "00-00" with
                // 12345 starts at k = 1, writes "12", and ends as "123-45". With fewer digits than
                // places k is negative and nothing is written.
                if (intPlace == 0) {
                    for (int m = 0; m <= k; ++m)
                        emitDigit(m);
                } else if (k >= 0) {
                    emitDigit(k);
                }
                ++intPlace;
            } else {
                if (decPlace < shownDecimals)
                    out.append(QChar(fractionDigit(d, decPlace)));
                ++decPlace;
            }
        } else {
            out.append(c);
        }
    }
    return out;
}

// ---- Format ----

QString padded(QString s, int width, bool left)
{
    // A minimum width only: longer text is never cut, and the -1 that stands for no width adds
    // nothing.
    if (width > s.size())
        s = left ? s.leftJustified(width, u' ') : s.rightJustified(width, u' ');
    return s;
}

QString integerText(qint64 v, int precision)
{
    // Negating as unsigned also works for the lowest qint64, whose positive counterpart does not
    // fit the signed type. The precision counts digits without the sign, so -5 with precision 3
    // gives "-005".
    QString digits = QString::number(v < 0 ? -(quint64)v : (quint64)v);
    if (precision > digits.size())
        digits = digits.rightJustified(precision, u'0');
    return v < 0 ? u'-' + digits : digits;
}

} // namespace

QString formatFixed(double value, int decimals, bool thousands)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    decimals = std::max(0, decimals);
    Decimal d = toDecimal(value);
    roundToDecimals(d, decimals);
    const std::string whole = integerDigits(d);
    // The sign is decided after rounding, so -0.004 with two decimals gives "0,00" and not
    // "-0,00".
    QString out = (d.negative && !d.isZero()) ? QStringLiteral("-") : QString();
    out.append(whole.empty() ? QStringLiteral("0") : grouped(whole, thousands));
    if (decimals > 0) {
        out.append(kDecimalSeparator);
        for (int j = 0; j < decimals; ++j)
            out.append(QChar(fractionDigit(d, j)));
    }
    return out;
}

// The sections serve positive, negative and zero values in that order, and an absent or empty
// second or third one falls back to the first.
QString formatFloat(QStringView mask, double value)
{
    if (mask.isEmpty() || !std::isfinite(value))
        return floatToStr(value);
    const QList<QStringView> sections = splitSections(mask);
    const SectionShape first = shapeOf(sections[0]);
    Decimal d = toDecimal(value);
    d.negative = false;
    Decimal rounded = d;
    // Whether the value counts as zero depends on the first section's decimals: with
    // "0.00;(0.00);'-'", -0.001 rounds to zero and shows the third section.
    roundToDecimals(rounded, first.decPlaces);

    int chosen = 0;
    bool minus = false;
    if (rounded.isZero()) {
        if (sections.size() > 2 && !sections[2].isEmpty())
            chosen = 2;
    } else if (value < 0) {
        // A negative section draws its own sign, such as parentheses, so a minus is added only
        // when the first section stands in for it.
        if (sections.size() > 1 && !sections[1].isEmpty())
            chosen = 1;
        else
            minus = true;
    }
    if (sections[chosen].isEmpty())
        return floatToStr(value);
    const SectionShape shape = chosen == 0 ? first : shapeOf(sections[chosen]);
    // Another section may have a different number of decimals, so it rounds the full digits again;
    // starting from the already rounded copy would round twice.
    if (chosen != 0)
        roundToDecimals(d, shape.decPlaces);
    else
        d = rounded;
    return renderSection(sections[chosen], shape, d, minus && !d.isZero());
}

// Fifteen digits hide binary noise, so 0.1 + 0.2 gives "0,3", but a double that needs 16 or 17
// digits does not read back exactly the same.
QString floatToStr(double value) { return generalText(value, 15); }

// Rewrites the text into the form std::from_chars takes, then lets that do the conversion. The
// whole trimmed text must be a number; otherwise the result is 0 and ok, which may be null, gets
// false. "INF" and "NAN" are refused, so those outputs of floatToStr do not read back.
double strToFloat(QStringView input, bool *ok)
{
    const QStringView t = input.trimmed();
    // One separator is chosen for the whole text. Once the decimal separator appears a point is
    // invalid, so "1.234,5" is refused and not taken for a grouped number.
    const QChar separator = t.contains(kDecimalSeparator) ? kDecimalSeparator : QChar(u'.');
    std::string s;
    s.reserve(t.size());
    bool digits = false;
    bool seenSeparator = false;
    bool seenExponent = false;
    bool valid = !t.isEmpty();
    for (qsizetype i = 0; i < t.size() && valid; ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            s.push_back(char(c.unicode()));
        } else if ((c == u'-' || c == u'+') && (i == 0 || t[i - 1] == u'e' || t[i - 1] == u'E')) {
            // A plus is accepted but left out, because std::from_chars does not take a leading
            // one.
            if (c == u'-')
                s.push_back('-');
        } else if (c == separator && !seenSeparator && !seenExponent) {
            seenSeparator = true;
            s.push_back('.');
        } else if ((c == u'e' || c == u'E') && digits && !seenExponent && i + 1 < t.size()) {
            seenExponent = true;
            s.push_back('e');
        } else {
            valid = false;
        }
    }
    double result = 0;
    if (valid && digits) {
        const auto res = std::from_chars(s.data(), s.data() + s.size(), result);
        // The end check catches text that is only partly a number: "5e+" arrives as "5e", of which
        // just the 5 is read. A number too large for a double fails through ec.
        valid = res.ec == std::errc() && res.ptr == s.data() + s.size();
    } else {
        valid = false;
    }
    if (!valid)
        result = 0;
    if (ok)
        *ok = valid;
    return result;
}

// A placeholder is read as %[index:][-][width][.precision]type. One that cannot be filled is
// copied to the output as written, so a mismatch between text and arguments shows up in the result
// and raises no error.
QString format(QStringView fmt, const QVariantList &args)
{
    QString out;
    out.reserve(fmt.size() + 16);
    int next = 0;
    qsizetype i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype start = i;
        ++i;
        if (i < fmt.size() && fmt[i] == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }
        bool bad = false;
        // Reads a number or "*" (taken from the arguments); -1 when none is written.
        auto readNumber = [&]() -> int {
            if (i < fmt.size() && fmt[i] == u'*') {
                ++i;
                if (next >= args.size()) {
                    bad = true;
                    return -1;
                }
                return args[next++].toInt();
            }
            int n = -1;
            // isDigit() also accepts digits of other scripts, for which subtracting '0' would not
            // give 0 to 9.
            while (i < fmt.size() && fmt[i].isDigit() && fmt[i].unicode() < 128) {
                n = (n < 0 ? 0 : n * 10) + (fmt[i].unicode() - '0');
                ++i;
            }
            return n;
        };
        // This number is an argument index if a colon follows and the width otherwise. An index
        // also moves the running position: after "%1:s", a plain "%s" takes argument 2.
        int number = readNumber();
        if (i < fmt.size() && fmt[i] == u':') {
            ++i;
            if (number >= 0)
                next = number;
            number = -1;
        }
        bool left = false;
        if (number < 0 && i < fmt.size() && fmt[i] == u'-') {
            left = true;
            ++i;
        }
        const int width = number >= 0 ? number : readNumber();
        int precision = -1;
        if (i < fmt.size() && fmt[i] == u'.') {
            ++i;
            precision = readNumber();
            // A point with no number after it means precision 0, unlike no point at all, which
            // leaves -1 and lets each type use its default.
            if (precision < 0)
                precision = 0;
        }
        if (i >= fmt.size() || bad || next >= args.size()) {
            out.append(fmt.mid(start, std::min(i + 1, fmt.size()) - start));
            i = std::min(i + 1, fmt.size());
            continue;
        }
        const QChar type = fmt[i].toLower();
        ++i;
        const QVariant &arg = args[next];
        QString piece;
        switch (type.unicode()) {
        case 'd':
            piece = integerText(arg.toLongLong(), precision);
            break;
        case 'u':
            piece = QString::number(arg.toULongLong());
            if (precision > piece.size())
                piece = piece.rightJustified(precision, u'0');
            break;
        case 'x': {
            const qint64 v = arg.toLongLong();
            // A negative value that fits 32 bits is shown as 32 bits, so -1 gives FFFFFFFF; lower
            // ones show all 64 bits.
            const quint64 bits =
                (v < 0 && v >= INT32_MIN) ? quint64(quint32(qint32(v))) : quint64(v);
            piece = QString::number(bits, 16).toUpper();
            if (precision > piece.size())
                piece = piece.rightJustified(precision, u'0');
            break;
        }
        case 'p':
            piece = QString::number(arg.toULongLong(), 16).toUpper().rightJustified(8, u'0');
            break;
        case 's':
            piece = arg.toString();
            if (precision >= 0 && precision < piece.size())
                piece.truncate(precision);
            break;
        case 'f':
            piece = formatFixed(arg.toDouble(), precision < 0 ? 2 : precision, false);
            break;
        case 'n':
            piece = formatFixed(arg.toDouble(), precision < 0 ? 2 : precision, true);
            break;
        case 'm':
            piece = formatFixed(arg.toDouble(), precision < 0 ? 2 : precision, true) +
                    QStringLiteral(" €");
            break;
        case 'e':
            piece = exponentText(arg.toDouble(), precision < 0 ? 15 : precision);
            break;
        case 'g':
            piece = generalText(arg.toDouble(), precision <= 0 ? 15 : std::min(precision, 18));
            break;
        default:
            // An unknown type uses up no argument of its own: the continue skips the step to the
            // next one, which stays for the following placeholder.
            out.append(fmt.mid(start, i - start));
            continue;
        }
        ++next;
        out.append(padded(piece, width, left));
    }
    return out;
}

} // namespace text
