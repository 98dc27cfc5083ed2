// The dBASE IV table file layout: the header, the field descriptors and where records lie.
//
// Pure encoding and decoding of bytes, no I/O: tablefile.cpp reads the bytes and hands them here.
// A parsed header has been checked against the file's size, so every record offset computed from
// it lies inside the file; damaged bytes are reported as EngineError TableCorrupt and never read
// past.
//
// File layout (little-endian): byte 0 version (0x03 without memo), bytes 1-3 last update (year
// - 1900, month, day), 4-7 record count, 8-9 header length, 10-11 record length, 28 production
// index flag, 29 language driver; then one 32-byte descriptor per field, the byte 0x0D, the
// records (a deletion flag byte, ' ' or '*', then the fields in order) and the byte 0x1A.
#pragma once

#include "platform/db/layout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QtEndian>

namespace db {

struct FieldDescriptor {
    QByteArray name; // ASCII, as stored, at most 10 characters
    FieldType type = FieldType::Character;
    int width = 1;
    int decimals = 0;
    int offset = 1; // of the field's first byte within the record
    quint8 indexFlag = 0; // byte 31: the field has a tag in the production index
};

struct DbfHeader {
    quint8 version = 0x03;
    QDate lastUpdate; // null when the stored date is not a date
    quint32 recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    bool productionIndex = false; // byte 28
    quint8 languageDriver = 0x57; // byte 29
    // Bytes 24-27 (dBASE IV's multi-user reserve): a random number given to each file when it is
    // made (created, or built anew by a maintenance operation), so that the write journal never
    // replays a change into a newer file that took an old one's name. 0 in older files.
    quint32 incarnation = 0;
    // The first field (from 1) whose name holds a printable sign other than a letter, a digit or
    // "_" ("%IVA1" of old MS-DOS tables); 0 when none. Such a table is opened for reading only.
    int readOnlyNameField = 0;
    QList<FieldDescriptor> fields;

    // Offset in the file of record recNo (1-based).
    qint64 recordOffset(quint32 recNo) const
    {
        return qint64(headerLength) + qint64(recNo - 1) * recordLength;
    }
};

namespace dbf {

inline constexpr int kPrefixSize = 32;
inline constexpr int kDescriptorSize = 32;
inline constexpr char kFieldTerminator = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';
// The header's bytes by name. Bytes 1-19 (date, count, lengths, flags, counter) are rewritten
// together. Bytes 13, 14, 16-27 and 30 are reserved by dBASE IV (zero in its own tables, ignored by
// other readers); the engine gives them the meanings below.
inline constexpr int kOffsetCount = 4; // bytes 4-7: the record count
inline constexpr int kOffsetHeaderLength = 8; // bytes 8-9
inline constexpr int kOffsetRecordLength = 10; // bytes 10-11
inline constexpr int kOffsetWriting = 13; // a writer on NFS at work under the write lock
inline constexpr int kOffsetApplyFlag = 14; // a group's apply in progress (README, I6)
inline constexpr int kOffsetCounter = 16; // bytes 16-19: the change counter
inline constexpr int kOffsetDurableMark = 20; // bytes 20-23: the durable mark (I7)
inline constexpr int kOffsetIncarnation = 24; // bytes 24-27: the file's incarnation (I9)
inline constexpr int kOffsetProductionIndex = 28;
inline constexpr int kOffsetLanguage = 29;
inline constexpr int kOffsetSwapMark = 30; // a replacement of the table in progress (fileswap.h)
inline constexpr int kStateBytes = 19; // bytes 1-19, rewritten in one write
inline constexpr quint8 kLanguageWindows1252 = 0x57; // "ANSI", as dBASE IV writes it
inline constexpr quint8 kLanguageCp850 = 0x02; // "International MS-DOS"
inline constexpr int kMaxCharacterWidth = 254;
inline constexpr int kMaxNumericWidth = 20;
inline constexpr int kMaxFieldNameLength = 10;

// The header length declared by a 32-byte prefix. Throws TableCorrupt when the prefix is short.
int declaredHeaderLength(QByteArrayView prefix, const QString &path);

// Parses and checks a whole header (its declared length of bytes) of a file of fileSize bytes.
// Field names of printable signs beyond letters, digits and "_" are accepted and noted in
// readOnlyNameField (callers that write refuse the table); other bytes in a name are damage.
// Throws TableCorrupt for a wrong version, descriptors past the header, widths that do not add up
// to the record length, or a record count larger than the file; UnsupportedField for memo and
// other field types.
DbfHeader parseHeader(QByteArrayView bytes, qint64 fileSize, const QString &path);

// The bytes of a header: prefix, descriptors and terminator (headerLength bytes).
QByteArray encodeHeader(const DbfHeader &header);
// A fresh incarnation for a file being made (never 0).
quint32 newIncarnation();

// Bytes 1-7: last update date and record count, for rewriting in place.
QByteArray encodeDateAndCount(QDate date, quint32 recordCount);
// Today's date as writes stamp it in table and index headers, asked of the system at most once a
// second (the local date costs a look at the time zone each time).
QDate today();

// A header for a new empty table with the given fields. Throws InvalidParameter for a field
// without name, a name too long or repeated, or a width or decimals the type does not allow.
DbfHeader headerFromFields(const QList<FieldDef> &fields,
                           quint8 languageDriver = kLanguageWindows1252);

// True when the language driver byte names an MS-DOS code page 850 table.
bool isCp850Driver(quint8 languageDriver);

} // namespace dbf
} // namespace db
