// Groups of writes: commit and rollback over several tables, the locks a live group keeps, and
// writers killed inside groups while another process goes on writing the same tables.
#include "dbtest.h"

#include "platform/db/file.h"
#include "platform/db/journal.h"
#include "platform/db/journalcodec.h"
#include "platform/db/locking.h"
#include "platform/db/tablefile.h"
#include "worker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>

#include <chrono>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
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
    // Puts the write wait back as it was when the test ends.
    struct WriteWait {
        const int ms = db::locking::writeWaitMs();
        ~WriteWait() { db::locking::setWriteWaitMs(ms); }
    };
    void open(Table &t, const QString &name)
    {
        t.setDatabaseName(folder());
        t.setTableName(name);
        t.open();
    }
    // What another process gets when it edits record recNo of LINEAS: "ok", or the error's code.
    QString editByOther(quint32 recNo)
    {
        Worker other(
            {QStringLiteral("edit"), folder(), QStringLiteral("LINEAS"), QString::number(recNo)});
        return other.finish();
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
    // Returns the documents found. exactEnd: each file ends right after its last record (a slot
    // given back by an apply whose cut failed may leave bytes past it, which no reader looks at).
    QStringList expectWholeDocuments(bool exactEnd = true)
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
            if (exactEnd) {
                EXPECT_EQ(bytes.size(), h.recordOffset(h.recordCount + 1) + 1)
                    << name.toStdString();
                EXPECT_EQ(bytes.back(), 0x1A) << name.toStdString();
            }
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

// A group whose records pass the bound in memory writes them to its journal before its commit:
// this process still reads them (by record number and by tag), no table file holds any of them
// before the commit, and a rollback leaves nothing of them.
TEST_F(WriteGroup, AGroupPastItsMemoryBoundSpillsToTheJournalAndReachesTheTableOnlyAtItsCommit)
{
    struct Bound {
        ~Bound() { db::journal::setSpillBytes(4 * 1024 * 1024); }
    } bound;
    db::journal::setSpillBytes(2000);
    const QString table = QStringLiteral("LINEAS.DBF");
    for (const bool commit : {false, true}) {
        const QString prefix = commit ? QStringLiteral("C") : QStringLiteral("R");
        Table lin;
        open(lin, QStringLiteral("LINEAS"));
        {
            db::WriteGroup group(folder());
            quint32 first = 0;
            for (int i = 1; i <= 200; ++i) {
                addClient(lin, prefix + QString::number(i), QStringLiteral("linea %1").arg(i));
                first = first == 0 ? lin.recNo() : first;
            }
            // The first record again, long after it was spilled: its later image is the one kept.
            lin.setRecNo(first);
            lin.edit();
            lin.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("cambiada"));
            lin.post();
            QStringList journals = QDir(folder()).entryList({QStringLiteral("QJ*.JNL")});
            ASSERT_EQ(journals.size(), 1);
            EXPECT_GT(QFileInfo(path(journals[0])).size(), 150 * lin.tableFile().recordLength());
            EXPECT_FALSE(readAll(path(table)).contains("linea"));
            lin.setIndexName(QStringLiteral("CODIGO"));
            ASSERT_TRUE(lin.findKey({prefix + QStringLiteral("150")}));
            EXPECT_EQ(lin.fieldByName(QStringLiteral("NOMBRE")).asString(),
                      QStringLiteral("linea 150"));
            ASSERT_TRUE(lin.findKey({prefix + QStringLiteral("1")}));
            EXPECT_EQ(lin.fieldByName(QStringLiteral("NOMBRE")).asString(),
                      QStringLiteral("cambiada"));
            lin.setIndexName(QString());
            if (commit)
                group.commit();
        }
        const QMap<QString, int> found = byCode(QStringLiteral("LINEAS"));
        EXPECT_EQ(found.size(), commit ? 200 : 0);
        for (auto it = found.begin(); it != found.end(); ++it)
            EXPECT_TRUE(it.key().startsWith(QLatin1Char('C')) && it.value() == 1)
                << it.key().toStdString();
        EXPECT_EQ(readAll(path(table)).contains("linea"), commit);
        EXPECT_EQ(lin.checkIndexes(), QStringList());
    }
    Table check;
    open(check, QStringLiteral("LINEAS"));
    check.setIndexName(QStringLiteral("CODIGO"));
    ASSERT_TRUE(check.findKey({QStringLiteral("C1")}));
    EXPECT_EQ(check.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("cambiada"));
    ASSERT_TRUE(check.findKey({QStringLiteral("C200")}));
    EXPECT_EQ(check.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("linea 200"));
}

// Records spilled long ago, records still in memory, and an edit of a spilled record made while
// the others wait in memory: each spill and the commit take every record held in memory, however
// far back it lies.
TEST_F(WriteGroup, AnEditOfASpilledRecordBesideRecordsStillInMemoryReachesTheTable)
{
    struct Bound {
        ~Bound() { db::journal::setSpillBytes(4 * 1024 * 1024); }
    } bound;
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    const qint64 length = lin.tableFile().recordLength();
    db::journal::setSpillBytes(10 * length); // a spill at every tenth record held
    db::WriteGroup group(folder());
    quint32 first = 0;
    for (int i = 1; i <= 25; ++i) { // 1-20 spilled, 21-25 held
        addClient(lin, QStringLiteral("M%1").arg(i), QStringLiteral("linea %1").arg(i));
        first = first == 0 ? lin.recNo() : first;
    }
    for (const int round : {1, 2}) { // held beside 21-25, then spilled with them (round 2)
        lin.setRecNo(first + quint32(round) - 1);
        lin.edit();
        lin.fieldByName(QStringLiteral("NOMBRE"))
            .setAsString(QStringLiteral("cambiada %1").arg(round));
        lin.post();
        for (int i = 0; round == 2 && i < 4; ++i)
            addClient(lin, QStringLiteral("N%1").arg(i), QStringLiteral("nueva"));
    }
    group.commit();
    // Both edits are in the table and, whole, in the journal, as a recovery after a failed apply
    // would need them.
    const QByteArray table = readAll(path(QStringLiteral("LINEAS.DBF")));
    const int headerLength = quint8(table[8]) | quint8(table[9]) << 8;
    const QStringList journals = QDir(folder()).entryList({QStringLiteral("QJ*.JNL")});
    ASSERT_EQ(journals.size(), 1);
    const QByteArray logged = readAll(path(journals[0]));
    for (const quint32 recNo : {first, first + 1}) {
        const QByteArray record = table.mid(headerLength + qint64(recNo - 1) * length, length);
        EXPECT_TRUE(record.contains("cambiada")) << recNo;
        EXPECT_TRUE(logged.contains(record)) << recNo;
    }
    Table check;
    open(check, QStringLiteral("LINEAS"));
    check.setIndexName(QStringLiteral("CODIGO"));
    for (const auto &[code, name] :
         {std::pair{"M1", "cambiada 1"}, std::pair{"M2", "cambiada 2"}, std::pair{"M3", "linea 3"},
          std::pair{"M25", "linea 25"}, std::pair{"N3", "nueva"}}) {
        ASSERT_TRUE(check.findKey({QString::fromLatin1(code)})) << code;
        EXPECT_EQ(check.fieldByName(QStringLiteral("NOMBRE")).asString(), QLatin1String(name))
            << code;
    }
    EXPECT_EQ(byCode(QStringLiteral("LINEAS")).size(), 29);
    EXPECT_EQ(check.checkIndexes(), QStringList());
}

