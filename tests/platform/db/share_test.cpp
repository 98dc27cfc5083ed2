// Sharing a table: record locks between cursors and processes, exclusive use, seeing other
// processes' changes without reopening, and several processes writing the same table at once.
#include "dbtest.h"

#include "platform/db/faults.h"
#include "platform/db/locking.h"
#include "platform/db/mdxindex.h"
#include "platform/db/tablefile.h"
#include "platform/db/writegroup.h"
#include "worker.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
// Called before each of the engine's gathered reads (its reads of record blocks) while set: a test
// puts another writer's step exactly between two of a reader's steps.
std::function<void(int fd, off_t offset)> g_beforeBlockRead;
} // namespace

// The engine's preadv, through the hook above. This executable's own definition: the engine's
// library is linked into it, the system's shared libraries keep the C library's.
extern "C" ssize_t preadv(int fd, const iovec *iov, int count, off_t offset)
{
    if (g_beforeBlockRead)
        g_beforeBlockRead(fd, offset);
    return ssize_t(
        ::syscall(SYS_preadv, fd, iov, count, long(offset), long(quint64(offset) >> 32)));
}

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace dbtest;
namespace ErrorCode = db::ErrorCode;
using db::Table;

namespace {

class SharedTable : public DbTest {
protected:
    QStringList args(const char *cmd, QStringList more = {}) const
    {
        return QStringList{QString::fromLatin1(cmd), folder(), QStringLiteral("CLIENTE")} + more;
    }
    // One run of a worker command that prints one answer and ends.
    QString ask(const char *cmd, QStringList more = {})
    {
        Worker w(args(cmd, more));
        return w.finish();
    }
    // A new client table with a tag on each of fields, holding clients "0001" up to count,
    // committed as one group: an index of several leaves per tag.
    void openWithClients(Table &t, const QStringList &fields, int count)
    {
        db::TableLayout layout = clientLayout();
        for (const QString &f : fields)
            layout.indexes.push_back({f, f, false, false});
        openNew(t, layout);
        db::WriteGroup group(folder());
        for (int i = 1; i <= count; ++i)
            addClient(t, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
        group.commit();
    }
    void openClient(Table &t, bool exclusive = false)
    {
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("cliente.dbf"));
        t.setExclusive(exclusive);
        t.open();
    }
};

TEST_F(SharedTable, RecordLockBetweenTwoCursorsOfOneProcess)
{
    Table a, b;
    openNew(a, clientLayout());
    addClient(a, QStringLiteral("1"));
    addClient(a, QStringLiteral("2"));
    openClient(b);
    a.setRecNo(1);
    b.setRecNo(1);
    a.edit();
    EXPECT_FALSE(a.isCurrentLocked()); // its own lock does not count
    EXPECT_TRUE(b.isCurrentLocked());
    EXPECT_ENGINE_ERROR(b.edit(), ErrorCode::RecordLocked);
    EXPECT_ENGINE_ERROR(b.deleteRecord(), ErrorCode::RecordLocked);
    b.setRecNo(2);
    EXPECT_NO_THROW(b.edit()); // another record is free
    b.cancel();
    b.setRecNo(1);
    a.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("de a"));
    a.post();
    EXPECT_FALSE(b.isCurrentLocked());
    b.edit();
    EXPECT_EQ(b.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("de a"));
    b.cancel();
    a.edit();
    a.cancel(); // cancel releases as well
    EXPECT_NO_THROW(b.edit());
}

TEST_F(SharedTable, RecordLockBetweenTwoProcesses)
{
    Table t;
    openNew(t, clientLayout());
    addClient(t, QStringLiteral("1"));
    addClient(t, QStringLiteral("2"));
    {
        Worker holder(args("hold", {QStringLiteral("1")}));
        ASSERT_EQ(holder.line(), QStringLiteral("held"));
        t.setRecNo(1);
        EXPECT_TRUE(t.isCurrentLocked());
        EXPECT_ENGINE_ERROR(t.edit(), ErrorCode::RecordLocked);
        EXPECT_ENGINE_ERROR(t.deleteRecord(), ErrorCode::RecordLocked);
        t.setRecNo(2);
        EXPECT_FALSE(t.isCurrentLocked());
        t.edit(); // and the other process meets ours
        EXPECT_EQ(ask("edit", {QStringLiteral("2")}), QString::number(ErrorCode::RecordLocked));
        EXPECT_EQ(ask("edit", {QStringLiteral("1")}), QString::number(ErrorCode::RecordLocked));
        t.cancel();
        EXPECT_EQ(ask("edit", {QStringLiteral("2")}), QStringLiteral("ok"));
        EXPECT_EQ(holder.finish(), QString());
    }
    t.setRecNo(1);
    EXPECT_FALSE(t.isCurrentLocked()); // the holder's lock ended with its edit
    EXPECT_NO_THROW(t.edit());
}

TEST_F(SharedTable, ExclusiveOpenKeepsOtherProcessesOut)
{
    {
        Table t;
        openNew(t, clientLayout());
        // Open here: another process cannot have it exclusively.
        Worker w(args("exclusive"));
        EXPECT_TRUE(w.line().startsWith(QStringLiteral("error %1").arg(ErrorCode::FileInUse)));
    }
    {
        Worker w(args("exclusive"));
        ASSERT_EQ(w.line(), QStringLiteral("open"));
        Table t;
        EXPECT_ENGINE_ERROR(openClient(t), ErrorCode::FileInUse);
        EXPECT_FALSE(t.isOpen());
        w.finish();
    }
    {
        Table a, b;
        openClient(a, true);
        openClient(b); // the cursors of the holder still share it
        EXPECT_EQ(ask("open"), QString::number(ErrorCode::FileInUse));
    }
    EXPECT_EQ(ask("open"), QStringLiteral("ok")); // closing gave it back
}

