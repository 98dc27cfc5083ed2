/*
 * Checks the order of index keys for text, numbers and dates, first through the comparison
 * functions and then through the sort keys derived from the same keys. Text is compared by letter
 * weights first and by raw bytes only when all weights are equal; numbers and dates are encoded
 * into fixed-size keys of 12 and 8 bytes. The last test ties the two ways together: for each pair
 * of sample keys, comparing sort keys must give the same result as compareKeys, ascending and
 * descending.
 */
#include "platform/db/keyexpr.h"
#include "platform/db/keyorder.h"
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cstring>
#include <vector>

using namespace db;

namespace {

// Compares two texts as code page bytes. compareCharKeys takes a single length for both keys, so
// the texts must have the same size once converted; that is why the cases are filled out with
// spaces.
int cmpText(const QString &a, const QString &b)
{
    const QByteArray x = text::fromUnicode(a);
    const QByteArray y = text::fromUnicode(b);
    EXPECT_EQ(x.size(), y.size());
    return compareCharKeys(reinterpret_cast<const unsigned char *>(x.constData()),
                           reinterpret_cast<const unsigned char *>(y.constData()),
                           static_cast<int>(x.size()));
}

} // namespace

TEST(KeyOrder, CharacterKeysFollowSpanishDictionaryOrder)
{
    struct Case {
        const char *lower;
        const char *higher;
        const char *why;
    };
    // "ABC  " and "abc  " have equal weights throughout, so the first differing byte decides: 0x41
    // is below 0x61. The UTF-8 pair C3 BF is ÿ, which becomes the single byte 0xFF; its literal is
    // split from "AAAA" because those letters would otherwise be read as more hex digits of the
    // escape.
    const Case cases[] = {
        {"abad", "ABEJ", "case is ignored before anything else"},
        {"ÁRBOL", "BARCO", "an accented letter sorts with its base letter"},
        {"NUBE ", "ÑANDU", "Ñ comes after N"},
        {"ÑANDU", "OCASO", "Ñ comes before O"},
        {"ñu   ", "OSO  ", "ñ as well"},
        {"ABC  ", "abc  ", "equal letters: the bytes decide, upper case first"},
        {"abc  ", "ábc  ", "equal letters: the unaccented byte is lower"},
        {"     ", "00001", "blank before digits"},
        {"99999", "AAAAA", "digits before letters"},
        {"A 001", "A0001", "blank before digits inside a code"},
        {"ZZZZZ",
         "\xC3\xBF"
         "AAAA",
         "byte 0xFF after everything"},
        {"zzzzz", "\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF", "the top sentinel"},
        {"COCHE", "ÇOCHE", "Ç sorts with C, after it on the bytes"},
    };
    for (const Case &c : cases) {
        const QString lo = QString::fromUtf8(c.lower);
        const QString hi = QString::fromUtf8(c.higher);
        EXPECT_LT(cmpText(lo, hi), 0) << c.why << ": " << c.lower << " < " << c.higher;
        EXPECT_GT(cmpText(hi, lo), 0) << c.why;
        EXPECT_EQ(cmpText(lo, lo), 0);
    }
}

TEST(KeyOrder, CanaSortsAfterCantoBecauseNTildeFollowsN)
{
    // The rule above, spelled out: CAÑA > CANTO because Ñ > N at the third letter.
    EXPECT_GT(cmpText(QStringLiteral("CAÑA "), QStringLiteral("CANTO")), 0);
}

TEST(KeyOrder, WeightsFoldLettersOnly)
{
    EXPECT_EQ(primaryWeight('a'), primaryWeight('A'));
    EXPECT_EQ(primaryWeight(0xE1), primaryWeight('A')); // á
    EXPECT_EQ(primaryWeight(0xF1), primaryWeight(0xD1)); // ñ Ñ
    EXPECT_LT(primaryWeight('N'), primaryWeight(0xD1));
    EXPECT_LT(primaryWeight(0xD1), primaryWeight('O'));
    EXPECT_LT(primaryWeight('Z'),
              primaryWeight('[')); // punctuation after the letters keeps byte order
    EXPECT_LT(primaryWeight('-'), primaryWeight('0'));
    // Stops at 254 because 255 is the top weight itself, which every other byte must stay below.
    for (int b = 0; b < 255; ++b)
        EXPECT_LT(primaryWeight(static_cast<unsigned char>(b)), primaryWeight(0xFF)) << b;
}