// A commit writes its entries to the journal in pieces. A write of any piece (or the sync after
// them) that fails or is torn leaves no readable commit of the group and the tables as they were;
// a failure in the apply after the commit point is tried again. Every commit that returned is
// readable in the journal, frame after frame, and the next group after a failure lands whole.
TEST_F(WriteGroup, ACommitWhoseJournalPiecesFailAtAnyWriteIsWholeOrAbsent)
{
    struct Pieces {
        Pieces() { db::journal::setCommitPieceBytes(700); }
        ~Pieces() { db::journal::setCommitPieceBytes(1024 * 1024); }
    } pieces;
    Table keep;
    open(keep, QStringLiteral("STOCK")); // keeps this process's journal between the groups
    const auto commitsInJournal = [&] {
        const QStringList names = QDir(folder()).entryList({QStringLiteral("QJ*.JNL")});
        EXPECT_EQ(names.size(), 1);
        if (names.size() != 1)
            return -1;
        const QByteArray bytes = readAll(path(names[0]));
        db::jnl::FrameReader frames(bytes);
        int commits = 0;
        while (const auto payload = frames.next())
            commits += db::jnl::kindOf(*payload) == db::jnl::Kind::Commit;
        return commits;
    };
    QStringList committed;
    int piecesSeen = 0;
    for (const auto kind : {db::WriteFault::Kind::Fail, db::WriteFault::Kind::Torn}) {
        bool finished = false;
        for (int at = 0; at < 300 && !finished; ++at) {
            const QString code =
                QStringLiteral("%1%2")
                    .arg(QLatin1Char(kind == db::WriteFault::Kind::Fail ? 'F' : 'T'))
                    .arg(at);
            QMap<QString, QByteArray> before;
            for (const QString &name : kTables)
                before[name] = records(name);
            const QString journalBefore =
                QDir(folder()).entryList({QStringLiteral("QJ*.JNL")}).value(0);
            const qint64 sizeBefore =
                journalBefore.isEmpty() ? 0 : QFileInfo(path(journalBefore)).size();
            bool ok = false;
            {
                db::WriteGroup group(folder());
                writeDocument(code);
                db::WriteFault fault(at, kind, true);
                try {
                    group.commit();
                    ok = true;
                } catch (const db::EngineError &) {
                }
                finished = fault.failures() == 0;
            }
            // A failure in the apply is tried again; a cut of the slots given back that failed
            // leaves bytes past the last record.
            if (ok)
                committed << code;
            else
                for (const QString &name : kTables)
                    EXPECT_EQ(records(name), before[name]) << name.toStdString() << " at " << at;
            // Several pieces went to the journal for this document's commit.
            const QString journal = QDir(folder()).entryList({QStringLiteral("QJ*.JNL")}).value(0);
            if (ok && journal == journalBefore)
                piecesSeen =
                    qMax(piecesSeen, int((QFileInfo(path(journal)).size() - sizeBefore) / 700));
            EXPECT_EQ(commitsInJournal(), committed.size()) << code.toStdString();
            EXPECT_EQ(expectWholeDocuments(!ok || finished), committed) << code.toStdString();
            for (const QString &name : kTables)
                EXPECT_EQ(readAll(path(name + QStringLiteral(".DBF"))).at(14), '\0')
                    << name.toStdString() << " at " << at;
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(finished);
    }
    EXPECT_GE(piecesSeen, 3);
}

// A commit whose every write fails from some point on (the disk gone: the sync of the commit
// point and the write that would undo its commit entry too) tells its caller whether the group
// may be stored: when commitFailedAfterCommitPoint() says so, the journal completes it at the next
// opening, and storing it again would make a second document; otherwise it is absent.
TEST_F(WriteGroup, ACommitFailingFromAnyWriteOnTellsWhetherItsGroupIsStored)
{
    QStringList stored;
    bool finished = false;
    int afterCommitPoint = 0;
    for (int at = 0; at < 300 && !finished; ++at) {
        const QString code = QStringLiteral("G%1").arg(at);
        bool ok = false;
        bool mayBeStored = false;
        {
            db::WriteGroup group(folder());
            writeDocument(code);
            db::WriteFault fault(at);
            try {
                group.commit();
                ok = true;
            } catch (const db::EngineError &) {
                mayBeStored = db::commitFailedAfterCommitPoint();
            }
            finished = fault.failures() == 0;
        }
        afterCommitPoint += mayBeStored;
        // Opening the tables finishes or drops what the failed commit left.
        const QStringList now = expectWholeDocuments(false);
        if (ok || mayBeStored)
            stored << code;
        stored.sort(); // in the order of the codes, as read
        EXPECT_EQ(now, stored) << "at " << at;
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(afterCommitPoint, 2); // the commit point's sync and the apply
}

// After a commit the journal keeps zeros ahead of its entries, so the next commits write over
// bytes the file has (their sync carries no change of its length) until the room runs low; a
// reader of the journal ends its entries at the zeros and finds every commit.
TEST_F(WriteGroup, CommitsWriteIntoRoomTheJournalKeepsAheadOfItsEntries)
{
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    const auto journal = [&] {
        const QStringList names = QDir(folder()).entryList({QStringLiteral("QJ*.JNL")});
        EXPECT_EQ(names.size(), 1);
        return readAll(path(names.value(0)));
    };
    const auto store = [&](const QString &code) {
        db::WriteGroup group(folder());
        addClient(lin, code, QStringLiteral("linea"));
        group.commit();
    };
    store(QStringLiteral("R1"));
    const QByteArray first = journal();
    EXPECT_GE(first.size(), 1024 * 1024);
    for (int i = 2; i <= 20; ++i)
        store(QStringLiteral("R%1").arg(i));
    const QByteArray later = journal();
    EXPECT_EQ(later.size(), first.size());
    db::jnl::FrameReader frames(later);
    int commits = 0;
    qsizetype entries = db::jnl::kHeaderSize;
    while (const auto payload = frames.next()) {
        commits += db::jnl::kindOf(*payload) == db::jnl::Kind::Commit;
        entries += 12 + payload->size();
    }
    EXPECT_EQ(commits, 20);
    const QByteArray past = later.mid(entries);
    EXPECT_EQ(past.count('\0'), past.size()) << "only zeros past the entries";
    EXPECT_EQ(byCode(QStringLiteral("LINEAS")).size(), 20);
}

// A group names its folder through a link: moved to another directory, the link names that one for
// the next group (a group's folder is known again only while its name finds the same directory).
TEST_F(WriteGroup, AGroupThroughALinkMovedToAnotherFolderIsTheNewFolders)
{
    const QString link = QDir(folder()).filePath(QStringLiteral("datos"));
    Table tables[2];
    for (int i = 0; i < 2; ++i) {
        const QString sub = QDir(folder()).filePath(QStringLiteral("ab").mid(i, 1));
        ASSERT_TRUE(QDir().mkpath(sub));
        db::createTable(sub, clientLayout("LINEAS"));
        tables[i].setDatabaseName(sub);
        tables[i].setTableName(QStringLiteral("LINEAS"));
        tables[i].open();
    }
    const auto count = [](Table &t) {
        t.first();
        int n = 0;
        for (; !t.eof(); t.next())
            ++n;
        return n;
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(QStringLiteral("ab").mid(i, 1), link));
        {
            db::WriteGroup group(link);
            addClient(tables[i], QStringLiteral("R%1").arg(i));
        } // rolled back
        EXPECT_EQ(count(tables[i]), 0);
        {
            db::WriteGroup group(link);
            addClient(tables[i], QStringLiteral("C%1").arg(i));
            group.commit();
        }
        EXPECT_EQ(count(tables[i]), 1);
    }
}

// A group whose spilled records cannot be read back at its commit (the journal's disk fails) is
// rolled back whole: none of its records reach the table, then or with the next group.
TEST_F(WriteGroup, AGroupWhoseSpilledRecordsCannotBeReadAtItsCommitLeavesNothing)
{
    struct Bound {
        ~Bound() { db::journal::setSpillBytes(4 * 1024 * 1024); }
    } bound;
    db::journal::setSpillBytes(2000);
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    {
        db::WriteGroup group(folder());
        for (int i = 1; i <= 100; ++i)
            addClient(lin, QStringLiteral("S%1").arg(i), QStringLiteral("linea %1").arg(i));
        const QStringList journals = QDir(folder()).entryList({QStringLiteral("QJ*.JNL")});
        ASSERT_EQ(journals.size(), 1);
        ASSERT_EQ(::truncate(QFile::encodeName(path(journals[0])).constData(), 16), 0);
        EXPECT_THROW(group.commit(), db::EngineError);
    }
    {
        db::WriteGroup group(folder());
        addClient(lin, QStringLiteral("N1"), QStringLiteral("siguiente"));
        group.commit();
    }
    EXPECT_EQ(byCode(QStringLiteral("LINEAS")), (QMap<QString, int>{{QStringLiteral("N1"), 1}}));
    EXPECT_EQ(readAll(path(QStringLiteral("LINEAS.DBF"))).at(14), '\0');
    EXPECT_EQ(lin.checkIndexes(), QStringList());
}

TEST_F(WriteGroup, AnotherProcessSeesAGroupsRecordsOnlyAtItsCommit)
{
    Worker writer({QStringLiteral("holdgroup"), folder(), QStringLiteral("W1")});
    ASSERT_EQ(writer.line(), QStringLiteral("written"));
    // The group's posts are not in the files yet: a reader sees the slots it reserved as deleted
    // records and the stock as it was, in record order and in every tag ...
    Table cab, stockTable, byName;
    open(cab, QStringLiteral("CABECERA"));
    EXPECT_EQ(cab.recordCount(), 0u);
    EXPECT_EQ(cab.tableFile().recordCount(), 1u);
    open(byName, QStringLiteral("LINEAS"));
    byName.setIndexName(QStringLiteral("NOMBRE"));
    byName.first();
    EXPECT_TRUE(byName.eof());
    open(stockTable, QStringLiteral("STOCK"));
    EXPECT_EQ(stockTable.fieldByName(QStringLiteral("SALDO")).asFloat(), 0.0);
    // ... and every record the group wrote stays locked until it ends, appended ones too.
    EXPECT_TRUE(stockTable.isCurrentLocked());
    EXPECT_ENGINE_ERROR(stockTable.edit(), ErrorCode::RecordLocked);
    EXPECT_TRUE(cab.tableFile().isRecordLocked(1));
    EXPECT_EQ(writer.finish(), QString());
    // At the commit the whole document is there for the cursors already open.
    stockTable.refresh();
    EXPECT_EQ(stockTable.fieldByName(QStringLiteral("SALDO")).asFloat(), 1.0);
    EXPECT_EQ(cab.recordCount(), 1u);
    byName.first();
    EXPECT_EQ(byName.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("linea 1"));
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

TEST_F(WriteGroup, AGroupKilledBeforeItsCommitLeavesNothingOfItBesideAGroupThatCommits)
{
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    {
        db::WriteGroup group(folder());
        addClient(lin, QStringLiteral("M1"), QStringLiteral("propia"));
        Worker writer({QStringLiteral("holdgroup"), folder(), QStringLiteral("W1")});
        ASSERT_EQ(writer.line(), QStringLiteral("written")); // it wrote LINEAS too
        writer.kill();
        group.commit();
    }
    // Seen through the table still open here, with no new opener to clean up: nothing of the
    // dead group's document is in any table (its slots are deleted records) and no flag is set.
    EXPECT_EQ(byCode(QStringLiteral("LINEAS")), (QMap<QString, int>{{QStringLiteral("M1"), 1}}));
    EXPECT_TRUE(byCode(QStringLiteral("CABECERA")).isEmpty());
    EXPECT_TRUE(byCode(QStringLiteral("PLAZOS")).isEmpty());
    EXPECT_EQ(stock(), 0.0);
    for (const QString &name : kTables)
        EXPECT_EQ(readAll(path(name + QStringLiteral(".DBF"))).at(14), '\0') << name.toStdString();
    EXPECT_EQ(lin.checkIndexes(), QStringList());
}

// An opener finds the dead journals of the folder by their names in any letter case, among files
// and folders whose names only look alike, and removes a journal whose maker died before naming it.
TEST_F(WriteGroup, AnOpenerFindsDeadJournalsByNameInAnyCaseAndLeavesLookAlikesAlone)
{
    {
        Table lin;
        open(lin, QStringLiteral("LINEAS"));
        addClient(lin, QStringLiteral("L1"), QStringLiteral("primera"));
    }
    const QString table = QStringLiteral("LINEAS.DBF");
    QByteArray file = readAll(path(table));
    const auto le32 = [&](int at) {
        return quint32(quint8(file[at])) | quint32(quint8(file[at + 1])) << 8 |
               quint32(quint8(file[at + 2])) << 16 | quint32(quint8(file[at + 3])) << 24;
    };
    const int headerLength = quint8(file[8]) | quint8(file[9]) << 8;
    const int recordLength = quint8(file[10]) | quint8(file[11]) << 8;
    QByteArray changed = file.mid(headerLength, recordLength);
    const qsizetype nameAt = changed.indexOf("primera");
    ASSERT_GT(nameAt, 0);
    changed.replace(nameAt, 20, QByteArray("del muerto").leftJustified(20, ' '));
    const quint32 seq = le32(16) + 1;
    QByteArray after = file.left(32);
    for (int i = 0; i < 4; ++i)
        after[16 + i] = char((seq >> (8 * i)) & 0xFF);
    const quint64 nonce = 91;
    const quint64 group = 3;
    const quint32 incarnation = le32(24);
    writeAll(path(QStringLiteral("qj0000dead.jnl")),
             db::jnl::encodeHeader(nonce) +
                 db::jnl::frame(
                     nonce, db::jnl::HeaderState{group, table, incarnation, seq, after}.encode()) +
                 db::jnl::frame(
                     nonce, db::jnl::AfterImage{group, table, incarnation, 1, changed}.encode()) +
                 db::jnl::frame(nonce, db::jnl::CommitEntry{group}.encode()));
    writeAll(path(QStringLiteral("QJ00000001.NEW")), db::jnl::encodeHeader(92));
    const QStringList lookAlikes = {QStringLiteral("QJNOTAS.TXT"), QStringLiteral("XQJ1.JNL"),
                                    QStringLiteral("QJ.JN"), QStringLiteral("QJ1.JNL.BAK")};
    for (const QString &name : lookAlikes)
        writeAll(path(name), "no es un diario");
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("QJCARPETA.JNL")));

    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    lin.first();
    EXPECT_EQ(lin.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("del muerto"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("qj0000dead.jnl"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("QJ00000001.NEW"))));
    for (const QString &name : lookAlikes)
        EXPECT_EQ(readAll(path(name)), QByteArray("no es un diario")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("QJCARPETA.JNL"))).isDir());
}

