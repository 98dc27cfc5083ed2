/*
 * Parses an index expression such as UPPER(NAME)+DTOS(DAY) into a flat list of pieces and builds
 * the key bytes of a record from it. KeyExpression::parse runs KeyExpressionParser once against
 * the table's fields, which fixes each piece's record offset, operation and key width; evaluate
 * then walks the pieces and writes them one after another. Text pieces can be joined, while
 * numeric and date keys are binary and stand alone. numericKey and dateKey give the same encodings
 * for a value that does not come from a record. Errors in an expression are thrown as EngineError
 * during parsing.
 */
#include "platform/db/keyexpr.h"

#include "platform/db/error.h"
#include "platform/text/numformat.h"

#include <array>
#include <cmath>
#include <cstring>

namespace db {

namespace {

QString badExpression(const QString &expression, const QString &why)
{
    // The two-argument arg() fills both places in one pass, so a "%2" typed in the expression is
    // not taken for a place marker.
    return QStringLiteral("Expresión de índice no válida \"%1\": %2.").arg(expression, why);
}

} // namespace

// Maps single bytes as Windows-1252 lays them out: 0xF1 becomes 0xD1, for instance. 0xF7 is left
// out because it is the division sign, and 0xDF and 0xFF come back unchanged.
unsigned char upperByte(unsigned char b)
{
    if (b >= 'a' && b <= 'z')
        return static_cast<unsigned char>(b - 0x20);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<unsigned char>(b - 0x20);
    switch (b) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    default:
        return b;
    }
}

// Packs a decimal text into 12 bytes: the exponent plus 52, then digit count and sign, then up to
// 20 digits, two to a byte. "-120.50" keeps the digits 1205 with exponent 3 and gives 55, 0x91,
// 0x12, 0x05 and zeros. Leading and trailing zeros are dropped, so "2.5" and "2.50" get one key.
void encodeNumericKey(QByteArrayView text, unsigned char out[12])
{
    std::memset(out, 0, 12);
    bool negative = false;
    char digits[64];
    int count = 0;
    int pointAt = -1; // digits before the decimal point
    // Characters other than sign, separator and digits are skipped, so a field of blanks or
    // asterisks ends up with no digits and takes the zero key below.
    for (char c : text) {
        if (c == '-')
            negative = true;
        else if (c == '.' || c == ',')
            pointAt = count;
        else if (c >= '0' && c <= '9' && count < 64)
            digits[count++] = c;
    }
    if (pointAt < 0)
        pointAt = count;
    int first = 0;
    while (first < count && digits[first] == '0')
        ++first;
    int last = count;
    while (last > first && digits[last - 1] == '0')
        --last;
    if (first == last) { // zero (also blank): no digits, no sign
        out[0] = 52;
        out[1] = 0x01;
        return;
    }
    // Goes to zero or below for small fractions: "0.05" has pointAt 1 and first 2, so the exponent
    // is -1 and the first byte 51.
    const int exponent = pointAt - first; // digits before the point once leading zeros are gone
    int n = last - first;
    if (n > 20)
        n = 20;
    out[0] = static_cast<unsigned char>(52 + exponent);
    out[1] = static_cast<unsigned char>((n << 2) | 0x01 | (negative ? 0x80 : 0));
    for (int i = 0; i < n; ++i) {
        const auto d = static_cast<unsigned char>(digits[first + i] - '0');
        if (i % 2 == 0)
            out[2 + i / 2] = static_cast<unsigned char>(d << 4);
        else
            out[2 + i / 2] |= d;
    }
}