TEST(KeyOrder, OnlyKeysOfAPrefixWithoutLettersLieWithinItsBounds)
{
    // Upper and lower case interleave, so a range bounded by a prefix with letters also takes in
    // other spellings: A1, a1, A2 is the sorted order, and a1 lies between two keys that begin
    // with "A". Digits, blanks and "-" have no second spelling. These prefixes are raw code page
    // bytes, so \xC1 is Á and \xD1 is Ñ.
    const struct {
        const char *prefijo;
        bool juntas;
    } casos[] = {
        {"   ", true}, {"1", true},  {"26", true},    {"-", true},   {"", true},
        {"A", false},  {"a", false}, {"\xC1", false}, {"0A", false}, {"N\xD1", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(db::onlyPrefixKeysWithin(QByteArray(c.prefijo)), c.juntas) << c.prefijo;
}

TEST(KeyOrder, NumericKeysCompareAsNumbers)
{
    // Listed in rising order, so the positions i and j give the expected result for each pair.
    // Compared as text, "10" would come before "2".
    const char *ascending[] = {"-1000", "-10.5", "-10", "-2",    "-0.01", "0",         "0.001",
                               "0.5",   "2",     "10",  "10.25", "100",   "12345678.9"};
    const int n = static_cast<int>(std::size(ascending));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            unsigned char a[12];
            unsigned char b[12];
            encodeNumericKey(ascending[i], a);
            encodeNumericKey(ascending[j], b);
            const int c = compareKeys(KeyType::Numeric, a, b, 12);
            EXPECT_EQ(c < 0, i < j) << ascending[i] << " vs " << ascending[j];
            EXPECT_EQ(c == 0, i == j) << ascending[i] << " vs " << ascending[j];
        }
    }
    unsigned char blank[12];
    unsigned char zero[12];
    encodeNumericKey("          ", blank);
    encodeNumericKey("      0.00", zero);
    EXPECT_EQ(compareKeys(KeyType::Numeric, blank, zero, 12), 0);
    // Same value, different spelling: same key.
    unsigned char x[12];
    unsigned char y[12];
    encodeNumericKey("  12.50", x);
    encodeNumericKey("012.5", y);
    // Stricter than compareKeys returning 0: the encoded bytes themselves must be identical.
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(x), 12),
              QByteArray(reinterpret_cast<char *>(y), 12));
}

TEST(KeyOrder, DateKeysCompareAsDatesWithBlankFirst)
{
    unsigned char blank[8];
    unsigned char early[8];
    unsigned char late[8];
    encodeDateKey("        ", blank);
    encodeDateKey("19991231", early);
    encodeDateKey("20260101", late);
    EXPECT_LT(compareKeys(KeyType::Date, blank, early, 8), 0);
    EXPECT_LT(compareKeys(KeyType::Date, early, late, 8), 0);
    EXPECT_EQ(dateKey(QDate(2026, 1, 1)), QByteArray(reinterpret_cast<char *>(late), 8));
    // Copied out because the byte buffer need not be aligned for a double. 2000-01-01 is day
    // 2451545, and 26 years with 7 leap days add 9497, which gives 2461042.
    double jd = 0;
    std::memcpy(&jd, late, 8);
    EXPECT_EQ(jd, 2461042.0); // Julian day number of 2026-01-01
}