// A process killed while it applies a committed group closes its files one by one: its table
// locks may be gone while its journal is still locked, so the journal looks live. The group is
// committed, so no other writer may change the table (record or slot) until the journal is dead
// and the group finished from it; then the writer's own change goes over the group's.
TEST_F(WriteGroup, AGroupCommittedByAWriterDyingInItsApplyIsFinishedBeforeAnyoneWritesTheTable)
{
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    addClient(lin, QStringLiteral("L1"), QStringLiteral("primera"));
    Table other;
    open(other, QStringLiteral("LINEAS"));
    const QString table = QStringLiteral("LINEAS.DBF");
    const auto le32 = [](const QByteArray &b, int at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
               quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
    };
    const auto putLe32 = [](QByteArray &b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // The dying writer reserved slot 2 (a deleted, blank record and the raised count), committed
    // a new NOMBRE for record 1 and the record for slot 2, and set byte 14 before it died.
    QByteArray file = readAll(path(table));
    const int headerLength = quint8(file[8]) | quint8(file[9]) << 8;
    const int recordLength = quint8(file[10]) | quint8(file[11]) << 8;
    QByteArray changed = file.mid(headerLength, recordLength);
    const QByteArray newName = QByteArray("del muerto").leftJustified(20, ' ');
    const qsizetype nameAt = changed.indexOf("primera");
    ASSERT_GT(nameAt, 0);
    changed.replace(nameAt, 20, newName.left(20));
    QByteArray appended = changed;
    appended.replace(changed.indexOf("L1"), 2, "L9");
    QByteArray blank(recordLength, ' ');
    blank[0] = '*';
    file.chop(1); // the end-of-file mark
    file += blank + QByteArray(1, '\x1a');
    putLe32(file, 4, 2);
    putLe32(file, 16, le32(file, 16) + 1);
    const quint32 seq = le32(file, 16) + 1;
    QByteArray after = file.left(32);
    putLe32(after, 16, seq);
    file[14] = 1;
    writeAll(path(table), file);
    const quint64 nonce = 77;
    const quint64 group = 5;
    const quint32 incarnation = le32(file, 24);
    const QByteArray journal =
        db::jnl::encodeHeader(nonce) +
        db::jnl::frame(nonce,
                       db::jnl::HeaderState{group, table, incarnation, seq, after}.encode()) +
        db::jnl::frame(nonce, db::jnl::AfterImage{group, table, incarnation, 1, changed}.encode()) +
        db::jnl::frame(nonce,
                       db::jnl::AfterImage{group, table, incarnation, 2, appended}.encode()) +
        db::jnl::frame(nonce, db::jnl::CommitEntry{group}.encode());
    const QString journalPath = path(QStringLiteral("QJ0000D1E5.JNL"));
    writeAll(journalPath, journal);
    auto holder = std::make_unique<db::File>(); // the journal lock of the dying process
    holder->open(journalPath, db::File::Mode::ReadWrite);
    ASSERT_TRUE(
        db::locking::tryLock(holder->handle(), 0, 1, db::locking::Kind::Exclusive, journalPath));
    // Another writer died earlier with slots reserved in the table: its journal, dead, is
    // recovered by the next writer, and that recovery must leave the dying writer's group alone.
    const quint64 otherNonce = 78;
    const QString deadPath = path(QStringLiteral("QJ0000DEAD.JNL"));
    writeAll(deadPath, db::jnl::encodeHeader(otherNonce) +
                           db::jnl::frame(otherNonce, db::jnl::ReserveEntry{table}.encode()));

    // While the dying process holds its journal, nobody writes the table nor reads it half-done:
    // each waits (here briefly) and is told it is locked.
    const int waitBefore = db::locking::writeWaitMs();
    db::locking::setWriteWaitMs(100);
    try {
        other.append();
        other.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("L2"));
        other.post();
        ADD_FAILURE() << "appended to a table whose committed group is not applied yet";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
    }
    try {
        other.cancel(); // the insert is dropped; reading the record again waits as well
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
    }
    EXPECT_EQ(other.state(), Table::State::Browse);
    try {
        other.setRecNo(1);
        other.edit();
        ADD_FAILURE() << "took a record of a committed group not applied yet";
        other.cancel();
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
    }
    try {
        Table reader;
        open(reader, QStringLiteral("LINEAS"));
        reader.setRecNo(1);
        ADD_FAILURE() << "read a table whose committed group is not applied yet";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
    }
    db::locking::setWriteWaitMs(waitBefore);

    holder.reset(); // dead now: the next writer finishes its group, then writes
    addClient(other, QStringLiteral("L2"), QStringLiteral("segunda"));
    EXPECT_FALSE(QFileInfo::exists(journalPath));
    EXPECT_FALSE(QFileInfo::exists(deadPath));
    other.setRecNo(1);
    EXPECT_EQ(other.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("del muerto"));
    other.edit();
    other.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("cambiada"));
    other.post();
    EXPECT_EQ(byCode(QStringLiteral("LINEAS")), (QMap<QString, int>{{QStringLiteral("L1"), 1},
                                                                    {QStringLiteral("L9"), 1},
                                                                    {QStringLiteral("L2"), 1}}));
    Table check;
    open(check, QStringLiteral("LINEAS"));
    check.setRecNo(1);
    EXPECT_EQ(check.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("cambiada"));
    EXPECT_EQ(readAll(path(table)).at(14), '\0');
    EXPECT_EQ(check.checkIndexes(), QStringList());
}

