// Pack and index regeneration of a 250,000-record table with three tags, beside SQLite's VACUUM
// and REINDEX on the same rows with the equivalent indexes, in the same run. A quarter of the
// records are deleted before the pack (in SQLite, deleted with DELETE before the VACUUM). Both
// sides end with their files forced to the disk: ours fsyncs the new pair before the swap, SQLite
// runs with its default synchronous=FULL. The run ends with the ratios (ours / SQLite).
//
//   bench_dbmaint               the comparisons (Google Benchmark flags accepted)
#include "platform/db/catalog.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRecords = 250000;

db::TableLayout layout()
{
    db::TableLayout l;
    l.name = QStringLiteral("ARTICULO");
    l.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 13, 0},
                {QStringLiteral("DESCRIPCIO"), db::FieldType::Character, 40, 0},
                {QStringLiteral("FAMILIA"), db::FieldType::Character, 4, 0},
                {QStringLiteral("PVP"), db::FieldType::Numeric, 12, 2},
                {QStringLiteral("ALTA"), db::FieldType::Date, 8, 0},
                {QStringLiteral("NOTAS"), db::FieldType::Character, 30, 0}};
    return l;
}

QList<db::IndexDef> tags()
{
    return {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
            {QStringLiteral("DESCRIPCIO"), QStringLiteral("UPPER(DESCRIPCIO)"), false, false},
            {QStringLiteral("FAMILIA"), QStringLiteral("FAMILIA+CODIGO"), false, false}};
}

QString codigo(int i)
{
    return QStringLiteral("%1").arg((i * 7919LL) % 1000003, 13, 10, QLatin1Char('0'));
}
QString descripcion(int i)
{
    static const char *words[] = {"Tornillo", "Álamo", "Peña",  "Zócalo",
                                  "Muñeca",   "Llave", "Cable", "Núcleo"};
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(words[i % 8]))
        .arg(QString::fromUtf8(words[(i / 8) % 8]))
        .arg(i % 1201);
}
QString familia(int i) { return QString::number(i % 57).rightJustified(4, u'0'); }
double pvp(int i) { return (i % 50000) / 4.0; }
QDate alta(int i) { return QDate(2020, 1, 1).addDays(i % 1500); }

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

