// Groups of writes under fire: several processes store documents (a number from a series, a
// header, five lines, two instalments; some groups rolled back on purpose, an index regenerated now
// and then) over three indexed tables while they are killed at random (kill -9 from outside, or by
// the crash seam at a chosen file operation, recoveries and regenerations included).
// Afterwards every document a writer saw committed is whole, none is partial, no number is stored
// twice or skipped, every tag holds every live record once in key order, and nothing is left in
// the folder but the tables and their indexes.
//
// Runs for QUANTORIA_DB_STRESS_SECONDS (100 by default) with QUANTORIA_DB_STRESS_WRITERS writers
// (5 by default), killing one every 100-400 ms times QUANTORIA_DB_STRESS_PAUSE, and prints its kill and group counts.
// QUANTORIA_DB_STRESS_FOLDERS names, separated by ':', several paths of one shared folder (the
// mounts of a network share on two clients and the server's own path): the tables then live in a
// folder "estres" there and the writers take the paths in turn.
#include "dbtest.h"

#include "platform/db/journal.h"
#include "platform/db/tablefile.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <vector>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace dbtest;
using db::Table;

namespace {

const QStringList kDocumentTables = {QStringLiteral("CABECERA"), QStringLiteral("LINEAS"),
                                     QStringLiteral("PLAZOS")};

class WriteGroupStress : public DbTest {
protected:
    QTemporaryDir logs;
    QStringList paths; // one folder, as each writer reaches it; the first is the test's own

    const QString &base() const { return paths.first(); }

    void SetUp() override
    {
        const QString shares = qEnvironmentVariable("QUANTORIA_DB_STRESS_FOLDERS");
        for (const QString &share : shares.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            paths << QDir(share).filePath(QStringLiteral("estres"));
        if (paths.isEmpty()) {
            paths << folder();
        } else {
            QDir(base()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(base()));
        }
        for (const QString &name : kDocumentTables) {
            db::TableLayout layout;
            layout.name = name;
            layout.fields = {C("CODIGO", 12), C("NOMBRE", 20), N("NUMERO", 10, 0)};
            layout.indexes = {
                {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                {QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), false, false},
                {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)+CODIGO"), false, true}};
            db::createTable(base(), layout);
        }
        db::TableLayout serie;
        serie.name = QStringLiteral("SERIE");
        serie.fields = {N("NUMERO", 10, 0)};
        db::createTable(base(), serie);
        Table t;
        open(t, QStringLiteral("SERIE"));
        t.append();
        t.fieldByName(QStringLiteral("NUMERO")).setAsInteger(0);
        t.post();
    }
    void open(Table &t, const QString &name)
    {
        t.setDatabaseName(base());
        t.setTableName(name);
        t.open();
    }
};

struct Writer {
    std::unique_ptr<QProcess> process;
    QString tag;
};

TEST_F(WriteGroupStress, WritersKilledAtRandomLeaveEveryCommittedDocumentWholeAndNothingBehind)
{
    const int seconds = qEnvironmentVariableIsSet("QUANTORIA_DB_STRESS_SECONDS")
                            ? qEnvironmentVariableIntValue("QUANTORIA_DB_STRESS_SECONDS")
                            : 100;
    // A slower machine (an emulated one) kills less often, so that writers still get to commit.
    const int pause = qMax(1, qEnvironmentVariableIntValue("QUANTORIA_DB_STRESS_PAUSE"));
    const quint32 seed = QRandomGenerator::global()->generate();
    std::cout << "stress seed " << seed << ", " << seconds << " s" << std::endl;
    QRandomGenerator random(seed);
    const int kWriters = qEnvironmentVariableIsSet("QUANTORIA_DB_STRESS_WRITERS")
                             ? qEnvironmentVariableIntValue("QUANTORIA_DB_STRESS_WRITERS")
                             : 5;
    int started = 0;
    int killedFromOutside = 0;
    int killedBySeam = 0;
    QStringList failures;

    const auto start = [&] {
        Writer w;
        w.tag = QStringLiteral("W%1").arg(++started, 0, 36).toUpper();
        // One writer in three kills itself at a file operation of its own (a post, a commit, a
        // rollback, a recovery of another's group); the rest are killed from outside.
        const int killAt = random.bounded(3) == 0 ? 1 + int(random.bounded(2500)) : 0;
        w.process = std::make_unique<QProcess>();
        w.process->setProgram(QStringLiteral(DBWORKER_PATH));
        w.process->setArguments({QStringLiteral("stress"), paths.at(started % paths.size()), w.tag,
                                 QString::number(random.generate64()), QString::number(killAt),
                                 QDir(logs.path()).filePath(w.tag + QStringLiteral(".log"))});
        // Half of the writers killed from outside push their commits to the disk (there a commit's
        // last write and its sync are one system call); the others skip the syncs, as the suite
        // does, and commit more groups in the time.
        if (killAt == 0 && started % 2 == 0) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("QUANTORIA_DB_NOSYNC"));
            w.process->setProcessEnvironment(env);
        }
        w.process->start();
        EXPECT_TRUE(w.process->waitForStarted());
        return w;
    };
    // A writer that ended by itself was killed by its crash seam; any other end is a failure.
    const auto reap = [&](Writer &w) {
        if (w.process->exitStatus() == QProcess::CrashExit)
            ++killedBySeam;
        else
            failures << w.tag + QStringLiteral(": ") +
                            QString::fromLocal8Bit(w.process->readAll()).trimmed();
    };

