// Field bytes to values and back, below the cursor.
#include "platform/db/dbfvalue.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>

using namespace db::dbf;

namespace {

// Checks the conversions between the bytes of a field and its value, with no table or file
// involved. Random tests with fixed seeds compare each conversion with a slower or independent
// reference, such as std::from_chars, QDate, the code page tables or roundedPlainly, and lists of
// cases pin down the edges. The converters report refusal through their result and hand the value
// back through an output argument, so most checks look at the result first and at the value only
// on success.
TEST(DbfValue, StoredNumbersReadAsTheExactDouble)
{
    // The fast path must give the very double a full decimal parser gives.
    std::mt19937_64 rng(42);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = int(rng() % 6);
        // Up to 15 digits, divided by 1 to 1000 so that shorter numbers turn up as well. With 1234
        // and two decimals the text becomes 12.34.
        const qint64 digits = qint64(rng() % 1000000000000000ULL) / qint64(rng() % 1000 + 1);
        char text[40];
        const double expect = (rng() % 2 ? -1.0 : 1.0) * double(digits);
        // to_chars writes no terminator, so the zero set after it is there for the failure
        // messages; the parser gets the length instead. Sign, 15 digits and point stay far below
        // 40 characters.
        auto r = std::to_chars(text, text + sizeof text, expect / std::pow(10.0, decimals),
                               std::chars_format::fixed, decimals);
        *r.ptr = '\0';
        double parsed = 0, reference = 0;
        ASSERT_TRUE(parseStoredNumber(QByteArrayView(text, r.ptr - text), &parsed)) << text;
        // Right-aligned in a field of any width, as tables hold it.
        const QByteArray field =
            QByteArray(int(rng() % 6), ' ') + QByteArray(text, int(r.ptr - text));
        double inField = 0;
        ASSERT_TRUE(parseStoredNumber(field, &inField)) << field.constData();
        const char *start = text[0] == '-' ? text + 1 : text;
        std::from_chars(start, r.ptr, reference);
        if (text[0] == '-')
            reference = -reference;
        ASSERT_EQ(parsed, reference) << text;
        ASSERT_EQ(inField, reference) << field.constData();
        // ASSERT_EQ takes 0.0 and -0.0 as equal, so the sign has to be compared separately.
        ASSERT_EQ(std::signbit(inField), std::signbit(parsed)) << field.constData();
    }
}

// Fields are read by a one-pass parser for the usual form and the general one for the rest: both
// must agree on every shape a field may hold, blanks, signs and odd bytes included.
TEST(DbfValue, StoredNumbersOfEveryShapeReadAsTheGeneralParserReadsThem)
{
    struct Case {
        QByteArrayView stored;
        bool ok;
        double value;
    };
    // Zero bytes count as blanks at either end of a field but break a number when they stand
    // inside it. The explicit lengths are needed because a plain literal would stop at its first
    // zero; the 10 takes in the literal's own terminator. An all-blank field is refused here,
    // unlike in storedNumberText. Numbers past 15 digits must still give the same double as the
    // C++ literal beside them.
    const Case cases[] = {
        {"     12.50", true, 12.5},
        {"-12.50    ", true, -12.5},
        {"  +7", true, 7},
        {"   .5", true, 0.5},
        {"  -.5", true, -0.5},
        {"  5.", true, 5},
        {"0000000000", true, 0},
        {"  -0.00", true, -0.0},
        {"123456789012345", true, 123456789012345.0},
        {"1234567890123456", true, 1234567890123456.0},
        {"12345678901234567890", true, 12345678901234567890.0},
        {"1.5E+03", true, 1500},
        {"          ", false, 0},
        {"  -  ", false, 0},
        {"  1.2.3", false, 0},
        {" 12 3", false, 0},
        {"12a", false, 0},
        {"**********", false, 0},
        {"--1", false, 0},
        {"+-1", false, 0},
        {" .", false, 0},
        {QByteArrayView("\0\0 42\0", 6), true, 42},
        // Fields of 8 to 16 bytes, read all at once when in the usual form.
        {"   -1234.5678", true, -1234.5678},
        {"1234567890.12345", true, 1234567890.12345},
        {"      5.", true, 5},
        {"       -.5", true, -0.5},
        {"   -0000000.00", true, -0.0},
        {"12345678", true, 12345678},
        {".1234567", true, 0.1234567},
        {"  - 12.50", false, 0},
        {"   12.50-", false, 0},
        {"    12-3", false, 0},
        {"  1.2.3456", false, 0},
        {"       .", false, 0},
        {"        -", false, 0},
        {" 1 2.5000", false, 0},
        {"   1.5e+03", true, 1500},
        {"   12.50  ", true, 12.5},
        {QByteArrayView("  1\0.50  ", 10), false, 0},
        {"1234567890123456", true, 1234567890123456.0},
        {" 123456789012345", true, 123456789012345.0},
    };
    for (const Case &c : cases) {
        const std::string shown = c.stored.toByteArray().toStdString();
        double v = 99;
        EXPECT_EQ(parseStoredNumber(c.stored, &v), c.ok) << shown;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << shown;
            EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << shown;
        }
    }
}