TEST_F(SharedTable, CursorSeesAnotherProcessesPostsWithoutReopening)
{
    Table t;
    openNew(t, clientLayout());
    addClient(t, QStringLiteral("1"));
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 0.0);
    EXPECT_EQ(ask("increment", {QStringLiteral("3")}), QString());
    EXPECT_EQ(ask("append", {QStringLiteral("4"), QStringLiteral("W")}), QString());
    // The record cache held the old bytes; the next move reads the file again.
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 3.0);
    EXPECT_EQ(t.recordCount(), 5u);
    t.last();
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("W4"));
    // An edit starts from the other process's value, and our append goes after its records.
    t.first();
    t.edit();
    t.fieldByName(QStringLiteral("SALDO"))
        .setAsFloat(t.fieldByName(QStringLiteral("SALDO")).asFloat() + 1);
    t.post();
    addClient(t, QStringLiteral("6"));
    EXPECT_EQ(t.recNo(), 6u);
    EXPECT_EQ(ask("increment", {QStringLiteral("1")}), QString());
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 5.0);
}

// What a writer holding the write lock of the table open as fd does when it gives back the slots
// past count at the table's end: the count and the change counter, the end-of-file mark, the
// file cut.
void giveBackTo(int fd, quint32 count)
{
    char head[32];
    ASSERT_EQ(::pread(fd, head, sizeof head, 0), qint64(sizeof head));
    const quint16 headerLength = qFromLittleEndian<quint16>(head + 8);
    const quint16 recordLength = qFromLittleEndian<quint16>(head + 10);
    qToLittleEndian<quint32>(count, head + 4);
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(head + 16) + 1, head + 16);
    const off_t end = off_t(headerLength) + off_t(count) * recordLength;
    const char eof = 0x1A;
    ASSERT_EQ(::pwrite(fd, head + 4, 16, 4), 16);
    ASSERT_EQ(::pwrite(fd, &eof, 1, end), 1);
    ASSERT_EQ(::ftruncate(fd, end + 1), 0);
}

// Another writer gives back the table's last records (slots its commit did not take, a rolled-back
// group) at each of a reader's block reads, when it may take the table's write lock. The reader's
// count is then older than the file at its first read; the read it makes again must not meet a
// table shorter still, or it calls the table damaged.
TEST_F(SharedTable, ARecordReadWhileAnotherWriterGivesBackTheLastRecordsIsReadNotCalledDamage)
{
    Table t;
    openNew(t, clientLayout());
    for (int i = 1; i <= 200; ++i)
        addClient(t, QString::number(i));
    t.close();
    Table reader;
    openClient(reader); // it reads the first records' block

    const QString file = path(QStringLiteral("CLIENTE.DBF"));
    const int other = ::open(QFile::encodeName(file).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    struct stat own {};
    ASSERT_EQ(::fstat(other, &own), 0);
    int givenBack = 0;
    off_t blockAt = -1; // the reads of one block (a read the file cut short goes on past its end)
    g_beforeBlockRead = [&](int fd, off_t offset) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_ino != own.st_ino || st.st_dev != own.st_dev)
            return;
        if (blockAt < 0)
            blockAt = offset;
        if (offset != blockAt || !db::locking::tryLock(other, db::locking::kWriteByte, 1,
                                                       db::locking::Kind::Exclusive, file))
            return;
        giveBackTo(other, 192); // eight slots, as the engine gives them back
        db::locking::unlock(other, db::locking::kWriteByte, 1);
        ++givenBack;
    };
    struct Unhook {
        ~Unhook() { g_beforeBlockRead = nullptr; }
    } unhook;
    EXPECT_NO_THROW(reader.setRecNo(190)); // a block of the table's end, read here first
    EXPECT_EQ(reader.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("190"));
    g_beforeBlockRead = nullptr;
    ::close(other);
    EXPECT_EQ(givenBack, 1); // the reader's second read is made under its read lock
    EXPECT_EQ(reader.tableFile().recordCount(), 192u);
}

