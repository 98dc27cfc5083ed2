// Production-index operations beside SQLite with the equivalent indexes, on 100,000 invoice-like
// records with three tags (document number, date, upper-cased customer name): appending with index
// upkeep, FindKey at random, a range walk, a full walk in index order, and the count and last
// number of one series under a document browse's filter. The run ends with the
// ratios (ours / SQLite; below 1 means faster) and the peak memory of the process.
//
//   bench_dbindex               the comparisons (Google Benchmark flags accepted)
//
// SQLite runs with synchronous=OFF; the engine's syncs are skipped the same way
// (QUANTORIA_DB_NOSYNC), everything else as in use.
#include "platform/db/catalog.h"
#include "platform/db/mdxindex.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;
const QDate kFirstDay(2024, 1, 1);
constexpr int kDays = 700;

struct Row {
    QString numero;
    QDate fecha;
    QString cliente;
    QString nombre;
    double total;
    QString observa;
};

// Numbers arrive in order within a series; names and dates repeat, as in a real invoice book.
Row makeRow(int i)
{
    static const char *names[] = {"Peña",   "García", "Álvarez", "Núñez",
                                  "Ortega", "López",  "Muñoz",   "Zapata"};
    Row r;
    r.numero = QStringLiteral("%1%2")
                   .arg(QLatin1String(i % 3 == 0 ? "A  " : "   "))
                   .arg(i, 7, 10, QLatin1Char('0'));
    r.fecha = kFirstDay.addDays((i * 7) % kDays);
    r.cliente = QString::number(i % 4999).rightJustified(6, u'0');
    r.nombre = QStringLiteral("%1 %2 %3")
                   .arg(QString::fromUtf8(names[i % 8]))
                   .arg(QString::fromUtf8(names[(i / 8) % 8]))
                   .arg(i % 997);
    r.total = (i % 10000) / 7.0;
    r.observa = QStringLiteral("Observaciones %1").arg(i);
    return r;
}

db::TableLayout layout()
{
    db::TableLayout l;
    l.name = QStringLiteral("INGRESO1");
    l.fields = {{QStringLiteral("NUMERO"), db::FieldType::Character, 10, 0},
                {QStringLiteral("FECHA"), db::FieldType::Date, 8, 0},
                {QStringLiteral("CLIENTE"), db::FieldType::Character, 6, 0},
                {QStringLiteral("NOMBRE"), db::FieldType::Character, 40, 0},
                {QStringLiteral("TOTAL"), db::FieldType::Numeric, 12, 2},
                {QStringLiteral("OBSERVA"), db::FieldType::Character, 40, 0}};
    l.indexes = {{QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), false, false},
                 {QStringLiteral("FECHA"), QStringLiteral("FECHA"), false, false},
                 {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false}};
    return l;
}

void fillTable(const QString &folder, int records)
{
    db::createTable(folder, layout(), db::CreateOptions{true});
    db::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QStringLiteral("INGRESO1"));
    t.open();
    db::Field &numero = t.fieldByName(QStringLiteral("NUMERO"));
    db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
    db::Field &cliente = t.fieldByName(QStringLiteral("CLIENTE"));
    db::Field &nombre = t.fieldByName(QStringLiteral("NOMBRE"));
    db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
    db::Field &observa = t.fieldByName(QStringLiteral("OBSERVA"));
    for (int i = 0; i < records; ++i) {
        const Row r = makeRow(i);
        t.append();
        numero.setAsString(r.numero);
        fecha.setAsDate(r.fecha);
        cliente.setAsString(r.cliente);
        nombre.setAsString(r.nombre);
        total.setAsFloat(r.total);
        observa.setAsString(r.observa);
        t.post();
    }
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3 *openSqlite(const QString &file)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(file).constData(), &db), db);
    // Like our posts here: every statement its own write, no fsync.
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), db);
    return db;
}

