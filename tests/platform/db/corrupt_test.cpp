// Damaged table files: every kind of damage is an engine error, never a crash or a read out of
// bounds; a seeded random-corruption run throws thousands of damaged files at the parsers.
#include "dbtest.h"

#include "platform/db/dbfformat.h"
#include "platform/db/maintenance.h"
#include "platform/db/tablefile.h"

#include <random>

using namespace dbtest;
using db::Table;

namespace {

// Builds one good table in a temporary folder, keeps its bytes in memory, damages copies of them
// at known offsets and checks what the engine makes of each. validTable supplies the bytes, with
// overwrites some of them, and openAndScan writes the result as DANADO and reads it through.
// Header damage must give an EngineError with the expected code, while a bad value inside a record
// must be reported when its field is read. The offsets follow the field order and widths of
// clientLayout, so a change there shifts them.
class DamagedTable : public DbTest {
protected:
    // Record i + 1 holds values derived from i: i = 1 gives SALDO 1 * 10.5 - 20 = -9.5, ALTA 2
    // February 2001 and EURO true, which a later test expects back. Field 4, TIPO, is left unset,
    // so a scan meets an unfilled field too.
    QByteArray validTable()
    {
        Table t;
        openNew(t, clientLayout("SANO"));
        for (int i = 0; i < 5; ++i) {
            t.append();
            t.field(0).setAsString(QString::number(i));
            t.field(1).setAsString(QStringLiteral("Nombre ñ %1").arg(i));
            t.field(2).setAsFloat(i * 10.5 - 20);
            t.field(3).setAsInteger(i);
            t.field(5).setAsDate(QDate(2000 + i, 1 + i, 1 + i));
            t.field(6).setAsBoolean(i % 2);
            t.post();
        }
        t.close();
        const QByteArray bytes = readAll(path(QStringLiteral("SANO.DBF")));
        db::deleteTable(folder(), QStringLiteral("SANO"));
        return bytes;
    }