TEST_F(WriteGroup, ASlotReservedByAWriterKilledInItsGroupStaysADeletedRecordNotDamage)
{
    Table cab;
    open(cab, QStringLiteral("CABECERA"));
    Worker writer({QStringLiteral("holdgroup"), folder(), QStringLiteral("W1")});
    ASSERT_EQ(writer.line(), QStringLiteral("written"));
    db::TableFile &file = cab.tableFile();
    file.revalidate();
    ASSERT_EQ(file.recordCount(), 1u); // the group's header, not read yet
    writer.kill();
    // A third workstation opens the table: nothing of the dead group is to be undone.
    Worker opener({QStringLiteral("open"), folder(), QStringLiteral("CABECERA")});
    EXPECT_EQ(opener.finish(), QStringLiteral("ok"));
    file.revalidate();
    EXPECT_EQ(file.recordCount(), 1u);
    EXPECT_TRUE(file.isDeleted(1));
    EXPECT_EQ(cab.recordCount(), 0u);
    EXPECT_EQ(cab.checkIndexes(), QStringList());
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

// A writer killed at each file operation of its group while this process writes too (its journal
// live): the page cache holds every write the dead one made, so its committed group is finished
// from its journal, the index from the bytes the group logged, never built anew.
// A committer holding its first table while it waits for the next one, which another process's
// long commit holds (every write slow, as on a slow share), keeps the writers waiting for its
// first table waiting as long as that commit gets on: its own mark moves with the other's.
TEST_F(WriteGroup, ACommitWaitingBehindALongCommitKeepsTheWritersWaitingForItsTablesWaiting)
{
    namespace lk = db::locking;
    WriteWait writeWait;
    lk::setWriteWaitMs(500);
    qputenv("DBWORKER_WRITE_WAIT_MS", "500");
    qputenv("DBWORKER_JOURNAL_PIECE_BYTES", "256");
    const auto heldAt = [&](const QString &table) {
        db::File probe;
        probe.open(path(table + QStringLiteral(".DBF")), db::File::Mode::ReadWrite);
        for (int i = 0; i < 4000 && !lk::holderOf(probe.handle()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return lk::holderOf(probe.handle()).has_value();
    };
    Table cab;
    open(cab, QStringLiteral("CABECERA"));
    // A document (CABECERA, LINEAS, PLAZOS, STOCK) written, waiting for its commit; a long
    // commit to LINEAS under way.
    Worker document({QStringLiteral("holdgroup"), folder(), QStringLiteral("DOC")});
    ASSERT_EQ(document.line(), QStringLiteral("written"));
    Worker slow({QStringLiteral("slowcommit"), folder(), QStringLiteral("LINEAS"),
                 QStringLiteral("200"), QStringLiteral("30")});
    ASSERT_EQ(slow.line(), QStringLiteral("committing"));
    ASSERT_TRUE(heldAt(QStringLiteral("LINEAS")));
    // The document's commit takes CABECERA, then waits for LINEAS.
    document.tell();
    ASSERT_TRUE(heldAt(QStringLiteral("CABECERA")));
    QElapsedTimer clock;
    clock.start();
    EXPECT_NO_THROW(addClient(cab, QStringLiteral("OTRO")));
    EXPECT_GE(clock.elapsed(), 2 * 500);
    EXPECT_EQ(slow.finish(), QStringLiteral("committed"));
    EXPECT_EQ(document.finish(), QString());
    qunsetenv("DBWORKER_WRITE_WAIT_MS");
    qunsetenv("DBWORKER_JOURNAL_PIECE_BYTES");
    QStringList codes;
    for (cab.first(); !cab.eof(); cab.next())
        codes << cab.fieldByName(QStringLiteral("CODIGO")).asString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("DOC"), QStringLiteral("OTRO")}));
}

