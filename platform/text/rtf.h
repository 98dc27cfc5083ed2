// Reading Rich Text Format: the formatted e-mail bodies the stations keep (one ".rtf" file per
// document kind, written by the body editor or by any word processor).
//
// The reader keeps what a mail body shows: paragraphs of text runs with their font, size, bold,
// italic, underline and colour (from the font and colour tables). Characters come as "\'xx" in
// the document's ANSI code page (Windows-1252 unless it names CP850) or as "\u" with its
// substitute skipped ("\uc"). Groups the reader does not show (style sheet, document
// information, pictures, field instructions, any "\*" destination it does not know, headers and
// footers) are skipped whole: their text never reaches the result. Unknown control words are
// ignored. The reader never fails: unbalanced braces end the text where they end it.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace text {

struct RtfCharFormat {
    QString font; // empty: the document's default font had no name
    double pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = -1; // 0xRRGGBB, or -1 for the automatic colour
    bool operator==(const RtfCharFormat &) const = default;
};

// A stretch of text in one format. "\n" in the text is a line break inside the paragraph
// ("\line"), "\t" a tab.
struct RtfRun {
    QString text;
    RtfCharFormat format;
};

struct RtfParagraph {
    QList<RtfRun> runs;
    QString text() const;
};

struct RtfDocument {
    QList<RtfParagraph> paragraphs;
    // The paragraphs' texts joined by "\n" (no break after the last one).
    QString plainText() const;
    // The text as an HTML fragment: one <p> per paragraph, a <span> with an inline style for each
    // run whose format differs from the automatic one; text escaped.
    QString html() const;
};

// True when the bytes begin (after blanks) with "{\rtf".
bool isRtf(QByteArrayView bytes);

// Reads an RTF text. Bytes that are not RTF give one paragraph per line of the text as it is.
RtfDocument readRtf(QByteArrayView bytes);

// Writes a document as RTF in Windows-1252 ("\ansicpg1252"), the subset readRtf reads: a font
// table and a colour table of the fonts and colours the runs use, one "\par" between paragraphs,
// each run with its font, size (rounded to half points), bold, italic, underline and colour;
// "\n" in a run becomes "\line", "\t" "\tab". Characters outside ASCII are "\'xx" when
// Windows-1252 has them, else "\uN?" ; "\", "{" and "}" are escaped. readRtf(writeRtf(d)) gives d
// back (empty runs dropped, a font without name taken as the default font).
QByteArray writeRtf(const RtfDocument &document);

} // namespace text
