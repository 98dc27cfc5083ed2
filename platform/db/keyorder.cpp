#include "platform/db/keyorder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace db {

namespace {

// Base letter of a Windows-1252 letter byte, 0 for anything that is not a letter.
unsigned char baseLetter(unsigned char b)
{
    if (b >= 'A' && b <= 'Z')
        return b;
    if (b >= 'a' && b <= 'z')
        return static_cast<unsigned char>(b - 'a' + 'A');
    switch (b) {
    case 0x8A:
    case 0x9A:
        return 'S'; // Š š
    case 0x8C:
    case 0x9C:
        return 'O'; // Œ œ
    case 0x8E:
    case 0x9E:
        return 'Z'; // Ž ž
    case 0x9F:
        return 'Y'; // Ÿ
    case 0xDF:
        return 'S'; // ß
    case 0xC7:
    case 0xE7:
        return 'C'; // Ç ç
    case 0xD0:
    case 0xF0:
        return 'D'; // Ð ð
    case 0xD1:
    case 0xF1:
        return 0xD1; // Ñ ñ: its own letter
    case 0xDD:
    case 0xFD:
        return 'Y'; // Ý ý
    case 0xDE:
    case 0xFE:
        return 'T'; // Þ þ
    default:
        break;
    }
    if ((b >= 0xC0 && b <= 0xC6) || (b >= 0xE0 && b <= 0xE6))
        return 'A';
    if ((b >= 0xC8 && b <= 0xCB) || (b >= 0xE8 && b <= 0xEB))
        return 'E';
    if ((b >= 0xCC && b <= 0xCF) || (b >= 0xEC && b <= 0xEF))
        return 'I';
    if ((b >= 0xD2 && b <= 0xD6) || b == 0xD8 || (b >= 0xF2 && b <= 0xF6) || b == 0xF8)
        return 'O';
    if ((b >= 0xD9 && b <= 0xDC) || (b >= 0xF9 && b <= 0xFC))
        return 'U';
    return 0;
}

std::array<std::uint16_t, 256> makeWeights()
{
    std::array<std::uint16_t, 256> w{};
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<unsigned char>(i);
        const unsigned char base = baseLetter(b);
        if (i == 0xFF)
            w[i] = 0xFFFF; // the top sentinel, after everything
        else if (base == 0xD1)
            w[i] = static_cast<std::uint16_t>('N' * 4 + 2); // Ñ between N and O
        else if (base != 0)
            w[i] = static_cast<std::uint16_t>(base * 4);
        else
            w[i] = static_cast<std::uint16_t>(i * 4); // byte order outside the letters
    }
    return w;
}

const std::array<std::uint16_t, 256> kWeights = makeWeights();

// The rank of each byte's weight among all the weights: one byte that orders as the weight does.
std::array<unsigned char, 256> makeRanks()
{
    std::array<std::uint16_t, 256> sorted = kWeights;
    std::sort(sorted.begin(), sorted.end());
    const auto end = std::unique(sorted.begin(), sorted.end());
    std::array<unsigned char, 256> ranks{};
    for (int i = 0; i < 256; ++i)
        ranks[i] = static_cast<unsigned char>(std::lower_bound(sorted.begin(), end, kWeights[i]) -
                                              sorted.begin());
    return ranks;
}

const std::array<unsigned char, 256> kRanks = makeRanks();