// Dates are turned into their Julian day directly: every day of several centuries, and the days
// that do not exist, read as QDate reads them.
TEST(DbfValue, StoredDatesReadAsTheCalendarHasThem)
{
    // The years cover both sides of the leap rule: 1600 and 2000 have a 29 February, 1900 and 2100
    // do not. In 1582 no days are skipped, since QDate carries the Gregorian calendar back. Months
    // 0 and 13 and days 0 and 32 step just outside the range. Year 0 must stay out of the list:
    // eight zeros are accepted as an empty date, while QDate calls that day invalid.
    for (int year : {1, 4, 100, 1582, 1600, 1900, 1999, 2000, 2024, 2100, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                const QByteArray raw = QByteArray::number(year).rightJustified(4, '0') +
                                       QByteArray::number(month).rightJustified(2, '0') +
                                       QByteArray::number(day).rightJustified(2, '0');
                const QDate want(year, month, day);
                QDate got;
                EXPECT_EQ(parseStoredDate(raw, &got), want.isValid()) << raw.constData();
                if (want.isValid()) {
                    EXPECT_EQ(got, want) << raw.constData();
                }
            }
        }
    }
}

// Text fields are widened many bytes at a time where the code page needs no table: every byte of
// both code pages, at every place in texts of every length, reads as the table has it, and the
// trailing blanks go.
TEST(DbfValue, TextFieldsDecodeEveryByteAsTheCodePageHasIt)
{
    std::mt19937 rng(7);
    for (const text::CodePage page : {text::CodePage::Windows1252, text::CodePage::Cp850}) {
        QString out; // reused from text to text, as a cursor does
        for (int length = 0; length <= 40; ++length) {
            for (int round = 0; round < 64; ++round) {
                QByteArray raw(length, 'a');
                for (char &c : raw)
                    c = char(rng() % 3 ? 'A' + int(rng() % 26) : int(rng() % 256));
                // Every fourth round plants a chosen byte instead of relying on chance. Those
                // rounds give 0, 16, 32 up to 240, and lengths 1 to 16 fill the gaps, so all 256
                // values occur for each code page; 240 + 16 wraps to 0.
                if (length > 0 && round % 4 == 0)
                    raw[int(rng() % uint(length))] = char(round * 4 + length);
                QByteArray padded = raw + QByteArray(int(rng() % 12), ' ');
                QByteArray trimmed = padded;
                // raw may itself end in a blank or a zero byte, so the expected text is trimmed
                // from the padded field and not taken from raw.
                while (!trimmed.isEmpty() && (trimmed.back() == ' ' || trimmed.back() == '\0'))
                    trimmed.chop(1);
                const QString want = text::toUnicode(trimmed, page);
                // The reused string may hold a longer text from the round before, none of which
                // may remain; the other overload is checked on the same bytes.
                decodeText(padded, page, out);
                ASSERT_EQ(out, want) << padded.toHex().constData();
                ASSERT_EQ(decodeText(padded, page), want) << padded.toHex().constData();
            }
        }
    }
}

TEST(DbfValue, StoredNumberTexts)
{
    struct Case {
        const char *stored;
        const char *text;
        bool ok;
    };
    // The text uses a decimal comma and drops trailing zeros, leading zeros and the minus of a
    // zero. A blank field succeeds with an empty text. The 20-digit number must keep all its
    // digits, which a double could not hold exactly.
    const Case cases[] = {
        {"       12.10", "12,1", true}, {"  -0.50", "-0,5", true},
        {"   100", "100", true},        {"  0.00", "0", true},
        {"  -0.00", "0", true},         {"   .5", "0,5", true},
        {"  007", "7", true},           {"12345678901234567890", "12345678901234567890", true},
        {"1.5E+03", "1500", true},      {"      ", "", true},
        {"  12a", "", false},           {" - ", "", false},
        {" 1.2.3", "", false},          {"**********", "", false},
    };
    for (const Case &c : cases) {
        QString out;
        EXPECT_EQ(storedNumberText(QByteArrayView(c.stored), &out), c.ok) << c.stored;
        if (c.ok) {
            EXPECT_EQ(out, QString::fromLatin1(c.text)) << c.stored;
        }
    }
}

