// The cost of durable writes beside SQLite doing the same, in the same run and on the same disk:
// a single post (its own group of writes), a group of writes storing a document (a header, five
// lines and two instalments, three tables each with a production index), and the groups committed
// per second by 1, 2, 4 and 8 processes storing documents at once in one data folder. The
// headline comparison is SQLite with WAL and synchronous=FULL, durable at every commit as the
// engine's groups are; WAL with synchronous=NORMAL (not durable: a power cut may lose the last
// commits) and the rollback journal with synchronous=FULL are printed beside it.
//
//   bench_dbshare                       the comparisons (Google Benchmark flags accepted)
//   bench_dbshare --process-seconds=N   how long each multi-process run lasts (3 s)
//
// Run it on the disk the data folder will live on: the syncs dominate, and tmpfs has none. The
// multi-process runs start copies of this program (--worker, below).
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/writegroup.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsql::Mode;

std::map<std::string, double> g_nsPerOp;

// --- The engine's side --------------------------------------------------------------------------

db::TableLayout layout(const char *name)
{
    db::TableLayout l;
    l.name = QString::fromLatin1(name);
    l.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 15, 0},
                {QStringLiteral("NOMBRE"), db::FieldType::Character, 40, 0},
                {QStringLiteral("IMPORTE"), db::FieldType::Numeric, 12, 2}};
    l.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    return l;
}

void openTable(db::Table &t, const QString &folder, const char *name)
{
    t.setDatabaseName(folder);
    t.setTableName(QString::fromLatin1(name));
    t.open();
    t.setIndexName(QStringLiteral("CODIGO"));
}

void add(db::Table &t, const QString &code, double amount)
{
    t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(code);
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Nombre de prueba"));
    t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(amount);
    t.post();
}

void createDocumentTables(const QString &folder)
{
    for (const char *name : {"CABECERA", "LINEAS", "PLAZOS"})
        db::createTable(folder, layout(name));
}

// The three tables of a document, open.
struct EngineDocuments {
    QString folder;
    db::Table cab, lin, pla;
    explicit EngineDocuments(const QString &f) : folder(f)
    {
        openTable(cab, folder, "CABECERA");
        openTable(lin, folder, "LINEAS");
        openTable(pla, folder, "PLAZOS");
    }
    void store(const QString &code)
    {
        db::WriteGroup group(folder);
        add(cab, code, 100);
        for (int i = 1; i <= 5; ++i)
            add(lin, code + QString::number(i), 20);
        for (int i = 1; i <= 2; ++i)
            add(pla, code + QString::number(i), 50);
        group.commit();
    }
};

// --- SQLite's side ------------------------------------------------------------------------------

QString sqliteFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("bench.sqlite"));
}

void createSqliteTables(benchsql::Database &db)
{
    for (const char *t : {"cabecera", "lineas", "plazos"})
        db.exec(QByteArray("CREATE TABLE IF NOT EXISTS ") + t +
                " (codigo TEXT, nombre TEXT, importe REAL); " + "CREATE INDEX IF NOT EXISTS " + t +
                "_codigo ON " + t + " (codigo);");
}

struct SqliteDocuments {
    benchsql::Database db;
    benchsql::Statement cab, lin, pla;
    SqliteDocuments(const QString &folder, Mode mode)
            : db(sqliteFile(folder), mode),
              cab(db, "INSERT INTO cabecera VALUES (?, 'Nombre de prueba', ?)"),
              lin(db, "INSERT INTO lineas VALUES (?, 'Nombre de prueba', ?)"),
              pla(db, "INSERT INTO plazos VALUES (?, 'Nombre de prueba', ?)")
    {
    }
    void store(const QByteArray &code)
    {
        // IMMEDIATE: the write lock is taken at the start, so a writer that waits for another
        // process waits in the busy handler instead of failing its upgrade.
        db.exec("BEGIN IMMEDIATE");
        cab.bind(1, code).bind(2, 100.0).run();
        for (int i = 1; i <= 5; ++i)
            lin.bind(1, code + QByteArray::number(i)).bind(2, 20.0).run();
        for (int i = 1; i <= 2; ++i)
            pla.bind(1, code + QByteArray::number(i)).bind(2, 50.0).run();
        db.exec("COMMIT");
    }
};

// --- One process: a post, a group ---------------------------------------------------------------

QString benchFolderTemplate() { return QDir::current().filePath(QStringLiteral("dbshare-XXXXXX")); }

