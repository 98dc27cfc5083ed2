// The file layout of the registry store: the text of a registry export.
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Verozera]
//   "Path"="/opt/verozera"
//   "HideFileExt"=dword:00000000
//   @="default value"
//
// Inside quotes "\\" is a backslash, "\"" a quote, "\r" and "\n" line breaks. Lines beginning with
// ";" and lines that are not understood are skipped. Written in UTF-8; a file that is not valid
// UTF-8 is read as Windows-1252.
#pragma once

#include <QList>
#include <QString>

namespace reg {

struct RegValue {
    QString name;       // empty: the key's default value
    QString text;       // an integer as its decimal text
    bool isInteger = false;
};

struct RegSection {
    QString name;       // root and key path, as written
    QList<RegValue> values;
};

struct RegFileData {
    QList<RegSection> sections;
};

// Parses the text of a store file.
RegFileData parseRegText(const QString &text);
// The text of a store file.
QString formatRegText(const RegFileData &data);

// Reads a store file; a missing or unreadable file reads as empty.
RegFileData readRegFile(const QString &path);
// Replaces a store file atomically; false when it cannot be written (the old file then stays).
bool writeRegFile(const QString &path, const RegFileData &data);

} // namespace reg
