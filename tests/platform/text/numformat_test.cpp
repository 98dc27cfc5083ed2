/*
 * Checks how numbers become text and back with a decimal comma and a point for thousands. Four
 * kinds of output are covered: fixed decimals, masks, the shortest plain form and format strings
 * with arguments. Only the plain form is also read back, through strToFloat, whose refusals have a
 * table of their own. The tables share no state, so a case can be added on its own.
 */
#include "platform/text/numformat.h"

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumFormat, FixedRoundsTheDecimalTextHalfAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        bool thousands;
        const char *expected;
    };
    // Rounding starts from the number's decimal digits, not from its binary value: 2.675 has a 5
    // after the second place and gives 2,68 although the stored value lies just below. A carry can
    // add a digit and with it a thousands point, as 999.9995 does with three places.
    const Case cases[] = {
        {2.675, 2, false, "2,68"}, // stored as 2.67499999...
        {1.005, 2, false, "1,01"}, // stored as 1.00499999...
        {-1.005, 2, false, "-1,01"},
        {0.125, 2, false, "0,13"}, // half-even would give 0,12
        {2.5, 0, false, "3"},
        {-2.5, 0, false, "-3"},
        {0.5, 0, false, "1"},
        {0.05, 0, false, "0"},
        {-0.001, 2, false, "0,00"}, // no "-0,00"
        {9.995, 2, false, "10,00"}, // the carry runs into the integer part
        {999.9995, 3, true, "1.000,000"},
        {1234567.891, 2, true, "1.234.567,89"},
        {-1234.5, 2, true, "-1.234,50"},
        {100, 0, true, "100"},
        {1000, 0, true, "1.000"},
        {0, 3, true, "0,000"},
        {1e20, 0, true, "100.000.000.000.000.000.000"},
        {0.1 + 0.2, 6, false, "0,300000"},
        {2.4999996, 6, false, "2,500000"},
        {2.4999994, 6, false, "2,499999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::formatFixed(c.value, c.decimals, c.thousands),
                  QString::fromUtf8(c.expected))
            << c.value << " with " << c.decimals;
}

TEST(NumFormat, NonFiniteValues)
{
    // Infinity and NaN have no digits to round, so they give fixed words whatever the number of
    // decimals.
    EXPECT_EQ(text::formatFixed(std::numeric_limits<double>::infinity(), 2), u"INF");
    EXPECT_EQ(text::formatFixed(-std::numeric_limits<double>::infinity(), 2), u"-INF");
    EXPECT_EQ(text::formatFixed(std::nan(""), 2), u"NAN");
}