TEST_F(WriteGroup, AGroupKilledInItsApplyBesideALiveWriterHasItsIndexFinishedFromItsJournal)
{
    Table stockTable;
    open(stockTable, QStringLiteral("STOCK"));
    addClient(stockTable, QStringLiteral("VIVO")); // this process's journal, live while it is open
    const auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path(QStringLiteral("LINEAS.MDX"))).constData(), &st),
                  0);
        return st.st_ino;
    };
    const auto indexFile = inode();
    int finishedFromJournal = 0;
    bool finished = false;
    for (int at = 1; at < 200 && !finished; ++at) {
        const QString tag = QStringLiteral("V%1-").arg(at);
        Worker victim(
            {QStringLiteral("groups"), folder(), tag, QStringLiteral("1"), QString::number(at)});
        finished = victim.finish(true).contains(QStringLiteral("committed"));
        const bool flagged = readAll(path(QStringLiteral("LINEAS.DBF"))).at(14) != 0;
        const QStringList found = expectWholeDocuments();
        if (flagged && found.contains(tag + QStringLiteral("1")))
            ++finishedFromJournal;
        EXPECT_EQ(inode(), indexFile) << "killed at " << at;
        EXPECT_EQ(readAll(path(QStringLiteral("LINEAS.DBF"))).at(14), '\0') << "killed at " << at;
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(finishedFromJournal, 0);
}

// A writer killed at each file operation of a large append to LINEAS (its index splits blocks and
// grows) while this process holds a group of its own in the table; this process then opens another
// table, which finishes the dead writer's group. The index of this process's group is made again
// only over the finished index, never over the half-written one, and both groups stay whole.
TEST_F(WriteGroup, ARecoveryBesideALiveGroupMakesItsIndexAgainOnlyOverTheFinishedIndex)
{
    bool finished = false;
    int committed = 0;
    for (int at = 1; at < 300 && !finished; ++at) {
        const QString mine = QStringLiteral("M%1").arg(at);
        const QString theirs = QStringLiteral("B%1").arg(at);
        db::WriteGroup group(folder());
        {
            Table lin;
            open(lin, QStringLiteral("LINEAS"));
            addClient(lin, mine, QStringLiteral("linea propia"));
        }
        Worker victim({QStringLiteral("batch"), folder(), QStringLiteral("LINEAS"), theirs,
                       QStringLiteral("40"), QString::number(at)});
        finished = victim.finish(true).contains(QStringLiteral("committed"));
        try {
            Table cab; // opening it finishes the dead writer's group
            open(cab, QStringLiteral("CABECERA"));
            group.commit();
        } catch (const db::EngineError &e) {
            ADD_FAILURE() << "killed at " << at << ": " << e.message().toStdString();
            return;
        }
        const auto lines = byCode(QStringLiteral("LINEAS"));
        EXPECT_EQ(lines.value(mine), 1) << "killed at " << at;
        EXPECT_TRUE(lines.value(theirs) == 0 || lines.value(theirs) == 40) << "killed at " << at;
        committed += lines.value(theirs) == 40;
        Table check;
        open(check, QStringLiteral("LINEAS"));
        EXPECT_EQ(check.checkIndexes(), QStringList()) << "killed at " << at;
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(committed, 1);
}

// Another process commits a large group to LINEAS while this process has it open, and an applier
// dies there with byte 14 set, its journal held by a recoverer. A group of this process meets the
// flag at its reservation and is refused (the recovery is busy), and rolled back. The recoverer
// then rolls the dead group back, which clears the flag and leaves the counter as it was. The next
// group's reservation finds the counter where the refused one saw it, yet the index this process
// knows is from before the large group: it is made again over the current index, never walked as
// it was.
TEST_F(WriteGroup, AReservationAfterARefusedOneMakesTheGroupsIndexAgainOverTheCurrentIndex)
{
    WriteWait writeWait;
    db::locking::setWriteWaitMs(300);
    const auto batch = [&](const QString &code, int n) {
        Worker writer({QStringLiteral("batch"), folder(), QStringLiteral("LINEAS"), code,
                       QString::number(n), QStringLiteral("0")});
        ASSERT_TRUE(writer.finish().contains(QStringLiteral("committed")));
    };
    batch(QStringLiteral("ANTES"), 10000); // an index several levels deep
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    // Another process's group: blocks at the index's end split, new blocks past the ones this
    // process knows of.
    batch(QStringLiteral("OTRO"), 3000);

    // An applier died with its flag set; a recoverer holds its journal.
    const QString deadPath = path(QStringLiteral("QJ0000DEAD.JNL"));
    writeAll(deadPath, db::jnl::encodeHeader(91));
    auto recoverer = std::make_unique<db::File>();
    recoverer->open(deadPath, db::File::Mode::ReadWrite);
    ASSERT_TRUE(
        db::locking::tryLock(recoverer->handle(), 0, 2, db::locking::Kind::Exclusive, deadPath));
    const auto setFlag = [&](char on) {
        QFile f(path(QStringLiteral("LINEAS.DBF")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(14));
        ASSERT_EQ(f.write(&on, 1), 1);
    };
    setFlag(1);
    try {
        db::WriteGroup refused(folder());
        addClient(lin, QStringLiteral("OTRO"), QStringLiteral("linea propia"));
        ADD_FAILURE() << "reserved a slot while a dead applier's group was unresolved";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked) << e.message().toStdString();
    }
    try {
        lin.cancel();
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked) << e.message().toStdString();
    }
    // The recoverer rolls the dead group back: the flag goes, the counter stays.
    setFlag(0);
    recoverer.reset();
    ASSERT_TRUE(QFile::remove(deadPath));

    try {
        db::WriteGroup group(folder());
        addClient(lin, QStringLiteral("OTRO"), QStringLiteral("linea propia"));
        group.commit();
    } catch (const db::EngineError &e) {
        FAIL() << e.message().toStdString();
    }
    EXPECT_EQ(byCode(QStringLiteral("LINEAS")).value(QStringLiteral("OTRO")), 3001);
    Table check;
    open(check, QStringLiteral("LINEAS"));
    EXPECT_EQ(check.checkIndexes(), QStringList());
}

