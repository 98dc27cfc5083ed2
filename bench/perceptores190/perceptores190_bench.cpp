// The recipients of forms 190 and 180 for the shop's last year (the five-year shop grown with 500
// suppliers and 4,000 expenses a year: payroll, professionals with withholding, rents with and
// without it, everything else), as the wizard computes them on entering its second page: the pass
// through the date tag restricted to the year, the grouping by key and name, the supplier
// look-ups. Beside each, SQLite groups the same rows the same way (key by heading and withholding,
// per key and upper-cased name, in order of first expense) with an index on the date and the
// statement prepared once.
//
//   bench_perceptores190 [--escala F] [--carpeta DIR] [Google Benchmark options]
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "taxforms/vorm180y190/perceptores.h"

#include <QApplication>
#include <QTemporaryDir>

#include <random>

#include <benchmark/benchmark.h>

namespace {

// Times the engine's list of recipients for forms 190 and 180 against an SQLite GROUP BY over the
// same expenses. Crecer() writes each expense to GASTOS1 and to gSql in the same step, so both
// hold the same rows in the same order. Calcular() and AgruparSQLite() then take the form as a
// flag and return how many recipients they found, which each benchmark shows as a counter beside
// its time. gSql must be open before Crecer() runs and outlive the statements in gGrupos.
constexpr int kAno = 2025;
// Used to generate the expenses, passed to the engine and bound as ?3 and ?4 in SQLite, so all
// three agree on which heading is which.
constexpr int kSueldos = 0, kAlquileres = 4;
std::unique_ptr<benchsql::Database> gSql;
std::unique_ptr<benchsql::Statement> gGrupos[2]; // 180, 190; finalised before gSql

// The supplier table, the expenses and SQLite all take the name from here, so a given i is spelled
// the same everywhere. That matters because recipients are grouped by name; SQLite's upper() by
// default changes ASCII letters only and leaves the "é" as it is.
QString Proveedor(int i)
{
    return i % 5 == 0 ? QStringLiteral("Empleado %1 Pérez").arg(i)
                      : QStringLiteral("Proveedor %1, S.A.").arg(i);
}

// 500 suppliers and their expenses of the five years, in the program's tables and in SQLite's:
// one in five suppliers is an employee paid under the wages heading, rents under theirs with 19 %
// withheld most of the time, professionals under the other headings with 15 % one time in four.
void Crecer()
{
    // A fixed seed, so runs can be compared. The number of draws per expense depends on the branch
    // taken, so a change in one branch alters the expenses that follow.
    std::mt19937 azar(190);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    if (!db::tableExists(DirDatos, QStringLiteral("PROVEEDO")))
        db::createTable(DirDatos, EstructuraPROVEEDO());
    if (!db::tableExists(DirDatos, QStringLiteral("GASTOS1")))
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraGASTOS(), u'1'));
    {
        db::Table p;
        p.open(DirDatos, QStringLiteral("PROVEEDO"));
        for (int i = 1; i <= 500; ++i) {
            p.append();
            p.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            p.fieldByName(QStringLiteral("NOMBREF")).setAsString(Proveedor(i));
            // The last two digits of i fill a five-digit code: supplier 205 gets "18005 Granada".
            p.fieldByName(QStringLiteral("CIUDADF"))
                .setAsString(QStringLiteral("18%1 Granada").arg(i % 100, 3, 10, QLatin1Char('0')));
            p.post();
        }
    }
    gSql->exec("CREATE TABLE gastos (fecha TEXT, nombre TEXT, cif TEXT, base REAL, "
               "epigrafe INTEGER, retencion REAL, retenido REAL)");
    benchsql::Statement insertar(*gSql, "INSERT INTO gastos VALUES (?, ?, ?, ?, ?, ?, ?)");
    // A single transaction for the 20,000 rows, instead of one commit for each.
    gSql->exec("BEGIN");
    db::Table t;
    t.open(DirDatos, QStringLiteral("GASTOS1"));
    for (int ano = kAno - 4; ano <= kAno; ++ano)
        for (int n = 0; n < 4000; ++n) {
            const int i = entre(1, 500);
            const QDate fecha = QDate(ano, 1, 1).addDays(entre(0, 364));
            const double base = entre(100, 300000) / 100.0;
            int epigrafe;
            double retencion = 0;
            // Five is tested before seven, so supplier 35 is an employee. That leaves 100
            // employees, 57 landlords and 343 others among the 500.
            if (i % 5 == 0) {
                epigrafe = kSueldos;
                retencion = entre(0, 3) ? 15 : 0;
            } else if (i % 7 == 0) {
                epigrafe = kAlquileres;
                retencion = entre(0, 4) ? 19 : 0;
            } else {
                // These suppliers must stay out of the wages and rents headings: the first draw
                // turns 0 into 5 and the next line turns 4 into 6. Headings 5 and 6 therefore come
                // up about twice as often as the rest.
                epigrafe = entre(0, 9) == kSueldos ? 5 : entre(1, 9);
                if (epigrafe == kAlquileres)
                    epigrafe = 6;
                retencion = entre(0, 3) == 0 ? 15 : 0;
            }
            // Base times percentage is already in cents, so it is rounded there and then divided:
            // 100.55 at 15 % is 1508.25, which gives 15.08.
            const double retenido = std::round(base * retencion) / 100;
            const QString cif = QStringLiteral("B%1").arg(10000000 + i);
            t.append();
            t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
            t.fieldByName(QStringLiteral("NOMBREF")).setAsString(Proveedor(i));
            t.fieldByName(QStringLiteral("CIF")).setAsString(cif);
            t.fieldByName(QStringLiteral("BASE1")).setAsFloat(base);
            t.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(epigrafe);
            t.fieldByName(QStringLiteral("RETENCION")).setAsFloat(retencion);
            t.fieldByName(QStringLiteral("RETENIDO")).setAsFloat(retenido);
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            t.post();
            // ISO dates compare correctly as text. Rows go in as they are appended to GASTOS1, so
            // the rowid follows the record order and MIN(rowid) marks a recipient's first expense.
            insertar.bind(1, fecha.toString(Qt::ISODate))
                .bind(2, Proveedor(i))
                .bind(3, cif)
                .bind(4, base)
                .bind(5, epigrafe)
                .bind(6, retencion)
                .bind(7, retenido)
                .run();
        }
    gSql->exec("COMMIT");
    gSql->exec("CREATE INDEX gastos_fecha ON gastos (fecha)");
}