TEST(DbfValue, NumbersAreRoundedAsWrittenAndMustFit)
{
    struct Case {
        double value;
        int width;
        int decimals;
        const char *stored;
    };
    // Rounding goes by the shortest decimal text of the number, half away from zero, not by its
    // binary value: 2.675 is stored slightly below the half, yet must give 2.68. A result that
    // rounds to zero loses its minus, as -0.004 does. The expected texts include the leading
    // blanks, because the number is right-aligned over the full width.
    const Case cases[] = {
        {7.005, 8, 2, "    7.01"},
        {-7.005, 8, 2, "   -7.01"},
        {2.675, 6, 2, "  2.68"},
        {0.125, 6, 2, "  0.13"},
        {-0.004, 6, 2, "  0.00"},
        {999.995, 7, 2, "1000.00"},
        {12, 5, 0, "   12"},
        {-1234.5, 8, 1, " -1234.5"},
        {99999, 5, 0, "99999"},
        {0.5, 3, 0, "  1"},
        {-0.5, 3, 0, " -1"},
        {0, 4, 0, "   0"},
        {-0.0, 4, 1, " 0.0"},
        {9.5, 2, 0, "10"},
        {1e-9, 4, 2, "0.00"},
        {123.456, 9, 5, "123.45600"},
        {1e15, 16, 0, "1000000000000000"},
        {0.995, 4, 2, "1.00"},
        {-99.996, 7, 2, "-100.00"},
        // Decimal halves stored a hair below the half, far from zero and past 2^52 units.
        {1.005, 5, 2, " 1.01"},
        {-1.115, 6, 2, " -1.12"},
        {123456.785, 10, 2, " 123456.79"},
        {0.000000015, 10, 8, "0.00000002"},
        {4503599627370497.0, 16, 0, "4503599627370497"},
        {45035996.27370497, 18, 9, "45035996.273704970"},
        {1234567.89, 12, 4, "1234567.8900"},
    };
    for (const Case &c : cases) {
        char out[32] = {};
        ASSERT_TRUE(encodeNumber(c.value, c.width, c.decimals, out)) << c.value;
        EXPECT_EQ(QByteArray(out, c.width), QByteArray(c.stored)) << c.value;
    }
    char out[32];
    // The fit is judged on the rounded text with its sign: 999.995 becomes 1000.00, seven
    // characters for a width of six, and -10000 needs six for a width of five. NaN and infinity
    // have no digits to store.
    EXPECT_FALSE(encodeNumber(100000, 5, 0, out));
    EXPECT_FALSE(encodeNumber(999.995, 6, 2, out)); // rounds up into a seventh character
    EXPECT_FALSE(encodeNumber(-10000, 5, 0, out));
    EXPECT_FALSE(encodeNumber(std::nan(""), 5, 0, out));
    EXPECT_FALSE(encodeNumber(HUGE_VAL, 5, 0, out));
}

// What a number is stored as, made the plain way: the shortest decimal text that reads back as
// the number, rounded half away from zero at the decimals with text operations.
std::string roundedPlainly(double value, int decimals)
{
    char buf[400];
    // Without a precision, to_chars gives the shortest digits that read back as the same double;
    // 400 characters hold even the largest one, with its 309 digits.
    std::string s(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // The first dropped digit decides alone, and must be looked at before resize cuts it off or
    // pads with zeros. For 2.675 at two decimals it is the 5, leaving 267 to be raised to 268.
    const bool up = fraction.size() > size_t(decimals) && fraction[size_t(decimals)] >= '5';
    fraction.resize(size_t(decimals), '0');
    std::string digits = whole + fraction;
    // up never changes, so once entered the loop ends only through a break. Nines turn to 0 and
    // carry to the left; past the first digit a 1 is put in front, so 999.995 goes from 99999 to
    // 100000 and reads 1000.00.
    for (size_t i = digits.size(); up; --i) {
        if (i == 0) {
            digits.insert(0, "1");
            break;
        }
        if (digits[i - 1] != '9') {
            ++digits[i - 1];
            break;
        }
        digits[i - 1] = '0';
    }
    std::string text = digits.substr(0, digits.size() - size_t(decimals));
    if (decimals > 0)
        text += '.' + digits.substr(digits.size() - size_t(decimals));
    // The minus returns only if a digit other than 0 is left, so -0.004 at two decimals gives
    // 0.00.
    if (negative && text.find_first_not_of("0.") != std::string::npos)
        text.insert(0, "-");
    return text;
}

TEST(DbfValue, NumbersOfEveryShapeAreStoredAsTheirRoundedShortestText)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const int decimals = int(rng() % 6);
        // Amounts with a few more decimals than stored, halves among them, and wide magnitudes.
        const double scale = std::pow(10.0, double(rng() % 9) - 2);
        double value = double(int64_t(rng() % 2000001) - 1000000) / 1000.0 * scale;
        // Every fifth value is a decimal half at the stored precision: 267 with two decimals gives
        // 267.5 / 100 = 2.675.
        if (i % 5 == 0)
            value = (double(int64_t(rng() % 20001) - 10000) + 0.5) / std::pow(10.0, decimals);
        const std::string expected = roundedPlainly(value, decimals);
        char out[64] = {};
        const int width = 24;
        ASSERT_TRUE(encodeNumber(value, width, decimals, out)) << value;
        EXPECT_EQ(QByteArray(out, width).trimmed().toStdString(), expected)
            << value << " at " << decimals;
        // The rounded text must fit a field of exactly its own length and be refused by one a
        // character narrower, so 0.50 may not lose its leading zero to fit three.
        const int tight = int(expected.size());
        EXPECT_TRUE(encodeNumber(value, tight, decimals, out)) << value;
        EXPECT_FALSE(encodeNumber(value, tight - 1, decimals, out)) << value;
    }
}