// oneTransaction: all rows in one transaction (SQLite's best case, for reference).
void fillSqlite(const QString &file, int records, bool oneTransaction)
{
    QFile::remove(file);
    sqlite3 *db = openSqlite(file);
    check(sqlite3_exec(db,
                       "CREATE TABLE ingreso1 (numero TEXT, fecha INTEGER, cliente TEXT, nombre "
                       "TEXT, total REAL, observa TEXT);"
                       "CREATE INDEX i_numero ON ingreso1(numero);"
                       "CREATE INDEX i_fecha ON ingreso1(fecha);"
                       "CREATE INDEX i_nombre ON ingreso1(nombre COLLATE NOCASE);",
                       nullptr, nullptr, nullptr),
          db);
    if (oneTransaction)
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *st = nullptr;
    check(
        sqlite3_prepare_v2(db, "INSERT INTO ingreso1 VALUES (?, ?, ?, ?, ?, ?)", -1, &st, nullptr),
        db);
    for (int i = 0; i < records; ++i) {
        const Row r = makeRow(i);
        const QByteArray numero = r.numero.toUtf8(), cliente = r.cliente.toUtf8(),
                         nombre = r.nombre.toUtf8(), observa = r.observa.toUtf8();
        sqlite3_bind_text(st, 1, numero.constData(), int(numero.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, r.fecha.toJulianDay());
        sqlite3_bind_text(st, 3, cliente.constData(), int(cliente.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, nombre.constData(), int(nombre.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, r.total);
        sqlite3_bind_text(st, 6, observa.constData(), int(observa.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (oneTransaction)
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

struct Data {
    QTemporaryDir dir;
    QString sqliteFile;
    std::vector<QString> lookups; // document numbers in random order
    Data()
    {
        fillTable(dir.path(), kRecords);
        sqliteFile = QDir(dir.path()).filePath(QStringLiteral("ingreso1.sqlite"));
        fillSqlite(sqliteFile, kRecords, true);
        std::mt19937 rng(7);
        for (int i = 0; i < kRecords; ++i)
            lookups.push_back(makeRow(int(rng() % kRecords)).numero);
    }
};

Data &data()
{
    static Data d;
    return d;
}

void openTable(db::Table &t, const char *tag)
{
    t.setDatabaseName(data().dir.path());
    t.setTableName(QStringLiteral("INGRESO1"));
    t.setIndexName(QString::fromLatin1(tag));
    t.open();
}

// --- Appending with index upkeep ---------------------------------------------------------------

void BM_Append_Table(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        fillTable(dir.path(), kRecords);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Append_SQLite(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        fillSqlite(QDir(dir.path()).filePath(QStringLiteral("a.sqlite")), kRecords, false);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_AppendOneTransaction_SQLite(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        fillSqlite(QDir(dir.path()).filePath(QStringLiteral("a.sqlite")), kRecords, true);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// --- FindKey at random ---------------------------------------------------------------------------

void BM_FindKey_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "NUMERO");
    db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
    for (auto _ : state) {
        double sum = 0;
        for (const QString &n : data().lookups) {
            if (!t.findKey({n}))
                state.SkipWithError("missing key");
            sum += total.asFloat();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_FindKey_SQLite(benchmark::State &state)
{
    sqlite3 *db = openSqlite(data().sqliteFile);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM ingreso1 WHERE numero = ? ORDER BY rowid LIMIT 1",
                             -1, &st, nullptr),
          db);
    for (auto _ : state) {
        double sum = 0;
        for (const QString &n : data().lookups) {
            const QByteArray u = n.toUtf8();
            sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_ROW)
                state.SkipWithError("missing key");
            sum += sqlite3_column_double(st, 4);
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// --- A range walk: three months of dates, about an eighth of the table ---------------------------

const QDate kRangeFrom = kFirstDay.addDays(200);
const QDate kRangeTo = kFirstDay.addDays(290);

void BM_RangeWalk_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "FECHA");
    db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
    db::Field &nombre = t.fieldByName(QStringLiteral("NOMBRE"));
    qint64 rows = 0;
    for (auto _ : state) {
        double sum = 0;
        t.setRange({kRangeFrom}, {kRangeTo});
        for (t.first(); !t.eof(); t.next(), ++rows)
            sum += total.asFloat() + nombre.asString().size();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(rows);
}

void BM_RangeWalk_SQLite(benchmark::State &state)
{
    sqlite3 *db = openSqlite(data().sqliteFile);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(
              db, "SELECT * FROM ingreso1 WHERE fecha BETWEEN ? AND ? ORDER BY fecha, rowid", -1,
              &st, nullptr),
          db);
    qint64 rows = 0;
    for (auto _ : state) {
        double sum = 0;
        sqlite3_bind_int64(st, 1, kRangeFrom.toJulianDay());
        sqlite3_bind_int64(st, 2, kRangeTo.toJulianDay());
        for (; sqlite3_step(st) == SQLITE_ROW; ++rows)
            sum += sqlite3_column_double(st, 4) +
                   QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)),
                                     sqlite3_column_bytes(st, 3))
                       .size();
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(rows);
}

// --- A full walk in index order (customer name) ---------------------------------------------------

void BM_FullWalk_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "NOMBRE");
    db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
    db::Field &nombre = t.fieldByName(QStringLiteral("NOMBRE"));
    for (auto _ : state) {
        double sum = 0;
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n)
            sum += total.asFloat() + nombre.asString().size();
        if (n != kRecords)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_FullWalk_SQLite(benchmark::State &state)
{
    sqlite3 *db = openSqlite(data().sqliteFile);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM ingreso1 ORDER BY nombre COLLATE NOCASE", -1, &st,
                             nullptr),
          db);
    for (auto _ : state) {
        double sum = 0;
        int n = 0;
        for (; sqlite3_step(st) == SQLITE_ROW; ++n)
            sum += sqlite3_column_double(st, 4) +
                   QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)),
                                     sqlite3_column_bytes(st, 3))
                       .size();
        sqlite3_reset(st);
        if (n != kRecords)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// --- A document browse: the count and the last number of one series under its filter ------------

void BM_SeriesCount_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "NUMERO");
    t.setFilter(QStringLiteral("NUMERO = 'A  *'"));
    t.setFiltered(true);
    for (auto _ : state) {
        const quint32 n = t.recordCount();
        t.last();
        if (n != quint32((kRecords + 2) / 3))
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(t.fieldByName(QStringLiteral("NUMERO")).asString());
    }
    state.SetItemsProcessed(state.iterations() * ((kRecords + 2) / 3));
}

void BM_SeriesCount_SQLite(benchmark::State &state)
{
    sqlite3 *db = openSqlite(data().sqliteFile);
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *last = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT count(*) FROM ingreso1 WHERE numero GLOB 'A  *'", -1,
                             &count, nullptr),
          db);
    check(sqlite3_prepare_v2(
              db,
              "SELECT numero FROM ingreso1 WHERE numero GLOB 'A  *' ORDER BY numero DESC LIMIT 1",
              -1, &last, nullptr),
          db);
    for (auto _ : state) {
        if (sqlite3_step(count) != SQLITE_ROW || sqlite3_column_int(count, 0) != (kRecords + 2) / 3)
            state.SkipWithError("wrong count");
        sqlite3_reset(count);
        if (sqlite3_step(last) != SQLITE_ROW)
            state.SkipWithError("no last");
        benchmark::DoNotOptimize(sqlite3_column_text(last, 0));
        sqlite3_reset(last);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(last);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * ((kRecords + 2) / 3));
}

