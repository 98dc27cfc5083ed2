#include "platform/text/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace text {
namespace {

constexpr std::array<char16_t, 128> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr std::array<char16_t, 128> kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

const std::array<char16_t, 128> &upperHalf(CodePage page)
{
    return page == CodePage::Cp850 ? kCp850 : kWindows1252;
}

// Reverse lookup: Latin-1 characters straight from a 256-entry table, the rest by a short search.
struct Reverse {
    std::array<short, 256> latin1{};
    Reverse(const std::array<char16_t, 128> &half)
    {
        latin1.fill(-1);
        for (int b = 0; b < 128; ++b)
            latin1[b] = short(b);
        for (int i = 0; i < 128; ++i)
            if (half[i] < 256)
                latin1[half[i]] = short(128 + i);
    }
};

const Reverse &reverse(CodePage page)
{
    static const Reverse w(kWindows1252);
    static const Reverse d(kCp850);
    return page == CodePage::Cp850 ? d : w;
}

} // namespace

QChar charOf(unsigned char byte, CodePage page)
{
    if (byte < 0x80)
        return QChar(char16_t(byte));
    return QChar(upperHalf(page)[byte - 0x80]);
}

int byteOf(QChar c, CodePage page)
{
    const char16_t u = c.unicode();
    if (u < 256)
        return reverse(page).latin1[u];
    const auto &half = upperHalf(page);
    for (int i = 0; i < 128; ++i)
        if (half[i] == u)
            return 128 + i;
    return -1;
}

void toUnicode(QByteArrayView bytes, CodePage page, QChar *out)
{
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    const auto &half = upperHalf(page);
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time, need no table.
        for (; i + 8 <= n; i += 8) {
            quint64 word = 0;
            std::memcpy(&word, src + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            for (int j = 0; j < 8; ++j)
                out[i + j] = QChar(char16_t(src[i + j]));
        }
        for (const qsizetype stop = std::min(n, i + 8); i < stop; ++i)
            out[i] = QChar(src[i] < 0x80 ? char16_t(src[i]) : half[src[i] - 0x80]);
    }
}

QString toUnicode(QByteArrayView bytes, CodePage page)
{
    QString out(bytes.size(), Qt::Uninitialized);
    toUnicode(bytes, page, out.data());
    return out;
}

bool fromUnicodeInto(QStringView text, CodePage page, char *out)
{
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        int b = c.unicode() < 0x80 ? int(c.unicode()) : byteOf(c, page);
        if (b < 0) {
            b = '?';
            all = false;
        }
        out[i] = char(b);
    }
    return all;
}

QByteArray fromUnicode(QStringView text, CodePage page, bool *ok)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const bool all = fromUnicodeInto(text, page, out.data());
    if (ok)
        *ok = all;
    return out;
}

bool encodable(QStringView text, CodePage page)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80 && byteOf(c, page) < 0)
            return false;
    return true;
}

} // namespace text