// Goes through text so that the key equals the one a record's field gives: 2.5 becomes
// "2.5000000000", whose trailing zeros are dropped again. Decimals past the tenth are rounded
// away.
QByteArray numericKey(double value)
{
    QByteArray key(12, '\0');
    const QByteArray text = QByteArray::number(value, 'f', 10);
    encodeNumericKey(text, reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

// The key is the Julian day as a double in the machine's byte order: "20000101" gives 2451545.0. A
// short text, a non-digit or a day that does not exist, such as "20230229", gives 0, the same key
// dateKey makes for an invalid date.
void encodeDateKey(QByteArrayView ymd, unsigned char out[8])
{
    double julian = 0;
    if (ymd.size() >= 8) {
        bool ok = true;
        int v[3] = {0, 0, 0};
        const int len[3] = {4, 2, 2};
        int pos = 0;
        for (int part = 0; part < 3 && ok; ++part) {
            for (int i = 0; i < len[part]; ++i, ++pos) {
                const char c = ymd[pos];
                if (c < '0' || c > '9') {
                    ok = false;
                    break;
                }
                v[part] = v[part] * 10 + (c - '0');
            }
        }
        if (ok) {
            const QDate d(v[0], v[1], v[2]);
            if (d.isValid())
                julian = static_cast<double>(d.toJulianDay());
        }
    }
    std::memcpy(out, &julian, 8);
}

QByteArray dateKey(const QDate &date)
{
    QByteArray key(8, '\0');
    const double julian = date.isValid() ? static_cast<double>(date.toJulianDay()) : 0.0;
    std::memcpy(key.data(), &julian, 8);
    return key;
}

// Recursive-descent parser over the small grammar:
//   expr := term { "+" term }      term := NAME | FUNC "(" expr [ "," INT [ "," INT ] ] ")"
class KeyExpressionParser {
public:
    KeyExpressionParser(const QString &text, const QList<FieldDef> &fields)
            : text_(text), fields_(fields)
    {
        // Byte 0 of a record is its deletion mark, so the first field starts at 1; with widths 10
        // and 8 the second starts at 11.
        int offset = 1;
        for (const FieldDef &f : fields) {
            offsets_.push_back(offset);
            offset += f.width;
        }
    }

    KeyExpression run()
    {
        KeyExpression result;
        result.text_ = text_.trimmed();
        std::vector<KeyExpression::Piece> pieces = expr(false);
        skipBlanks();
        // expr() stops at the first character it cannot use and does not complain, so two field
        // names with only a blank between them are caught here.
        if (pos_ != text_.size())
            fail(QStringLiteral("texto sobrante en la posición %1").arg(pos_ + 1));
        if (pieces.empty())
            fail(QStringLiteral("expresión vacía"));
        const bool lone = pieces.size() == 1;
        // STR and DTOS have already turned their piece into Str or Dtos, which are text, so only a
        // bare numeric or date field is refused in a sum.
        for (const auto &p : pieces) {
            if ((p.op == KeyExpression::Op::Numeric || p.op == KeyExpression::Op::Date) && !lone)
                fail(QStringLiteral("solo se pueden unir con \"+\" valores de texto"));
        }
        if (lone && pieces[0].op == KeyExpression::Op::Numeric)
            result.type_ = KeyType::Numeric;
        else if (lone && pieces[0].op == KeyExpression::Op::Date)
            result.type_ = KeyType::Date;
        int length = 0;
        for (const auto &p : pieces)
            length += p.outWidth;
        if (length <= 0 || length > 100)
            fail(QStringLiteral("la clave mide %1 bytes (de 1 a 100)").arg(length));
        result.length_ = length;
        result.pieces_ = std::move(pieces);
        return result;
    }

private:
    using Piece = KeyExpression::Piece;
    using Op = KeyExpression::Op;

    [[noreturn]] void fail(const QString &why) const
    {
        throw EngineError(ErrorCode::InvalidParameter, badExpression(text_, why));
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    bool take(QChar c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    QString name()
    {
        skipBlanks();
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_'))
            ++pos_;
        return text_.mid(start, pos_ - start).toUpper();
    }

    int integer()
    {
        skipBlanks();
        const qsizetype start = pos_;
        while (pos_ < text_.size() && text_[pos_].isDigit())
            ++pos_;
        bool ok = false;
        const int v = text_.mid(start, pos_ - start).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("se esperaba un número en la posición %1").arg(start + 1));
        return v;
    }

    // Finds the field whatever its letter case. outWidth is the room in the key, not in the
    // record: a numeric field of any width takes 12 bytes, a date 8, a text its full width with
    // its blanks.
    Piece fieldPiece(const QString &fieldName)
    {
        for (int i = 0; i < fields_.size(); ++i) {
            if (fields_[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) {
                Piece p;
                p.field = fields_[i].name;
                p.offset = offsets_[i];
                p.width = fields_[i].width;
                switch (fields_[i].type) {
                case FieldType::Character:
                    p.op = Op::Raw;
                    p.outWidth = p.width;
                    break;
                case FieldType::Numeric:
                case FieldType::Float:
                    p.op = Op::Numeric;
                    p.outWidth = 12;
                    p.decimals = fields_[i].decimals;
                    break;
                case FieldType::Date:
                    p.op = Op::Date;
                    p.outWidth = 8;
                    break;
                default:
                    fail(QStringLiteral("el campo %1 no se puede indexar").arg(p.field));
                }
                return p;
            }
        }
        fail(QStringLiteral("no existe el campo %1").arg(fieldName));
    }

    std::vector<Piece> expr(bool insideCall)
    {
        std::vector<Piece> out;
        do {
            std::vector<Piece> t = term();
            out.insert(out.end(), t.begin(), t.end());
        } while (take(u'+'));
        Q_UNUSED(insideCall);
        return out;
    }

    // A name without "(" after it is a field, even if it spells a function. Otherwise the argument
    // is parsed first through expr(), and the function then changes the pieces it gave, so
    // UPPER(A+B) marks both pieces and returns them as a flat list.
    std::vector<Piece> term()
    {
        const QString word = name();
        if (word.isEmpty())
            fail(QStringLiteral("se esperaba un campo o una función en la posición %1")
                     .arg(pos_ + 1));
        if (!take(u'('))
            return {fieldPiece(word)};
        std::vector<Piece> inner = expr(true);
        if (word == QLatin1String("UPPER")) {
            for (Piece &p : inner) {
                if (p.op == Op::Numeric || p.op == Op::Date)
                    fail(QStringLiteral("UPPER() necesita un texto"));
                p.upper = true;
            }
        } else if (word == QLatin1String("DTOS")) {
            if (inner.size() != 1 || inner[0].op != Op::Date)
                fail(QStringLiteral("DTOS() necesita un campo de fecha"));
            inner[0].op = Op::Dtos;
            inner[0].outWidth = 8;
        } else if (word == QLatin1String("STR")) {
            if (inner.size() != 1 || inner[0].op != Op::Numeric)
                fail(QStringLiteral("STR() necesita un campo numérico"));
            // STR(N) means width 10 without decimals, and STR(N,8) keeps 0 decimals. Only this
            // branch takes commas; after another function a comma ends in the missing ")" error.
            int width = 10;
            int decimals = 0;
            if (take(u',')) {
                width = integer();
                if (take(u','))
                    decimals = integer();
            }
            if (width < 1 || width > 20 || decimals < 0 || decimals >= width)
                fail(QStringLiteral("anchura o decimales de STR() fuera de rango"));
            inner[0].op = Op::Str;
            inner[0].outWidth = width;
            inner[0].decimals = decimals;
        } else {
            fail(QStringLiteral("función %1 desconocida").arg(word));
        }
        if (!take(u')'))
            fail(QStringLiteral("falta \")\""));
        return inner;
    }

    QString text_;
    const QList<FieldDef> &fields_;
    std::vector<int> offsets_;
    qsizetype pos_ = 0;
};

KeyExpression KeyExpression::parse(const QString &expression, const QList<FieldDef> &fields)
{
    return KeyExpressionParser(expression, fields).run();
}

// Gives 0 unless the key begins with the field's bytes exactly as stored; UPPER or a conversion
// changes them, so those do not count.
int KeyExpression::leadingRawWidth(const QString &field) const
{
    if (pieces_.empty() || pieces_[0].op != Op::Raw || pieces_[0].upper ||
        pieces_[0].field.compare(field, Qt::CaseInsensitive) != 0)
        return 0;
    return pieces_[0].width;
}

// For DTOS(D)+C with C 10 wide, 1 gives 8 and 2 gives 18; a count beyond the pieces gives the
// whole key length.
int KeyExpression::prefixLength(int fieldCount) const
{
    int length = 0;
    for (int i = 0; i < fieldCount && i < int(pieces_.size()); ++i)
        length += pieces_[size_t(i)].outWidth;
    return length;
}

QStringList KeyExpression::fieldNames() const
{
    QStringList names;
    for (const Piece &p : pieces_)
        names << p.field;
    return names;
}

namespace {

// STR(value, width, decimals) as dBASE writes it: right-aligned, rounded, '*' when it does not fit.
// The rounding is the suite's own, on the number's decimal digits, half away from zero (0.150 at one
// decimal is "0.2", as shown, where the binary value would give "0.1"), and a value that rounds to
// zero has no sign, so keys order and range as the values the user sees.
void writeStr(const char *field, int fieldWidth, int width, int decimals, unsigned char *out)
{
    const QByteArray raw = QByteArray(field, fieldWidth).trimmed();
    const double value = raw.isEmpty() ? 0.0 : raw.toDouble();
    QByteArray text = text::formatFixed(value, decimals).toLatin1();
    text.replace(text::kDecimalSeparator.toLatin1(), '.');
    // A text of 4 characters at width 6 gets two blanks in front; at width 3 the whole piece
    // becomes "***" rather than being cut.
    if (text.size() > width) {
        std::memset(out, '*', static_cast<size_t>(width));
        return;
    }
    const auto pad = static_cast<size_t>(width - text.size());
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text.constData(), static_cast<size_t>(text.size()));
}

} // namespace

// record must start at the deletion mark and out must have room for length_ bytes. Each case
// writes exactly outWidth bytes, which keeps at on the start of the next piece.
void KeyExpression::evaluate(const char *record, unsigned char *out) const
{
    unsigned char *at = out;
    for (const Piece &p : pieces_) {
        const char *field = record + p.offset;
        switch (p.op) {
        case Op::Raw:
            std::memcpy(at, field, static_cast<size_t>(p.width));
            break;
        case Op::Dtos: {
            bool blank = true;
            for (int i = 0; i < 8; ++i)
                blank = blank && field[i] == ' ';
            std::memcpy(at, field, 8);
            if (blank)
                std::memset(at, ' ', 8);
            break;
        }
        case Op::Str:
            writeStr(field, p.width, p.outWidth, p.decimals, at);
            break;
        case Op::Numeric:
            encodeNumericKey(QByteArrayView(field, p.width), at);
            break;
        case Op::Date:
            encodeDateKey(QByteArrayView(field, 8), at);
            break;
        }
        // Runs on the finished piece, so UPPER also works over STR and DTOS results. The table is
        // built once, at first use.
        if (p.upper) {
            static const auto upper = [] {
                std::array<unsigned char, 256> t{};
                for (int b = 0; b < 256; ++b)
                    t[size_t(b)] = upperByte(static_cast<unsigned char>(b));
                return t;
            }();
            for (int i = 0; i < p.outWidth; ++i)
                at[i] = upper[at[i]];
        }
        at += p.outWidth;
    }
}

QByteArray KeyExpression::evaluate(QByteArrayView record) const
{
    QByteArray key(length_, '\0');
    evaluate(record.data(), reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

} // namespace db
