/*
 * Checks the conversion between Unicode and two one-byte code pages, Windows-1252 and CP850, in
 * both directions. The tests cover a round trip of all byte values, Spanish letters against known
 * bytes, characters a page lacks, and bytes above ASCII at varying places in a text.
 */
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

using text::CodePage;

TEST(CodePage, EveryByteRoundTripsInBothPages)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    for (CodePage page : {CodePage::Windows1252, CodePage::Cp850}) {
        // Starts false, so a true afterwards was written by the call. Bytes that Windows-1252
        // leaves undefined must come back too.
        bool ok = false;
        EXPECT_EQ(text::fromUnicode(text::toUnicode(all, page), page, &ok), all);
        EXPECT_TRUE(ok);
    }
}

TEST(CodePage, SpanishLettersAndSymbols)
{
    struct Case {
        QString text;
        QByteArray w1252;
        QByteArray cp850;
    };
    // CP850 has no euro sign, so the last case expects '?' there.
    const Case cases[] = {
        {u"Ñ"_qs, "\xD1", "\xA5"},
        {u"ñ"_qs, "\xF1", "\xA4"},
        {u"á é í ó ú"_qs, "\xE1 \xE9 \xED \xF3 \xFA", "\xA0 \x82 \xA1 \xA2 \xA3"},
        {u"Ç ü"_qs, "\xC7 \xFC", "\x80 \x81"},
        {u"ª º"_qs, "\xAA \xBA", "\xA6 \xA7"},
        {u"€"_qs, "\x80", "?"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text::fromUnicode(c.text, CodePage::Windows1252), c.w1252)
            << c.text.toStdString();
        EXPECT_EQ(text::fromUnicode(c.text, CodePage::Cp850), c.cp850) << c.text.toStdString();
    }
}

TEST(CodePage, MissingCharacterIsReported)
{
    // Starts true, so the false below shows that the call reported the replaced character.
    bool ok = true;
    EXPECT_EQ(text::fromUnicode(u"a\u4E2Db", CodePage::Windows1252, &ok), QByteArray("a?b"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(text::encodable(u"\u4E2D"));
    EXPECT_TRUE(text::encodable(u"Peña €"));
    EXPECT_FALSE(text::encodable(u"€", CodePage::Cp850));
    EXPECT_EQ(text::byteOf(QChar(0x20AC)), 0x80);
    EXPECT_EQ(text::charOf(0xA5, CodePage::Cp850), QChar(u'Ñ'));
}

// Decoding runs through ASCII eight bytes at a time: a byte of the upper half anywhere in a text,
// at any distance from a word's edge, still gets its own character.
TEST(CodePage, UpperHalfBytesAnywhereInALongText)
{
    for (CodePage page : {CodePage::Windows1252, CodePage::Cp850}) {
        // Lengths up to 24 cover zero to three whole words of eight, with each possible leftover.
        for (int length = 0; length <= 24; ++length) {
            for (int at = 0; at < length; ++at) {
                QByteArray bytes(length, 'a');
                bytes[at] = char(0xD1);
                // Nine further on falls in a later word, one offset along: 3 goes to 12, offset 4
                // of the second word.
                if (at + 9 < length)
                    bytes[at + 9] = char(0x80);
                const QString text = toUnicode(bytes, page);
                ASSERT_EQ(text.size(), length);
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ(text[i], charOf(static_cast<unsigned char>(bytes[i]), page))
                        << length << " " << at << " " << i;
            }
        }
    }
}
