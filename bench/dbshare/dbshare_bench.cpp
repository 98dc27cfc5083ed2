// The cost of durable writes beside SQLite doing the same in one transaction (WAL journal,
// synchronous=NORMAL), in the same run and on the same disk: a single post written through (its
// own group of writes: journal, syncs) and a small group of writes (a document header, five lines
// and two instalments, each table with a production index). The run ends with the ratios
// (ours / SQLite; below 1 means faster), also against SQLite's rollback journal with
// synchronous=FULL, whose commits are durable as ours are.
//
//   bench_dbshare               the comparisons (Google Benchmark flags accepted)
//
// Run it on the disk the data folder will live on: the syncs dominate, and tmpfs has none.
#include "platform/db/catalog.h"
#include "platform/db/journal.h"
#include "platform/db/table.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, double> g_nsPerOp;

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

// WAL with synchronous=NORMAL syncs nothing at commit (a power cut may lose the last commits);
// the rollback journal with synchronous=FULL syncs at every commit, as the engine does.
enum class SqliteMode { WalNormal, RollbackFull };

sqlite3 *openSqlite(const QString &folder, SqliteMode mode)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QDir(folder).filePath(QStringLiteral("bench.sqlite")).toUtf8().constData(), &db);
    sqlite3_exec(db,
                 mode == SqliteMode::WalNormal
                     ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;",
                 nullptr, nullptr, nullptr);
    for (const char *t : {"cabecera", "lineas", "plazos"}) {
        const std::string sql = std::string("CREATE TABLE ") + t +
                                " (codigo TEXT, nombre TEXT, importe REAL); CREATE INDEX " + t +
                                "_codigo ON " + t + " (codigo);";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    return db;
}

void BM_PostWriteThrough(benchmark::State &state)
{
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("dbshare-XXXXXX")));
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
BENCHMARK(BM_PostWriteThrough)->Unit(benchmark::kMicrosecond);

void sqlitePost(benchmark::State &state, SqliteMode mode, const std::string &name)
{
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("dbshare-XXXXXX")));
    sqlite3 *db = openSqlite(dir.path(), mode);
    sqlite3_exec(db, "INSERT INTO cabecera VALUES ('A1', 'Nombre de prueba', 0);", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE cabecera SET importe = ? WHERE codigo = 'A1';", -1, &st,
                       nullptr);
    timed(state, name, [&](qint64 n) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_double(st, 1, double(n));
        sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_finalize(st);
    sqlite3_close(db);
}
void BM_SqlitePost(benchmark::State &state)
{
    sqlitePost(state, SqliteMode::WalNormal, "sqlite post");
}
BENCHMARK(BM_SqlitePost)->Unit(benchmark::kMicrosecond);
void BM_SqlitePostFull(benchmark::State &state)
{
    sqlitePost(state, SqliteMode::RollbackFull, "sqlite post full");
}
BENCHMARK(BM_SqlitePostFull)->Unit(benchmark::kMicrosecond);

void BM_GroupOfWrites(benchmark::State &state)
{
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("dbshare-XXXXXX")));
    for (const char *name : {"CABECERA", "LINEAS", "PLAZOS"})
        db::createTable(dir.path(), layout(name));
    db::Table cab, lin, pla;
    openTable(cab, dir.path(), "CABECERA");
    openTable(lin, dir.path(), "LINEAS");
    openTable(pla, dir.path(), "PLAZOS");
    timed(state, "group", [&](qint64 n) {
        const QString code = QString::number(n).rightJustified(10, u'0');
        db::WriteGroup group(dir.path());
        add(cab, code, 100);
        for (int i = 1; i <= 5; ++i)
            add(lin, code + QString::number(i), 20);
        for (int i = 1; i <= 2; ++i)
            add(pla, code + QString::number(i), 50);
        group.commit();
    });
}
BENCHMARK(BM_GroupOfWrites)->Unit(benchmark::kMicrosecond);

void sqliteGroup(benchmark::State &state, SqliteMode mode, const std::string &name)
{
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("dbshare-XXXXXX")));
    sqlite3 *db = openSqlite(dir.path(), mode);
    sqlite3_stmt *ins[3] = {};
    const char *tables[3] = {"cabecera", "lineas", "plazos"};
    for (int i = 0; i < 3; ++i)
        sqlite3_prepare_v2(
            db,
            (std::string("INSERT INTO ") + tables[i] + " VALUES (?, 'Nombre de prueba', ?);")
                .c_str(),
            -1, &ins[i], nullptr);
    const auto insert = [&](int table, const std::string &code, double amount) {
        sqlite3_bind_text(ins[table], 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins[table], 2, amount);
        sqlite3_step(ins[table]);
        sqlite3_reset(ins[table]);
    };
    timed(state, name, [&](qint64 n) {
        const std::string code = std::to_string(n);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        insert(0, code, 100);
        for (int i = 1; i <= 5; ++i)
            insert(1, code + std::to_string(i), 20);
        for (int i = 1; i <= 2; ++i)
            insert(2, code + std::to_string(i), 50);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    for (sqlite3_stmt *s : ins)
        sqlite3_finalize(s);
    sqlite3_close(db);
}
void BM_SqliteGroup(benchmark::State &state)
{
    sqliteGroup(state, SqliteMode::WalNormal, "sqlite group");
}
BENCHMARK(BM_SqliteGroup)->Unit(benchmark::kMicrosecond);
void BM_SqliteGroupFull(benchmark::State &state)
{
    sqliteGroup(state, SqliteMode::RollbackFull, "sqlite group full");
}
BENCHMARK(BM_SqliteGroupFull)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](const char *ours, const char *theirs) {
        if (g_nsPerOp.count(ours) && g_nsPerOp.count(theirs))
            std::printf("%-28s %8.1f us   SQLite %8.1f us   ratio %.2f\n", ours,
                        g_nsPerOp[ours] / 1000, g_nsPerOp[theirs] / 1000,
                        g_nsPerOp[ours] / g_nsPerOp[theirs]);
    };
    std::printf("\nOurs / SQLite (WAL, synchronous=NORMAL):\n");
    ratio("post", "sqlite post");
    ratio("group", "sqlite group");
    std::printf("\nOurs / SQLite (rollback journal, synchronous=FULL: durable at every commit, as "
                "ours):\n");
    ratio("post", "sqlite post full");
    ratio("group", "sqlite group full");
    return 0;
}