    // Opens bytes as a table and reads every field of every record as text.
    void openAndScan(const QByteArray &bytes)
    {
        writeAll(path(QStringLiteral("DANADO.DBF")), bytes);
        Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("DANADO"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            for (int i = 0; i < t.fieldCount(); ++i) {
                (void)t.field(i).asString();
                (void)t.field(i).isNull();
            }
        (void)t.recordCount();
    }
};

// bytes is taken by value, so the caller's good copy stays whole for the next case. Values replace
// bytes in place and must end within the array: with(good, 4, {6}) turns the record count 5 into 6
// and leaves the length alone.
QByteArray with(QByteArray bytes, int at, std::initializer_list<unsigned char> values)
{
    for (unsigned char v : values)
        bytes[at++] = char(v);
    return bytes;
}

TEST_F(DamagedTable, DamagedHeadersAreReportedClearly)
{
    const QByteArray good = validTable();
    ASSERT_NO_THROW(openAndScan(good));
    // The header length is stored low byte first at offset 8. Seven fields give 32 + 7 * 32 + 1 =
    // 257 for prefix, descriptors and terminator, and the next line turns that back into (257 -
    // 33) / 32 = 7.
    const int headerLength = quint8(good[8]) | quint8(good[9]) << 8;
    const int fields = (headerLength - 33) / 32;

    struct Case {
        QByteArray bytes;
        int code;
        const char *why;
    };
    // Descriptor k starts at 32 + k * 32, with its name at offset 0, type at 11, width at 16 and
    // decimals at 17, so 32 + 5 * 32 + 16 is the width of ALTA. Cutting 40 bytes breaks the last
    // record, since a record takes 83. The type cases expect another code: a field type the engine
    // does not handle is unsupported, not corrupt.
    const Case cases[] = {
        {QByteArray(), db::ErrorCode::TableCorrupt, "empty file"},
        {good.left(20), db::ErrorCode::TableCorrupt, "shorter than the prefix"},
        {good.left(headerLength - 10), db::ErrorCode::TableCorrupt, "truncated inside the header"},
        {good.left(good.size() - 40), db::ErrorCode::TableCorrupt, "truncated inside the records"},
        {with(good, 0, {0x30}), db::ErrorCode::TableCorrupt, "FoxPro version byte"},
        {with(good, 0, {'P'}), db::ErrorCode::TableCorrupt, "not a table at all"},
        {with(good, 4, {0xFF, 0xFF, 0xFF, 0x7F}), db::ErrorCode::TableCorrupt,
         "record count larger than the file"},
        {with(good, 4, {6}), db::ErrorCode::TableCorrupt, "one record more than the file holds"},
        {with(good, 8, {0xFF, 0xFF}), db::ErrorCode::TableCorrupt, "header longer than the file"},
        {with(good, 8, {20, 0}), db::ErrorCode::TableCorrupt, "header shorter than one descriptor"},
        {with(good, 8, {quint8(headerLength - 40), 0}), db::ErrorCode::TableCorrupt,
         "descriptor past the header"},
        {with(good, headerLength - 1, {0}), db::ErrorCode::TableCorrupt, "no field terminator"},
        {with(good, 10, {5, 0}), db::ErrorCode::TableCorrupt,
         "record length shorter than the fields"},
        {with(good, 10, {0, 0}), db::ErrorCode::TableCorrupt, "record length zero"},
        {with(good, 32 + 16, {0}), db::ErrorCode::TableCorrupt, "text field of width 0"},
        {with(good, 32 + 5 * 32 + 16, {7}), db::ErrorCode::TableCorrupt, "date of width 7"},
        {with(good, 32 + 2 * 32 + 17, {12}), db::ErrorCode::TableCorrupt,
         "decimals over the width"},
        {with(good, 32, {0}), db::ErrorCode::TableCorrupt, "field without name"},
        {with(good, 32, {'C', 'O', '-', 'D'}), db::ErrorCode::TableCorrupt, "name with a dash"},
        {with(good, 32 + 32, {'C', 'O', 'D', 'I', 'G', 'O', 0}), db::ErrorCode::TableCorrupt,
         "repeated field"},
        {with(good, 32 + 11, {'M'}), db::ErrorCode::UnsupportedField, "memo field"},
        {with(good, 32 + 11, {'B'}), db::ErrorCode::UnsupportedField, "binary field"},
        {with(good, 32 + (fields - 1) * 32 + 11, {'X'}), db::ErrorCode::UnsupportedField,
         "unknown type"},
    };
    for (const Case &c : cases) {
        try {
            openAndScan(c.bytes);
            ADD_FAILURE() << "no error for " << c.why;
        } catch (const db::EngineError &e) {
            EXPECT_EQ(e.code(), c.code) << c.why << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("DANADO"))) << c.why;
        }
    }
}

TEST_F(DamagedTable, NamesWithSignsAreReadOnlyAndOtherBytesStayDamage)
{
    // Old MS-DOS tables name fields "%IVA1": a reader reaches them by name; nothing writes them.
    const QByteArray good = validTable();
    // The zero ends the name: NOMBRE becomes %NOM, and the E left over after the zero must not
    // count.
    writeAll(path(QStringLiteral("ANTIGUA.DBF")), with(good, 32 + 32, {'%', 'N', 'O', 'M', 0}));
    {
        // The inner block ends this cursor before the attempts to write below, so their refusal
        // cannot come from the table still being open here.
        Table t;
        t.open(folder(), QStringLiteral("antigua"), {}, Table::Access::ReadOnly);
        EXPECT_EQ(t.fieldByName(QStringLiteral("%nom")).asString(), QStringLiteral("Nombre ñ 0"));
        EXPECT_THROW(t.edit(), db::EngineError);
    }
    try {
        Table t;
        t.open(folder(), QStringLiteral("ANTIGUA"));
        ADD_FAILURE() << "a writing cursor opened it";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::TableCorrupt);
    }
    try {
        db::packTable(folder(), QStringLiteral("ANTIGUA"));
        ADD_FAILURE() << "a pack rewrote it";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::TableCorrupt);
    }
    EXPECT_EQ(readAll(path(QStringLiteral("ANTIGUA.DBF"))),
              with(good, 32 + 32, {'%', 'N', 'O', 'M', 0}));

    // A control character, a blank, a delete and a byte above 127 each stand between two letters;
    // unlike the percent sign, they are refused even to a reader.
    for (unsigned char bad : {0x01, 0x20, 0x7F, 0xA5}) {
        writeAll(path(QStringLiteral("ANTIGUA.DBF")), with(good, 32 + 32, {'N', bad, 'M', 0}));
        Table t;
        EXPECT_THROW(t.open(folder(), QStringLiteral("ANTIGUA"), {}, Table::Access::ReadOnly),
                     db::EngineError)
            << int(bad);
    }
}

