// Groups of writes: commit and rollback over several tables, the locks a live group keeps, and
// writers killed inside groups while another process goes on writing the same tables.
#include "dbtest.h"

#include "platform/db/file.h"
#include "platform/db/journal.h"
#include "platform/db/journalcodec.h"
#include "platform/db/locking.h"
#include "platform/db/tablefile.h"
#include "worker.h"

#include <QMap>
#include <QRandomGenerator>

#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace dbtest;
namespace ErrorCode = db::ErrorCode;
using db::Table;

namespace {

const QStringList kTables = {QStringLiteral("CABECERA"), QStringLiteral("LINEAS"),
                             QStringLiteral("PLAZOS"), QStringLiteral("STOCK")};

class WriteGroup : public DbTest {
protected:
    void SetUp() override
    {
        for (const QString &name : kTables) {
            db::TableLayout layout = clientLayout(name.toLatin1().constData());
            if (name != QStringLiteral("STOCK"))
                layout.indexes = {
                    {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                    {QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), false, false}};
            db::createTable(folder(), layout);
        }
        Table stock;
        open(stock, QStringLiteral("STOCK"));
        addClient(stock, QStringLiteral("ART1"));
    }
    void open(Table &t, const QString &name)
    {
        t.setDatabaseName(folder());
        t.setTableName(name);
        t.open();
    }
    // The records of a table as bytes (header excluded: its date and change counter move).
    QByteArray records(const QString &name)
    {
        const QByteArray bytes = readAll(path(name + QStringLiteral(".DBF")));
        const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
        return bytes.mid(headerLength);
    }
    // What the same writes as dbworker's writeDocument leave, done here.
    void writeDocument(const QString &code)
    {
        Table cab, lin, pla, stock;
        open(cab, QStringLiteral("CABECERA"));
        open(lin, QStringLiteral("LINEAS"));
        open(pla, QStringLiteral("PLAZOS"));
        open(stock, QStringLiteral("STOCK"));
        addClient(cab, code, QStringLiteral("cabecera"));
        for (int i = 1; i <= 5; ++i)
            addClient(lin, code, QStringLiteral("linea %1").arg(i));
        stock.edit();
        stock.fieldByName(QStringLiteral("SALDO"))
            .setAsFloat(stock.fieldByName(QStringLiteral("SALDO")).asFloat() + 1);
        stock.post();
        for (int i = 1; i <= 2; ++i)
            addClient(pla, code, QStringLiteral("plazo %1").arg(i));
    }
    // Live records per CODIGO of a table.
    QMap<QString, int> byCode(const QString &name)
    {
        QMap<QString, int> counts;
        Table t;
        open(t, name);
        for (t.first(); !t.eof(); t.next())
            ++counts[t.fieldByName(QStringLiteral("CODIGO")).asString()];
        return counts;
    }
    double stock()
    {
        Table t;
        open(t, QStringLiteral("STOCK"));
        return t.fieldByName(QStringLiteral("SALDO")).asFloat();
    }
    // Every document whole: one header, five lines, two instalments, one unit of stock each.
    // Returns the documents found.
    QStringList expectWholeDocuments()
    {
        const auto cab = byCode(QStringLiteral("CABECERA"));
        const auto lin = byCode(QStringLiteral("LINEAS"));
        const auto pla = byCode(QStringLiteral("PLAZOS"));
        for (auto it = cab.begin(); it != cab.end(); ++it) {
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
            EXPECT_EQ(lin.value(it.key()), 5) << it.key().toStdString();
            EXPECT_EQ(pla.value(it.key()), 2) << it.key().toStdString();
        }
        for (const QString &code : lin.keys())
            EXPECT_TRUE(cab.contains(code)) << "lines without header " << code.toStdString();
        for (const QString &code : pla.keys())
            EXPECT_TRUE(cab.contains(code)) << "instalments without header " << code.toStdString();
        EXPECT_EQ(stock(), double(cab.size()));
        for (const QString &name : kTables) {
            const QByteArray bytes = readAll(path(name + QStringLiteral(".DBF")));
            db::Table t;
            open(t, name);
            const db::DbfHeader &h = t.tableFile().header();
            EXPECT_EQ(bytes.size(), h.recordOffset(h.recordCount + 1) + 1) << name.toStdString();
            EXPECT_EQ(bytes.back(), 0x1A) << name.toStdString();
            EXPECT_EQ(t.checkIndexes().join(QLatin1Char('\n')).toStdString(), "")
                << name.toStdString();
        }
        return cab.keys();
    }
};

TEST_F(WriteGroup, CommitKeepsEveryTableAndRollbackLeavesThemAsBefore)
{
    {
        db::WriteGroup group(folder());
        writeDocument(QStringLiteral("D1"));
        group.commit();
    }
    EXPECT_EQ(expectWholeDocuments(), QStringList{QStringLiteral("D1")});
    QMap<QString, QByteArray> before;
    for (const QString &name : kTables)
        before[name] = records(name);

    // Left without commit, by an error thrown in the middle, and by an explicit rollback; each also
    // changes a record that existed before the group.
    for (int way = 0; way < 3; ++way) {
        try {
            db::WriteGroup group(folder());
            Table lin;
            open(lin, QStringLiteral("LINEAS"));
            lin.edit();
            lin.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("cambiada"));
            lin.post();
            writeDocument(QStringLiteral("D2"));
            if (way == 1)
                throw db::EngineError(ErrorCode::WriteError, QStringLiteral("falla"));
            if (way == 2)
                group.rollback();
        } catch (const db::EngineError &) {
        }
        for (const QString &name : kTables)
            EXPECT_EQ(records(name), before[name]) << name.toStdString() << " way " << way;
        EXPECT_EQ(expectWholeDocuments(), QStringList{QStringLiteral("D1")});
    }
    // Only one group per folder at a time in a process.
    db::WriteGroup group(folder());
    EXPECT_ENGINE_ERROR(db::WriteGroup second(folder()), ErrorCode::InvalidParameter);
}