// One document's group ended by a kill -9 or a power cut at each file operation in turn, from its
// first reserved slot through its commit, apply and the checkpoint when it closes its tables;
// each time another process opens the tables next and finds the document whole or absent, and
// every document committed before it whole.
TEST_F(WriteGroup, AGroupEndedAtEachStepOfItsCommitApplyOrCheckpointIsWholeOrAbsent)
{
    struct Way {
        const char *name;
        bool powerCut;
        bool spill; // the group writes its records to the journal as it goes, a few at a time
        bool pieces = false; // the commit writes its entries to the journal in several pieces
    };
    for (const Way way :
         {Way{"kill", false, false}, Way{"powercut", true, false},
          Way{"kill with spills", false, true}, Way{"powercut with spills", true, true},
          Way{"kill with the commit in pieces", false, false, true},
          Way{"powercut with the commit in pieces", true, false, true}}) {
        struct Env {
            const char *name;
            Env(const char *n, bool on, const char *value) : name(n)
            {
                if (on)
                    qputenv(name, value);
            }
            ~Env() { qunsetenv(name); }
        } spill("DBWORKER_SPILL_BYTES", way.spill, "200"),
            pieces("DBWORKER_JOURNAL_PIECE_BYTES", way.pieces, "700");
        QStringList committed;
        bool finished = false;
        for (int at = 1; at < 400 && !finished; ++at) {
            // Six characters at most (CODIGO), and a way may go past 100 steps: one letter each.
            const char letter = way.pieces     ? (way.powerCut ? 'Q' : 'R')
                                : way.spill    ? (way.powerCut ? 'T' : 'S')
                                : way.powerCut ? 'P'
                                               : 'K';
            const QString tag = QStringLiteral("%1%2-").arg(QLatin1Char(letter)).arg(at);
            QStringList args = {QLatin1String(way.powerCut ? "powercut" : "groups"), folder(), tag,
                                QStringLiteral("1"), QString::number(at)};
            if (way.powerCut)
                args << QString::number(at * 7919);
            Worker victim(args);
            const QString out = victim.finish(true);
            finished = out.contains(QStringLiteral("committed"));
            if (finished)
                committed << tag + QStringLiteral("1");
            Worker opener({QStringLiteral("open"), folder(), QStringLiteral("LINEAS")});
            EXPECT_EQ(opener.finish(), QStringLiteral("ok")) << way.name << " at " << at;
            const QStringList found = expectWholeDocuments();
            for (const QString &code : committed)
                EXPECT_TRUE(found.contains(code))
                    << way.name << " at " << at << " lost " << code.toStdString();
            for (const QString &code : found)
                if (!committed.contains(code))
                    committed << code; // ended after its commit point: whole
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(finished) << way.name << ": the group never ran to its end";
    }
}

// A group of 20 appends reserves its slots in batches (1, 2, 4, 8, then the 5 it still needs of
// 16); killed or cut off at each file operation in turn, from its first reservation to
// its commit, it leaves all its records or none, every other slot a deleted blank record, the
// tags sound, and the next group appends after whatever it left.
TEST_F(WriteGroup, AGroupOfAppendsEndedAtEachStepOfItsBatchReservationsIsWholeOrAbsent)
{
    for (const bool powerCut : {false, true}) {
        bool finished = false;
        for (int at = 1; at < 200 && !finished; ++at) {
            const QString code =
                QStringLiteral("%1%2").arg(QLatin1Char(powerCut ? 'P' : 'K')).arg(at);
            QStringList args = {QStringLiteral("batch"),  folder(),
                                QStringLiteral("LINEAS"), code,
                                QStringLiteral("20"),     QString::number(at)};
            if (powerCut)
                args << QString::number(at * 7919);
            Worker victim(args);
            finished = victim.finish(true).contains(QStringLiteral("committed"));
            Worker opener({QStringLiteral("open"), folder(), QStringLiteral("LINEAS")});
            EXPECT_EQ(opener.finish(), QStringLiteral("ok")) << code.toStdString();
            const int found = byCode(QStringLiteral("LINEAS")).value(code);
            if (finished)
                EXPECT_EQ(found, 20) << code.toStdString();
            else
                EXPECT_TRUE(found == 0 || found == 20) << code.toStdString() << ": " << found;
            Table lin;
            open(lin, QStringLiteral("LINEAS"));
            EXPECT_EQ(lin.checkIndexes(), QStringList()) << code.toStdString();
            db::TableFile &file = lin.tableFile();
            const QByteArray blank(file.recordLength() - 1, ' ');
            for (quint32 r = 1; r <= file.recordCount(); ++r) {
                const char *bytes = file.record(r);
                if (bytes[0] == '*')
                    EXPECT_EQ(QByteArray(bytes + 1, blank.size()), blank)
                        << code.toStdString() << " record " << r;
                else
                    EXPECT_EQ(bytes[0], ' ') << code.toStdString() << " record " << r;
            }
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(finished) << (powerCut ? "power cut" : "kill");
    }
    // The table still takes a whole group after all of them.
    const auto before = byCode(QStringLiteral("LINEAS"));
    Worker last({QStringLiteral("batch"), folder(), QStringLiteral("LINEAS"), QStringLiteral("FIN"),
                 QStringLiteral("20"), QStringLiteral("0")});
    EXPECT_EQ(last.finish(), QStringLiteral("committed FIN"));
    auto after = byCode(QStringLiteral("LINEAS"));
    EXPECT_EQ(after.take(QStringLiteral("FIN")), 20);
    EXPECT_EQ(after, before);
}

// Another process appends while our group holds reserved slots: its record lands after our batch,
// our next batch after its record; the slot our group did not take stays a deleted record (it is
// no longer the table's last), and a group that rolls back leaves the other process's record whole.
TEST_F(WriteGroup, AnotherProcessAppendingBetweenTwoBatchesKeepsItsRecordAndOursStayOurs)
{
    for (const bool commit : {true, false}) {
        const QString ours = commit ? QStringLiteral("NUES") : QStringLiteral("ROLL");
        const QString prefix = commit ? QStringLiteral("OTRO") : QStringLiteral("OTRR");
        const QString theirs = prefix + QStringLiteral("1");
        Table lin;
        open(lin, QStringLiteral("LINEAS"));
        const quint32 start = lin.tableFile().recordCount();
        {
            db::WriteGroup group(folder());
            for (int i = 1; i <= 2; ++i) // batches of 1 and 2 slots: one slot left
                addClient(lin, ours, QStringLiteral("antes %1").arg(i));
            Worker other({QStringLiteral("append"), folder(), QStringLiteral("LINEAS"),
                          QStringLiteral("1"), prefix});
            other.finish();
            EXPECT_EQ(lin.tableFile().recordCount(), start + 3); // it did not see theirs yet
            for (int i = 1; i <= 5; ++i) // the slot left, then a batch of 4 after their record
                addClient(lin, ours, QStringLiteral("despues %1").arg(i));
            EXPECT_EQ(lin.recNo(), start + 8);
            EXPECT_EQ(byCode(QStringLiteral("LINEAS")).value(theirs), 1);
            if (commit)
                group.commit();
        }
        const auto counts = byCode(QStringLiteral("LINEAS"));
        EXPECT_EQ(counts.value(theirs), 1);
        EXPECT_EQ(counts.value(ours), commit ? 7 : 0);
        Table check;
        open(check, QStringLiteral("LINEAS"));
        EXPECT_EQ(check.checkIndexes(), QStringList());
        check.setRecNo(start + 4);
        EXPECT_EQ(check.fieldByName(QStringLiteral("CODIGO")).asString(), theirs);
        // Our trailing slot of the batch of 4 was taken; the table ends with our last record, or,
        // rolled back, with theirs (the slots after it given back).
        EXPECT_EQ(check.tableFile().recordCount(), commit ? start + 8 : start + 4);
    }
}

// A group's first batch of slots is eight times as many as this process's last group took in the
// table (at most 64), then each batch twice the last; the slots a group leaves stay reserved for
// the next groups, up to eight groups like it (the rest go back), and closing the table gives back
// those still at its end.
TEST_F(WriteGroup, SlotsAGroupLeavesServeTheNextGroupsUntilTheTableCloses)
{
    struct Case {
        int appends;
        std::vector<int> aheadAfterEach; // blank slots past the live records after each post
        int aheadAfterCommit;
    };
    const std::vector<Case> cases = {
        {5, {0, 1, 0, 3, 2}, 2}, // nothing before: 1, 2, 4; the two left are kept
        {5, {1, 0, 39, 38, 37}, 37}, // the two kept, then 8 x 5
        {2, {36, 35}, 16}, // smaller: 8 x 2 kept, the rest go back
        {70, {}, 58}, // doubling past the 16 kept: 16, 32, 64
        {1, {57}, 8},
    };
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    db::TableFile &file = lin.tableFile();
    quint32 live = 0;
    int n = 0;
    for (const Case &c : cases) {
        const QString code = QStringLiteral("G%1").arg(++n);
        db::WriteGroup group(folder());
        for (int i = 0; i < c.appends; ++i) {
            addClient(lin, code, QStringLiteral("linea %1").arg(i));
            ++live;
            if (size_t(i) < c.aheadAfterEach.size()) {
                EXPECT_EQ(int(file.recordCount() - live), c.aheadAfterEach[size_t(i)])
                    << code.toStdString() << " append " << i + 1;
            }
        }
        group.commit();
        EXPECT_EQ(int(file.recordCount() - live), c.aheadAfterCommit) << code.toStdString();
        EXPECT_EQ(byCode(QStringLiteral("LINEAS")).value(code), c.appends) << code.toStdString();
    }
    EXPECT_EQ(lin.checkIndexes(), QStringList());
    lin.close();
    Table again;
    open(again, QStringLiteral("LINEAS"));
    EXPECT_EQ(again.tableFile().recordCount(), live);
    EXPECT_EQ(readAll(path(QStringLiteral("LINEAS.DBF"))).size(),
              again.tableFile().header().recordOffset(live + 1) + 1);
}

// Other processes append while our group keeps index changes: the group's own later posts see
// their change without making the group's index changes again, but the group's cursor, reading
// through the tag, finds their records and ours, and the commit leaves every tag sound.
TEST_F(WriteGroup, AGroupsCursorReadsTheTagWithAnotherProcessesRecordsAddedMidGroup)
{
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    {
        db::WriteGroup group(folder());
        for (int round = 1; round <= 3; ++round) {
            addClient(lin, QStringLiteral("G%1A").arg(round));
            Worker other({QStringLiteral("append"), folder(), QStringLiteral("LINEAS"),
                          QStringLiteral("2"), QStringLiteral("X%1").arg(round)});
            other.finish();
            for (int i = 1; i <= 3; ++i) // reservations that see the other process's records
                addClient(lin, QStringLiteral("G%1B%2").arg(round).arg(i));
            lin.setIndexName(QStringLiteral("CODIGO"));
            for (const QString &code :
                 {QStringLiteral("X%1%2").arg(round).arg(1),
                  QStringLiteral("X%1%2").arg(round).arg(2), QStringLiteral("G%1A").arg(round),
                  QStringLiteral("G%1B3").arg(round)}) {
                ASSERT_TRUE(lin.findKey({code})) << code.toStdString();
                EXPECT_EQ(lin.fieldByName(QStringLiteral("CODIGO")).asString(), code);
            }
            quint32 seen = 0;
            for (lin.first(); !lin.eof(); lin.next())
                ++seen;
            EXPECT_EQ(seen, quint32(round * 6));
            lin.setIndexName(QString());
        }
        group.commit();
    }
    const auto counts = byCode(QStringLiteral("LINEAS"));
    EXPECT_EQ(counts.size(), 18);
    Table check;
    open(check, QStringLiteral("LINEAS"));
    EXPECT_EQ(check.checkIndexes(), QStringList());
    check.setIndexName(QStringLiteral("CODIGO"));
    ASSERT_TRUE(check.findKey({QStringLiteral("G2B2")}));
    ASSERT_TRUE(check.findKey({QStringLiteral("X32")}));
}

// Inside a group the index refuses a rewrite of a record the group has written already. The
// group's index changes are made again without the write under the table's write lock, and the
// write made over them. When that lock is another process's, the post fails and the record stays
// as the group had it (by record number and by tag); otherwise the post stands. Either way the
// group's later appends do not take the record's bytes, and the commit stores it as the cursor
// last read it, with every tag sound.
TEST_F(WriteGroup, ARewriteTheIndexRefusesInsideAGroupIsMadeAgainOrLeavesTheRecordAsItWas)
{
    class RefuseOnce : public db::RecordObserver {
    public:
        bool armed = false;
        void afterWrite(db::TableFile &, quint32, QByteArrayView, QByteArrayView) override
        {
            if (std::exchange(armed, false))
                throw db::EngineError(ErrorCode::KeyViolation, QStringLiteral("Clave repetida."));
        }
    };
    WriteWait writeWait;
    Table lin;
    open(lin, QStringLiteral("LINEAS"));
    RefuseOnce refuser;
    lin.tableFile().addObserver(&refuser); // after the index: it has taken the write when refused
    struct Remove {
        db::TableFile &file;
        db::RecordObserver &observer;
        ~Remove() { file.removeObserver(&observer); }
    } remove{lin.tableFile(), refuser};
    // The record by number and by each tag; gone is the key and name it no longer has.
    const auto expectRecord = [](Table &t, quint32 recNo, const QString &code, const QString &name,
                                 const QString &goneCode, const QString &goneName) {
        t.setIndexName(QString());
        t.setRecNo(recNo);
        EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString().toStdString(),
                  code.toStdString());
        EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString().toStdString(),
                  name.toStdString());
        t.setIndexName(QStringLiteral("CODIGO"));
        EXPECT_TRUE(t.findKey({code}) && t.recNo() == recNo) << code.toStdString();
        EXPECT_FALSE(t.findKey({goneCode})) << goneCode.toStdString();
        t.setIndexName(QStringLiteral("NOMBRE"));
        EXPECT_TRUE(t.findKey({name}) && t.recNo() == recNo) << name.toStdString();
        EXPECT_FALSE(t.findKey({goneName})) << goneName.toStdString();
        t.setIndexName(QString());
    };
    const struct {
        bool lockTaken; // the table's write lock is another process's when the index refuses
        const char *code; // of the record; the rewrite gives it code + "X"
    } cases[] = {{true, "R"}, {false, "S"}};
    QMap<QString, int> expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lockTaken ? "write lock taken" : "write lock free");
        const QString first = QString::fromLatin1(c.code);
        const QString second = first + QLatin1Char('X');
        const QString firstName = first + QStringLiteral(" primera");
        const QString secondName = first + QStringLiteral(" segunda");
        addClient(lin, first, QStringLiteral("antes"));
        const quint32 recNo = lin.recNo();
        {
            db::WriteGroup group(folder());
            lin.setRecNo(recNo);
            lin.edit();
            lin.fieldByName(QStringLiteral("NOMBRE")).setAsString(firstName);
            lin.post();
            {
                db::File other; // another holder of the write lock: an open file of its own
                if (c.lockTaken) {
                    other.open(path(QStringLiteral("LINEAS.DBF")), db::File::Mode::ReadWrite);
                    ASSERT_TRUE(db::locking::tryLock(other.handle(), db::locking::kWriteByte, 1,
                                                     db::locking::Kind::Exclusive, other.path()));
                    db::locking::setWriteWaitMs(50);
                }
                lin.setRecNo(recNo);
                lin.edit();
                lin.fieldByName(QStringLiteral("CODIGO")).setAsString(second);
                lin.fieldByName(QStringLiteral("NOMBRE")).setAsString(secondName);
                refuser.armed = true;
                if (c.lockTaken)
                    EXPECT_ENGINE_ERROR(lin.post(), ErrorCode::RecordLocked);
                else
                    EXPECT_NO_THROW(lin.post());
                EXPECT_FALSE(refuser.armed);
            }
            db::locking::setWriteWaitMs(writeWait.ms);
            if (c.lockTaken)
                lin.cancel();
            const QString code = c.lockTaken ? first : second;
            const QString name = c.lockTaken ? firstName : secondName;
            const QString goneCode = c.lockTaken ? second : first;
            const QString goneName = c.lockTaken ? secondName : firstName;
            expectRecord(lin, recNo, code, name, goneCode, goneName);
            for (int i = 1; i <= 3; ++i)
                addClient(lin, first + QString::number(i), QStringLiteral("nueva"));
            expectRecord(lin, recNo, code, name, goneCode, goneName);
            group.commit();
            Table check;
            open(check, QStringLiteral("LINEAS"));
            expectRecord(check, recNo, code, name, goneCode, goneName);
            expected[code] = 1;
            for (int i = 1; i <= 3; ++i)
                expected[first + QString::number(i)] = 1;
            EXPECT_EQ(byCode(QStringLiteral("LINEAS")), expected);
            EXPECT_EQ(check.checkIndexes(), QStringList());
        }
    }
}

} // namespace

