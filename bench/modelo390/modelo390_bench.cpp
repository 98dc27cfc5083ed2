// Form 390's boxes for the shop's last year (about 50,000 income invoices, 4,000 expenses, 10,000
// counter tickets and 200 capital goods), computed as the wizard computes them on entering its
// second page, beside SQLite summing the same rows the same way (bases per quarter and rate, the
// deductible tax of each expense and capital good rounded), with an index on the date and the
// statements prepared once. The year must be computed in under a second.
//
//   bench_modelo390 [--escala F] [--carpeta DIR] [Google Benchmark options]
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/librosiva_bench.h"
#include "bench/documentos/tienda.h"
#include "core/estado.h"
#include "taxforms/vorm390/calculo390.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

constexpr int kAno = 2025;
std::unique_ptr<benchsql::Database> gSql;
std::unique_ptr<benchsql::Statement> gBases, gDeducible; // prepared once, finalised before gSql

double Calcular()
{
    TEntradas390 e;
    e.DirDatos = DirDatos;
    e.Ano = kAno;
    e.PreguntarTiques = [] { return true; };
    TModelo390 m;
    Calcular390(e, m);
    return m.Valor(QStringLiteral("LabelRG"));
}

double SumarSQLite()
{
    if (!gBases)
        gBases = std::make_unique<benchsql::Statement>(
            *gSql,
            "SELECT (CAST(substr(fecha, 6, 2) AS INTEGER) - 1) / 3, iva, SUM(base) FROM docs "
            "WHERE clase IN (0, 2) AND facturado = 0 AND fecha >= ? AND fecha <= ? "
            "GROUP BY 1, 2");
    if (!gDeducible)
        gDeducible = std::make_unique<benchsql::Statement>(
            *gSql, "SELECT (CAST(substr(fecha, 6, 2) AS INTEGER) - 1) / 3, clase, SUM(base), "
                   "SUM(ROUND(iva * base / 100, 2)) FROM docs WHERE clase IN (1, 3) "
                   "AND deducible <> 1 AND fecha >= ? AND fecha <= ? GROUP BY 1, 2");
    const QString desde = QDate(kAno, 1, 1).toString(Qt::ISODate);
    const QString hasta = QDate(kAno, 12, 31).toString(Qt::ISODate);
    double total = 0;
    for (benchsql::Statement *s : {gBases.get(), gDeducible.get()}) {
        s->bind(1, desde).bind(2, hasta);
        while (s->step())
            total += s->columnDouble(2);
        s->reset();
    }
    return total;
}

void BM_Modelo390(benchmark::State &estado)
{
    for (auto _ : estado)
        benchmark::DoNotOptimize(Calcular());
}
BENCHMARK(BM_Modelo390)->Unit(benchmark::kMillisecond);

void BM_SQLiteModelo390(benchmark::State &estado)
{
    for (auto _ : estado)
        benchmark::DoNotOptimize(SumarSQLite());
}
BENCHMARK(BM_SQLiteModelo390)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda tienda(argc, argv);
    QTemporaryDir sql;
    gSql = std::make_unique<benchsql::Database>(sql.filePath(QStringLiteral("docs.db")),
                                                benchsql::Mode::WalFull);
    CrecerLibrosIVA(*gSql, {kAno, 390, 1, 200});
    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    informe.printRatio("Form 390 year / SQLite sums", "BM_Modelo390", "BM_SQLiteModelo390",
                       "a whole year read");
    std::printf("Form 390 year computed in %.3f s (bar: under 1 s)\n",
                informe.seconds("BM_Modelo390"));
    benchmark::Shutdown();
    gBases.reset();
    gDeducible.reset();
    gSql.reset();
    return 0;
}
