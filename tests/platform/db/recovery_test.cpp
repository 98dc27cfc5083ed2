// Recovery beside other processes: an index another process rebuilt (after a dead writer, or on
// demand) is read right by the cursors that had it open, a rollback gives back only what its group
// wrote, a recovery killed at any step is finished by the next, and a group that rolls back leaves
// nothing of itself behind (records, journal, cursors ready to post).
#include "dbtest.h"

#include "platform/db/file.h"
#include "platform/db/journal.h"
#include "platform/db/journalcodec.h"
#include "platform/db/locking.h"
#include "platform/db/tablefile.h"
#include "worker.h"

#include <QDir>
#include <QMap>
#include <QtEndian>

#include <chrono>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace dbtest;
namespace ErrorCode = db::ErrorCode;
using db::Table;
using db::WriteFault;
using db::WriteGroup;

namespace {

class WriteGroupRecovery : public DbTest {
protected:
    // CLIENTE in sub (the test's folder when empty) with tags CODIGO and NOMBRE and rows records
    // whose NOMBRE order differs from their CODIGO order.
    void makeTable(int rows, const QString &sub = QString())
    {
        db::TableLayout layout = clientLayout();
        layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                          {QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), false, false}};
        db::createTable(sub.isEmpty() ? folder() : sub, layout);
        Table t;
        open(t, sub);
        WriteGroup group(sub.isEmpty() ? folder() : sub);
        for (int i = 1; i <= rows; ++i)
            addClient(t, QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')),
                      QStringLiteral("nombre %1").arg(i * 7919 % rows, 5, 10, QLatin1Char('0')));
        group.commit();
    }
    void open(Table &t, const QString &sub = QString())
    {
        t.setDatabaseName(sub.isEmpty() ? folder() : sub);
        t.setTableName(QStringLiteral("CLIENTE"));
        t.open();
    }
    // CODIGO of every record in the cursor's order.
    static QStringList walk(Table &t)
    {
        QStringList codes;
        for (t.first(); !t.eof(); t.next())
            codes << t.fieldByName(QStringLiteral("CODIGO")).asString();
        return codes;
    }
    static void copyFolder(const QString &from, const QString &to)
    {
        QDir(to).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(to));
        for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
            writeAll(QDir(to).filePath(name), readAll(QDir(from).filePath(name)));
    }
    // How many records a fresh cursor walks in NOMBRE order.
    qsizetype walkByName(const QString &sub)
    {
        Table t;
        open(t, sub);
        t.setIndexName(QStringLiteral("NOMBRE"));
        return walk(t).size();
    }
    // The 20 records of the table and the dead writer's 10, walked through the index, which
    // the check finds sound.
    void expectTheGroupWhole(const QString &sub, const std::string &where)
    {
        try {
            EXPECT_EQ(walkByName(sub), 30) << where;
            Table t;
            open(t, sub);
            EXPECT_EQ(t.checkIndexes(), QStringList()) << where;
        } catch (const db::EngineError &e) {
            ADD_FAILURE() << where << ": " << e.message().toStdString();
        }
    }
    // A copy of pristine (a table of 20 records) in dead, where a writer appending 10 records as
    // one group died at its earliest point after its commit point: a recovery brings the group.
    void killWriterInItsApply(const QString &pristine, const QString &dead)
    {
        bool found = false;
        for (int killAt = 1; killAt < 200 && !found; ++killAt) {
            copyFolder(pristine, dead);
            Worker writer({QStringLiteral("batch"), dead, QStringLiteral("CLIENTE"),
                           QStringLiteral("X"), QStringLiteral("10"), QString::number(killAt)});
            ASSERT_FALSE(writer.finish(true).startsWith(QStringLiteral("committed")))
                << "the writer ran to its end before its apply was caught";
            const QString probe = path(QStringLiteral("probe"));
            copyFolder(dead, probe);
            found = walkByName(probe) == 30;
            QDir(probe).removeRecursively();
        }
        ASSERT_TRUE(found);
    }
    // Runs a recovery of sub killed at file operation killAt, beside another process's live
    // journal (so the recovery writes the index bytes the group logged instead of building the
    // index anew). True when it ran to its end.
    bool recoverBesideALiveJournal(const QString &sub, int killAt)
    {
        const QString live = QDir(sub).filePath(QStringLiteral("QJ00000LIVE.JNL"));
        writeAll(live, db::jnl::encodeHeader(7));
        db::File liveJournal;
        liveJournal.open(live, db::File::Mode::ReadWrite);
        EXPECT_TRUE(
            db::locking::tryLock(liveJournal.handle(), 0, 1, db::locking::Kind::Exclusive, live));
        Worker recoverer(
            {QStringLiteral("recover"), sub, QStringLiteral("CLIENTE"), QString::number(killAt)});
        return recoverer.finish(true) == QStringLiteral("ok");
    }
    QStringList journals(const QString &sub = QString()) const
    {
        return QDir(sub.isEmpty() ? folder() : sub)
            .entryList({QStringLiteral("QJ*")}, QDir::Files | QDir::Hidden);
    }
    // What a cursor that had the index open before another process rebuilt it must still do
    // right on its second tag: walk, seek and post; and a fresh process finds the index sound.
    void expectSoundOnTheSecondTag(Table &reader, const QStringList &before,
                                   const QString &sub = QString())
    {
        ASSERT_EQ(reader.indexName(), QStringLiteral("NOMBRE"));
        EXPECT_EQ(walk(reader), before);
        const QString wanted = before.value(before.size() / 2);
        Table byCode;
        open(byCode, sub);
        byCode.setIndexName(QStringLiteral("CODIGO"));
        ASSERT_TRUE(byCode.findKey({wanted}));
        const QString name = byCode.fieldByName(QStringLiteral("NOMBRE")).asString();
        ASSERT_TRUE(reader.findKey({name}));
        EXPECT_EQ(reader.fieldByName(QStringLiteral("CODIGO")).asString(), wanted);
        reader.edit();
        reader.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("aaa primero"));
        reader.post();
        reader.first();
        EXPECT_EQ(reader.fieldByName(QStringLiteral("CODIGO")).asString(), wanted);
        EXPECT_EQ(reader.checkIndexes(), QStringList());
        Worker check(
            {QStringLiteral("check"), sub.isEmpty() ? folder() : sub, QStringLiteral("CLIENTE")});
        EXPECT_EQ(check.finish(), QStringLiteral("ok"));
    }
};