// The whole list is computed and only its size is kept, enough for the counter and to keep the
// work from being dropped.
qsizetype Calcular(bool es190)
{
    TParametros190 p;
    p.Es190 = es190;
    p.CarpetaEmpresa = DirDatos;
    p.Ano = kAno;
    p.EpigrafeSueldos = kSueldos;
    p.EpigrafeAlquileres = kAlquileres;
    return CalcularPerceptores(p).size();
}

int AgruparSQLite(bool es190)
{
    auto &g = gGrupos[es190 ? 1 : 0];
    if (!g) {
        // A CASE without ELSE gives NULL, and those rows are filtered out. For the 190, wages
        // count as 'A' even with nothing withheld, rents never count, and the other headings count
        // as 'G' only with tax withheld. For the 180, only rents with tax withheld remain, so a
        // rent without it is in neither form.
        const char *clave = es190 ? "CASE WHEN epigrafe = ?3 THEN 'A' WHEN epigrafe = ?4 THEN NULL "
                                    "WHEN retenido <> 0 THEN 'G' END"
                                  : "CASE WHEN epigrafe = ?4 AND retenido <> 0 THEN '1' END";
        // Only the key expression differs between the two forms. ORDER BY 3 sorts by MIN(rowid),
        // the order in which recipients first appear.
        g = std::make_unique<benchsql::Statement>(
            *gSql, QStringLiteral("SELECT clave, upper(nombre), MIN(rowid), SUM(base), "
                                  "SUM(retenido), MAX(retencion) FROM (SELECT rowid, %1 AS clave, "
                                  "nombre, base, retenido, retencion FROM gastos WHERE fecha >= ?1 "
                                  "AND fecha <= ?2) WHERE clave IS NOT NULL "
                                  "GROUP BY clave, upper(nombre) ORDER BY 3")
                       .arg(QLatin1String(clave))
                       .toUtf8()
                       .constData());
    }
    // The 180 query never mentions ?3, but its highest parameter is ?4, so SQLite still accepts a
    // value for 3 and both forms can share these calls.
    g->bind(1, QDate(kAno, 1, 1).toString(Qt::ISODate))
        .bind(2, QDate(kAno, 12, 31).toString(Qt::ISODate))
        .bind(3, kSueldos)
        .bind(4, kAlquileres);
    int n = 0;
    while (g->step())
        ++n;
    // Makes the statement ready to be bound and run again in the next pass.
    g->reset();
    return n;
}