TEST(NumFormat, FormatFloatMasks)
{
    struct Case {
        const char *mask;
        double value;
        const char *expected;
    };
    // Semicolons separate the formats for positive, negative and zero values. A 0 always prints a
    // digit, while a # drops needless zeros: "#,##0.00###" turns 0.123456 into 0,12346 but 7 into
    // 7,00. Zero is decided after rounding, so -0.001 under "0.00;(0.00);cero" gives cero, not
    // (0,00).
    const Case cases[] = {
        {"0.00", 2.675, "2,68"},
        {"0.000000", 1.5, "1,500000"},
        {"0", 1663.5, "1664"},
        {"0", -0.4, "0"},
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", -1234567.125, "-1.234.567,13"},
        {"#,##0.00###", 0.123456, "0,12346"},
        {"#,##0.00###", 7, "7,00"},
        {"#,##0.###", 1500, "1.500"},
        {"#,##0.###", 2.5, "2,5"},
        {"#,##0.", 1663.86, "1.664"}, // a point without places shows no separator
        {"#,##0.#####", 166.386, "166,386"},
        {"#,##0.#####", 0, "0"},
        {"0.##", 3.1, "3,1"},
        {"0.###", 0.0004, "0"},
        {"#", 0, ""},
        {"#.##", 0.5, ",5"},
        {"00000", 42, "00042"},
        {"0", 123456, "123456"}, // more digits than places
        {"#,##0.00###' Kg'", 3, "3,00 Kg"}, // quoted text
        {"#,##0.00### %", 21, "21,00 %"}, // plain text
        {"0.###;;''", 0, ""}, // empty zero text
        {"0.###;;''", -2.5, "-2,5"}, // empty negative section: first one with "-"
        {"0.###;;''", 0.0001, ""}, // rounds to zero under the first section
        {"0.00;(0.00)", -3.456, "(3,46)"},
        {"0.00;(0.00)", 3.456, "3,46"},
        {"0.00;(0.00);cero", 0, "cero"},
        {"0.00;(0.00);cero", -0.001, "cero"},
        {"", 0.5, "0,5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::formatFloat(QString::fromUtf8(c.mask), c.value),
                  QString::fromUtf8(c.expected))
            << c.mask << " with " << c.value;
}

TEST(NumFormat, FloatToStrAndBack)
{
    struct Case {
        double value;
        const char *text;
    };
    // Up to 15 digits before the comma are written out; 1e15 would need 16 and switches to an
    // exponent. Small numbers switch between 0.00001 and 0.000001.
    const Case cases[] = {
        {0, "0"},
        {0.1, "0,1"},
        {-2.5, "-2,5"},
        {166.386, "166,386"},
        {1234567.25, "1234567,25"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {1.5e20, "1,5E20"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {0.1 + 0.2, "0,3"}, // 15 significant digits
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text::floatToStr(c.value), QString::fromUtf8(c.text)) << c.value;
        bool ok = false;
        // An exact comparison would fail for 0.1 + 0.2: it is written as 0,3, which reads back as
        // a slightly different double. EXPECT_DOUBLE_EQ allows a few units in the last place.
        EXPECT_DOUBLE_EQ(text::strToFloat(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(NumFormat, StrToFloatRefusesWhatIsNotANumber)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {" 12,5 ", true, 12.5}, {"+3", true, 3},
        {"2.5", true, 2.5}, // a point is taken when there is no comma
        {"1e3", true, 1000},    {"", false, 0},
        {"abc", false, 0},      {"1.234,5", false, 0}, // thousands are not a number here
        {"1,2,3", false, 0},    {"5-", false, 0},
        {"inf", false, 0},      {"nan", false, 0},
        {"1e", false, 0},
    };
    for (const auto &c : cases) {
        // Preset to the opposite of the expected result, so the test fails if strToFloat leaves
        // the flag alone. Refused text must also return 0.
        bool ok = !c.ok;
        EXPECT_EQ(text::strToFloat(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(NumFormat, FormatSpecifiers)
{
    struct Case {
        const char *fmt;
        QVariantList args;
        const char *expected;
    };
    // Precision means something different for each letter: least digits for d, so -5 with .2 gives
    // -05; greatest length for s; significant digits for e, so .3 gives -1,23E-004. In the indexed
    // case %0:s and %1:.2d pick arguments by position from zero and use F and 3 again. A star
    // takes the width from the arguments: 4, then the value 7. Negative numbers under x show as 32
    // bits.
    const Case cases[] = {
        {"%s - %s", {QStringLiteral("a"), QStringLiteral("b")}, "a - b"},
        {"%d encontrado(s)", {7}, "7 encontrado(s)"},
        {"%.5d", {42}, "00042"},
        {"%.2d", {-5}, "-05"},
        {"%s_Borrame%.3d", {QStringLiteral("X"), 7}, "X_Borrame007"},
        {"%.2f", {2.675}, "2,68"},
        {"%f", {1.0}, "1,00"},
        {"%.5n", {1234.5}, "1.234,50000"},
        {"%.3n", {-1500.0}, "-1.500,000"},
        {"%n", {1234567.0}, "1.234.567,00"},
        {"%x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%.3s", {QStringLiteral("abcdef")}, "abc"},
        {"%s+%.2d;%0:s¬%1:.2d", {QStringLiteral("F"), 3}, "F+03;F¬03"},
        {"%*d", {4, 7}, "   7"},
        {"100%%", {}, "100%"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {-0.00012345}, "-1,23E-004"},
        {"%g", {0.5}, "0,5"},
        {"%m", {3.5}, "3,50 €"},
        {"falta %s y %d",
         {QStringLiteral("uno")},
         "falta uno y %d"}, // a missing argument stays visible
        {"%z", {1}, "%z"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected))
            << c.fmt;
}

} // namespace