TEST_F(WriteGroup, WhatAnotherProcessMeetsWhileAGroupIsOpen)
{
    Worker writer({QStringLiteral("holdgroup"), folder(), QStringLiteral("W1")});
    ASSERT_EQ(writer.line(), QStringLiteral("written"));
    // The group's posts are in the files: a reader sees them at once ...
    Table cab, stockTable;
    open(cab, QStringLiteral("CABECERA"));
    EXPECT_EQ(cab.recordCount(), 1u);
    open(stockTable, QStringLiteral("STOCK"));
    EXPECT_EQ(stockTable.fieldByName(QStringLiteral("SALDO")).asFloat(), 1.0);
    // ... but every record the group wrote stays locked until it ends, appended ones too.
    EXPECT_TRUE(stockTable.isCurrentLocked());
    EXPECT_ENGINE_ERROR(stockTable.edit(), ErrorCode::RecordLocked);
    EXPECT_ENGINE_ERROR(cab.edit(), ErrorCode::RecordLocked);
    EXPECT_EQ(writer.finish(), QString());
    EXPECT_NO_THROW(stockTable.edit());
    stockTable.cancel();
    EXPECT_EQ(expectWholeDocuments(), QStringList{QStringLiteral("W1")});
}

TEST_F(WriteGroup, PostsShareOneJournalFileThatGoesWithTheLastTable)
{
    const auto journals = [&] {
        return QDir(folder()).entryList({QStringLiteral("QJ*")}, QDir::Files);
    };
    {
        Table cab;
        open(cab, QStringLiteral("CABECERA")); // keeps the folder in use between documents
        for (int i = 0; i < 20; ++i)
            writeDocument(QStringLiteral("C%1").arg(i)); // each post its own group
        {
            db::WriteGroup group(folder());
            writeDocument(QStringLiteral("D1"));
            group.commit();
        }
        EXPECT_EQ(journals().size(), 1);
        // Every table a post or group flagged is clear again.
        for (const QString &name : kTables)
            EXPECT_EQ(readAll(path(name + QStringLiteral(".DBF"))).at(14), '\0')
                << name.toStdString();
    }
    EXPECT_EQ(journals(), QStringList());
    // What those groups left in the journal is never taken for a dead group's by the next opener.
    EXPECT_EQ(expectWholeDocuments().size(), 21);
}

