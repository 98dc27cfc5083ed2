// Single-byte code pages of the suite's files.
//
// Tables and settings files of Quantoria's data were written by Windows programs in Windows-1252;
// tables of the MS-DOS generation hold CP850. Qt 6 has no codec for either, so the two tables live
// here. Bytes below 0x80 are ASCII in both. Windows-1252's five undefined bytes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control of the same number, so every byte string survives a round trip.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace text {

enum class CodePage { Windows1252, Cp850 };

// Decodes bytes of the given code page. Never fails: every byte has a character.
QString toUnicode(QByteArrayView bytes, CodePage page = CodePage::Windows1252);
// The same into out, which has room for bytes.size() characters (no allocation).
void toUnicode(QByteArrayView bytes, CodePage page, QChar *out);

// Encodes text into the code page. A character the page lacks becomes '?', and *ok (when given)
// is set to false; otherwise *ok is set to true.
QByteArray fromUnicode(QStringView text, CodePage page = CodePage::Windows1252, bool *ok = nullptr);
// The same bytes written to out (text.size() of them, one a character); false when some
// character has no byte in the page ('?' stands for it).
bool fromUnicodeInto(QStringView text, CodePage page, char *out);

// The byte for one character, or -1 when the page lacks it.
int byteOf(QChar c, CodePage page = CodePage::Windows1252);

// The character of one byte.
QChar charOf(unsigned char byte, CodePage page = CodePage::Windows1252);

// True when every character of the text exists in the code page.
bool encodable(QStringView text, CodePage page = CodePage::Windows1252);

} // namespace text