BENCHMARK(BM_Append_Table)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Append_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendOneTransaction_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindKey_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindKey_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeWalk_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeWalk_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWalk_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWalk_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesCount_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesCount_SQLite)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QUANTORIA_DB_NOSYNC", "1"); // like-for-like with synchronous=OFF
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (ours / SQLite, below 1 is faster):\n");
    for (const char *op : {"Append", "FindKey", "RangeWalk", "FullWalk", "SeriesCount"}) {
        const auto ours = reporter.seconds.find(std::string("BM_") + op + "_Table");
        const auto theirs = reporter.seconds.find(std::string("BM_") + op + "_SQLite");
        if (ours != reporter.seconds.end() && theirs != reporter.seconds.end() &&
            theirs->second > 0)
            std::printf("  %-10s %.2f\n", op, ours->second / theirs->second);
    }
    const auto ours = reporter.seconds.find("BM_Append_Table");
    const auto batch = reporter.seconds.find("BM_AppendOneTransaction_SQLite");
    if (ours != reporter.seconds.end() && batch != reporter.seconds.end() && batch->second > 0)
        std::printf("  %-10s %.2f  (against SQLite with every row in one transaction)\n", "Append",
                    ours->second / batch->second);
    std::printf("Peak memory of the process: %.1f MB\n", peakKb() / 1024.0);
    benchmark::Shutdown();
    return 0;
}
