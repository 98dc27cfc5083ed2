// The party totals of form 347 for the shop's last year (about 50,000 income invoices of 20,000
// customers and 4,000 expenses of 500 suppliers), as the wizard computes them on entering its
// second page: both passes through the date tag restricted to the year, the grouping and the
// master look-ups. Beside it SQLite groups the same rows the same way (amount with its VAT and
// surcharge rounded per invoice, per party and quarter, payroll, social security and withheld
// expenses out, the threshold in HAVING), with an index on the date and the statement prepared
// once.
//
//   bench_declarados347 [--escala F] [--carpeta DIR] [Google Benchmark options]
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "taxforms/vorm347/declarados.h"

#include <QApplication>
#include <QTemporaryDir>

#include <random>

#include <benchmark/benchmark.h>

namespace {

// Fills two stores with the same rows and times two ways of getting the parties to declare from
// them: CalcularDeclarados over the program's tables and one grouped query over SQLite's docs.
// Crecer draws each expense once and writes it to both sides, and copies the income invoices
// already in INGRESO1, so both computations start from equal data. The benchmarks only read, and
// each reports its number of groups as "declarados". main opens gSql before Crecer, and Crecer
// must end before the benchmarks run.
constexpr int kAno = 2025;
// The first two headings are left out on both sides; kAlquileres goes only to the engine, and the
// query keeps its rows in the totals.
constexpr int kSueldos = 0, kSeguridadSocial = 1, kAlquileres = 4;
std::unique_ptr<benchsql::Database> gSql;
std::unique_ptr<benchsql::Statement> gGrupos; // prepared once, finalised before gSql

// The supplier master, the expenses and docs all take the name from here, so an expense's NOMBREF
// matches its master record exactly.
QString Proveedor(int i) { return QStringLiteral("Proveedor %1, S.A.").arg(i); }

// 500 suppliers and their expenses of the five years (4,000 a year), in the program's tables and
// in SQLite's, with the shop's invoices.
void Crecer()
{
    // With a fixed seed the rows repeat from run to run; adding or reordering a draw changes all
    // the rows after it.
    std::mt19937 azar(347);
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
            p.fieldByName(QStringLiteral("DIRECCIONF"))
                .setAsString(QStringLiteral("Polígono %1").arg(i));
            // The last three digits cycle with the supplier: number 123 gives 23, padded to "18023
            // Granada".
            p.fieldByName(QStringLiteral("CIUDADF"))
                .setAsString(QStringLiteral("18%1 Granada").arg(i % 100, 3, 10, QLatin1Char('0')));
            p.post();
        }
    }
    gSql->exec("CREATE TABLE docs (clase INTEGER, fecha TEXT, nombre TEXT, base REAL, iva REAL, "
               "re REAL, epigrafe INTEGER, retenido REAL)");
    // Prepared after the CREATE TABLE, since SQLite resolves the table's name when it compiles the
    // statement.
    benchsql::Statement insertar(*gSql, "INSERT INTO docs VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // One transaction for the whole load; without it each insert would be a commit of its own.
    gSql->exec("BEGIN");
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"));
        // Every year's invoices are copied as clase 1. Their epigrafe 0 equals kSueldos, but the
        // query tests the heading only for clase 0, so they stay in.
        for (t.first(); !t.eof(); t.next())
            insertar.bind(1, 1)
                .bind(2, t.fieldByName(QStringLiteral("FECHA")).asDate().toString(Qt::ISODate))
                .bind(3, t.fieldByName(QStringLiteral("NOMBREF")).asString())
                .bind(4, t.fieldByName(QStringLiteral("BASE1")).asFloat())
                .bind(5, t.fieldByName(QStringLiteral("IVA1")).asFloat())
                .bind(6, 0.0)
                .bind(7, 0)
                .bind(8, 0.0)
                .run();
    }
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("GASTOS1"));
        const double tipos[] = {21, 10, 4};
        // Of these 20,000 expenses only the last year's 4,000 fall within the dates asked for; the
        // rest are what the date index has to skip.
        for (int ano = kAno - 4; ano <= kAno; ++ano)
            for (int n = 0; n < 4000; ++n) {
                // At most 364 days are added, so the date stays in its year: 31 December, or the
                // 30th in a leap year.
                const QDate fecha = QDate(ano, 1, 1).addDays(entre(0, 364));
                const QString nombre = Proveedor(entre(1, 500));
                const double base = entre(100, 300000) / 100.0;
                const double iva = tipos[entre(0, 2)];
                const int epigrafe = entre(0, 9);
                const double retenido = entre(0, 9) == 0 ? 15.0 : 0.0;
                t.append();
                t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
                t.fieldByName(QStringLiteral("NOMBREF")).setAsString(nombre);
                t.fieldByName(QStringLiteral("BASE1")).setAsFloat(base);
                t.fieldByName(QStringLiteral("IVA1")).setAsFloat(iva);
                t.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(epigrafe);
                t.fieldByName(QStringLiteral("RETENIDO")).setAsFloat(retenido);
                t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
                t.post();
                // Binds the values already drawn for the engine's record; drawing again here would
                // make the two stores differ.
                insertar.bind(1, 0)
                    .bind(2, fecha.toString(Qt::ISODate))
                    .bind(3, nombre)
                    .bind(4, base)
                    .bind(5, iva)
                    .bind(6, 0.0)
                    .bind(7, epigrafe)
                    .bind(8, retenido)
                    .run();
            }
    }
    gSql->exec("COMMIT");
    // Built after the load, in one go, instead of being updated at each insert.
    gSql->exec("CREATE INDEX docs_fecha ON docs (fecha)");
}

