// The lines of a settings text file (INI files, the registry store), decoded one line at a time.
//
// Settings files come from several generations and editors: UTF-8 (ours), Windows-1252 (earlier
// generations), a Windows-1252 line typed into a UTF-8 file by hand, "Unicode" (UTF-16 with a
// byte-order mark) from a Windows editor or a registry export. So the encoding is chosen per line:
// a line whose bytes are valid UTF-8 is UTF-8, any other line is Windows-1252, and a file that
// begins with a UTF-16 byte-order mark is UTF-16 as a whole. One odd byte thus affects one line,
// never the whole file.
//
// Writing is always UTF-8, except for a line whose bytes are neither valid UTF-8 nor plain
// Windows-1252 text (UTF-8 and Windows-1252 mixed on one line, control bytes, a cut-off
// character): such a line keeps its bytes as read for as long as nobody changes it, so a save
// never makes a doubtful reading permanent.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace text {

struct TextLine {
    QString text; // the line without its line break
    QByteArray kept; // the bytes to write back while the line is unchanged; null: its text in UTF-8
    bool crlf = false; // the line ended in "\r\n"
};

struct TextLines {
    std::vector<TextLine> lines;
    bool bom = false; // the file began with a UTF-8 byte-order mark
    bool crlf = false; // some line ended in "\r\n": new lines are written so too
    bool lostText =
        false; // a UTF-16 file with a broken sequence: part of its text could not be read
};

// Splits and decodes the bytes of a file. A UTF-8 byte-order mark is dropped; the final line
// break ends the last line, it does not begin another.
TextLines decodeLines(QByteArrayView bytes);

// Splits a text already decoded (no bytes kept).
TextLines splitLines(const QString &text);

// Begins a file's bytes: a UTF-8 byte-order mark when the file had one, or when the text itself
// begins with that character (a reader would take it for the mark and drop it).
void appendStart(QByteArray &out, bool bom, const QString &firstLine);
// Appends one line as a file holds it: its kept bytes or its text in UTF-8, then its line break.
void appendLine(QByteArray &out, const QString &text, const QByteArray &kept, bool crlf);

// True when the bytes are valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

} // namespace text
