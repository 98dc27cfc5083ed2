// The cost of durable writes beside SQLite doing the same, in the same run and on the same disk:
// a single post (its own group of writes), a group of writes storing a document (a header, five
// lines and two instalments, three tables each with a production index), and the groups committed
// per second by 1, 2, 4 and 8 processes storing documents at once in one data folder. The
// headline comparison is SQLite with WAL and synchronous=FULL, durable at every commit as the
// engine's groups are; WAL with synchronous=NORMAL (not durable: a power cut may lose the last
// commits) and the rollback journal with synchronous=FULL are printed beside it.
//
//   bench_dbshare                       the comparisons (Google Benchmark flags accepted)
//   bench_dbshare --process-seconds=N   how long each system stores documents for each number of
//                                       processes (4 s, in rounds of a quarter of a second)
//
// Run it on the disk the data folder will live on: the syncs dominate, and tmpfs has none. The
// multi-process runs start copies of this program (--worker, below).
//
// A shared disk's speed drifts by tens of percent from one minute to the next (a virtual machine's
// most of all). So that the drift falls on both sides alike, the two systems take turns: the
// single-process measures run in repetitions interleaved at random (Google Benchmark's own
// interleaving; the time per operation is the mean over every repetition), then the headline
// post and group (against WAL with synchronous=FULL) again in slices of 50 ms, ours, SQLite's,
// SQLite's, ours..., which is the ratio printed for them; and the workers of both
// systems, for every number of processes, stay open through the whole multi-process run, storing
// documents in rounds: ours, SQLite's, SQLite's, ours, and so on, with the numbers of processes
// taking their turns within each round, after a first round that is not counted (the files grow to
// their working size in it).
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

#include <sys/resource.h>
#include <unistd.h>

