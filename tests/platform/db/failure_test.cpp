// Failures in the middle: writes that fail (full disk, torn writes) leave tables whole.
#include "dbtest.h"

#include "platform/db/file.h"
#include "platform/db/tablefile.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::Table;
using db::WriteFault;

namespace {

class FailedWrite : public DbTest {
protected:
    // A fresh cursor's view of record 1's NOMBRE and the table's record count.
    std::pair<QString, quint32> onDisk()
    {
        const QByteArray bytes = readAll(path(QStringLiteral("CLIENTE.DBF")));
        Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("CLIENTE"));
        t.open();
        return {t.fieldByName(QStringLiteral("NOMBRE")).asString(), t.recordCount()};
    }
};

TEST_F(FailedWrite, FailedPostKeepsTheEditAndTheOldRecord)
{
    Table t;
    openNew(t, clientLayout());
    addClient(t, QStringLiteral("1"), QStringLiteral("antes"));
    t.edit();
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("después"));
    for (auto kind : {WriteFault::Kind::Fail}) {
        WriteFault fault(0, kind);
        EXPECT_ENGINE_ERROR(t.post(), db::ErrorCode::WriteError);
        EXPECT_EQ(fault.failures(), 1);
    }
    EXPECT_EQ(t.state(), Table::State::Edit);
    EXPECT_EQ(onDisk(), std::make_pair(QStringLiteral("antes"), 1u));
    t.post(); // the disk has room again
    EXPECT_EQ(onDisk(), std::make_pair(QStringLiteral("después"), 1u));
}

TEST_F(FailedWrite, FailedAppendAddsNothing)
{
    Table t;
    openNew(t, clientLayout());
    addClient(t, QStringLiteral("1"), QStringLiteral("primero"));
    // The record's write fails outright, is torn, or succeeds while the count's write fails.
    struct Case {
        int okBefore;
        WriteFault::Kind kind;
        const char *why;
    };
    const Case cases[] = {
        {0, WriteFault::Kind::Fail, "record write fails"},
        {0, WriteFault::Kind::Torn, "record write torn"},
        {1, WriteFault::Kind::Fail, "header write fails"},
        {1, WriteFault::Kind::Torn, "header write torn"},
    };
    for (const Case &c : cases) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("2"));
        {
            WriteFault fault(c.okBefore, c.kind, true);
            EXPECT_ENGINE_ERROR(t.post(), db::ErrorCode::WriteError);
        }
        EXPECT_EQ(t.state(), Table::State::Insert) << c.why;
        EXPECT_EQ(t.tableFile().recordCount(), 1u) << c.why;
        EXPECT_EQ(onDisk(), std::make_pair(QStringLiteral("primero"), 1u)) << c.why;
        t.cancel();
    }
    addClient(t, QStringLiteral("2"));
    EXPECT_EQ(onDisk().second, 2u);
    const QByteArray bytes = readAll(path(QStringLiteral("CLIENTE.DBF")));
    EXPECT_EQ(bytes.back(), 0x1A);
}

TEST_F(FailedWrite, FailedDeleteLeavesTheRecord)
{
    Table t;
    openNew(t, clientLayout());
    addClient(t, QStringLiteral("1"), QStringLiteral("sigue"));
    {
        WriteFault fault;
        EXPECT_ENGINE_ERROR(t.deleteRecord(), db::ErrorCode::WriteError);
    }
    EXPECT_EQ(t.recordCount(), 1u);
    EXPECT_EQ(onDisk(), std::make_pair(QStringLiteral("sigue"), 1u));
    EXPECT_NO_THROW(t.edit()); // the lock was released
}

TEST_F(FailedWrite, FailedCreateLeavesNoFile)
{
    for (int okBefore : {0, 1}) {
        WriteFault fault(okBefore);
        EXPECT_ENGINE_ERROR(db::createTable(folder(), clientLayout()), db::ErrorCode::WriteError);
    }
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A write pushed to the disk together with its sync carries the file's earlier writes not synced
// yet (a journal's header written as it was made, a large group's records written ahead of its
// commit): a power cut after it keeps them all, whatever the disk made of the rest.
TEST(PowerCutAfterWriteAndSync, KeepsTheEarlierWritesOfTheFileToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("DIARIO.TMP"));
    const QByteArray first(1024, 'a'); // over a sector: a cut may tear it as well as lose it
    const QByteArray second(300, 'b');
    for (quint64 seed = 1; seed <= 16; ++seed) {
        QFile::remove(file);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                db::PowerCut cut(3, seed); // the power goes at the fourth operation
                db::File f;
                f.create(file);
                f.write(0, first.constData(), first.size());
                f.writeAndSync(first.size(), second.constData(), second.size());
                f.write(first.size() + second.size(), "c", 1);
            } catch (...) {
                _exit(9);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "seed " << seed;
        EXPECT_EQ(readAll(file), first + second) << "seed " << seed;
    }
}

} // namespace