template <typename F>
void timed(benchmark::State &state, const std::string &name, F &&body)
{
    const auto start = std::chrono::steady_clock::now();
    qint64 n = 0;
    for (auto _ : state) {
        body(n);
        ++n;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (n > 0)
        g_nsPerOp[name] = ns / double(n);
}

void BM_Post_Table(benchmark::State &state)
{
    QTemporaryDir dir(benchFolderTemplate());
    db::createTable(dir.path(), layout("ARTICULO"));
    db::Table t;
    openTable(t, dir.path(), "ARTICULO");
    add(t, QStringLiteral("A1"), 0);
    timed(state, "post", [&](qint64 n) {
        t.edit();
        t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(double(n));
        t.post();
    });
}
BENCHMARK(BM_Post_Table)->Unit(benchmark::kMicrosecond);

void sqlitePost(benchmark::State &state, Mode mode, const std::string &name)
{
    QTemporaryDir dir(benchFolderTemplate());
    benchsql::Database db(sqliteFile(dir.path()), mode);
    createSqliteTables(db);
    db.exec("INSERT INTO cabecera VALUES ('A1', 'Nombre de prueba', 0);");
    benchsql::Statement update(db, "UPDATE cabecera SET importe = ? WHERE codigo = 'A1'");
    timed(state, name, [&](qint64 n) {
        db.exec("BEGIN IMMEDIATE");
        update.bind(1, double(n)).run();
        db.exec("COMMIT");
    });
}
void BM_Post_SQLiteWalFull(benchmark::State &state)
{
    sqlitePost(state, Mode::WalFull, "sqlite post wal full");
}
void BM_Post_SQLiteWalNormal(benchmark::State &state)
{
    sqlitePost(state, Mode::WalNormal, "sqlite post wal normal");
}
void BM_Post_SQLiteRollbackFull(benchmark::State &state)
{
    sqlitePost(state, Mode::RollbackFull, "sqlite post rollback full");
}
BENCHMARK(BM_Post_SQLiteWalFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Post_SQLiteWalNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Post_SQLiteRollbackFull)->Unit(benchmark::kMicrosecond);

void BM_Group_Table(benchmark::State &state)
{
    QTemporaryDir dir(benchFolderTemplate());
    createDocumentTables(dir.path());
    EngineDocuments docs(dir.path());
    timed(state, "group",
          [&](qint64 n) { docs.store(QString::number(n).rightJustified(10, u'0')); });
}
BENCHMARK(BM_Group_Table)->Unit(benchmark::kMicrosecond);

void sqliteGroup(benchmark::State &state, Mode mode, const std::string &name)
{
    QTemporaryDir dir(benchFolderTemplate());
    {
        benchsql::Database db(sqliteFile(dir.path()), mode);
        createSqliteTables(db);
    }
    SqliteDocuments docs(dir.path(), mode);
    timed(state, name,
          [&](qint64 n) { docs.store(QByteArray::number(n).rightJustified(10, '0')); });
}
void BM_Group_SQLiteWalFull(benchmark::State &state)
{
    sqliteGroup(state, Mode::WalFull, "sqlite group wal full");
}
void BM_Group_SQLiteWalNormal(benchmark::State &state)
{
    sqliteGroup(state, Mode::WalNormal, "sqlite group wal normal");
}
void BM_Group_SQLiteRollbackFull(benchmark::State &state)
{
    sqliteGroup(state, Mode::RollbackFull, "sqlite group rollback full");
}
BENCHMARK(BM_Group_SQLiteWalFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Group_SQLiteWalNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Group_SQLiteRollbackFull)->Unit(benchmark::kMicrosecond);

// --- Several processes at once ------------------------------------------------------------------
//
// The parent makes the folder, starts the workers and waits until each has opened its tables
// (a file "ready-<id>"); then it writes the start and end instants to "go" and every worker stores
// documents from the start to the end and prints how many it committed.

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The read system calls this process has made so far (read, pread, preadv: "syscr" of
// /proc/self/io), or -1 where that is not there.
qint64 readCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

int worker(const QString &system, const QString &folder, int id)
{
    std::unique_ptr<EngineDocuments> engine;
    std::unique_ptr<SqliteDocuments> sqlite;
    if (system == QLatin1String("engine"))
        engine = std::make_unique<EngineDocuments>(folder);
    else
        sqlite = std::make_unique<SqliteDocuments>(folder, Mode::WalFull);
    QFile ready(QDir(folder).filePath(QStringLiteral("ready-%1").arg(id)));
    if (!ready.open(QIODevice::WriteOnly))
        return 2;
    ready.close();
    QFile go(QDir(folder).filePath(QStringLiteral("go")));
    while (!go.exists())
        QThread::usleep(500);
    if (!go.open(QIODevice::ReadOnly))
        return 2;
    const QList<QByteArray> times = go.readAll().split(' ');
    const qint64 start = times.value(0).toLongLong();
    const qint64 end = times.value(1).toLongLong();
    while (nowMs() < start)
        QThread::usleep(100);
    qint64 stored = 0;
    qint64 failed = 0;
    const qint64 readsBefore = readCalls();
    for (qint64 n = 0; nowMs() < end; ++n) {
        const QString code =
            QStringLiteral("%1%2").arg(id, 2, 10, QLatin1Char('0')).arg(n, 8, 10, QLatin1Char('0'));
        try {
            if (engine)
                engine->store(code);
            else
                sqlite->store(code.toLatin1());
            ++stored;
        } catch (const db::EngineError &e) {
            ++failed;
            std::fprintf(stderr, "worker %d: %s\n", id, qPrintable(e.message()));
        }
    }
    const qint64 readsAfter = readCalls();
    std::printf("%lld %lld %lld\n", static_cast<long long>(stored), static_cast<long long>(failed),
                static_cast<long long>(readsBefore < 0 ? -1 : readsAfter - readsBefore));
    return 0;
}

struct Throughput {
    double perSecond = 0;
    qint64 failed = 0;
    double readsPerGroup = 0; // read system calls per document stored, over every worker
};

Throughput runProcesses(const QString &system, int processes, int seconds)
{
    QTemporaryDir dir(benchFolderTemplate());
    if (system == QLatin1String("engine")) {
        createDocumentTables(dir.path());
    } else {
        benchsql::Database db(sqliteFile(dir.path()), Mode::WalFull);
        createSqliteTables(db);
    }
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int id = 0; id < processes; ++id) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), system, dir.path(), QString::number(id)});
        workers.push_back(std::move(p));
    }
    for (int id = 0; id < processes; ++id) {
        const QString ready = QDir(dir.path()).filePath(QStringLiteral("ready-%1").arg(id));
        for (int waited = 0; !QFile::exists(ready); ++waited) {
            if (waited > 60000 || workers[size_t(id)]->state() == QProcess::NotRunning) {
                std::fprintf(stderr, "worker %d did not start\n", id);
                std::abort();
            }
            QThread::msleep(1);
        }
    }
    const qint64 start = nowMs() + 100;
    const qint64 end = start + qint64(seconds) * 1000;
    {
        QSaveFile go(QDir(dir.path()).filePath(QStringLiteral("go")));
        if (!go.open(QIODevice::WriteOnly))
            std::abort();
        go.write(QByteArray::number(start) + ' ' + QByteArray::number(end));
        if (!go.commit())
            std::abort();
    }
    qint64 stored = 0;
    qint64 reads = 0;
    Throughput result;
    for (auto &p : workers) {
        if (!p->waitForFinished(600000) || p->exitStatus() != QProcess::NormalExit ||
            p->exitCode() != 0) {
            std::fprintf(stderr, "a worker failed\n");
            std::abort();
        }
        const QList<QByteArray> counts = p->readAllStandardOutput().trimmed().split(' ');
        stored += counts.value(0).toLongLong();
        result.failed += counts.value(1).toLongLong();
        reads += counts.value(2).toLongLong();
    }
    result.perSecond = double(stored) / seconds;
    result.readsPerGroup = stored > 0 ? double(reads) / double(stored) : 0;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--worker") {
        QCoreApplication app(argc, argv);
        return worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                      std::atoi(argv[4]));
    }
    int processSeconds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--process-seconds=", 0) == 0) {
            processSeconds = std::max(1, std::atoi(arg.c_str() + 18));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const auto ratio = [](const char *label, const char *ours, const char *theirs) {
        if (g_nsPerOp.count(ours) && g_nsPerOp.count(theirs))
            std::printf("  %-8s ours %9.1f us   SQLite %9.1f us   ratio %.2f\n", label,
                        g_nsPerOp[ours] / 1000, g_nsPerOp[theirs] / 1000,
                        g_nsPerOp[ours] / g_nsPerOp[theirs]);
    };
    for (const auto &[mode, suffix] :
         {std::pair{Mode::WalFull, " wal full"}, std::pair{Mode::WalNormal, " wal normal"},
          std::pair{Mode::RollbackFull, " rollback full"}}) {
        std::printf("\nTime ours / SQLite (%s%s), below 1 is faster:\n", benchsql::describe(mode),
                    mode == Mode::WalNormal ? "; not durable at commit"
                                            : "; durable at every commit, as ours");
        ratio("post", "post", (std::string("sqlite post") + suffix).c_str());
        ratio("group", "group", (std::string("sqlite group") + suffix).c_str());
    }

    std::printf(
        "\nDocuments (groups) committed per second by several processes at once, %d s each;\n"
        "ours / SQLite (%s), above 1 is faster:\n",
        processSeconds, benchsql::describe(Mode::WalFull));
    double readsAlone = 0;
    for (int processes : {1, 2, 4, 8}) {
        const Throughput ours = runProcesses(QStringLiteral("engine"), processes, processSeconds);
        const Throughput theirs = runProcesses(QStringLiteral("sqlite"), processes, processSeconds);
        if (processes == 1)
            readsAlone = ours.readsPerGroup;
        std::printf("  %d process%s  ours %8.1f/s   SQLite %8.1f/s   ratio %.2f   reads/group "
                    "ours %.1f (%.2f of one process alone), SQLite %.1f%s\n",
                    processes, processes == 1 ? "  " : "es", ours.perSecond, theirs.perSecond,
                    theirs.perSecond > 0 ? ours.perSecond / theirs.perSecond : 0.0,
                    ours.readsPerGroup, readsAlone > 0 ? ours.readsPerGroup / readsAlone : 0.0,
                    theirs.readsPerGroup,
                    ours.failed + theirs.failed > 0
                        ? qPrintable(QStringLiteral("  (%1 of ours and %2 of SQLite's failed)")
                                         .arg(ours.failed)
                                         .arg(theirs.failed))
                        : "");
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
