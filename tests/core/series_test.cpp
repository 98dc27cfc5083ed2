/*
 * Checks the text handling of series and document numbers against literal cases: counting a code
 * up, stepping to the next series, splitting a number into series and digits, and cleaning a typed
 * series. The tests share no state and can run in any order.
 */
#include "core/series.h"

#include <gtest/gtest.h>

// A 9 turns into 0 and carries left, so "A09" becomes "A10". A carry with no digit left to take it
// empties the result, as in "A9".
TEST(IncrementarCodigo, CountsDigitsFromTheRightAndEmptiesWhenExhausted)
{
    const struct {
        const char *texto, *siguiente;
    } casos[] = {
        {"0001", "0002"},
        {"0099", "0100"},
        {"A09", "A10"},
        {"9999", ""},
        {"A9", ""},
        {"9999999", ""}, // the number range of a series is used up
        {"2599999", "2600000"}, // the year inside a number is not renewed
        {"1-9", "2-0"}, // other characters are passed over by the carry
        {"B", ""},
        {"", ""}, // nothing to count
        {"   0009", "   0010"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(IncrementarCodigo(QString::fromUtf8(c.texto)), QString::fromUtf8(c.siguiente))
            << c.texto;
}

// Each position runs through blank, 0 to 9 and A to Z. Past Z it returns to blank and carries
// left, so "  Z" gives " 0 "; "ZZZ" stays put.
TEST(SiguienteSerie, CountsBlankDigitsThenLetters)
{
    const struct {
        const char *serie, *siguiente;
    } casos[] = {
        {"A Z", "A0 "}, {"ZZZ", "ZZZ"},  {"   ", "  0"}, {"  9", "  A"}, {"  Z", " 0 "},
        {"AB1", "AB2"}, {"ZZZX", "ZZZ"}, {"9ZZ", "A  "}, {"Z", " "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(SiguienteSerie(QString::fromUtf8(c.serie)), QString::fromUtf8(c.siguiente))
            << c.serie;
}

TEST(Series, NamesAndNumbers)
{
    EXPECT_EQ(NombreSerie(QStringLiteral("   ")), QStringLiteral("General"));
    EXPECT_EQ(NombreSerie(QString()), QStringLiteral("General"));
    EXPECT_EQ(NombreSerie(QStringLiteral("A  0000123")), QStringLiteral("A"));
    EXPECT_EQ(NumeroConSerie(QStringLiteral("A  0000123")), QStringLiteral("A/0000123"));
    EXPECT_EQ(NumeroConSerie(QStringLiteral("   0000045")), QStringLiteral("0000045"));
    EXPECT_EQ(NumeroConSerie(QStringLiteral("B1 2600001")), QStringLiteral("B1/2600001"));
    EXPECT_EQ(QuitarSerie(QStringLiteral("B1 2600001")), QStringLiteral("2600001"));
}

// Filtering comes before cutting to three characters: "A*Z9" gives "AZ9", not "AZ ".
TEST(SerieValida, KeepsOnlyWhatASeriesHolds)
{
    const struct {
        const char *serie, *valida;
    } casos[] = {
        {"A", "A  "},   {"", "   "},     {"ab", "AB "},   {"B1 ", "B1 "},
        {"A'*", "A  "}, {"' OR", " OR"}, {"ÑA9X", "A9X"}, {"A*Z9", "AZ9"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(SerieValida(QString::fromUtf8(c.serie)), QString::fromUtf8(c.valida)) << c.serie;
}