namespace {

using benchsql::Mode;

// Each measure's time and operations, summed over its repetitions.
struct Timing {
    double ns = 0;
    qint64 ops = 0;
};
std::map<std::string, Timing> g_timings;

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

// Each measure keeps its folder, open tables or connection and its count of operations from one
// repetition to the next, as a program storing documents all day keeps them: a repetition does
// not pay for a folder made anew (a first journal, a first log growing). The tables and
// connections, members of the derived structs, close before the folder goes.
struct Fixture {
    QTemporaryDir dir{benchFolderTemplate()};
    qint64 done = 0;
    virtual ~Fixture() = default;
};
std::map<std::string, std::unique_ptr<Fixture>> g_fixtures;

template <class T>
T &fixture(const std::string &name)
{
    auto &slot = g_fixtures[name];
    if (!slot)
        slot = std::make_unique<T>();
    return static_cast<T &>(*slot);
}

// f.run(n) does the n-th operation of the fixture f.
template <class F>
void timed(benchmark::State &state, const std::string &name, F &f)
{
    const auto start = std::chrono::steady_clock::now();
    qint64 n = 0;
    for (auto _ : state) {
        f.run(f.done + n);
        ++n;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    f.done += n;
    Timing &t = g_timings[name];
    t.ns += ns;
    t.ops += n;
}

struct PostTable : Fixture {
    db::Table t;
    PostTable()
    {
        db::createTable(dir.path(), layout("ARTICULO"));
        openTable(t, dir.path(), "ARTICULO");
        add(t, QStringLiteral("A1"), 0);
    }
    void run(qint64 n)
    {
        t.edit();
        t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(double(n));
        t.post();
    }
};

void BM_Post_Table(benchmark::State &state) { timed(state, "post", fixture<PostTable>("post")); }
BENCHMARK(BM_Post_Table)->Unit(benchmark::kMicrosecond);

template <Mode mode>
struct PostSqlite : Fixture {
    benchsql::Database db{sqliteFile(dir.path()), mode};
    benchsql::Statement update = prepare();
    benchsql::Statement prepare()
    {
        createSqliteTables(db);
        db.exec("INSERT INTO cabecera VALUES ('A1', 'Nombre de prueba', 0);");
        return benchsql::Statement(db, "UPDATE cabecera SET importe = ? WHERE codigo = 'A1'");
    }
    void run(qint64 n)
    {
        db.exec("BEGIN IMMEDIATE");
        update.bind(1, double(n)).run();
        db.exec("COMMIT");
    }
};

template <Mode mode>
void sqlitePost(benchmark::State &state, const std::string &name)
{
    timed(state, name, fixture<PostSqlite<mode>>(name));
}
void BM_Post_SQLiteWalFull(benchmark::State &state)
{
    sqlitePost<Mode::WalFull>(state, "sqlite post wal full");
}
void BM_Post_SQLiteWalNormal(benchmark::State &state)
{
    sqlitePost<Mode::WalNormal>(state, "sqlite post wal normal");
}
void BM_Post_SQLiteRollbackFull(benchmark::State &state)
{
    sqlitePost<Mode::RollbackFull>(state, "sqlite post rollback full");
}
BENCHMARK(BM_Post_SQLiteWalFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Post_SQLiteWalNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Post_SQLiteRollbackFull)->Unit(benchmark::kMicrosecond);

struct GroupTable : Fixture {
    std::unique_ptr<EngineDocuments> docs;
    GroupTable()
    {
        createDocumentTables(dir.path());
        docs = std::make_unique<EngineDocuments>(dir.path());
    }
    void run(qint64 n) { docs->store(QString::number(n).rightJustified(10, u'0')); }
};

void BM_Group_Table(benchmark::State &state)
{
    timed(state, "group", fixture<GroupTable>("group"));
}
BENCHMARK(BM_Group_Table)->Unit(benchmark::kMicrosecond);

template <Mode mode>
struct GroupSqlite : Fixture {
    std::unique_ptr<SqliteDocuments> docs;
    GroupSqlite()
    {
        {
            benchsql::Database db(sqliteFile(dir.path()), mode);
            createSqliteTables(db);
        }
        docs = std::make_unique<SqliteDocuments>(dir.path(), mode);
    }
    void run(qint64 n) { docs->store(QByteArray::number(n).rightJustified(10, '0')); }
};

template <Mode mode>
void sqliteGroup(benchmark::State &state, const std::string &name)
{
    timed(state, name, fixture<GroupSqlite<mode>>(name));
}
void BM_Group_SQLiteWalFull(benchmark::State &state)
{
    sqliteGroup<Mode::WalFull>(state, "sqlite group wal full");
}
void BM_Group_SQLiteWalNormal(benchmark::State &state)
{
    sqliteGroup<Mode::WalNormal>(state, "sqlite group wal normal");
}
void BM_Group_SQLiteRollbackFull(benchmark::State &state)
{
    sqliteGroup<Mode::RollbackFull>(state, "sqlite group rollback full");
}
BENCHMARK(BM_Group_SQLiteWalFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Group_SQLiteWalNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Group_SQLiteRollbackFull)->Unit(benchmark::kMicrosecond);

// --- One process, in turns ---------------------------------------------------------------------
//
// The headline ratios of a post and of a group. Google Benchmark's repetitions (half a second
// each, in random order) leave the disk's drift from one second to the next in the ratio: for one
// build it moved between 0.86 and 1.04 from run to run. Here the two systems take turns in slices
// of about 50 ms (ours, SQLite's, SQLite's, ours...) for a few seconds each, so that the drift falls
// on both alike.

struct Turns {
    double ns = 0;
    qint64 ops = 0;
    double perOpUs() const { return ops > 0 ? ns / double(ops) / 1000 : 0; }
};

// Runs f's operations for about ms milliseconds, adding to t.
template <class F>
void slice(Turns &t, F &f, qint64 ms)
{
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(ms);
    auto now = start;
    qint64 n = 0;
    do {
        f.run(f.done + n);
        ++n;
        now = std::chrono::steady_clock::now();
    } while (now < end);
    f.done += n;
    t.ns += std::chrono::duration<double, std::nano>(now - start).count();
    t.ops += n;
}

// Ours and SQLite's time per operation, in turns for about seconds each, after a slice of each
// not counted; then printed with their ratio.
template <class A, class B>
void compareInTurns(const char *label, A &ours, B &theirs, int seconds)
{
    constexpr qint64 sliceMs = 50;
    Turns a;
    Turns b;
    Turns warmUp;
    slice(warmUp, ours, sliceMs);
    slice(warmUp, theirs, sliceMs);
    for (qint64 k = 0; k < qint64(seconds) * 1000 / sliceMs; ++k) {
        if (k % 2 == 0) {
            slice(a, ours, sliceMs);
            slice(b, theirs, sliceMs);
        } else {
            slice(b, theirs, sliceMs);
            slice(a, ours, sliceMs);
        }
    }
    std::printf("  %-8s ours %9.1f us   SQLite %9.1f us   ratio %.2f\n", label, a.perOpUs(),
                b.perOpUs(), b.perOpUs() > 0 ? a.perOpUs() / b.perOpUs() : 0.0);
    std::fflush(stdout);
}

// --- Several processes at once ------------------------------------------------------------------
//
// The parent makes a folder for each system and starts its workers, which open their tables and
// say so (a file "ready-<id>"). For each round it writes "go-<round>" into the folder of the
// system whose turn it is, with the start and end instants; that system's workers store documents
// from the start to the end and each prints how many it committed. A file "stop" ends them.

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

// The processor time this process has used so far (user and system), in microseconds.
qint64 cpuMicros()
{
    struct rusage u {};
    if (::getrusage(RUSAGE_SELF, &u) != 0)
        return 0;
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec +
           u.ru_stime.tv_usec;
}

int worker(const QString &system, const QString &folder, int id)
{
    std::unique_ptr<EngineDocuments> engine;
    std::unique_ptr<SqliteDocuments> sqlite;
    if (system == QLatin1String("engine"))
        engine = std::make_unique<EngineDocuments>(folder);
    else
        sqlite = std::make_unique<SqliteDocuments>(folder, Mode::WalFull);
    const QDir dir(folder);
    QFile ready(dir.filePath(QStringLiteral("ready-%1").arg(id)));
    if (!ready.open(QIODevice::WriteOnly))
        return 2;
    ready.close();
    qint64 n = 0;
    const pid_t parent = ::getppid();
    for (int round = 0;; ++round) {
        // Waiting for its turn costs the other system's run next to nothing. A parent that ended
        // without saying so (killed) ends its workers too.
        const QString goName = dir.filePath(QStringLiteral("go-%1").arg(round));
        const QString stopName = dir.filePath(QStringLiteral("stop"));
        while (!QFile::exists(goName)) {
            if (QFile::exists(stopName) || ::getppid() != parent || !dir.exists())
                return 0;
            QThread::msleep(5);
        }
        QFile go(goName);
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
        const qint64 cpuBefore = cpuMicros();
        for (; nowMs() < end; ++n) {
            const QString code = QStringLiteral("%1%2")
                                     .arg(id, 2, 10, QLatin1Char('0'))
                                     .arg(n, 8, 10, QLatin1Char('0'));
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
        std::printf("%lld %lld %lld %lld\n", static_cast<long long>(stored),
                    static_cast<long long>(failed),
                    static_cast<long long>(readsBefore < 0 ? -1 : readsAfter - readsBefore),
                    static_cast<long long>(cpuMicros() - cpuBefore));
        std::fflush(stdout);
    }
}

struct Throughput {
    double perSecond = 0;
    qint64 failed = 0;
    double readsPerGroup = 0; // read system calls per document stored, over every worker
    double cpuPerGroupUs = 0; // the workers' processor time per document stored
};

// One system's folder and workers, open through every round.
class Workers {
public:
    Workers(const QString &system, int processes) : dir_(benchFolderTemplate())
    {
        if (system == QLatin1String("engine")) {
            createDocumentTables(dir_.path());
        } else {
            benchsql::Database db(sqliteFile(dir_.path()), Mode::WalFull);
            createSqliteTables(db);
        }
        for (int id = 0; id < processes; ++id) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), system, dir_.path(), QString::number(id)});
            workers_.push_back(std::move(p));
        }
        for (int id = 0; id < processes; ++id) {
            const QString ready = QDir(dir_.path()).filePath(QStringLiteral("ready-%1").arg(id));
            for (int waited = 0; !QFile::exists(ready); ++waited) {
                if (waited > 60000 || workers_[size_t(id)]->state() == QProcess::NotRunning)
                    fail(QStringLiteral("worker %1 did not start").arg(id));
                QThread::msleep(1);
            }
        }
    }
    ~Workers()
    {
        QFile stop(QDir(dir_.path()).filePath(QStringLiteral("stop")));
        if (stop.open(QIODevice::WriteOnly))
            stop.close();
        for (auto &p : workers_)
            if (!p->waitForFinished(60000) || p->exitStatus() != QProcess::NormalExit ||
                p->exitCode() != 0)
                std::fprintf(stderr, "a worker did not end cleanly\n");
    }

    // Every worker stores documents for ms milliseconds, starting together; counted unless it is
    // a warm-up round.
    void round(int number, qint64 ms, bool counted = true)
    {
        const qint64 start = nowMs() + 100;
        {
            QSaveFile go(QDir(dir_.path()).filePath(QStringLiteral("go-%1").arg(number)));
            if (!go.open(QIODevice::WriteOnly))
                fail(QStringLiteral("cannot write the start file"));
            go.write(QByteArray::number(start) + ' ' + QByteArray::number(start + ms));
            if (!go.commit())
                fail(QStringLiteral("cannot write the start file"));
        }
        for (auto &p : workers_) {
            while (!p->canReadLine()) {
                if (!p->waitForReadyRead(600000))
                    fail(QStringLiteral("a worker failed"));
            }
            const QList<QByteArray> counts = p->readLine().trimmed().split(' ');
            failed_ += counts.value(1).toLongLong(); // a failure counts in any round
            if (!counted)
                continue;
            stored_ += counts.value(0).toLongLong();
            reads_ += counts.value(2).toLongLong();
            cpuUs_ += counts.value(3).toLongLong();
        }
        if (counted)
            ms_ += ms;
    }

    Throughput throughput() const
    {
        Throughput t;
        t.perSecond = ms_ > 0 ? double(stored_) * 1000 / double(ms_) : 0;
        t.failed = failed_;
        t.readsPerGroup = stored_ > 0 ? double(reads_) / double(stored_) : 0;
        t.cpuPerGroupUs = stored_ > 0 ? double(cpuUs_) / double(stored_) : 0;
        return t;
    }