TEST_F(WriteGroupRecovery,
       ACursorOpenWhileAnotherProcessRollsBackADeadWriterReadsAndWritesItsSecondTagRight)
{
    makeTable(1000);
    Table reader;
    open(reader);
    reader.setIndexName(QStringLiteral("NOMBRE"));
    const QStringList before = walk(reader);
    ASSERT_EQ(before.size(), 1000);
    {
        Worker writer({QStringLiteral("groupwrite"), folder(), QStringLiteral("CLIENTE"),
                       QStringLiteral("W"), QStringLiteral("60")});
        ASSERT_EQ(writer.line(), QStringLiteral("written"));
        writer.kill();
    }
    // A third workstation opens the table and rolls the dead writer back, building the index anew.
    Worker opener({QStringLiteral("open"), folder(), QStringLiteral("CLIENTE")});
    ASSERT_EQ(opener.finish(), QStringLiteral("ok"));
    expectSoundOnTheSecondTag(reader, before);
}

TEST_F(WriteGroupRecovery,
       ACursorOpenWhileAnotherProcessRegeneratesTheIndexReadsAndWritesItsSecondTagRight)
{
    makeTable(1000);
    Table reader;
    open(reader);
    reader.setIndexName(QStringLiteral("NOMBRE"));
    const QStringList before = walk(reader);
    Worker regenerate({QStringLiteral("regenerate"), folder(), QStringLiteral("CLIENTE")});
    ASSERT_EQ(regenerate.finish(), QStringLiteral("ok"));
    expectSoundOnTheSecondTag(reader, before);
}

// On NFS, renaming the new index over an old one the client has open is two requests (the old
// file moved aside, then the rename): a builder killed between them leaves no index at its name,
// only the new one, whole, under its ready name. A cursor that had the old index open and a fresh
// opener both put it in place and go on; a file still being built (".qi-") is never taken for it.
TEST_F(WriteGroupRecovery, AnIndexLeftReadyBesideAMissingOneIsPutInPlaceButAHalfBuiltOneNever)
{
    makeTable(300);
    Table reader;
    open(reader);
    reader.setIndexName(QStringLiteral("NOMBRE"));
    const QStringList before = walk(reader);
    const QDir dir(folder());
    Worker regenerate({QStringLiteral("regenerate"), folder(), QStringLiteral("CLIENTE")});
    ASSERT_EQ(regenerate.finish(), QStringLiteral("ok"));
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("CLIENTE.MDX")),
                              dir.filePath(QStringLiteral(".qr-CLIENTE.MDX"))));
    expectSoundOnTheSecondTag(reader, before);
    reader.close();
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("CLIENTE.DBF"), QStringLiteral("CLIENTE.MDX")}));

    struct Case {
        const char *leftAs;
        bool putInPlace;
    };
    for (const Case &c : {Case{".qr-", true}, Case{".qi-", false}}) {
        const QString sub = path(QLatin1String(c.leftAs) + QStringLiteral("caso"));
        ASSERT_TRUE(QDir().mkpath(sub));
        makeTable(300, sub);
        ASSERT_TRUE(QFile::rename(
            QDir(sub).filePath(QStringLiteral("CLIENTE.MDX")),
            QDir(sub).filePath(QLatin1String(c.leftAs) + QStringLiteral("CLIENTE.MDX"))));
        Table fresh;
        if (!c.putInPlace) {
            EXPECT_ENGINE_ERROR(open(fresh, sub), db::ErrorCode::IndexOutOfDate);
            continue;
        }
        open(fresh, sub);
        fresh.setIndexName(QStringLiteral("NOMBRE"));
        EXPECT_EQ(walk(fresh), before) << c.leftAs;
        EXPECT_EQ(fresh.checkIndexes(), QStringList()) << c.leftAs;
        EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("CLIENTE.DBF"), QStringLiteral("CLIENTE.MDX")}));
    }
}