// A group that changes many scattered records of one table holds them all with one lock once no
// other process holds any: other processes find every existing record locked until it ends (and
// can still append), cursors of this process edit freely, and the records cursors of this process
// were editing stay locked after it; with another process holding a record, the group goes on
// record by record and that record stays the other's.
TEST_F(WriteGroup, AGroupChangingManyRecordsHoldsTheTableOnceAndGivesBackOnlyWhatItTook)
{
    constexpr quint32 kRecords = 1500;
    {
        db::WriteGroup group(folder());
        Table lin;
        open(lin, QStringLiteral("LINEAS"));
        for (quint32 i = 1; i <= kRecords; ++i)
            addClient(lin, QStringLiteral("L%1").arg(i), QStringLiteral("antes"));
        group.commit();
    }
    const QString locked = QString::number(ErrorCode::RecordLocked);
    const auto changeEven = [&](Table &lin, quint32 from, quint32 to, const QString &name) {
        for (quint32 r = to; r >= from; r -= 2) { // scattered, from the end
            lin.setRecNo(r);
            lin.edit();
            lin.fieldByName(QStringLiteral("NOMBRE")).setAsString(name);
            lin.post();
        }
    };

    // 1. Nobody else holds a record: the group takes the whole table.
    {
        Table mine, lin;
        open(mine, QStringLiteral("LINEAS"));
        mine.setRecNo(1301); // edited by this process before the group and kept after it
        mine.edit();
        db::WriteGroup group(folder());
        open(lin, QStringLiteral("LINEAS"));
        changeEven(lin, 2, 1200, QStringLiteral("remesa"));
        EXPECT_EQ(editByOther(1500), locked); // never touched by the group
        EXPECT_EQ(editByOther(2), locked);
        EXPECT_FALSE(lin.tableFile().isRecordLocked(1499));
        EXPECT_TRUE(lin.tableFile().isRecordLocked(1200));
        Worker appender({QStringLiteral("append"), folder(), QStringLiteral("LINEAS"),
                         QStringLiteral("1"), QStringLiteral("OTRO")});
        EXPECT_EQ(appender.finish(), QString());
        EXPECT_EQ(appender.exitCode(), 0);
        Table other; // another cursor of this process edits an untouched record inside the group
        open(other, QStringLiteral("LINEAS"));
        other.setRecNo(1499);
        EXPECT_NO_THROW(other.edit());
        other.cancel();
        group.commit();
        EXPECT_EQ(editByOther(1500), QStringLiteral("ok"));
        EXPECT_EQ(editByOther(2), QStringLiteral("ok"));
        EXPECT_EQ(editByOther(1301), locked); // still this process's cursor's
        mine.cancel();
        EXPECT_EQ(editByOther(1301), QStringLiteral("ok"));
    }
    Table check;
    open(check, QStringLiteral("LINEAS"));
    EXPECT_EQ(check.recordCount(), kRecords + 1);
    for (quint32 r = 1; r <= 1300; ++r) {
        check.setRecNo(r);
        ASSERT_EQ(check.fieldByName(QStringLiteral("NOMBRE")).asString(),
                  r % 2 == 0 && r <= 1200 ? QStringLiteral("remesa") : QStringLiteral("antes"))
            << r;
    }

    // 2. Another process holds a record: the group goes record by record around it.
    Worker holder(
        {QStringLiteral("hold"), folder(), QStringLiteral("LINEAS"), QStringLiteral("1400")});
    ASSERT_EQ(holder.line(), QStringLiteral("held"));
    {
        db::WriteGroup group(folder());
        Table lin;
        open(lin, QStringLiteral("LINEAS"));
        changeEven(lin, 2, 1200, QStringLiteral("segunda"));
        EXPECT_EQ(editByOther(1500), QStringLiteral("ok"));
        EXPECT_EQ(editByOther(600), locked);
        lin.setRecNo(1400);
        EXPECT_ENGINE_ERROR(lin.edit(), ErrorCode::RecordLocked);
        group.commit();
    }
    EXPECT_EQ(holder.finish(), QString());
    check.refresh();
    check.setRecNo(600);
    EXPECT_EQ(check.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("segunda"));
}