struct Data {
    QTemporaryDir dir;
    QString source; // the table with its deleted records, kept as made
    QString sqlite; // the SQLite database, rows deleted the same way
    Data()
    {
        source = QDir(dir.path()).filePath(QStringLiteral("fuente"));
        QDir().mkpath(source);
        db::createTable(source, layout());
        {
            db::Table t;
            t.setDatabaseName(source);
            t.setTableName(QStringLiteral("ARTICULO"));
            t.open();
            db::Field &c = t.fieldByName(QStringLiteral("CODIGO")),
                      &d = t.fieldByName(QStringLiteral("DESCRIPCIO")),
                      &f = t.fieldByName(QStringLiteral("FAMILIA")),
                      &p = t.fieldByName(QStringLiteral("PVP")),
                      &a = t.fieldByName(QStringLiteral("ALTA")),
                      &n = t.fieldByName(QStringLiteral("NOTAS"));
            for (int i = 0; i < kRecords; ++i) {
                t.append();
                c.setAsString(codigo(i));
                d.setAsString(descripcion(i));
                f.setAsString(familia(i));
                p.setAsFloat(pvp(i));
                a.setAsDate(alta(i));
                n.setAsString(QStringLiteral("Notas %1").arg(i));
                t.post();
            }
            for (quint32 r = 4; r <= quint32(kRecords); r += 4) {
                t.setRecNo(r);
                t.deleteRecord();
            }
        }
        db::rebuildIndex(source, QStringLiteral("ARTICULO"), tags());

        sqlite = QDir(dir.path()).filePath(QStringLiteral("articulo.sqlite"));
        sqlite3 *db = nullptr;
        check(sqlite3_open(QFile::encodeName(sqlite).constData(), &db), db);
        check(sqlite3_exec(db,
                           "CREATE TABLE articulo (codigo TEXT, descripcio TEXT, familia TEXT, pvp "
                           "REAL, alta INTEGER, notas TEXT);"
                           "CREATE INDEX i_codigo ON articulo(codigo);"
                           "CREATE INDEX i_descripcio ON articulo(descripcio COLLATE NOCASE);"
                           "CREATE INDEX i_familia ON articulo(familia, codigo);"
                           "BEGIN",
                           nullptr, nullptr, nullptr),
              db);
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO articulo VALUES (?, ?, ?, ?, ?, ?)", -1, &st,
                                 nullptr),
              db);
        for (int i = 0; i < kRecords; ++i) {
            const QByteArray c = codigo(i).toUtf8(), d = descripcion(i).toUtf8(),
                             f = familia(i).toUtf8(),
                             n = QStringLiteral("Notas %1").arg(i).toUtf8();
            sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, d.constData(), int(d.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, f.constData(), int(f.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, pvp(i));
            sqlite3_bind_int64(st, 5, alta(i).toJulianDay());
            sqlite3_bind_text(st, 6, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(st), db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        check(sqlite3_exec(db, "COMMIT; DELETE FROM articulo WHERE rowid % 4 = 0;", nullptr,
                           nullptr, nullptr),
              db);
        sqlite3_close(db);
    }
};

Data &data()
{
    static Data d;
    return d;
}

// A fresh copy of the source table (or database) in its own folder, outside the timing.
QString copyOf(const QStringList &files, QTemporaryDir &into)
{
    for (const QString &f : files)
        QFile::copy(f, QDir(into.path()).filePath(QFileInfo(f).fileName()));
    return into.path();
}

QStringList tableFiles()
{
    return {QDir(data().source).filePath(QStringLiteral("ARTICULO.DBF")),
            QDir(data().source).filePath(QStringLiteral("ARTICULO.MDX"))};
}

void runSqlite(benchmark::State &state, const char *sql)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString file =
            QDir(copyOf({data().sqlite}, dir)).filePath(QStringLiteral("articulo.sqlite"));
        sqlite3 *db = nullptr;
        check(sqlite3_open(QFile::encodeName(file).constData(), &db), db);
        state.ResumeTiming();
        check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void runOurs(benchmark::State &state, void (*op)(const QString &, const QString &))
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString folder = copyOf(tableFiles(), dir);
        state.ResumeTiming();
        op(folder, QStringLiteral("ARTICULO"));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Pack_Table(benchmark::State &state) { runOurs(state, db::packTable); }
void BM_Pack_SQLite(benchmark::State &state) { runSqlite(state, "VACUUM"); }
void BM_Reindex_Table(benchmark::State &state) { runOurs(state, db::regenerateIndexes); }
void BM_Reindex_SQLite(benchmark::State &state) { runSqlite(state, "REINDEX"); }

BENCHMARK(BM_Pack_Table)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Pack_SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Reindex_Table)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Reindex_SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);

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

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    data(); // the fixtures are built before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (ours / SQLite, below 1 is faster):\n");
    for (const char *op : {"Pack", "Reindex"}) {
        const auto ours = reporter.seconds.find(std::string("BM_") + op + "_Table");
        const auto theirs = reporter.seconds.find(std::string("BM_") + op + "_SQLite");
        if (ours != reporter.seconds.end() && theirs != reporter.seconds.end() &&
            theirs->second > 0)
            std::printf("  %-8s %.2f  (%s against %s)\n", op, ours->second / theirs->second,
                        op == std::string("Pack") ? "pack with the three tags rebuilt"
                                                  : "every tag rebuilt",
                        op == std::string("Pack") ? "VACUUM" : "REINDEX");
    }
    benchmark::Shutdown();
    return 0;
}