// A group's append refused because the slot's lock is held (here by another open file, as a live
// rollback that had just cut that slot would hold it) is no part of the group: another process
// then stores its own record there, and the group's rollback leaves that record alone.
TEST_F(WriteGroupRecovery, AnAppendRefusedWithRecordLockedIsNotUndoneOverAnotherProcessesRecord)
{
    makeTable(1);
    Table t;
    open(t);
    const int other =
        ::open(QFile::encodeName(path(QStringLiteral("CLIENTE.DBF"))).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    {
        WriteGroup group(folder());
        ASSERT_TRUE(db::locking::tryLock(other, db::locking::kRecordBase + 2, 1,
                                         db::locking::Kind::Exclusive, folder()));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("MIO"));
        EXPECT_ENGINE_ERROR(t.post(), ErrorCode::RecordLocked);
        db::locking::unlock(other, db::locking::kRecordBase + 2, 1);
        Worker appender({QStringLiteral("append"), folder(), QStringLiteral("CLIENTE"),
                         QStringLiteral("1"), QStringLiteral("OTRO")});
        EXPECT_EQ(appender.finish(), QString());
        group.rollback();
    }
    ::close(other);
    Table fresh;
    open(fresh);
    EXPECT_EQ(walk(fresh), (QStringList{QStringLiteral("C0001"), QStringLiteral("OTRO1")}));
    EXPECT_EQ(fresh.checkIndexes(), QStringList());
}