qsizetype Calcular()
{
    TParametros347 p;
    p.CarpetaEmpresa = DirDatos;
    p.Ano = kAno;
    p.EpigrafeSueldos = kSueldos;
    p.EpigrafeAlquileres = kAlquileres;
    p.EpigrafeSeguridadSocial = kSeguridadSocial;
    return CalcularDeclarados(p).size();
}

// Amounts are summed as whole cents: a base of 100.10 at 21 gives 21.021, rounded to 21.02, and
// 121.12 becomes 12112. The limit of 300506 is therefore 3,005.06, itself included. The month
// comes from the ISO text, so "2025-04-17" gives 4 and falls in the second quarter.
int AgruparSQLite()
{
    if (!gGrupos)
        gGrupos = std::make_unique<benchsql::Statement>(
            *gSql, "SELECT clase, upper(nombre), SUM(importe), "
                   "SUM(CASE WHEN mes <= 3 THEN importe ELSE 0 END), "
                   "SUM(CASE WHEN mes BETWEEN 4 AND 6 THEN importe ELSE 0 END), "
                   "SUM(CASE WHEN mes BETWEEN 7 AND 9 THEN importe ELSE 0 END), "
                   "SUM(CASE WHEN mes >= 10 THEN importe ELSE 0 END) "
                   "FROM (SELECT clase, nombre, CAST(substr(fecha, 6, 2) AS INTEGER) AS mes, "
                   "ROUND((base + ROUND(base * iva / 100, 2) + ROUND(base * re / 100, 2)) * 100) "
                   "AS importe "
                   "FROM docs WHERE fecha >= ? AND fecha <= ? "
                   "AND NOT (clase = 0 AND (epigrafe IN (?, ?) OR retenido <> 0))) "
                   "GROUP BY clase, upper(nombre) HAVING SUM(importe) >= 300506 ORDER BY clase, 2");
    // ISO dates compare as text in calendar order, so both end days are included.
    gGrupos->bind(1, QDate(kAno, 1, 1).toString(Qt::ISODate))
        .bind(2, QDate(kAno, 12, 31).toString(Qt::ISODate))
        .bind(3, kSueldos)
        .bind(4, kSeguridadSocial);
    int n = 0;
    while (gGrupos->step())
        ++n;
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the next
    // call depends on this.
    gGrupos->reset();
    return n;
}

void BM_Declarados347(benchmark::State &estado)
{
    qsizetype n = 0;
    for (auto _ : estado)
        benchmark::DoNotOptimize(n = Calcular());
    estado.counters["declarados"] = double(n);
}
BENCHMARK(BM_Declarados347)->Unit(benchmark::kMillisecond);

void BM_SQLiteDeclarados(benchmark::State &estado)
{
    int n = 0;
    for (auto _ : estado)
        benchmark::DoNotOptimize(n = AgruparSQLite());
    estado.counters["declarados"] = double(n);
}
BENCHMARK(BM_SQLiteDeclarados)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first;
    // it lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Has to precede Crecer, which opens INGRESO1 without creating it.
    BenchDeTienda tienda(argc, argv);
    QTemporaryDir sql;
    gSql = std::make_unique<benchsql::Database>(sql.filePath(QStringLiteral("docs.db")),
                                                benchsql::Mode::WalFull);
    Crecer();
    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    // The two names must be those of the registered benchmark functions.
    const double segundos =
        informe.printRatio("Form 347 party totals / SQLite GROUP BY", "BM_Declarados347",
                           "BM_SQLiteDeclarados", "a year of invoices and expenses");
    (void)segundos;
    benchmark::Shutdown();
    // Closed here because globals outlive main's locals: otherwise the temporary directory would
    // be removed with the database still open.
    gGrupos.reset();
    gSql.reset();
    return 0;
}