TEST_F(WriteGroup, AGroupThatJoinedAndDiedIsRolledBackWhenTheFirstGroupEnds)
{
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    {
        db::WriteGroup group(folder()); // flags LINEAS first
        addClient(lin, QStringLiteral("M1"), QStringLiteral("propia"));
        Worker writer({QStringLiteral("holdgroup"), folder(), QStringLiteral("W1")});
        ASSERT_EQ(writer.line(), QStringLiteral("written")); // it joined LINEAS too
        writer.kill();
        group.commit();
    }
    // Seen through the table still open here, with no new opener to clean up: the dead group's
    // document is gone from every table and every flag is clear.
    EXPECT_EQ(byCode(QStringLiteral("LINEAS")), (QMap<QString, int>{{QStringLiteral("M1"), 1}}));
    EXPECT_TRUE(byCode(QStringLiteral("CABECERA")).isEmpty());
    EXPECT_TRUE(byCode(QStringLiteral("PLAZOS")).isEmpty());
    EXPECT_EQ(stock(), 0.0);
    for (const QString &name : kTables)
        EXPECT_EQ(readAll(path(name + QStringLiteral(".DBF"))).at(14), '\0') << name.toStdString();
    EXPECT_EQ(lin.checkIndexes(), QStringList());
}

// A process killed in a group closes its files one by one: its table locks may be gone while its
// journal is still locked, so the journal looks live. Its entries must still keep the next slot and
// the records it names from other writers, or its rollback, once it is dead, undoes their writes.
TEST_F(WriteGroup, AWriterDyingInAGroupKeepsItsSlotAndRecordsUntilItsJournalIsRolledBack)
{
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    addClient(lin, QStringLiteral("L1"), QStringLiteral("primera"));
    const QByteArray first(lin.tableFile().record(1), lin.tableFile().recordLength());
    QByteArray blank(first.size(), ' ');
    // The dying writer's journal: the first record changed, the next slot appended.
    const quint64 nonce = 77;
    const QString table = QStringLiteral("LINEAS.DBF");
    const QByteArray journal =
        db::jnl::encodeHeader(nonce) +
        db::jnl::frame(nonce,
                       db::jnl::RecordEntry{db::jnl::Kind::BeforeImage, table, 1, first}.encode()) +
        db::jnl::frame(nonce,
                       db::jnl::RecordEntry{db::jnl::Kind::Appended, table, 2, blank}.encode());
    const QString journalPath = path(QStringLiteral("QJ0000D1E5.JNL"));
    writeAll(journalPath, journal);
    auto holder = std::make_unique<db::File>(); // the journal lock of the dying process
    holder->open(journalPath, db::File::Mode::ReadWrite);
    ASSERT_TRUE(
        db::locking::tryLock(holder->handle(), 0, 1, db::locking::Kind::Exclusive, journalPath));
    {
        QFile f(path(table)); // its group flag on the table
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(14);
        f.write("\x01", 1);
    }

    Table other;
    open(other, QStringLiteral("LINEAS"));
    other.append();
    other.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("L2"));
    try {
        other.post();
        ADD_FAILURE() << "appended into the slot the dying writer's journal names";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
    }
    other.cancel();
    other.setRecNo(1);
    try {
        other.edit();
        ADD_FAILURE() << "took a record the dying writer's journal names";
        other.cancel();
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
    }

    holder.reset(); // dead now: the next writer rolls its journal back, then writes
    addClient(other, QStringLiteral("L2"), QStringLiteral("segunda"));
    other.setRecNo(1);
    other.edit();
    other.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("cambiada"));
    other.post();
    db::recoverFolder(folder());
    EXPECT_FALSE(QFileInfo::exists(journalPath));
    EXPECT_EQ(byCode(QStringLiteral("LINEAS")),
              (QMap<QString, int>{{QStringLiteral("L1"), 1}, {QStringLiteral("L2"), 1}}));
    Table check;
    open(check, QStringLiteral("LINEAS"));
    check.setRecNo(1);
    EXPECT_EQ(check.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("cambiada"));
    EXPECT_EQ(readAll(path(table)).at(14), '\0');
}

TEST_F(WriteGroup, ARecordCutByAnotherProcessAfterTheCountWasReadIsMissingNotDamage)
{
    Table cab;
    open(cab, QStringLiteral("CABECERA"));
    Worker writer({QStringLiteral("holdgroup"), folder(), QStringLiteral("W1")});
    ASSERT_EQ(writer.line(), QStringLiteral("written"));
    db::TableFile &file = cab.tableFile();
    file.revalidate();
    ASSERT_EQ(file.recordCount(), 1u); // the group's header, not read yet
    writer.kill();
    // A third workstation opens the table and rolls the dead group back, cutting the record.
    Worker opener({QStringLiteral("open"), folder(), QStringLiteral("CABECERA")});
    EXPECT_EQ(opener.finish(), QStringLiteral("ok"));
    EXPECT_ENGINE_ERROR(file.record(1), ErrorCode::RecordNotFound);
    EXPECT_EQ(file.recordCount(), 0u);
}