// Building a tag sorts its keys by their sort keys, eight bytes at a time: every pair of keys must
// come out in the order compareKeys gives (reversed for a descending tag), equal keys equal.
TEST(KeyOrder, SortKeysOrderAsTheKeysCompare)
{
    std::vector<QByteArray> texts;
    for (const char *t : {"abad ", "ABEJA", "ÁRBOL", "BARCO", "NUBE ", "ÑANDU", "ñu   ",
                          "OSO  ", "ABC  ", "abc  ", "ábc  ", "     ", "00001", "99999",
                          "A 001", "A0001", "COCHE", "ÇOCHE", "CAÑA ", "CANTO", "Zz-9 "})
        texts.push_back(text::fromUnicode(QString::fromUtf8(t)));
    texts.push_back(QByteArray(5, '\xFF'));
    texts.push_back(QByteArray("A") + QByteArray(4, '\0'));
    std::vector<QByteArray> numbers;
    // The blank text converts to 0 and "-0" to negative zero, so with "0" there are three
    // spellings of zero, and "2" and "2.000" are another equal pair.
    for (const char *n :
         {"-1000", "-10.5", "-10", "-2", "-0.01", "0", "  ", "-0", "0.001", "0.5", "2", "2.000",
          "10", "10.25", "100", "12345678.9", "-99999999999999999999"})
        numbers.push_back(numericKey(QByteArray(n).toDouble()));
    std::vector<QByteArray> dates;
    for (const QDate &d :
         {QDate(), QDate(1, 1, 1), QDate(1999, 12, 31), QDate(2026, 1, 1), QDate(2026, 1, 2)})
        dates.push_back(dateKey(d));
    // Negative zero equals 0.0 as a double but differs in its sign bit, so a sort key that merely
    // copied the bytes could disagree with compareKeys.
    double negativeZero = -0.0;
    dates.push_back(QByteArray(reinterpret_cast<const char *>(&negativeZero), 8));

    const struct {
        KeyType type;
        const std::vector<QByteArray> &keys;
    } sets[] = {{KeyType::Character, texts}, {KeyType::Numeric, numbers}, {KeyType::Date, dates}};
    const auto bytes = [](const QByteArray &k) {
        return reinterpret_cast<const unsigned char *>(k.constData());
    };
    for (const auto &set : sets) {
        for (bool descending : {false, true}) {
            for (const QByteArray &a : set.keys) {
                for (const QByteArray &b : set.keys) {
                    // Keys within a set share one length (5, 12 or 8 bytes), so the length of a
                    // serves for b as well.
                    const int length = int(a.size());
                    QByteArray sa(sortKeyLength(set.type, length), '\0');
                    QByteArray sb(sortKeyLength(set.type, length), '\0');
                    makeSortKey(set.type, bytes(a), length, descending,
                                reinterpret_cast<unsigned char *>(sa.data()));
                    makeSortKey(set.type, bytes(b), length, descending,
                                reinterpret_cast<unsigned char *>(sb.data()));
                    for (int at = 0; at < sa.size(); at += 8) { // the words a sort compares
                        quint64 word = 0;
                        // The first byte ends up in the highest bits, so comparing words as
                        // unsigned numbers orders them as memcmp orders the bytes. Bytes past the
                        // end count as zero: with a 12-byte sort key, the word at 8 holds bytes
                        // 8-11 followed by four zero bytes.
                        for (int i = at; i < at + 8; ++i)
                            word = word << 8 | (i < sa.size() ? quint8(sa[i]) : 0);
                        // sortKeyWord works from the key itself, so it must give the same word
                        // without the whole sort key being built.
                        EXPECT_EQ(sortKeyWord(set.type, bytes(a), length, descending, at), word);
                    }
                    // Changing the sign reverses the order for a descending tag and leaves equal
                    // keys at 0.
                    const int byKeys =
                        compareKeys(set.type, bytes(a), bytes(b), length) * (descending ? -1 : 1);
                    const int bySortKeys =
                        std::memcmp(sa.constData(), sb.constData(), size_t(sa.size()));
                    // Only signs are compared, since the two results may differ in size. Agreement
                    // on "less" here and on "equal" below implies agreement on "greater".
                    EXPECT_EQ(byKeys < 0, bySortKeys < 0)
                        << a.toHex().constData() << " vs " << b.toHex().constData();
                    EXPECT_EQ(byKeys == 0, bySortKeys == 0)
                        << a.toHex().constData() << " vs " << b.toHex().constData();
                }
            }
        }
    }
}