TEST(DbfValue, DatesAndLogicals)
{
    QDate d;
    EXPECT_TRUE(parseStoredDate("20240229", &d));
    EXPECT_EQ(d, QDate(2024, 2, 29));
    // d still holds the leap day from above, so finding it invalid proves that an empty field
    // overwrites the old date while counting as a success.
    EXPECT_TRUE(parseStoredDate("        ", &d));
    EXPECT_FALSE(d.isValid());
    EXPECT_TRUE(parseStoredDate("00000000", &d));
    EXPECT_FALSE(d.isValid());
    EXPECT_FALSE(parseStoredDate("20230229", &d));
    EXPECT_FALSE(parseStoredDate("2024 229", &d));

    struct Text {
        const char *text;
        QDate date;
    };
    // The day comes first, so 1/2/2024 is 1 February, and the two-digit year 24 means 2024. An
    // invalid QDate marks a text that must be refused.
    const Text texts[] = {
        {"01/01/1000", QDate(1000, 1, 1)},
        {"1/2/2024", QDate(2024, 2, 1)},
        {"29-02-24", QDate(2024, 2, 29)},
        {"31.12.2025", QDate(2025, 12, 31)},
        {"31/04/2024", QDate()},
        {"1/2", QDate()},
        {"1/2/345", QDate()},
        {"001/2/2024", QDate()},
        {"//2024", QDate()},
    };
    for (const Text &t : texts) {
        QDate parsed;
        EXPECT_EQ(parseDateText(QString::fromLatin1(t.text), &parsed), t.date.isValid()) << t.text;
        if (t.date.isValid()) {
            EXPECT_EQ(parsed, t.date) << t.text;
        }
    }
    for (char c : {'T', 't', 'Y', 'y'})
        EXPECT_EQ(parseStoredLogical(c), 1);
    for (char c : {'F', 'f', 'N', 'n'})
        EXPECT_EQ(parseStoredLogical(c), 0);
    for (char c : {'?', ' '})
        EXPECT_EQ(parseStoredLogical(c), -1);
    // The results are 1 for true, 0 for false, -1 for blank or unknown and -2 for anything that is
    // not a logical. In typed text, tr is enough for true, but Truer goes too far.
    EXPECT_EQ(parseStoredLogical('X'), -2);
    EXPECT_EQ(parseLogicalText(u"Sí"), 1);
    EXPECT_EQ(parseLogicalText(u"tr"), 1);
    EXPECT_EQ(parseLogicalText(u"NO"), 0);
    EXPECT_EQ(parseLogicalText(u" "), -1);
    EXPECT_EQ(parseLogicalText(u"Truer"), -2);
}

} // namespace

TEST(DbfValue, DatesAreStoredAsTheirEightDigitsOrBlanks)
{
    struct Case {
        QDate date;
        const char *stored; // null: refused
    };
    // Only years 1 to 9999 fit the four digits, padded with zeros on the left. A null QDate is not
    // an error but an empty field, stored as eight blanks.
    const Case cases[] = {
        {QDate(2024, 2, 29), "20240229"},
        {QDate(1, 1, 1), "00010101"},
        {QDate(999, 10, 5), "09991005"},
        {QDate(9999, 12, 31), "99991231"},
        {QDate(), "        "},
        {QDate(10000, 1, 1), nullptr},
        {QDate(-44, 3, 15), nullptr},
    };
    for (const Case &c : cases) {
        char out[8] = {};
        EXPECT_EQ(encodeDate(c.date, out), c.stored != nullptr) << c.date.toString().toStdString();
        if (!c.stored)
            continue;
        EXPECT_EQ(QByteArray(out, 8), QByteArray(c.stored)) << c.stored;
        QDate back;
        if (c.date.isValid()) {
            // out has no room for a terminator, so its length of 8 must be passed along.
            EXPECT_TRUE(parseStoredDate(QByteArrayView(out, 8), &back));
            EXPECT_EQ(back, c.date);
        }
    }
}
