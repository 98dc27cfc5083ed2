#include "platform/db/keyorder.h"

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

} // namespace db