void BM_Perceptores190(benchmark::State &estado)
{
    qsizetype n = 0;
    for (auto _ : estado)
        benchmark::DoNotOptimize(n = Calcular(true));
    estado.counters["perceptores"] = double(n);
}
BENCHMARK(BM_Perceptores190)->Unit(benchmark::kMillisecond);

// The first pass also prepares the statement; later ones only bind and step through it.
void BM_SQLitePerceptores190(benchmark::State &estado)
{
    int n = 0;
    for (auto _ : estado)
        benchmark::DoNotOptimize(n = AgruparSQLite(true));
    estado.counters["perceptores"] = double(n);
}
BENCHMARK(BM_SQLitePerceptores190)->Unit(benchmark::kMillisecond);

void BM_Perceptores180(benchmark::State &estado)
{
    qsizetype n = 0;
    for (auto _ : estado)
        benchmark::DoNotOptimize(n = Calcular(false));
    estado.counters["perceptores"] = double(n);
}
BENCHMARK(BM_Perceptores180)->Unit(benchmark::kMillisecond);

void BM_SQLitePerceptores180(benchmark::State &estado)
{
    int n = 0;
    for (auto _ : estado)
        benchmark::DoNotOptimize(n = AgruparSQLite(false));
    estado.counters["perceptores"] = double(n);
}
BENCHMARK(BM_SQLitePerceptores180)->Unit(benchmark::kMillisecond);

} // namespace

// The shop is set up before Crecer() adds to its tables, and the benchmarks run only once both
// copies are complete. The statements and the database are released by hand because the temporary
// folder disappears when main() returns, before the globals are destroyed.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda tienda(argc, argv);
    QTemporaryDir sql;
    gSql = std::make_unique<benchsql::Database>(sql.filePath(QStringLiteral("gastos.db")),
                                                benchsql::Mode::WalFull);
    Crecer();
    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    informe.printRatio("Form 190 recipients / SQLite GROUP BY", "BM_Perceptores190",
                       "BM_SQLitePerceptores190", "a year of expenses");
    informe.printRatio("Form 180 recipients / SQLite GROUP BY", "BM_Perceptores180",
                       "BM_SQLitePerceptores180", "a year of expenses");
    // Only the engine's two times are held to the one-second limit; exactly one second already
    // prints OVER.
    for (const char *n : {"BM_Perceptores190", "BM_Perceptores180"})
        std::printf("  %s: %.3f s a computation (%s one second)\n", n, informe.seconds(n),
                    informe.seconds(n) < 1.0 ? "under" : "OVER");
    benchmark::Shutdown();
    for (auto &g : gGrupos)
        g.reset();
    gSql.reset();
    return 0;
}