// A commit lets its write lock go in one release with the group's first records when nothing this
// process keeps lies below them: a record a cursor of this process still edits, below the group's
// records or between them, stays locked to other processes after the commit, while the group's
// records and the table's write lock are theirs at once.
TEST_F(WriteGroup, ACommitLetsItsLocksGoButTheRecordsCursorsOfThisProcessStillEdit)
{
    {
        db::WriteGroup group(folder());
        Table lin;
        open(lin, QStringLiteral("LINEAS"));
        for (int i = 1; i <= 20; ++i)
            addClient(lin, QStringLiteral("L%1").arg(i));
        group.commit();
    }
    const QString locked = QString::number(ErrorCode::RecordLocked);
    const QString ok = QStringLiteral("ok");

    enum class Kept { Nothing, BelowTheGroup, OneOfTheGroups };
    for (const Kept kept : {Kept::Nothing, Kept::BelowTheGroup, Kept::OneOfTheGroups}) {
        SCOPED_TRACE(int(kept));
        Table mine;
        open(mine, QStringLiteral("LINEAS"));
        db::WriteGroup group(folder());
        Table lin;
        open(lin, QStringLiteral("LINEAS"));
        quint32 first = 0;
        for (int i = 0; i < 3; ++i) {
            addClient(lin, QStringLiteral("G%1").arg(i));
            if (i == 0)
                first = lin.recNo();
        }
        const quint32 edited = kept == Kept::Nothing         ? 0
                               : kept == Kept::BelowTheGroup ? 5
                                                             : first + 1;
        if (edited != 0) {
            mine.refresh();
            mine.setRecNo(edited);
            mine.edit();
        }
        group.commit();

        for (quint32 r = first; r <= first + 2; ++r)
            EXPECT_EQ(editByOther(r), r == edited ? locked : ok) << r;
        if (kept == Kept::BelowTheGroup) {
            EXPECT_EQ(editByOther(edited), locked);
        }
        Worker appender({QStringLiteral("append"), folder(), QStringLiteral("LINEAS"),
                         QStringLiteral("1"), QStringLiteral("OTRO")});
        EXPECT_EQ(appender.finish(), QString()); // the write lock is free
        EXPECT_EQ(appender.exitCode(), 0);
        if (edited != 0) {
            mine.cancel();
            EXPECT_EQ(editByOther(edited), ok);
        }
    }
}