TEST_F(DamagedTable, DamagedValuesAreReportedWhenRead)
{
    const QByteArray good = validTable();
    const int headerLength = quint8(good[8]) | quint8(good[9]) << 8;
    const int recordLength = quint8(good[10]) | quint8(good[11]) << 8;
    // One byte precedes the first field of a record, so SALDO begins at 1 + 6 + 40 = 47, ALTA at
    // 47 + 12 + 5 + 10 = 74 and EURO at 82.
    const int saldo = 1 + 6 + 40, alta = saldo + 12 + 5 + 10, euro = alta + 8;
    struct Case {
        int offset;
        QByteArray bytes;
        const char *field;
    };
    // Each replacement is exactly as wide as its field, so nothing after it moves and the header
    // still fits the file. 20240231 is all digits and fails only as a calendar day.
    const Case cases[] = {
        {saldo, "   12a4.00  ", "SALDO"},
        {saldo, "     -.-    ", "SALDO"},
        {alta, "2024x101", "ALTA"},
        {alta, "20240231", "ALTA"},
        {euro, "x", "EURO"},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good;
        bytes.replace(headerLength + recordLength + c.offset, c.bytes.size(), c.bytes); // record 2
        writeAll(path(QStringLiteral("DANADO.DBF")), bytes);
        Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("DANADO"));
        t.open();
        EXPECT_NO_THROW((void)t.fieldByName(QString::fromLatin1(c.field)).asString())
            << c.field; // record 1
        t.next();
        EXPECT_ENGINE_ERROR((void)t.fieldByName(QString::fromLatin1(c.field)).asString(),
                            db::ErrorCode::TableCorrupt);

        // What the cursor read was a record half-way through another process's write: once the
        // file holds the whole record, the value is read again from it instead of reported.
        QFile file(path(QStringLiteral("DANADO.DBF")));
        // A separate handle puts the good bytes back while the cursor stays on record 2, so the
        // read below succeeds only if the engine goes back to the file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 at = headerLength + recordLength + c.offset;
        file.seek(at);
        file.write(good.mid(at, c.bytes.size()));
        // Closing flushes QFile's buffer; without it the cursor could still find the damaged
        // bytes.
        file.close();
        EXPECT_EQ(t.fieldByName(QString::fromLatin1(c.field)).asString(),
                  c.field == QByteArrayView("SALDO")  ? QStringLiteral("-9,5")
                  : c.field == QByteArrayView("ALTA") ? QStringLiteral("02/02/2001")
                                                      : QStringLiteral("True"))
            << c.field;
    }
}

TEST_F(DamagedTable, RandomCorruptionNeverCrashes)
{
    const QByteArray good = validTable();
    std::mt19937 rng(20261213);
    int opened = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // Both limits are taken again for each edit, because a cut may have left fewer bytes.
            // The 256 cover the prefix and the seven descriptors, up to but not including the
            // terminator.
            const int prefix = int(qMin<qsizetype>(32, bytes.size()));
            const int descriptors = int(qMin<qsizetype>(32 * 8, bytes.size()));
            switch (rng() % 4) {
            case 0: // a random byte anywhere
                bytes[int(rng() % bytes.size())] = char(rng());
                break;
            case 1: // a byte of the fixed prefix
                bytes[int(rng() % prefix)] = char(rng());
                break;
            case 2: // a byte in the descriptors
                bytes[int(rng() % descriptors)] = char(rng());
                break;
            case 3: // cut the file
                bytes.truncate(int(rng() % bytes.size()));
                break;
            }
            // An emptied array ends the edits, as the next remainder by its size would divide by
            // zero; it still goes to the parser below.
            if (bytes.isEmpty())
                break;
        }
        try {
            openAndScan(bytes);
            ++opened;
        } catch (const db::EngineError &e) {
            EXPECT_FALSE(e.message().isEmpty());
            ++refused;
        }
    }
    // Both outcomes must occur: a run in which no file opened would never have tested the reading
    // of values.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
