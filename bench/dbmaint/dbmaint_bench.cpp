// Pack and index regeneration of a 250,000-record table with three tags, beside SQLite's VACUUM
// and REINDEX on the same rows with the equivalent indexes, in the same run. A quarter of the
// records are deleted before the pack (in SQLite, deleted with DELETE before the VACUUM). Both
// sides end with their files forced to the disk: ours fsyncs the new pair before the swap, SQLite
// runs with its rollback journal and synchronous=FULL. The run ends with the ratios (ours /
// SQLite).
//
//   bench_dbmaint               the comparisons (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "platform/db/catalog.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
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

// The engine's source table with its deleted records, kept as made. Built by a copy of this
// program with the engine's syncs skipped (--fixture): the fixture is not timed, and the syncs
// of a quarter of a million posts would only make the run long.
void buildSource(const QString &source)
{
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
}

struct Data {
    QTemporaryDir dir;
    QString source; // the table with its deleted records, kept as made
    QString sqlite; // the SQLite database, rows deleted the same way
    Data()
    {
        source = QDir(dir.path()).filePath(QStringLiteral("fuente"));
        QProcess fixture;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUANTORIA_DB_NOSYNC"), QStringLiteral("1"));
        fixture.setProcessEnvironment(env);
        fixture.setProcessChannelMode(QProcess::ForwardedChannels);
        fixture.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--fixture"), source});
        if (!fixture.waitForFinished(-1) || fixture.exitStatus() != QProcess::NormalExit ||
            fixture.exitCode() != 0) {
            std::fprintf(stderr, "the fixture could not be built\n");
            std::abort();
        }

        sqlite = QDir(dir.path()).filePath(QStringLiteral("articulo.sqlite"));
        benchsql::Database db(sqlite, benchsql::Mode::RollbackFull);
        db.exec("CREATE TABLE articulo (codigo TEXT, descripcio TEXT, familia TEXT, pvp REAL, alta "
                "INTEGER, notas TEXT);"
                "CREATE INDEX i_codigo ON articulo(codigo);"
                "CREATE INDEX i_descripcio ON articulo(descripcio COLLATE NOCASE);"
                "CREATE INDEX i_familia ON articulo(familia, codigo);");
        benchsql::Statement insert(db, "INSERT INTO articulo VALUES (?, ?, ?, ?, ?, ?)");
        db.exec("BEGIN");
        for (int i = 0; i < kRecords; ++i) {
            insert.bind(1, codigo(i)).bind(2, descripcion(i)).bind(3, familia(i)).bind(4, pvp(i));
            insert.bind(5, qint64(alta(i).toJulianDay()))
                .bind(6, QStringLiteral("Notas %1").arg(i))
                .run();
        }
        db.exec("COMMIT; DELETE FROM articulo WHERE rowid % 4 = 0;");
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
        {
            benchsql::Database db(file, benchsql::Mode::RollbackFull);
            state.ResumeTiming();
            db.exec(sql);
            state.PauseTiming();
        }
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

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--fixture") {
        buildSource(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    data(); // the fixtures are built before any timing
    benchreport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (ours / SQLite, below 1 is faster):\n");
    reporter.printRatio("Pack of 250,000 records", "BM_Pack_Table", "BM_Pack_SQLite",
                        "(three tags rebuilt, against VACUUM)");
    reporter.printRatio("Index regeneration", "BM_Reindex_Table", "BM_Reindex_SQLite",
                        "(every tag rebuilt, against REINDEX)");
    benchmark::Shutdown();
    return 0;
}