// Reads of the whole table: a count of the live records (a tag's walk asks it when it leaves a
// small tag's ends), a check of the index and a move to the nth record (a grid's scroll bar).
// Another writer gives back its slots at the table's end, down into the block before, as the
// reader reads the last block: the count, made without a lock, is made again over the table as it
// is now, and so is the move; the check holds the writers off until it is done. None ends in an
// error.
TEST_F(SharedTable, WholeTableReadsWhileAnotherWriterGivesBackTheEndGoOnOverTheTableAsItIsNow)
{
    struct Case {
        const char *what;
        std::function<void(Table &, int perBlock)> read;
        bool givenBackMeanwhile;
    };
    const Case cases[] = {
        {"a count of the live records",
         [](Table &reader, int perBlock) {
             EXPECT_EQ(reader.recordCount(), quint32(2 * perBlock - 5)); // the rest are deleted
         },
         true},
        {"a check of the index",
         [](Table &reader, int) { EXPECT_EQ(reader.checkIndexes(), QStringList()); }, false},
        {"a move to a place counted in the table's order",
         [](Table &reader, int perBlock) {
             EXPECT_TRUE(reader.setSeqNo(quint32(2 * perBlock - 5)));
             EXPECT_EQ(reader.recNo(), quint32(2 * perBlock - 5));
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::TableLayout layout = clientLayout();
        layout.indexes.push_back(
            {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false});
        Table t;
        openNew(t, layout);
        const int perBlock = 4096 / int(t.tableFile().recordLength());
        // The reader's first read takes two blocks; the slots at the end lie past them.
        const int count = 2 * perBlock + 20;
        {
            db::WriteGroup group(folder());
            for (int i = 1; i <= count; ++i)
                addClient(t, QString::number(i));
            group.commit();
        }
        for (int r = 2 * perBlock - 4; r <= count; ++r) {
            t.setRecNo(quint32(r));
            t.deleteRecord();
        }
        t.close();
        Table reader;
        openClient(reader); // it reads the first records' blocks

        const QString file = path(QStringLiteral("CLIENTE.DBF"));
        const int other = ::open(QFile::encodeName(file).constData(), O_RDWR);
        ASSERT_GE(other, 0);
        struct stat own {};
        ASSERT_EQ(::fstat(other, &own), 0);
        int givenBack = 0;
        g_beforeBlockRead = [&](int fd, off_t offset) {
            struct stat st {};
            if (givenBack > 0 || ::fstat(fd, &st) != 0 || st.st_ino != own.st_ino ||
                st.st_dev != own.st_dev)
                return;
            char head[32];
            ASSERT_EQ(::pread(other, head, sizeof head, 0), qint64(sizeof head));
            const quint16 headerLength = qFromLittleEndian<quint16>(head + 8);
            const quint16 recordLength = qFromLittleEndian<quint16>(head + 10);
            if (offset < off_t(headerLength) + off_t(2 * perBlock) * recordLength ||
                !db::locking::tryLock(other, db::locking::kWriteByte, 1,
                                      db::locking::Kind::Exclusive, file))
                return;
            // Given back down to two records before the block being read, as the engine does.
            giveBackTo(other, quint32(2 * perBlock - 2));
            db::locking::unlock(other, db::locking::kWriteByte, 1);
            ++givenBack;
        };
        struct Unhook {
            ~Unhook() { g_beforeBlockRead = nullptr; }
        } unhook;
        EXPECT_NO_THROW(c.read(reader, perBlock));
        g_beforeBlockRead = nullptr;
        ::close(other);
        EXPECT_EQ(givenBack, c.givenBackMeanwhile ? 1 : 0);
        EXPECT_EQ(reader.tableFile().recordCount(),
                  quint32(c.givenBackMeanwhile ? 2 * perBlock - 2 : count));
        reader.close();
        QFile::remove(file);
        QFile::remove(path(QStringLiteral("CLIENTE.MDX")));
    }
}

TEST_F(SharedTable, SeveralProcessesAppendAndEditTheSameTable)
{
    Table t;
    openNew(t, clientLayout());
    addClient(t, QStringLiteral("0"));
    t.close();
    constexpr int kEach = 150;
    {
        std::vector<std::unique_ptr<Worker>> workers;
        for (const char *tag : {"A", "B", "C"})
            workers.push_back(std::make_unique<Worker>(
                args("append", {QString::number(kEach), QString::fromLatin1(tag)})));
        for (int i = 0; i < 3; ++i)
            workers.push_back(
                std::make_unique<Worker>(args("increment", {QString::number(kEach)})));
        for (auto &w : workers) {
            EXPECT_EQ(w->finish().toStdString(), "");
            EXPECT_EQ(w->exitCode(), 0);
        }
    }
    openClient(t);
    EXPECT_EQ(t.recordCount(), quint32(1 + 3 * kEach)); // no append lost, none twice in a slot
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 3.0 * kEach); // no lost update
    std::set<QString> codes;
    for (t.first(); !t.eof(); t.next())
        codes.insert(t.fieldByName(QStringLiteral("CODIGO")).asString());
    EXPECT_EQ(codes.size(), size_t(1 + 3 * kEach));
    const QByteArray bytes = readAll(path(QStringLiteral("CLIENTE.DBF")));
    const db::DbfHeader &h = t.tableFile().header();
    EXPECT_EQ(bytes.size(), h.recordOffset(h.recordCount + 1) + 1);
    EXPECT_EQ(bytes.back(), 0x1A);
}

// The production index stays in step when several processes append and edit at once: each
// writer reads the blocks the others wrote before changing them.
TEST_F(SharedTable, SeveralProcessesKeepTheIndexInStep)
{
    Table t;
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                      {QStringLiteral("SALDO"), QStringLiteral("SALDO"), false, false}};
    openNew(t, layout);
    addClient(t, QStringLiteral("0"));
    t.close();
    constexpr int kEach = 120;
    {
        std::vector<std::unique_ptr<Worker>> workers;
        for (const char *tag : {"A", "B", "C"})
            workers.push_back(std::make_unique<Worker>(
                args("append", {QString::number(kEach), QString::fromLatin1(tag)})));
        for (int i = 0; i < 2; ++i)
            workers.push_back(
                std::make_unique<Worker>(args("increment", {QString::number(kEach)})));
        for (auto &w : workers) {
            EXPECT_EQ(w->finish(), QString());
            EXPECT_EQ(w->exitCode(), 0);
        }
    }
    openClient(t);
    EXPECT_EQ(t.checkIndexes(), QStringList());
    t.setIndexName(QStringLiteral("CODIGO"));
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    EXPECT_EQ(n, 1 + 3 * kEach);
    t.setIndexName(QStringLiteral("SALDO"));
    t.last();
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 2.0 * kEach);
}

// Another process's commits change some of the index blocks this process has cached: those are
// read again (a count over the changed tag, which reads no record and so cannot mend a stale leaf
// from the records, sees the commit), and the blocks no commit changed stay cached, also when more
// commits come than the index's change log lists.
TEST_F(SharedTable, BlocksAnotherProcessChangedAreReadAgainAndTheOthersStayCached)
{
    Table t;
    constexpr int kClients = 400;
    openWithClients(t, {QStringLiteral("CODIGO"), QStringLiteral("SALDO")}, kClients);
    const auto index = db::ProductionIndex::of(db::TableFile::open(t.tableFile().path()));
    ASSERT_TRUE(index);
    // Both leave the cursor on the CODIGO tag, so that a walk of it reads no block of SALDO.
    const auto walkCodes = [&] {
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        return n;
    };
    const auto countSaldo = [&](double saldo) {
        t.setIndexName(QStringLiteral("SALDO"));
        t.setRange({saldo}, {saldo});
        const quint32 n = t.recordCount();
        t.cancelRange();
        t.setIndexName(QStringLiteral("CODIGO"));
        return n;
    };
    t.setIndexName(QStringLiteral("CODIGO"));
    ASSERT_EQ(countSaldo(0), quint32(kClients));
    ASSERT_EQ(walkCodes(), kClients); // every block of both tags is cached now

    // One commit of another process: record 1's SALDO key moves from the first leaf to the last.
    EXPECT_EQ(ask("increment", {QStringLiteral("1")}), QString());
    quint64 reads = index->mdx().cache().reads();
    EXPECT_EQ(walkCodes(), kClients);
    EXPECT_EQ(index->mdx().cache().reads(), reads); // no block of CODIGO was changed
    EXPECT_EQ(countSaldo(0), quint32(kClients - 1));
    EXPECT_EQ(countSaldo(1), 1u);
    EXPECT_GT(index->mdx().cache().reads(), reads); // the SALDO leaves the commit changed

    // More commits than the log keeps between two looks: every block is read again.
    EXPECT_EQ(ask("increment", {QStringLiteral("40")}), QString());
    EXPECT_EQ(countSaldo(1), 0u);
    EXPECT_EQ(countSaldo(41), 1u);
    EXPECT_EQ(walkCodes(), kClients);

    // Appends by another process land in the last CODIGO leaf, which this process had cached.
    EXPECT_EQ(ask("append", {QStringLiteral("3"), QStringLiteral("Z")}), QString());
    EXPECT_EQ(walkCodes(), kClients + 3);
    t.last();
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("Z3"));
    EXPECT_EQ(countSaldo(0), quint32(kClients - 1 + 3));
    EXPECT_EQ(t.checkIndexes(), QStringList());

    // A change no commit lists (a tag dropped: its blocks go to the free list), then appends that
    // take those blocks for CODIGO: every block is read again, none of SALDO's old leaves is read
    // as a CODIGO block.
    EXPECT_EQ(ask("droptag", {QStringLiteral("SALDO")}), QString());
    EXPECT_EQ(ask("append", {QStringLiteral("60"), QStringLiteral("Y")}), QString());
    EXPECT_EQ(walkCodes(), kClients + 3 + 60);
    t.setIndexName(QStringLiteral("CODIGO"));
    EXPECT_TRUE(t.findKey({QStringLiteral("Y60")}));
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