// A group's rollback that fails (full disk) at one of its file operations, each in turn: the journal
// it gives up is rolled back before any other process appends to its tables, so the record another
// process stores next in the group's slot is never taken for the group's.
TEST_F(WriteGroupRecovery, ARollbackFailingAtAnyFileOperationNeverTakesAnotherProcessesLaterRecord)
{
    const QString pristine = path(QStringLiteral("pristine"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    makeTable(1, pristine);
    const QByteArray dbf = readAll(QDir(pristine).filePath(QStringLiteral("CLIENTE.DBF")));
    const QByteArray mdx = readAll(QDir(pristine).filePath(QStringLiteral("CLIENTE.MDX")));
    bool clean = false;
    for (int okBefore = 0; okBefore < 200 && !clean; ++okBefore) {
        const QString sub = path(QStringLiteral("f%1").arg(okBefore));
        ASSERT_TRUE(QDir().mkpath(sub));
        writeAll(QDir(sub).filePath(QStringLiteral("CLIENTE.DBF")), dbf);
        writeAll(QDir(sub).filePath(QStringLiteral("CLIENTE.MDX")), mdx);
        Table t;
        open(t, sub);
        // Another workstation that has the table open already (an opener would roll back what it
        // finds before anything else).
        Worker appender({QStringLiteral("appendlater"), sub, QStringLiteral("CLIENTE"),
                         QStringLiteral("OTRO")});
        ASSERT_EQ(appender.line(), QStringLiteral("open"));
        {
            WriteGroup group(sub);
            addClient(t, QStringLiteral("MIO"));
            WriteFault fault(okBefore, WriteFault::Kind::Fail, true);
            try {
                group.rollback();
            } catch (const db::EngineError &) {
            }
            clean = fault.failures() == 0;
        }
        EXPECT_EQ(appender.finish(), QString()) << "failing at " << okBefore;
        Worker opener({QStringLiteral("open"), sub, QStringLiteral("CLIENTE")});
        EXPECT_EQ(opener.finish(), QStringLiteral("ok")) << "failing at " << okBefore;
        Table fresh;
        open(fresh, sub);
        EXPECT_EQ(walk(fresh), (QStringList{QStringLiteral("C0001"), QStringLiteral("OTRO1")}))
            << "failing at " << okBefore;
        EXPECT_EQ(fresh.checkIndexes(), QStringList()) << "failing at " << okBefore;
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(clean);
}

// Each run kills the process at work one file operation later, until it runs to its end: a process
// rolling back a dead writer's group, or one regenerating the index. Each time a cursor that had
// the table open all along, then a fresh process, must find the table as it was before and its
// index sound; the cursor finishes a rollback the dead process left half-done.
TEST_F(WriteGroupRecovery,
       ARecoveryOrRegenerationKilledAtAnyFileOperationLeavesEveryProcessASoundIndex)
{
    const QString pristine = path(QStringLiteral("pristine"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    makeTable(150, pristine);
    QStringList before;
    {
        Table t;
        open(t, pristine);
        t.setIndexName(QStringLiteral("NOMBRE"));
        before = walk(t);
    }
    const QByteArray dbf = readAll(QDir(pristine).filePath(QStringLiteral("CLIENTE.DBF")));
    const QByteArray mdx = readAll(QDir(pristine).filePath(QStringLiteral("CLIENTE.MDX")));
    struct Case {
        const char *command;
        bool afterDeadWriter;
    };
    for (const Case &c : {Case{"recover", true}, Case{"regenerate", false}}) {
        bool finished = false;
        int runs = 0;
        for (int killAt = 0; killAt < 1000 && !finished; ++killAt, ++runs) {
            const QString sub =
                path(QStringLiteral("%1-%2").arg(QLatin1String(c.command)).arg(killAt));
            const std::string where =
                std::string(c.command) + " killed at " + std::to_string(killAt);
            ASSERT_TRUE(QDir().mkpath(sub));
            writeAll(QDir(sub).filePath(QStringLiteral("CLIENTE.DBF")), dbf);
            writeAll(QDir(sub).filePath(QStringLiteral("CLIENTE.MDX")), mdx);
            try {
                Table reader;
                open(reader, sub);
                reader.setIndexName(QStringLiteral("NOMBRE"));
                ASSERT_EQ(walk(reader), before);
                if (c.afterDeadWriter) {
                    Worker writer({QStringLiteral("groupwrite"), sub, QStringLiteral("CLIENTE"),
                                   QStringLiteral("W"), QStringLiteral("10")});
                    ASSERT_EQ(writer.line(), QStringLiteral("written"));
                    writer.kill();
                }
                Worker worker({QLatin1String(c.command), sub, QStringLiteral("CLIENTE"),
                               QString::number(killAt)});
                finished = worker.finish(true) == QStringLiteral("ok");
                EXPECT_EQ(walk(reader), before) << where;
                reader.setRecNo(1);
                reader.edit();
                reader.fieldByName(QStringLiteral("NOMBRE"))
                    .setAsString(QStringLiteral("zzz último"));
                reader.post();
                reader.last();
                EXPECT_EQ(reader.fieldByName(QStringLiteral("CODIGO")).asString(),
                          QStringLiteral("C0001"))
                    << where;
                EXPECT_EQ(reader.checkIndexes(), QStringList()) << where;
            } catch (const db::EngineError &e) {
                ADD_FAILURE() << where << ": " << e.message().toStdString();
            }
            Worker check({QStringLiteral("check"), sub, QStringLiteral("CLIENTE")});
            EXPECT_EQ(check.finish(), QStringLiteral("ok")) << where;
            if (HasFailure())
                return;
            QDir(sub).removeRecursively();
        }
        EXPECT_TRUE(finished) << c.command << " never ran to its end in " << runs << " runs";
    }
}

// A writer killed in the middle of its apply (its tables' write locks already gone) may for a
// moment still hold its journal, as a dying process closes its files one by one. Each run kills
// the writer one file operation later and holds its journal meanwhile: a reader then waits for the
// recovery (RecordLocked when it does not come in time) or reads the table as it was or with the
// group whole, never an index half-written (a tag's new root past the pages the header counts);
// once the journal is dead, every process finds the group whole or absent and the index sound.
TEST_F(WriteGroupRecovery, AReaderNeverReadsTheIndexOfAnApplyKilledWhileItsJournalStillLooksLive)
{
    const QString pristine = path(QStringLiteral("pristine"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    makeTable(20, pristine); // NOMBRE's root is a leaf the group's 10 appends split
    const QByteArray dbf = readAll(QDir(pristine).filePath(QStringLiteral("CLIENTE.DBF")));
    const QByteArray mdx = readAll(QDir(pristine).filePath(QStringLiteral("CLIENTE.MDX")));
    QStringList before;
    for (int i = 1; i <= 20; ++i)
        before << QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
    QStringList after = before;
    for (int i = 1; i <= 10; ++i)
        after << QStringLiteral("X");
    const auto sortedWalk = [&](Table &t) {
        t.setIndexName(QStringLiteral("NOMBRE"));
        QStringList codes = walk(t);
        codes.sort();
        return codes;
    };
    const int waitBefore = db::locking::writeWaitMs();
    bool finished = false;
    int runs = 0;
    for (int killAt = 1; killAt < 1000 && !finished; ++killAt, ++runs) {
        const QString sub = path(QStringLiteral("apply-%1").arg(killAt));
        const std::string where = "writer killed at " + std::to_string(killAt);
        ASSERT_TRUE(QDir().mkpath(sub));
        writeAll(QDir(sub).filePath(QStringLiteral("CLIENTE.DBF")), dbf);
        writeAll(QDir(sub).filePath(QStringLiteral("CLIENTE.MDX")), mdx);
        {
            Worker writer({QStringLiteral("batch"), sub, QStringLiteral("CLIENTE"),
                           QStringLiteral("X"), QStringLiteral("10"), QString::number(killAt)});
            finished = writer.finish(true).startsWith(QStringLiteral("committed"));
        }
        // The dead writer's journal, held as its dying process would still hold it.
        int held = -1;
        const QStringList left =
            QDir(sub).entryList({QStringLiteral("QJ*.JNL")}, QDir::Files | QDir::Hidden);
        if (!left.isEmpty()) {
            held = ::open(QFile::encodeName(QDir(sub).filePath(left.first())).constData(), O_RDWR);
            ASSERT_GE(held, 0) << where;
            ASSERT_TRUE(db::locking::tryLock(held, 0, 1, db::locking::Kind::Exclusive, sub));
        }
        db::locking::setWriteWaitMs(200);
        try {
            Table reader;
            open(reader, sub);
            const QStringList seen = sortedWalk(reader);
            EXPECT_TRUE(seen == before || seen == after) << where << ": " << seen.size();
        } catch (const db::EngineError &e) {
            EXPECT_EQ(e.code(), ErrorCode::RecordLocked)
                << where << ": " << e.message().toStdString();
        }
        db::locking::setWriteWaitMs(waitBefore);
        if (held >= 0)
            ::close(held); // the writer's process is gone now
        try {
            Table t;
            open(t, sub);
            const QStringList seen = sortedWalk(t);
            EXPECT_TRUE(seen == before || seen == after) << where << ": " << seen.size();
            if (finished) {
                EXPECT_EQ(seen, after) << where;
            }
            EXPECT_EQ(t.checkIndexes(), QStringList()) << where;
        } catch (const db::EngineError &e) {
            ADD_FAILURE() << where << ": " << e.message().toStdString();
        }
        if (HasFailure())
            return;
        QDir(sub).removeRecursively();
    }
    EXPECT_TRUE(finished) << "the writer never ran to its end in " << runs << " runs";
}

// A writer killed in its apply before any index block reached the file leaves its recoverer the
// whole index to write again, past the file's end where the group split blocks. Each run kills that
// recovery one file operation later: the index's header must never count pages its file does not
// have (what an apply killed at any point leaves too), and the next recovery finishes the group.
TEST_F(WriteGroupRecovery, ARecoveryKilledWhileItWritesTheIndexAgainLeavesNoPageUncounted)
{
    const QString pristine = path(QStringLiteral("pristine"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    makeTable(20, pristine); // NOMBRE's root is a leaf the group's 10 appends split
    const auto counted = [](const QString &folder) {
        const QByteArray bytes = readAll(QDir(folder).filePath(QStringLiteral("CLIENTE.MDX")));
        const qint64 pages = qFromLittleEndian<quint32>(bytes.constData() + 32);
        return std::pair{pages * 512, qint64(bytes.size())};
    };
    const QString dead = path(QStringLiteral("dead"));
    ASSERT_NO_FATAL_FAILURE(killWriterInItsApply(pristine, dead));
    ASSERT_GT(counted(dead).first, 0);
    bool finished = false;
    for (int killAt = 1; killAt < 1000 && !finished; ++killAt) {
        const QString sub = path(QStringLiteral("recover-%1").arg(killAt));
        const std::string where = "recovery killed at " + std::to_string(killAt);
        copyFolder(dead, sub);
        finished = recoverBesideALiveJournal(sub, killAt);
        const auto [pages, size] = counted(sub);
        EXPECT_LE(pages, size) << where;
        expectTheGroupWhole(sub, where);
        if (HasFailure())
            return;
        QDir(sub).removeRecursively();
    }
    EXPECT_TRUE(finished);
}

// A recovery killed after it wrote the table's counter, before the index is right, leaves the dead
// writer's journal for the next. While another process recovers that journal, a process
// recovering another dead journal that names the table leaves the table as it is: were it to
// raise the counter, the half-written group would look applied for good.
TEST_F(WriteGroupRecovery, AGroupAKilledRecoveryLeftHalfWrittenIsNotTakenForAppliedByAnother)
{
    const QString pristine = path(QStringLiteral("pristine"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    makeTable(20, pristine);
    const auto header = [](const QString &folder) {
        return readAll(QDir(folder).filePath(QStringLiteral("CLIENTE.DBF"))).left(32);
    };
    const auto counter = [](const QByteArray &h) {
        return qFromLittleEndian<quint32>(h.constData() + 16);
    };
    const QString dead = path(QStringLiteral("dead"));
    ASSERT_NO_FATAL_FAILURE(killWriterInItsApply(pristine, dead));
    const quint32 groupSeq = counter(header(dead)) + 1; // the counter the group's apply writes
    const QStringList writerJournal =
        QDir(dead).entryList({QStringLiteral("QJ*.JNL")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(writerJournal.size(), 1);
    bool finished = false;
    int halfWritten = 0;
    for (int killAt = 1; killAt < 1000 && !finished; ++killAt) {
        const QString sub = path(QStringLiteral("recover-%1").arg(killAt));
        const std::string where = "recovery killed at " + std::to_string(killAt);
        copyFolder(dead, sub);
        finished = recoverBesideALiveJournal(sub, killAt);
        const QByteArray left = header(sub);
        if (finished || left[14] == 0 || counter(left) != groupSeq) {
            QDir(sub).removeRecursively();
            continue;
        }
        ++halfWritten;
        // Another dead journal naming the table (its process reserved slots there), and the
        // writer's journal held as a process recovering it holds it (byte 1, then byte 0).
        const QString other = QDir(sub).filePath(QStringLiteral("QJ00000DEAD.JNL"));
        writeAll(other, db::jnl::encodeHeader(9) +
                            db::jnl::frame(
                                9, db::jnl::ReserveEntry{QStringLiteral("CLIENTE.DBF")}.encode()));
        const QString writer = QDir(sub).filePath(writerJournal.first());
        const int held = ::open(QFile::encodeName(writer).constData(), O_RDWR);
        ASSERT_GE(held, 0) << where;
        ASSERT_TRUE(db::locking::tryLock(held, 1, 1, db::locking::Kind::Exclusive, writer));
        ASSERT_TRUE(db::locking::tryLock(held, 0, 1, db::locking::Kind::Exclusive, writer));
        bool busy = false;
        db::recoverFolder(sub, &busy);
        EXPECT_TRUE(busy) << where;
        EXPECT_FALSE(QFileInfo::exists(other)) << where;
        // Flag and counter as the killed recovery left them, and the durable mark below the group.
        const QByteArray now = header(sub);
        EXPECT_EQ(now[14], left[14]) << where;
        EXPECT_EQ(counter(now), groupSeq) << where;
        EXPECT_LT(qFromLittleEndian<quint32>(now.constData() + 20), groupSeq) << where;
        ::close(held); // that recoverer is gone too
        expectTheGroupWhole(sub, where);
        if (HasFailure())
            return;
        QDir(sub).removeRecursively();
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(halfWritten, 0);
}

// A dead writer's group left unapplied is finished by whoever recovers its journal, even while
// another process recovers another journal whose last group on the table is the one the counter
// stands at (applied whole before the writer's).
TEST_F(WriteGroupRecovery, ADeadWritersGroupIsFinishedBesideAJournalAnotherProcessRecovers)
{
    const QString pristine = path(QStringLiteral("pristine"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    makeTable(20, pristine);
    const QString dead = path(QStringLiteral("dead"));
    ASSERT_NO_FATAL_FAILURE(killWriterInItsApply(pristine, dead));
    const QByteArray header = readAll(QDir(dead).filePath(QStringLiteral("CLIENTE.DBF"))).left(32);
    ASSERT_NE(header[14], 0);
    // The other journal: a group on the table whose sequence number is the counter.
    db::jnl::HeaderState state;
    state.group = 1;
    state.table = QStringLiteral("CLIENTE.DBF");
    state.incarnation = qFromLittleEndian<quint32>(header.constData() + 24);
    state.seq = qFromLittleEndian<quint32>(header.constData() + 16);
    state.prefix = header;
    state.prefix[14] = 0;
    const QString other = QDir(dead).filePath(QStringLiteral("QJ00000BUSY.JNL"));
    writeAll(other, db::jnl::encodeHeader(9) + db::jnl::frame(9, state.encode()) +
                        db::jnl::frame(9, db::jnl::CommitEntry{1}.encode()));
    const int held = ::open(QFile::encodeName(other).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(db::locking::tryLock(held, 1, 1, db::locking::Kind::Exclusive, other));
    ASSERT_TRUE(db::locking::tryLock(held, 0, 1, db::locking::Kind::Exclusive, other));
    bool busy = false;
    db::recoverFolder(dead, &busy);
    EXPECT_TRUE(busy);
    EXPECT_EQ(journals(dead), QStringList{QStringLiteral("QJ00000BUSY.JNL")});
    ::close(held); // its recoverer is gone too
    expectTheGroupWhole(dead, "after the recovery");
}

// A writer killed at each file operation of its group's commit, and its table then opened where
// this process may not write: a read-only table file (and index), a read-only folder. Not a byte
// of the folder changes. Header byte 14 left set is no reason to write: the open reads the table
// as it was when no journal holds a group it may lack (the writer died before its commit point),
// reports the table otherwise, and never reads an index half-written; the next opener that may
// write finishes the group.
TEST_F(WriteGroupRecovery, AReadOnlyOpenNeverWritesAndReportsAGroupItCannotFinish)
{
    const QString pristine = path(QStringLiteral("pristine"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    makeTable(20, pristine);
    const QByteArray dbf = readAll(QDir(pristine).filePath(QStringLiteral("CLIENTE.DBF")));
    const QByteArray mdx = readAll(QDir(pristine).filePath(QStringLiteral("CLIENTE.MDX")));
    QStringList before;
    for (int i = 1; i <= 20; ++i)
        before << QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
    QStringList after = before;
    for (int i = 1; i <= 10; ++i)
        after << QStringLiteral("X");
    const auto contents = [](const QString &folder) {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, readAll(QDir(folder).filePath(name)));
        return files;
    };
    const auto sortedWalk = [&](Table &t) {
        t.setIndexName(QStringLiteral("NOMBRE"));
        QStringList codes = walk(t);
        codes.sort();
        return codes;
    };
    int read = 0, reported = 0;
    bool finished = false;
    for (int killAt = 1; killAt < 1000 && !finished; ++killAt) {
        const QString sub = path(QStringLiteral("apply-%1").arg(killAt));
        ASSERT_TRUE(QDir().mkpath(sub));
        writeAll(QDir(sub).filePath(QStringLiteral("CLIENTE.DBF")), dbf);
        writeAll(QDir(sub).filePath(QStringLiteral("CLIENTE.MDX")), mdx);
        {
            Worker writer({QStringLiteral("batch"), sub, QStringLiteral("CLIENTE"),
                           QStringLiteral("X"), QStringLiteral("10"), QString::number(killAt)});
            finished = writer.finish(true).startsWith(QStringLiteral("committed"));
        }
        if (readAll(QDir(sub).filePath(QStringLiteral("CLIENTE.DBF"))).at(14) == 0) {
            QDir(sub).removeRecursively();
            continue;
        }
        const QStringList tableFiles = {QStringLiteral("CLIENTE.DBF"),
                                        QStringLiteral("CLIENTE.MDX")};
        for (const char *readOnly : {"file", "folder"}) {
            const std::string where =
                "writer killed at " + std::to_string(killAt) + ", read-only " + readOnly;
            const bool wholeFolder = qstrcmp(readOnly, "folder") == 0;
            const auto setWritable = [&](bool writable) {
                const QFileDevice::Permissions r = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
                const QFileDevice::Permissions w =
                    writable ? QFileDevice::WriteOwner : QFileDevice::Permissions();
                if (wholeFolder)
                    QFile::setPermissions(sub, r | w | QFileDevice::ExeOwner);
                else
                    for (const QString &f : tableFiles)
                        QFile::setPermissions(QDir(sub).filePath(f), r | w);
            };
            const auto was = contents(sub);
            setWritable(false);
            try {
                Table t;
                t.setReadOnly(true);
                open(t, sub);
                EXPECT_EQ(sortedWalk(t), before) << where;
                ++read;
            } catch (const db::EngineError &e) {
                EXPECT_EQ(e.code(), ErrorCode::TableReadOnly)
                    << where << ": " << e.message().toStdString();
                ++reported;
            }
            setWritable(true);
            EXPECT_EQ(contents(sub), was) << where;
        }
        try {
            Table t;
            open(t, sub);
            const QStringList seen = sortedWalk(t);
            EXPECT_TRUE(seen == before || seen == after) << killAt << ": " << seen.size();
            EXPECT_EQ(t.checkIndexes(), QStringList()) << killAt;
        } catch (const db::EngineError &e) {
            ADD_FAILURE() << killAt << ": " << e.message().toStdString();
        }
        EXPECT_EQ(readAll(QDir(sub).filePath(QStringLiteral("CLIENTE.DBF"))).at(14), 0) << killAt;
        if (HasFailure())
            return;
        QDir(sub).removeRecursively();
    }
    EXPECT_TRUE(finished);
    // Both kinds of state were met: a flag with no group behind it, and a group left to finish.
    EXPECT_GT(read, 0);
    EXPECT_GT(reported, 0);
}

// The post's index upkeep fails after the record's bytes went out (the index is damaged where the
// new key goes): the rollback of the post takes the record back whole.
TEST_F(WriteGroupRecovery, AnAppendWhoseIndexUpkeepFailsLeavesTheTableAsItWasAndNoJournal)
{
    makeTable(5);
    const QString dbfPath = path(QStringLiteral("CLIENTE.DBF"));
    const QString mdxPath = path(QStringLiteral("CLIENTE.MDX"));
    {
        QByteArray mdx = readAll(mdxPath);
        const auto rd32 = [&](qint64 at) {
            return quint32(quint8(mdx[at])) | quint32(quint8(mdx[at + 1])) << 8 |
                   quint32(quint8(mdx[at + 2])) << 16 | quint32(quint8(mdx[at + 3])) << 24;
        };
        const quint32 tagHeader = rd32(544);
        const quint32 root = rd32(qint64(tagHeader) * 512);
        mdx[qint64(root) * 512] = char(0xFF); // an entry count no block can hold
        mdx[qint64(root) * 512 + 1] = char(0xFF);
        writeAll(mdxPath, mdx);
    }
    const QByteArray before = readAll(dbfPath);
    {
        Table t;
        open(t);
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("NUEVO"));
        EXPECT_ENGINE_ERROR(t.post(), ErrorCode::IndexCorrupt);
        EXPECT_EQ(t.state(), Table::State::Insert);
        EXPECT_EQ(t.tableFile().recordCount(), 5u);
        const QByteArray after = readAll(dbfPath);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.mid(32), before.mid(32)); // the records and the field list
        EXPECT_EQ(after.mid(4, 4), before.mid(4, 4)); // the count
    }
    EXPECT_EQ(journals(), QStringList());
    Table t;
    open(t);
    EXPECT_EQ(t.recordCount(), 5u);
}

TEST_F(WriteGroupRecovery, AGroupThatRollsBackCancelsTheChangesItsCursorsHadNotPosted)
{
    makeTable(3);
    const QByteArray before = readAll(path(QStringLiteral("CLIENTE.DBF"))).mid(32);
    Table inserting, editing;
    open(inserting);
    open(editing);
    {
        WriteGroup group(folder());
        addClient(inserting, QStringLiteral("G1"));
        inserting.append();
        inserting.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("G2"));
        {
            WriteFault fault(0, WriteFault::Kind::Fail, true);
            EXPECT_ENGINE_ERROR(inserting.post(), ErrorCode::WriteError);
        }
        EXPECT_EQ(inserting.state(), Table::State::Insert);
        editing.setRecNo(2);
        editing.edit();
        editing.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("cambiado"));
        group.rollback();
        EXPECT_EQ(inserting.state(), Table::State::Browse);
        EXPECT_EQ(editing.state(), Table::State::Browse);
    }
    // Moving no longer posts anything outside the group.
    inserting.first();
    editing.next();
    EXPECT_EQ(readAll(path(QStringLiteral("CLIENTE.DBF"))).mid(32), before);
    editing.setRecNo(2);
    EXPECT_NO_THROW(editing.edit()); // its lock went with the change
    editing.cancel();
    EXPECT_EQ(walk(inserting).size(), 3);
}

// A writer killed on NFS may leave a request on the wire that reaches the server after its locks
// are gone: here its record reached the file and the header counting it comes late. The header
// byte it set before its first write tells the next holder of the lock, which waits for the late
// request and appends after that record instead of over it; its own write clears the byte.
TEST_F(WriteGroupRecovery, AChangeLeftHalfWayByAWriterKilledOnNfsIsWaitedForBeforeTheNextWrite)
{
    Table t;
    db::TableLayout layout;
    layout.name = QStringLiteral("NOTAS");
    layout.fields = {C("CODIGO", 6)};
    openNew(t, layout);
    const auto add = [&](const char *code) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(code));
        t.post();
    };
    add("A");
    add("B");
    t.close();
    const QString file = path(QStringLiteral("NOTAS.DBF"));
    QByteArray bytes = readAll(file);
    const int headerLength = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(bytes.constData() + 10);
    ASSERT_EQ(bytes.size(), headerLength + 2 * recordLength + 1);
    // The dead writer's record and end mark in the file, its mark in byte 13, the count still 2.
    QByteArray record(recordLength, ' ');
    record[1] = 'C';
    bytes.chop(1);
    bytes += record + char(0x1A);
    bytes[13] = 1;
    writeAll(file, bytes);
    QByteArray late = bytes.mid(4, 4);
    qToLittleEndian<quint32>(3, late.data());

    t.open();
    std::thread wire([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QFile f(file);
        if (f.open(QIODevice::ReadWrite) && f.seek(4))
            f.write(late); // the late request: the count that takes in record 3
    });
    add("D");
    wire.join();

    QStringList codes;
    for (t.first(); !t.eof(); t.next())
        codes << t.fieldByName(QStringLiteral("CODIGO")).asString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D")}));
    EXPECT_EQ(readAll(file).at(13), '\0');
}

} // namespace