// A writer killed at each of its first file operations (the group flag, the journal file being
// made and named, its first entries): the next opener leaves nothing of it in the folder.
TEST_F(WriteGroup, AWriterKilledWhileMakingItsJournalLeavesNothingForTheNextOpener)
{
    QStringList tables;
    for (const QString &name : kTables)
        tables << name + QStringLiteral(".DBF")
               << (name == QStringLiteral("STOCK") ? QString() : name + QStringLiteral(".MDX"));
    tables.removeAll(QString());
    tables.sort();
    for (int killAt = 1; killAt <= 6; ++killAt) {
        Worker victim({QStringLiteral("groups"), folder(), QStringLiteral("K%1-").arg(killAt),
                       QStringLiteral("1"), QString::number(killAt)});
        victim.finish(true);
        Worker opener({QStringLiteral("open"), folder(), QStringLiteral("CABECERA")});
        EXPECT_EQ(opener.finish(), QStringLiteral("ok"));
        QStringList files =
            QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        files.sort();
        EXPECT_EQ(files, tables) << "killed at " << killAt;
    }
}

TEST_F(WriteGroup, WritersKilledInsideGroupsLeaveEveryGroupWholeOrAbsent)
{
    // Kill points spread over the file operations of three documents (about 60 each), drawn
    // from a fixed seed; a second writer keeps writing the same tables meanwhile.
    QRandomGenerator random(20261213);
    QStringList committed;
    for (int round = 0; round < 8; ++round) {
        const int killAt = 1 + int(random.bounded(180));
        const QString tag = QStringLiteral("K%1-").arg(round);
        Worker survivor({QStringLiteral("groups"), folder(), QStringLiteral("S%1-").arg(round),
                         QStringLiteral("3"), QStringLiteral("0")});
        Worker victim({QStringLiteral("groups"), folder(), tag, QStringLiteral("3"),
                       QString::number(killAt)});
        int victimDone = 0;
        for (const QString &out : {victim.finish(true), survivor.finish()})
            for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                ASSERT_TRUE(line.startsWith(QStringLiteral("committed "))) << line.toStdString();
                committed << line.mid(10);
                victimDone += line.mid(10).startsWith(tag);
            }
        const QStringList found = expectWholeDocuments();
        for (const QString &code : committed)
            EXPECT_TRUE(found.contains(code))
                << "committed group lost: " << code.toStdString() << " round " << round;
        // The group the victim died in may be whole (it died after the commit point, before it
        // could say so) or absent, never anything else.
        const QString inFlight = tag + QString::number(victimDone + 1);
        for (const QString &code : found)
            if (!committed.contains(code)) {
                EXPECT_EQ(code, inFlight) << "group never begun: " << code.toStdString();
                committed << code;
            }
    }
    // No journal is left behind by the dead writers once the tables were opened again.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("QJ*")}, QDir::Files).size() <= 1);
}

TEST_F(WriteGroup, PowerCutsInsideGroupsLeaveEveryGroupWholeOrAbsent)
{
    // The disk keeps a random part of what was not synced yet: only the order of writes and
    // syncs keeps the tables, their indexes and the committed groups whole.
    QRandomGenerator random(1213);
    QStringList committed;
    for (int round = 0; round < 10; ++round) {
        const int cutAt = 1 + int(random.bounded(200));
        const QString tag = QStringLiteral("P%1-").arg(round);
        Worker victim({QStringLiteral("powercut"), folder(), tag, QStringLiteral("3"),
                       QString::number(cutAt), QString::number(random.generate())});
        int done = 0;
        for (const QString &line :
             victim.finish(true).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            ASSERT_TRUE(line.startsWith(QStringLiteral("committed "))) << line.toStdString();
            committed << line.mid(10);
            ++done;
        }
        const QStringList found = expectWholeDocuments();
        for (const QString &code : committed)
            EXPECT_TRUE(found.contains(code))
                << "committed group lost: " << code.toStdString() << " round " << round;
        const QString inFlight = tag + QString::number(done + 1);
        for (const QString &code : found)
            if (!committed.contains(code)) {
                EXPECT_EQ(code.toStdString(), inFlight.toStdString());
                committed << code;
            }
    }
}

} // namespace