private:
    [[noreturn]] static void fail(const QString &why)
    {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        std::abort();
    }

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> workers_;
    qint64 stored_ = 0;
    qint64 failed_ = 0;
    qint64 reads_ = 0;
    qint64 cpuUs_ = 0;
    qint64 ms_ = 0;
};

// Both systems with each number of processes, in rounds of roundMs. Every number of processes has
// its rounds spread over the whole run (in each round they take their turns in an order that
// shifts by one from round to round), so that the disk's drift over the run falls on all of them
// alike and their ratios can be set side by side; within a number of processes the systems go
// ours, SQLite's, SQLite's, ours...
std::vector<std::pair<Throughput, Throughput>> compareProcesses(const std::vector<int> &counts,
                                                                int rounds, qint64 roundMs)
{
    std::vector<std::unique_ptr<Workers>> ours;
    std::vector<std::unique_ptr<Workers>> theirs;
    for (int processes : counts) {
        ours.push_back(std::make_unique<Workers>(QStringLiteral("engine"), processes));
        theirs.push_back(std::make_unique<Workers>(QStringLiteral("sqlite"), processes));
    }
    const size_t n = counts.size();
    // A first round of a second, uncounted: the files grow to their working size (SQLite's WAL,
    // our journals), as they have after the first minutes of a day's work.
    for (size_t i = 0; i < n; ++i) {
        ours[i]->round(0, 1000, false);
        theirs[i]->round(0, 1000, false);
    }
    for (int r = 1; r <= rounds; ++r) {
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (size_t(r) + k) % n;
            Workers &first = r % 2 == 0 ? *ours[i] : *theirs[i];
            Workers &second = r % 2 == 0 ? *theirs[i] : *ours[i];
            first.round(r, roundMs);
            second.round(r, roundMs);
        }
    }
    std::vector<std::pair<Throughput, Throughput>> out;
    for (size_t i = 0; i < n; ++i)
        out.emplace_back(ours[i]->throughput(), theirs[i]->throughput());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--worker") {
        QCoreApplication app(argc, argv);
        return worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                      std::atoi(argv[4]));
    }
    int processSeconds = 4;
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
    // Interleaved repetitions unless the command line says how to repeat.
    std::vector<char *> args(argv, argv + argc);
    bool repeatsGiven = false;
    for (int i = 1; i < argc; ++i)
        repeatsGiven = repeatsGiven ||
                       std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0 ||
                       std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    char repetitions[] = "--benchmark_repetitions=4";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repeatsGiven) {
        args.push_back(repetitions);
        args.push_back(interleaving);
        args.push_back(aggregates);
    }
    int argCount = int(args.size());
    args.push_back(nullptr);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argCount, args.data());
    benchmark::RunSpecifiedBenchmarks();

    const auto ratio = [](const char *label, const char *ours, const char *theirs) {
        const auto a = g_timings.find(ours);
        const auto b = g_timings.find(theirs);
        if (a == g_timings.end() || b == g_timings.end() || a->second.ops == 0 ||
            b->second.ops == 0)
            return;
        const double oursUs = a->second.ns / double(a->second.ops) / 1000;
        const double theirsUs = b->second.ns / double(b->second.ops) / 1000;
        std::printf("  %-8s ours %9.1f us   SQLite %9.1f us   ratio %.2f\n", label, oursUs,
                    theirsUs, oursUs / theirsUs);
    };
    for (const auto &[mode, suffix] :
         {std::pair{Mode::WalFull, " wal full"}, std::pair{Mode::WalNormal, " wal normal"},
          std::pair{Mode::RollbackFull, " rollback full"}}) {
        std::printf("\nTime ours / SQLite (%s%s), below 1 is faster:\n", benchsql::describe(mode),
                    mode == Mode::WalNormal ? "; not durable at commit"
                    : mode == Mode::WalFull
                        ? "; durable at every commit, as ours; in turns of 50 ms, 4 s each"
                        : "; durable at every commit, as ours");
        if (mode != Mode::WalFull) {
            ratio("post", "post", (std::string("sqlite post") + suffix).c_str());
            ratio("group", "group", (std::string("sqlite group") + suffix).c_str());
            continue;
        }
        // The headline, in turns (with the fixtures the repetitions above used) where the
        // repetitions ran.
        constexpr int turnSeconds = 4;
        if (g_timings.count("post") && g_timings.count("sqlite post wal full"))
            compareInTurns("post", fixture<PostTable>("post"),
                           fixture<PostSqlite<Mode::WalFull>>("sqlite post wal full"), turnSeconds);
        if (g_timings.count("group") && g_timings.count("sqlite group wal full"))
            compareInTurns("group", fixture<GroupTable>("group"),
                           fixture<GroupSqlite<Mode::WalFull>>("sqlite group wal full"),
                           turnSeconds);
    }
    g_fixtures.clear(); // tables closed and folders removed while the application is there

    // Rounds of a quarter of a second: short enough for the turns to share the disk's drift,
    // long enough for a round's start to cost little. What drift is left within a round still
    // moves each ratio by a few hundredths from one run to the next.
    const int rounds = std::max(2, processSeconds * 4);
    const qint64 roundMs = qint64(processSeconds) * 1000 / rounds;
    std::printf(
        "\nDocuments (groups) committed per second by several processes at once, %d s each in "
        "%d rounds\ntaken in turns after one not counted; ours / SQLite (%s), above 1 is "
        "faster:\n",
        processSeconds, rounds, benchsql::describe(Mode::WalFull));
    const std::vector<int> counts{1, 2, 4, 8};
    const auto results = compareProcesses(counts, rounds, roundMs);
    double readsAlone = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        const int processes = counts[i];
        const auto &[ours, theirs] = results[i];
        if (processes == 1)
            readsAlone = ours.readsPerGroup;
        std::printf(
            "  %d process%s  ours %8.1f/s   SQLite %8.1f/s   ratio %.2f   reads/group "
            "ours %.1f (%.2f of one process alone), SQLite %.1f   processor us/group ours %.0f, "
            "SQLite %.0f%s\n",
            processes, processes == 1 ? "  " : "es", ours.perSecond, theirs.perSecond,
            theirs.perSecond > 0 ? ours.perSecond / theirs.perSecond : 0.0, ours.readsPerGroup,
            readsAlone > 0 ? ours.readsPerGroup / readsAlone : 0.0, theirs.readsPerGroup,
            ours.cpuPerGroupUs, theirs.cpuPerGroupUs,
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
