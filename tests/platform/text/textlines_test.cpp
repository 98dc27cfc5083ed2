/*
 * Checks how the bytes of a text file become lines and go back to bytes. Decoding picks an
 * encoding for each line, and a line whose bytes might not survive the trip carries its original
 * bytes along. Writing takes the text, those kept bytes and the line-ending flag of each line, so
 * the second test can chain decoding, writing and decoding again. The last test covers the UTF-8
 * validity check by itself.
 */
#include "platform/text/textlines.h"

#include "tests/qt_printers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Takes the length from the array type, so null bytes inside the literal survive; a QByteArray
// made from a plain pointer would stop at the first one. N counts the closing null of the literal,
// hence N - 1.
template <size_t N>
QByteArray bytesOf(const char (&s)[N])
{
    return QByteArray(s, qsizetype(N - 1));
}

} // namespace

TEST(TextLines, EachLineIsDecodedOnItsOwn)
{
    // The lists texts and kept run in parallel, one entry for each expected line. lostText belongs
    // to the whole input, and rows that leave it out expect false.
    struct Case {
        const char *why;
        QByteArray bytes;
        QStringList texts;
        QList<bool> kept; // the line keeps its bytes
        bool lostText = false;
    };
    // A line that is not valid UTF-8 is read as Windows-1252. In "Logro\xF1o" the byte F1 is not
    // followed by a continuation byte, so it becomes ñ, and the lines around it stay UTF-8. In the
    // mixed line that same byte turns the whole line into Windows-1252, so C3 AD comes out as two
    // characters and the bytes are kept. Damaged UTF-16 keeps no bytes but sets lostText. A final
    // newline adds no empty line.
    const Case cases[] = {
        {"an empty file has no line", "", {}, {}},
        {"UTF-8",
         "Pa\xC3\xADs=Espa\xC3\xB1"
         "a\nx\n",
         {u"País=España"_qs, u"x"_qs},
         {false, false}},
        {"one Windows-1252 line among UTF-8 ones",
         "a=\xC3\xB1\nb=Logro\xF1o\nc=\xE2\x82\xAC\n",
         {u"a=ñ"_qs, u"b=Logroño"_qs, u"c=€"_qs},
         {false, false, false}},
        {"a Windows-1252 line ending in an accented letter is plain text",
         "Texto=S\xED\n",
         {u"Texto=Sí"_qs},
         {false}},
        {"UTF-8 and Windows-1252 on one line",
         "Mar\xC3\xAD"
         "a y Espa\xF1"
         "a\n",
         {u"MarÃ\u00ADa y España"_qs},
         {true}},
        {"a control byte", "a\x01\xF1\n", {u"a\u0001ñ"_qs}, {true}},
        {"a character cut off at the end", "Pe\xE2\x82", {u"Peâ\u201A"_qs}, {true}},
        {"null bytes", bytesOf("a\n\0\0\xF1"), {u"a"_qs, QString(u"\0\0ñ"_qs)}, {false, true}},
        {"a UTF-8 byte-order mark is dropped",
         "\xEF\xBB\xBF"
         "a\n",
         {u"a"_qs},
         {false}},
        {"UTF-16 little-endian",
         bytesOf("\xFF\xFE"
                 "a\0\r\0\n\0\xF1\0"),
         {u"a"_qs, u"ñ"_qs},
         {false, false}},
        {"UTF-16 big-endian",
         bytesOf("\xFE\xFF\0a\0\n\x20\xAC"),
         {u"a"_qs, u"€"_qs},
         {false, false}},
        {"UTF-16 with a lone surrogate",
         bytesOf("\xFF\xFE"
                 "a\0\x00\xD8"),
         {QString(u"a"_qs) + QChar(0xD800)},
         {false},
         true},
        {"UTF-16 of an odd length",
         bytesOf("\xFF\xFE"
                 "a\0b"),
         {u"a"_qs},
         {false},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const text::TextLines lines = text::decodeLines(c.bytes);
        QStringList texts;
        QList<bool> kept;
        for (const text::TextLine &l : lines.lines) {
            texts << l.text;
            // Null, not empty, means that no bytes were kept: an array that is empty but not null
            // would count as kept.
            kept << !l.kept.isNull();
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(lines.lostText, c.lostText);
    }
}

TEST(TextLines, LinesWrittenBackReadTheSameAndKeptOnesAreByteForByte)
{
    const QByteArray original = bytesOf("uno\r\nS\xED\nMar\xC3\xAD"
                                        "a y Espa\xF1"
                                        "a\r\n\0\0\nfin");
    const text::TextLines lines = text::decodeLines(original);
    QByteArray written;
    for (const text::TextLine &l : lines.lines)
        text::appendLine(written, l.text, l.kept, l.crlf);
    // "S\xED" was read as Windows-1252 and is written as UTF-8, C3 AD. The mixed line and the one
    // of null bytes return unchanged. Each line keeps its own ending, and "fin", which had none,
    // gets CR LF.
    EXPECT_EQ(written, bytesOf("uno\r\nS\xC3\xAD\nMar\xC3\xAD"
                               "a y Espa\xF1"
                               "a\r\n\0\0\nfin\r\n"));
    // The bytes have changed, so the second reading compares texts: the rewritten line must now
    // decode as UTF-8 to the same words.
    const text::TextLines again = text::decodeLines(written);
    ASSERT_EQ(again.lines.size(), lines.lines.size());
    for (size_t i = 0; i < lines.lines.size(); ++i)
        EXPECT_EQ(again.lines[i].text, lines.lines[i].text) << i;
}

TEST(TextLines, Utf8ValidityFollowsTheStandard)
{
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    // The refused sequences decode to numbers that are not allowed. C0 AF and E0 80 AF both spell
    // 2F, a slash that fits in one byte; ED A0 80 spells D800; F4 90 80 80 spells 110000, one past
    // the last code point.
    const Case cases[] = {
        {"", true},
        {"abc", true},
        {"\xC3\xB1", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false}, // overlong
        {"\xE0\x80\xAF", false}, // overlong
        {"\xED\xA0\x80", false}, // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xC3", false}, // cut
        {"\x80", false}, // a lone continuation byte
    };
    for (const Case &c : cases)
        EXPECT_EQ(text::isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}