// The 12-byte numeric key: byte 0 is 52 plus the position of the decimal point (digits before
// it), byte 1 holds the digit count in bits 2..6, bit 0 set and the sign in bit 7; bytes 2..11
// hold up to 20 digits, two per byte, the first in the high nibble, without leading zeros.
int compareBcd(const unsigned char *a, const unsigned char *b)
{
    const bool negA = (a[1] & 0x80) != 0;
    const bool negB = (b[1] & 0x80) != 0;
    const int digitsA = (a[1] >> 2) & 0x1F;
    const int digitsB = (b[1] >> 2) & 0x1F;
    const bool zeroA = digitsA == 0;
    const bool zeroB = digitsB == 0;
    // Zero compares by sign alone (a negative zero is zero).
    const int signA = zeroA ? 0 : (negA ? -1 : 1);
    const int signB = zeroB ? 0 : (negB ? -1 : 1);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    if (signA == 0)
        return 0;
    int magnitude = 0;
    if (a[0] != b[0]) {
        magnitude = a[0] < b[0] ? -1 : 1;
    } else {
        const int c = std::memcmp(a + 2, b + 2, 10);
        magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return signA > 0 ? magnitude : -magnitude;
}

int compareDates(const unsigned char *a, const unsigned char *b)
{
    double x = 0;
    double y = 0;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

std::uint16_t primaryWeight(unsigned char byte) { return kWeights[byte]; }

bool onlyPrefixKeysWithin(const QByteArray &prefix)
{
    for (const char c : prefix) {
        const auto byte = static_cast<unsigned char>(c);
        for (int other = 0; other < 256; ++other)
            if (other != byte && kWeights[other] == kWeights[byte])
                return false;
    }
    return true;
}

int compareCharKeys(const unsigned char *a, const unsigned char *b, int length)
{
    int i = 0;
    while (i < length && a[i] == b[i])
        ++i;
    if (i == length)
        return 0;
    const int firstDifference = i;
    for (; i < length; ++i) {
        const std::uint16_t wa = kWeights[a[i]];
        const std::uint16_t wb = kWeights[b[i]];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a[firstDifference] < b[firstDifference] ? -1 : 1;
}

int comparePrimary(const unsigned char *a, const unsigned char *b, int length)
{
    for (int i = 0; i < length; ++i) {
        const std::uint16_t wa = kWeights[a[i]];
        const std::uint16_t wb = kWeights[b[i]];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return 0;
}

int compareKeys(KeyType type, const unsigned char *a, const unsigned char *b, int length)
{
    switch (type) {
    case KeyType::Numeric:
        return compareBcd(a, b);
    case KeyType::Date:
        return compareDates(a, b);
    case KeyType::Character:
        break;
    }
    return compareCharKeys(a, b, length);
}

int sortKeyLength(KeyType type, int length)
{
    switch (type) {
    case KeyType::Numeric:
        return 12;
    case KeyType::Date:
        return 8;
    case KeyType::Character:
        break;
    }
    return 2 * length;
}

void makeSortKey(KeyType type, const unsigned char *key, int length, bool descending,
                 unsigned char *out)
{
    int size = 0;
    switch (type) {
    case KeyType::Character:
        // Weights first (the first level of compareCharKeys), then the bytes: past the first
        // differing byte the weights decide, and with equal weights that byte does.
        for (int i = 0; i < length; ++i)
            out[i] = kRanks[key[i]];
        std::memcpy(out + length, key, static_cast<size_t>(length));
        size = 2 * length;
        break;
    case KeyType::Numeric: {
        // The sign class, then the magnitude (decimal point position and digits), inverted for
        // negative numbers; zero has no magnitude (compareBcd ignores the rest of its bytes).
        const int digits = (key[1] >> 2) & 0x1F;
        const bool negative = (key[1] & 0x80) != 0;
        std::memset(out, 0, 12);
        if (digits == 0) {
            out[0] = 1;
        } else {
            out[0] = negative ? 0 : 2;
            out[1] = key[0];
            std::memcpy(out + 2, key + 2, 10);
            if (negative) {
                for (int i = 1; i < 12; ++i)
                    out[i] = static_cast<unsigned char>(~out[i]);
            }
        }
        size = 12;
        break;
    }
    case KeyType::Date: {
        // The double's bits, turned so that their unsigned order is the number order (negative
        // numbers inverted, positive ones with the sign bit set), most significant byte first.
        double day = 0;
        std::memcpy(&day, key, 8);
        if (day == 0)
            day = 0; // -0 sorts as 0
        std::uint64_t bits = 0;
        std::memcpy(&bits, &day, 8);
        bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<unsigned char>(bits >> (8 * (7 - i)));
        size = 8;
        break;
    }
    }
    if (descending) {
        for (int i = 0; i < size; ++i)
            out[i] = static_cast<unsigned char>(~out[i]);
    }
}

std::uint64_t sortKeyWord(KeyType type, const unsigned char *key, int length, bool descending,
                          int offset)
{
    std::uint64_t word = 0;
    int valid = 8; // bytes of the word inside the sort key
    if (type == KeyType::Character) {
        // Straight from the key: ranks for the first length bytes of the sort key, then the bytes.
        const int size = 2 * length;
        if (offset + 8 <= length) {
            for (int i = offset; i < offset + 8; ++i)
                word = word << 8 | kRanks[key[i]];
        } else if (offset >= length && offset + 8 <= size) {
            for (int i = offset - length; i < offset - length + 8; ++i)
                word = word << 8 | key[i];
        } else {
            for (int i = offset; i < offset + 8; ++i)
                word = word << 8 | (i < length ? kRanks[key[i]] : i < size ? key[i - length] : 0);
            valid = std::clamp(size - offset, 0, 8);
        }
    } else {
        unsigned char whole[12];
        makeSortKey(type, key, length, false, whole);
        const int size = sortKeyLength(type, length);
        for (int i = offset; i < offset + 8; ++i)
            word = word << 8 | (i < size ? whole[i] : 0);
        valid = std::clamp(size - offset, 0, 8);
    }
    if (descending) // the key's bytes inverted, the zeros past its end kept
        word ^= valid == 8 ? ~std::uint64_t(0) : ~(~std::uint64_t(0) >> (8 * valid));
    return word;
}

} // namespace db