// The tags this process knows are kept across other processes' commits: a commit that gives a tag
// a new root (its only leaf split) is followed, and one that changes only leaves keeps the root.
TEST_F(SharedTable, ARootAnotherProcessSplitIsFollowedWhileTheTagsAreKept)
{
    Table t;
    openWithClients(t, {QStringLiteral("CODIGO"), QStringLiteral("SALDO")}, 5);
    t.setIndexName(QStringLiteral("CODIGO"));
    const auto walk = [&] {
        QStringList codes;
        for (t.first(); !t.eof(); t.next())
            codes << t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
        return codes;
    };
    ASSERT_EQ(walk().size(), 5); // the root of each tag, a leaf, is cached
    struct Round {
        const char *prefix;
        int appends;
        int total;
    };
    for (const Round &r :
         {Round{"A", 1, 6}, Round{"B", 200, 206}, Round{"C", 2, 208}, Round{"D", 300, 508}}) {
        const QString prefix = QString::fromLatin1(r.prefix);
        const int total = r.total;
        EXPECT_EQ(ask("append", {QString::number(r.appends), prefix}), QString());
        const QStringList codes = walk();
        EXPECT_EQ(codes.size(), total);
        EXPECT_TRUE(codes.contains(prefix + QString::number(r.appends)));
        EXPECT_TRUE(t.findKey({prefix + QStringLiteral("1")}));
        t.setIndexName(QStringLiteral("SALDO"));
        EXPECT_EQ(int(t.recordCount()), total);
        t.setIndexName(QStringLiteral("CODIGO"));
    }
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

// On NFS, once another process has put a rebuilt index in place, a read through this process's
// handle of the old file fails. The builder raises the table's counter before it renames: a walk
// that saw the raise, read the old file and then reads a block after the rename reads the new one.
TEST_F(SharedTable, AWalkReadingAnIndexAnotherProcessJustReplacedGoesOnInTheNewOne)
{
    Table t;
    constexpr int kClients = 400;
    openWithClients(t, {QStringLiteral("CODIGO")}, kClients);
    t.close();
    openClient(t);
    t.setIndexName(QStringLiteral("CODIGO"));
    t.first(); // the root and the first leaf cached, the last leaf not

    // The new index, as sound as the old: a copy of it, renamed over it.
    const QStringList found = QDir(folder()).entryList({QStringLiteral("*.mdx")}, QDir::Files);
    ASSERT_EQ(found.size(), 1);
    const QString index = QDir(folder()).filePath(found.first());
    const QString beside = index + QStringLiteral(".nuevo");
    ASSERT_TRUE(QFile::copy(index, beside));
    ASSERT_EQ(
        std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(index).constData()),
        0);

    db::StaleHandles stale;
    ASSERT_TRUE(t.findKey({QStringLiteral("0390")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("0390"));
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    EXPECT_EQ(n, kClients);
}

// A group's first append reserves its slots under the write lock just after another process's
// commit changed the index leaf this process has cached. The group's upkeep may run over the copy
// it had; a cursor of this process reads the other's keys all the same before the commit, and the
// commit makes the group's changes again over the current leaf, so both processes' keys are in the
// tag, none lost, the tag sound.
TEST_F(SharedTable, AGroupReservingAfterAnotherProcessChangedACachedLeafCommitsOverTheCurrentLeaf)
{
    Table t;
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    openNew(t, layout);
    {
        db::WriteGroup group(folder());
        for (int i = 1; i <= 100; ++i)
            addClient(t, QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')));
        group.commit();
    }
    t.setIndexName(QStringLiteral("CODIGO"));
    const auto walk = [&] {
        QStringList codes;
        for (t.first(); !t.eof(); t.next())
            codes << t.fieldByName(QStringLiteral("CODIGO")).asString();
        return codes;
    };
    ASSERT_EQ(walk().size(), 100); // the last leaf is cached now

    // Keys after every one of this process's, into the last leaf.
    EXPECT_EQ(ask("append", {QStringLiteral("3"), QStringLiteral("B")}), QString());
    {
        db::WriteGroup group(folder());
        addClient(t, QStringLiteral("C1")); // reserves: the other's commit is seen here
        EXPECT_TRUE(t.findKey({QStringLiteral("B2")}));
        addClient(t, QStringLiteral("C2"));
        group.commit();
    }
    {
        db::WriteGroup group(folder());
        addClient(t, QStringLiteral("D1")); // the same without a look before the commit
        EXPECT_EQ(ask("append", {QStringLiteral("2"), QStringLiteral("E")}), QString());
        addClient(t, QStringLiteral("D2"));
        group.commit();
    }
    EXPECT_EQ(ask("append", {QStringLiteral("2"), QStringLiteral("F")}), QString());
    {
        db::WriteGroup group(folder());
        addClient(t, QStringLiteral("G1"));
        addClient(t, QStringLiteral("G2"));
        group.commit();
    }
    const QStringList codes = walk();
    ASSERT_EQ(codes.size(), 100 + 3 + 2 + 2 + 2 + 2 + 2);
    EXPECT_EQ(codes.mid(100), (QStringList{"B1", "B2", "B3", "C1", "C2", "D1", "D2", "E1", "E2",
                                           "F1", "F2", "G1", "G2"}));
    for (const QString &code : codes.mid(100))
        EXPECT_TRUE(t.findKey({code})) << code.toStdString();
    EXPECT_EQ(t.checkIndexes(), QStringList());
    Table other;
    openClient(other);
    other.setIndexName(QStringLiteral("CODIGO"));
    int n = 0;
    for (other.first(); !other.eof(); other.next())
        ++n;
    EXPECT_EQ(n, int(codes.size()));
}

// A cursor walking and searching tags while other processes change keys and append meets records
// whose keys moved since it read the index: it reads again and goes on, never reporting damage.
TEST_F(SharedTable, WalksWhileOtherProcessesChangeKeysReportNoDamage)
{
    Table t;
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                      {QStringLiteral("SALDO"), QStringLiteral("SALDO"), false, true}};
    openNew(t, layout);
    for (int i = 0; i < 200; ++i)
        addClient(t, QString::number(i));
    t.close();
    std::vector<std::unique_ptr<Worker>> workers;
    workers.push_back(std::make_unique<Worker>(args("increment", {QStringLiteral("200")})));
    workers.push_back(
        std::make_unique<Worker>(args("append", {QStringLiteral("150"), QStringLiteral("A")})));
    openClient(t);
    int rounds = 0;
    QString error;
    const auto anyRunning = [&] {
        return std::any_of(workers.begin(), workers.end(),
                           [](const auto &w) { return w->running(); });
    };
    while (error.isEmpty() && (rounds < 5 || anyRunning())) {
        for (const char *tag : {"SALDO", "CODIGO"}) {
            try {
                t.setIndexName(QString::fromLatin1(tag));
                for (t.first(); !t.eof(); t.next()) {
                }
                for (t.last(); !t.bof(); t.prior()) {
                }
                t.findNearest({QStringLiteral("1")});
                (void)t.recordCount();
            } catch (const db::EngineError &e) {
                if (e.code() != ErrorCode::RecordLocked)
                    error = QStringLiteral("%1 %2").arg(e.code()).arg(e.message());
            }
        }
        ++rounds;
    }
    for (auto &w : workers) {
        EXPECT_EQ(w->finish(), QString());
        EXPECT_EQ(w->exitCode(), 0);
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

// While another process is half-way through a change (it holds the table write lock and its index
// is torn), neither an opener nor a cursor that notices the change reads the index: they wait for
// the writer and never take the torn bytes for damage.
TEST_F(SharedTable, IndexIsNotReadWhileAnotherProcessIsWritingIt)
{
    Table t;
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    openNew(t, layout);
    addClient(t, QStringLiteral("1"));
    t.close();

    const QString mdxPath = path(QStringLiteral("CLIENTE.MDX"));
    const QByteArray whole = readAll(mdxPath);
    const auto tearIndex = [&] {
        QFile f(mdxPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(600); // header cut short, as a writer growing the file may leave it for a moment
    };
    const auto mendIndex = [&] {
        QFile f(mdxPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole);
    };
    // The other "process": its own open file description, so its locks conflict with ours.
    const int other =
        ::open(QFile::encodeName(path(QStringLiteral("CLIENTE.DBF"))).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    const int savedWait = db::locking::writeWaitMs();
    db::locking::setWriteWaitMs(50);
    const auto holdWriteLock = [&] {
        ASSERT_TRUE(db::locking::tryLock(other, db::locking::kWriteByte, 1,
                                         db::locking::Kind::Exclusive, folder()));
    };
    const auto releaseWriteLock = [&] { db::locking::unlock(other, db::locking::kWriteByte, 1); };

    holdWriteLock();
    tearIndex();
    t.setIndexName(QStringLiteral("CODIGO"));
    EXPECT_ENGINE_ERROR(openClient(t), ErrorCode::RecordLocked);
    mendIndex();
    releaseWriteLock();
    ASSERT_NO_THROW(openClient(t));
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("1"));

    // The writer raised the change counter and is still writing the index.
    holdWriteLock();
    QByteArray head = readAll(path(QStringLiteral("CLIENTE.DBF"))).left(32);
    head[16] = char(head[16] + 1);
    ASSERT_EQ(::pwrite(other, head.constData() + 16, 4, 16), 4);
    tearIndex();
    EXPECT_ENGINE_ERROR(t.last(), ErrorCode::RecordLocked);
    mendIndex();
    releaseWriteLock();
    EXPECT_NO_THROW(t.last());
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("1"));
    db::locking::setWriteWaitMs(savedWait);
    ::close(other);
}

TEST_F(SharedTable, TableWriteLockKeepsOtherProcessesWritesOutUntilItIsReleased)
{
    db::createTable(folder(), clientLayout());
    Table t;
    openClient(t);
    qputenv("DBWORKER_WRITE_WAIT_MS", "200");
    {
        Table::WriteLock lock(t);
        const QString refused = ask("append", {QStringLiteral("1"), QStringLiteral("W")});
        EXPECT_TRUE(refused.startsWith(QStringLiteral("error %1").arg(ErrorCode::RecordLocked)))
            << refused.toStdString();
        // Nested holds are free, and this process writes under its own lock.
        Table::WriteLock again(t);
        addClient(t, QStringLiteral("1"));
    }
    EXPECT_EQ(ask("append", {QStringLiteral("1"), QStringLiteral("W")}), QString());
    qunsetenv("DBWORKER_WRITE_WAIT_MS");
    t.refresh();
    EXPECT_EQ(t.recordCount(), 2u);
}

TEST_F(SharedTable, LockWaitEndsWhenTheHolderLetsGoOrAtItsDeadline)
{
    db::createTable(folder(), clientLayout());
    const QByteArray file = QFile::encodeName(path(QStringLiteral("CLIENTE.DBF")));
    // Two open file descriptions: their locks conflict as two processes' would.
    const int holder = ::open(file.constData(), O_RDWR);
    const int waiter = ::open(file.constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_GE(waiter, 0);
    const auto hold = [&] {
        return db::locking::tryLock(holder, db::locking::kWriteByte, 1,
                                    db::locking::Kind::Exclusive, folder());
    };
    const auto wait = [&](int ms) {
        return db::locking::lockWithin(waiter, db::locking::kWriteByte, 1,
                                       db::locking::Kind::Exclusive, ms, folder());
    };

    ASSERT_TRUE(hold());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(wait(120));
    EXPECT_GE(clock.elapsed(), 120);
    EXPECT_LT(clock.elapsed(), 10000);

    // Let go while the other waits: it has the lock, long before its deadline.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        db::locking::unlock(holder, db::locking::kWriteByte, 1);
    });
    clock.restart();
    EXPECT_TRUE(wait(20000));
    EXPECT_LT(clock.elapsed(), 10000);
    letGo.join();
    EXPECT_FALSE(hold()); // the waiter holds it now
    db::locking::unlock(waiter, db::locking::kWriteByte, 1);

    // A thread that blocks every signal still ends its wait at the deadline, and gets a lock let
    // go meanwhile.
    ASSERT_TRUE(hold());
    bool refused = true;
    bool taken = false;
    std::thread blocked([&] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        refused = !wait(80);
        taken = wait(20000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    db::locking::unlock(holder, db::locking::kWriteByte, 1);
    blocked.join();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(taken);
    ::close(waiter);
    ::close(holder);
}

// A wait for a table's write lock goes on past its deadline while the holder's mark moves (the
// holder is at work), and ends once the mark has stood still for the deadline, telling whose mark
// it was. Here the holder is this process's own open file, its work the notes the file layer makes.
TEST_F(SharedTable, AWriteLockWaitGoesOnWhileTheHoldersMarkMovesAndEndsWhenItStandsStill)
{
    namespace lk = db::locking;
    db::createTable(folder(), clientLayout());
    const QByteArray file = QFile::encodeName(path(QStringLiteral("CLIENTE.DBF")));
    const int holder = ::open(file.constData(), O_RDWR);
    const int waiter = ::open(file.constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_GE(waiter, 0);
    const int savedWait = lk::writeWaitMs();
    lk::setWriteWaitMs(400); // a mark moves at most every 50 ms
    const auto hold = [&] {
        ASSERT_TRUE(lk::tryLock(holder, lk::kWriteByte, 1, lk::Kind::Exclusive, folder()));
        lk::markHolder(holder);
    };
    const auto letGo = [&] {
        lk::unmarkHolder(holder);
        lk::unlock(holder, lk::kWriteByte, 1);
    };
    // Works (or stands still) for ms, or until the wait has ended.
    const auto workFor = [](qint64 ms, bool working, const std::atomic<bool> &ended) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !ended) {
            if (working)
                lk::noteProgress();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    struct Wait {
        bool has = false;
        std::optional<lk::Holder> seen;
        qint64 ms = 0;
        std::atomic<bool> ended{false};
    };
    const auto waitFor = [&](Wait &w) {
        return std::thread([&] {
            QElapsedTimer clock;
            clock.start();
            w.has = lk::writeLockWithin(waiter, 400, folder(), &w.seen);
            w.ms = clock.elapsed();
            w.ended = true;
        });
    };

    hold();
    EXPECT_EQ(lk::holderOf(waiter), (lk::Holder{lk::workstationId(), lk::holderOf(waiter)->beat}));
    EXPECT_EQ(lk::holderOf(holder), std::nullopt); // its own mark is no other's

    // At work for five deadlines, then the lock is let go: the waiter has it.
    {
        Wait w;
        std::thread t = waitFor(w);
        workFor(2000, true, w.ended);
        letGo();
        t.join();
        EXPECT_TRUE(w.has);
        EXPECT_GE(w.ms, 1500); // far past its deadline
        lk::unlock(waiter, lk::kWriteByte, 1);
    }
    // At work for a while, then still: the wait ends a deadline after the last move.
    {
        hold();
        Wait w;
        std::thread t = waitFor(w);
        workFor(1000, true, w.ended);
        workFor(20000, false, w.ended);
        t.join();
        EXPECT_FALSE(w.has);
        EXPECT_GE(w.ms, 1000); // it outlived the moves, not only its first deadline
        EXPECT_LT(w.ms, 10000);
        ASSERT_TRUE(w.seen);
        EXPECT_EQ(w.seen->workstation, lk::workstationId());
        letGo();
    }
    lk::setWriteWaitMs(savedWait);
    ::close(waiter);
    ::close(holder);
}

// Another process holding the table's write lock through a long commit (every write slow, as on a
// slow share): a writer waits for it past the wait's deadline, as long as the commit goes on. A
// holder that does nothing with the lock (a workstation frozen with it) gets the writer
// RecordLocked at the deadline, its message naming the holder's workstation.
TEST_F(SharedTable, AWriterWaitsForAHolderAtWorkAndIsToldTheWorkstationOfOneThatStands)
{
    namespace lk = db::locking;
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    db::createTable(folder(), layout);
    Table t;
    openClient(t);
    const int savedWait = lk::writeWaitMs();
    lk::setWriteWaitMs(500);
    qputenv("DBWORKER_WRITE_WAIT_MS", "500");
    qputenv("DBWORKER_JOURNAL_PIECE_BYTES", "256"); // a commit of many writes
    const int probe =
        ::open(QFile::encodeName(path(QStringLiteral("CLIENTE.DBF"))).constData(), O_RDWR);
    ASSERT_GE(probe, 0);
    const auto held = [&] {
        for (int i = 0; i < 4000 && !lk::holderOf(probe); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return lk::holderOf(probe).has_value();
    };
    {
        Worker slow(args("slowcommit", {QStringLiteral("200"), QStringLiteral("30")}));
        ASSERT_EQ(slow.line(), QStringLiteral("committing"));
        ASSERT_TRUE(held());
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_THROW(addClient(t, QStringLiteral("ESPERA")));
        EXPECT_GE(clock.elapsed(), 2 * 500);
        EXPECT_EQ(slow.finish(), QStringLiteral("committed"));
    }
    t.refresh();
    EXPECT_EQ(t.recordCount(), 201u);
    {
        Worker stuck(args("holdwrite"));
        ASSERT_EQ(stuck.line(), QStringLiteral("held"));
        QElapsedTimer clock;
        clock.start();
        try {
            addClient(t, QStringLiteral("PARADO"));
            ADD_FAILURE() << "wrote a table another process holds";
        } catch (const db::EngineError &e) {
            EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
            EXPECT_TRUE(e.message().contains(
                QStringLiteral("puesto \"%1\"").arg(QSysInfo::machineHostName())))
                << e.message().toStdString();
        }
        EXPECT_GE(clock.elapsed(), 500);
        EXPECT_LT(clock.elapsed(), 10000);
        t.cancel();
        stuck.finish();
    }
    qunsetenv("DBWORKER_WRITE_WAIT_MS");
    qunsetenv("DBWORKER_JOURNAL_PIECE_BYTES");
    lk::setWriteWaitMs(savedWait);
    ::close(probe);
}

TEST_F(SharedTable, WritersWaitingForATableTakeTurnsAndEachWaitEndsAtItsDeadline)
{
    namespace lk = db::locking;
    db::createTable(folder(), clientLayout());
    const QByteArray file = QFile::encodeName(path(QStringLiteral("CLIENTE.DBF")));
    // Open file descriptions of their own: their locks conflict as other processes' would.
    int fds[4];
    for (int &fd : fds) {
        fd = ::open(file.constData(), O_RDWR);
        ASSERT_GE(fd, 0);
    }
    const auto [holder, first, second, probe] = fds;
    const auto taken = [&](qint64 byte) {
        if (!lk::tryLock(probe, byte, 1, lk::Kind::Exclusive, folder()))
            return true;
        lk::unlock(probe, byte, 1);
        return false;
    };
    const auto waitUntil = [](const std::function<bool()> &done) {
        for (int i = 0; i < 5000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };

    ASSERT_TRUE(lk::tryLock(holder, lk::kWriteByte, 1, lk::Kind::Exclusive, folder()));
    std::atomic<bool> firstHas{false};
    std::thread firstWaits([&] { firstHas = lk::writeLockWithin(first, 20000, folder()); });
    ASSERT_TRUE(waitUntil([&] { return taken(lk::kWriteTurnByte); }));

    // Behind another's turn, a wait still ends at its deadline.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(lk::writeLockWithin(second, 150, folder()));
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 10000);

    // The lock let go goes to the writer whose turn it is; the one behind it has it next.
    std::atomic<bool> secondHas{false};
    std::thread secondWaits([&] { secondHas = lk::writeLockWithin(second, 20000, folder()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    lk::unlock(holder, lk::kWriteByte, 1);
    firstWaits.join();
    EXPECT_TRUE(firstHas);
    ASSERT_TRUE(waitUntil([&] { return taken(lk::kWriteTurnByte); }));
    EXPECT_FALSE(secondHas);
    lk::unlock(first, lk::kWriteByte, 1);
    secondWaits.join();
    EXPECT_TRUE(secondHas);
    EXPECT_FALSE(taken(lk::kWriteTurnByte));
    lk::unlock(second, lk::kWriteByte, 1);

    // A turn whose holder died (its file closed) is free for the next writer.
    ASSERT_TRUE(lk::tryLock(probe, lk::kWriteTurnByte, 1, lk::Kind::Exclusive, folder()));
    ASSERT_TRUE(lk::tryLock(holder, lk::kWriteByte, 1, lk::Kind::Exclusive, folder()));
    secondHas = false;
    std::thread next([&] { secondHas = lk::writeLockWithin(second, 20000, folder()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(probe);
    lk::unlock(holder, lk::kWriteByte, 1);
    next.join();
    EXPECT_TRUE(secondHas);
    for (int fd : {holder, first, second})
        ::close(fd);
}

TEST_F(SharedTable, GroupPostsIntoReservedSlotsWhileAnotherProcessHoldsTheWriteLock)
{
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    db::createTable(folder(), layout);
    Table t;
    openClient(t);
    t.setIndexName(QStringLiteral("CODIGO"));
    const int other =
        ::open(QFile::encodeName(path(QStringLiteral("CLIENTE.DBF"))).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    const int savedWait = db::locking::writeWaitMs();
    db::locking::setWriteWaitMs(50);
    {
        db::WriteGroup group(folder());
        addClient(t, QStringLiteral("C")); // one slot reserved
        addClient(t, QStringLiteral("A")); // two more: one is left
        ASSERT_TRUE(db::locking::tryLock(other, db::locking::kWriteByte, 1,
                                         db::locking::Kind::Exclusive, folder()));
        EXPECT_NO_THROW(addClient(t, QStringLiteral("B"))); // the slot left needs no lock
        EXPECT_ENGINE_ERROR(addClient(t, QStringLiteral("D")), ErrorCode::RecordLocked);
        t.cancel();
        db::locking::unlock(other, db::locking::kWriteByte, 1);
        // Another process appends meanwhile: the group's index changes are made again over its.
        EXPECT_EQ(ask("append", {QStringLiteral("1"), QStringLiteral("E")}), QString());
        addClient(t, QStringLiteral("D"));
        group.commit();
    }
    db::locking::setWriteWaitMs(savedWait);
    ::close(other);
    t.refresh();
    QStringList codes;
    for (t.first(); !t.eof(); t.next())
        codes << t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D"), QStringLiteral("E1")}));
    EXPECT_EQ(t.recordCount(), 5u);
    EXPECT_EQ(ask("check"), QStringLiteral("ok"));
}

TEST_F(SharedTable, SlotsLeftBeforeAnotherProcessesAppendsAreFilledByTheNextGroup)
{
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    db::createTable(folder(), layout);
    const int other =
        ::open(QFile::encodeName(path(QStringLiteral("CLIENTE.DBF"))).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    const auto heldElsewhere = [&](quint32 recNo) {
        if (!db::locking::tryLock(other, db::locking::kRecordBase + recNo, 1,
                                  db::locking::Kind::Exclusive, folder()))
            return true;
        db::locking::unlock(other, db::locking::kRecordBase + recNo, 1);
        return false;
    };
    Table t;
    openClient(t);
    t.setIndexName(QStringLiteral("CODIGO"));
    const auto store = [&](const QStringList &codes) {
        db::WriteGroup group(folder());
        for (const QString &code : codes)
            addClient(t, code);
        group.commit();
    };
    const auto codes = [&] {
        t.refresh();
        QStringList found;
        for (t.first(); !t.eof(); t.next())
            found << t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed() +
                         QLatin1Char('@') + QString::number(t.recNo());
        return found;
    };

    // Alone, a group reserves what it takes: nothing is left over.
    store({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    EXPECT_EQ(t.tableFile().recordCount(), 3u);
    EXPECT_EQ(ask("append", {QStringLiteral("1"), QStringLiteral("E")}), QString()); // record 4
    // Beside another appender a group reserves for several groups, and the slots it leaves with
    // the other's record after them stay reserved for this process's next group.
    {
        db::WriteGroup group(folder());
        addClient(t, QStringLiteral("B1")); // record 5
        EXPECT_EQ(ask("append", {QStringLiteral("1"), QStringLiteral("F")}), QString());
        group.commit();
    }
    const quint32 count = t.tableFile().recordCount();
    ASSERT_GT(count, 7u);
    EXPECT_TRUE(heldElsewhere(6));
    EXPECT_TRUE(heldElsewhere(count - 1));
    EXPECT_FALSE(heldElsewhere(count)); // the other process's record
    store({QStringLiteral("C1"), QStringLiteral("C2")});
    EXPECT_EQ(t.tableFile().recordCount(), count); // into the slots left: nothing reserved
    EXPECT_EQ(codes(),
              (QStringList{QStringLiteral("A1@1"), QStringLiteral("A2@2"), QStringLiteral("A3@3"),
                           QStringLiteral("B1@5"), QStringLiteral("C1@6"), QStringLiteral("C2@7"),
                           QStringLiteral("E1@4"), QStringLiteral("F1@%1").arg(count)}));
    EXPECT_EQ(ask("check"), QStringLiteral("ok"));
    EXPECT_TRUE(heldElsewhere(8));
    // A rollback leaves them as they are; closing the table lets them go, deleted records
    // between others' (as a dead process leaves its slots).
    {
        db::WriteGroup group(folder());
        addClient(t, QStringLiteral("D1"));
    }
    EXPECT_TRUE(heldElsewhere(8));
    t.close();
    EXPECT_FALSE(heldElsewhere(8));
    openClient(t);
    t.setIndexName(QStringLiteral("CODIGO"));
    EXPECT_EQ(t.tableFile().recordCount(), count);
    EXPECT_EQ(t.recordCount(), 8u);

    // Slots left at the table's end by a process that met other appenders go back when it closes
    // the table, as a group gives back its own at its commit.
    store({QStringLiteral("G1")});
    EXPECT_EQ(t.tableFile().recordCount(), count + 1);
    EXPECT_EQ(ask("append", {QStringLiteral("1"), QStringLiteral("H")}), QString());
    store({QStringLiteral("J1")});
    const quint32 j1 = count + 3;
    EXPECT_GT(t.tableFile().recordCount(), j1);
    EXPECT_TRUE(heldElsewhere(j1 + 1));
    // What closing does first: the count goes down and, while the file is still open, the slots
    // past it are free, so a process appending meanwhile is not refused them.
    t.tableFile().giveBackKeptSlots();
    EXPECT_EQ(t.tableFile().recordCount(), j1);
    EXPECT_FALSE(heldElsewhere(j1 + 1));
    t.close();
    openClient(t);
    EXPECT_EQ(t.tableFile().recordCount(), j1);
    EXPECT_EQ(t.recordCount(), 11u);
    EXPECT_EQ(ask("check"), QStringLiteral("ok"));
    ::close(other);
}

// A walk through a table larger than the record cache reads ahead into the few slots it read into
// before, so what was read before it stays cached: after walking half of a table of two and a
// half times the cache, going back to its last record reads nothing from the file. The walk itself
// reads every record as stored, in blocks taken again and again.
TEST_F(SharedTable, AWalkOfALargeTableLeavesTheBlocksReadBeforeItCached)
{
    db::TableLayout layout;
    layout.name = QStringLiteral("ANCHA");
    layout.fields = {N("NUMERO", 8, 0), C("A", 250), C("B", 250), C("C", 250), C("D", 250)};
    Table t;
    openNew(t, layout);
    constexpr int kRecords = 20000; // about 20 MB: the cache keeps 8 MB of a table
    {
        db::WriteGroup group(folder());
        for (int i = 1; i <= kRecords; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("NUMERO")).setAsInteger(i);
            t.fieldByName(QStringLiteral("D")).setAsString(QStringLiteral("fin %1").arg(i));
            t.post();
        }
        group.commit();
    }
    t.close();
    t.open();

    int blockReads = 0;
    g_beforeBlockRead = [&](int, off_t) { ++blockReads; };
    struct Unhook {
        ~Unhook() { g_beforeBlockRead = nullptr; }
    } unhook;
    t.setRecNo(kRecords);
    EXPECT_EQ(blockReads, 1);
    int walked = 0;
    for (t.first(); !t.eof() && walked < kRecords / 2; t.next()) {
        ++walked;
        ASSERT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asInteger(), walked);
        ASSERT_EQ(t.fieldByName(QStringLiteral("D")).asString(),
                  QStringLiteral("fin %1").arg(walked));
    }
    EXPECT_EQ(walked, kRecords / 2);
    EXPECT_LT(blockReads, walked / 100); // read ahead: many blocks at a time
    const int beforeGoingBack = blockReads;
    t.setRecNo(kRecords);
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asInteger(), kRecords);
    EXPECT_EQ(blockReads, beforeGoingBack); // still cached
}

} // namespace
