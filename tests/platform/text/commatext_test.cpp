/*
 * Checks that string lists survive the trip through comma text and that looser, hand-typed text is
 * still understood. The first table runs in both directions; the second only reads, because
 * several of its texts give the same list.
 */
#include "platform/text/commatext.h"

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(CommaText, WritesAndReadsBack)
{
    struct Case {
        QStringList items;
        const char *text;
    };
    // Empty text stands for an empty list, so a list holding one empty item needs a pair of
    // quotes. Next to other items an empty one is written as nothing, as in "a,b",,c.
    const Case cases[] = {
        {{}, ""},
        {{u""_qs}, "\"\""},
        {{u"a"_qs, u"b"_qs, u"c"_qs}, "a,b,c"},
        {{u"Contado"_qs, u"30 días"_qs, u"30/60 días"_qs}, "Contado,\"30 días\",\"30/60 días\""},
        {{u"di\"ce"_qs}, "\"di\"\"ce\""},
        {{u"a,b"_qs, u""_qs, u"c"_qs}, "\"a,b\",,c"},
        {{u"0FFFFFFBlanco"_qs, u"04AA2F0Marrón claro"_qs}, "0FFFFFFBlanco,\"04AA2F0Marrón claro\""},
        {{u"tab\there"_qs}, "\"tab\there\""},
        {{u"ñ"_qs, u"€"_qs}, "ñ,€"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text::toCommaText(c.items), QString::fromUtf8(c.text));
        EXPECT_EQ(text::fromCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
    }
}

TEST(CommaText, ReadsTheWayListsWereWrittenByHand)
{
    struct Case {
        const char *text;
        QStringList items;
    };
    const Case cases[] = {
        {"  ", {}},
        {"a b", {u"a"_qs, u"b"_qs}}, // a blank outside quotes splits
        {" a , b ", {u"a"_qs, u"b"_qs}},
        {"a,", {u"a"_qs, u""_qs}}, // a final comma adds an empty item
        {"\"abierto", {u"abierto"_qs}}, // no closing quote
        {"\"ab\"cd", {u"ab"_qs, u"cd"_qs}},
        {"a,,b", {u"a"_qs, u""_qs, u"b"_qs}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::fromCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
    // The explicit length 3 carries the null character into the call; it separates items as a
    // blank does.
    EXPECT_EQ(text::fromCommaText(QStringView(u"a\0b", 3)), (QStringList{u"a"_qs, u"b"_qs}));
}

} // namespace