    std::vector<Writer> writers;
    for (int i = 0; i < kWriters; ++i)
        writers.push_back(start());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline && failures.isEmpty()) {
        QThread::msleep(pause * (100 + random.bounded(300)));
        for (Writer &w : writers) {
            if (w.process->state() == QProcess::NotRunning || w.process->waitForFinished(0)) {
                reap(w);
                w = start();
            }
        }
        Writer &victim = writers[random.bounded(quint32(writers.size()))];
        if (victim.process->state() != QProcess::NotRunning) {
            victim.process->kill();
            victim.process->waitForFinished(10000);
            ++killedFromOutside;
        } else {
            reap(victim);
        }
        victim = start();
    }
    for (Writer &w : writers) {
        if (w.process->state() != QProcess::NotRunning) {
            w.process->kill();
            w.process->waitForFinished(10000);
            ++killedFromOutside;
        } else {
            reap(w);
        }
    }
    writers.clear();
    ASSERT_EQ(failures, QStringList());

    // What the writers logged as committed: code -> number.
    QMap<QString, qint64> committed;
    for (const QString &log : QDir(logs.path()).entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile f(QDir(logs.path()).filePath(log));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                committed.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong());
        }
    }

    // The tables as a fresh opener finds them (it rolls back what the dead writers left).
    struct Document {
        int headers = 0, lines = 0, instalments = 0;
        QSet<qint64> numbers;
    };
    QMap<QString, Document> documents;
    qint64 series = 0;
    {
        Table serie;
        open(serie, QStringLiteral("SERIE"));
        series = serie.fieldByName(QStringLiteral("NUMERO")).asInteger();
        for (const QString &name : kDocumentTables) {
            Table t;
            open(t, name);
            for (t.first(); !t.eof(); t.next()) {
                Document &d = documents[t.fieldByName(QStringLiteral("CODIGO")).asString()];
                (name == kDocumentTables[0]   ? d.headers
                 : name == kDocumentTables[1] ? d.lines
                                              : d.instalments)++;
                d.numbers.insert(t.fieldByName(QStringLiteral("NUMERO")).asInteger());
            }
            EXPECT_EQ(t.checkIndexes(), QStringList()) << name.toStdString();
            for (const QString &tag : t.indexNames()) {
                t.setIndexName(tag);
                quint32 n = 0;
                for (t.first(); !t.eof(); t.next())
                    ++n;
                EXPECT_EQ(n, t.tableFile().liveRecordCount())
                    << name.toStdString() << " " << tag.toStdString();
            }
        }
    }
    QList<qint64> numbers;
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        const Document &d = it.value();
        EXPECT_TRUE(d.headers == 1 && d.lines == 5 && d.instalments == 2 && d.numbers.size() == 1)
            << "partial document " << it.key().toStdString() << ": " << d.headers << " " << d.lines
            << " " << d.instalments << " with " << d.numbers.size() << " numbers";
        if (!d.numbers.isEmpty())
            numbers << *d.numbers.begin();
    }
    for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
        EXPECT_TRUE(documents.contains(it.key()))
            << "committed document lost: " << it.key().toStdString();
        EXPECT_EQ(documents.value(it.key()).numbers, QSet<qint64>{it.value()})
            << it.key().toStdString();
    }
    // Every number of the series once: none stored twice, none lost by a rollback.
    std::sort(numbers.begin(), numbers.end());
    QList<qint64> expected;
    for (qint64 n = 1; n <= series; ++n)
        expected << n;
    EXPECT_EQ(numbers, expected);

    // Nothing else in the folder: no journal, no work folder or index being built, no flag.
    QStringList files =
        QDir(base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("CABECERA.DBF"), QStringLiteral("CABECERA.MDX"),
                                  QStringLiteral("LINEAS.DBF"), QStringLiteral("LINEAS.MDX"),
                                  QStringLiteral("PLAZOS.DBF"), QStringLiteral("PLAZOS.MDX"),
                                  QStringLiteral("SERIE.DBF")}));
    for (const QString &name : kDocumentTables + QStringList{QStringLiteral("SERIE")})
        EXPECT_EQ(readAll(QDir(base()).filePath(name + QStringLiteral(".DBF"))).at(14), '\0')
            << name.toStdString();

    std::cout << "stress: " << killedFromOutside << " writers killed with kill -9, " << killedBySeam
              << " killed by the crash seam, " << committed.size()
              << " documents committed and logged, " << documents.size()
              << " documents stored, series at " << series << std::endl;
    EXPECT_GT(committed.size(), 20); // it did work (a loaded machine commits far fewer)
}

} // namespace
