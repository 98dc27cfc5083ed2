// The VAT settlement of the shop's last year through the stepped runner, as the dialog runs it:
// the first quarter (three months read) and the fourth (the whole year read), beside SQLite
// summing the same rows the same way (bases per period and rate, the deductible tax of each
// expense rounded), with an index on the date, statements prepared once. The income-tax
// instalment (form 130) of the fourth quarter reads the same year and the shop's capital goods'
// schedules; it is set beside the same SQLite sums.
//
//   bench_liquidaciones [--escala F] [--carpeta DIR] [Google Benchmark options]
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/librosiva_bench.h"
#include "bench/documentos/tienda.h"
#include "core/estado.h"
#include "core/pasos.h"
#include "treasury/calculoirpf.h"
#include "treasury/calculoiva.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kAno = 2025;
std::unique_ptr<benchsql::Database> gSql;
std::unique_ptr<benchsql::Statement> gBases, gDeducible; // prepared once, finalised before gSql

void Liquidar(int trimestre)
{
    TEntradasIVA e;
    e.Ano = kAno;
    e.Indice = trimestre;
    TCalculoIVA calculo(e);
    TPasos pasos([&] { return calculo.Paso(); });
    QEventLoop bucle;
    QObject::connect(&pasos, &TPasos::terminado, &bucle, &QEventLoop::quit);
    pasos.Iniciar();
    bucle.exec();
    benchmark::DoNotOptimize(calculo.Resultado().Resultado);
}

void Instalmento(int trimestre)
{
    TEntradasIRPF e;
    e.Ano = kAno;
    e.Trimestre = trimestre;
    TCalculoIRPF calculo(e);
    TPasos pasos([&] { return calculo.Paso(); });
    QEventLoop bucle;
    QObject::connect(&pasos, &TPasos::terminado, &bucle, &QEventLoop::quit);
    pasos.Iniciar();
    bucle.exec();
    benchmark::DoNotOptimize(calculo.Resultado().Resultado);
}

void SumarSQLite(int trimestre)
{
    if (!gBases)
        gBases = std::make_unique<benchsql::Statement>(
            *gSql,
            "SELECT (CAST(substr(fecha, 6, 2) AS INTEGER) - 1) / 3, iva, SUM(base) FROM docs "
            "WHERE clase IN (0, 2) AND facturado = 0 AND fecha >= ? AND fecha < ? "
            "GROUP BY 1, 2");
    if (!gDeducible)
        gDeducible = std::make_unique<benchsql::Statement>(
            *gSql, "SELECT (CAST(substr(fecha, 6, 2) AS INTEGER) - 1) / 3, deducible, SUM(base), "
                   "SUM(ROUND(iva * base / 100, 2)) FROM docs WHERE clase = 1 AND deducible <> 1 "
                   "AND fecha >= ? AND fecha < ? GROUP BY 1, 2");
    const QString desde = QDate(kAno, 1, 1).toString(Qt::ISODate);
    const QString hasta = QDate(kAno, 1, 1).addMonths(3 * trimestre + 3).toString(Qt::ISODate);
    double total = 0;
    for (benchsql::Statement *s : {gBases.get(), gDeducible.get()}) {
        s->bind(1, desde).bind(2, hasta);
        while (s->step())
            total += s->columnDouble(2);
        s->reset();
    }
    benchmark::DoNotOptimize(total);
}

void BM_LiquidacionPrimerTrimestre(benchmark::State &estado)
{
    for (auto _ : estado)
        Liquidar(0);
}
BENCHMARK(BM_LiquidacionPrimerTrimestre)->Unit(benchmark::kMillisecond);

void BM_LiquidacionCuartoTrimestre(benchmark::State &estado)
{
    for (auto _ : estado)
        Liquidar(3);
}
BENCHMARK(BM_LiquidacionCuartoTrimestre)->Unit(benchmark::kMillisecond);

void BM_IRPFCuartoTrimestre(benchmark::State &estado)
{
    for (auto _ : estado)
        Instalmento(3);
}
BENCHMARK(BM_IRPFCuartoTrimestre)->Unit(benchmark::kMillisecond);

void BM_SQLitePrimerTrimestre(benchmark::State &estado)
{
    for (auto _ : estado)
        SumarSQLite(0);
}
BENCHMARK(BM_SQLitePrimerTrimestre)->Unit(benchmark::kMillisecond);

void BM_SQLiteCuartoTrimestre(benchmark::State &estado)
{
    for (auto _ : estado)
        SumarSQLite(3);
}
BENCHMARK(BM_SQLiteCuartoTrimestre)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda tienda(argc, argv);
    QTemporaryDir sql;
    gSql = std::make_unique<benchsql::Database>(sql.filePath(QStringLiteral("docs.db")),
                                                benchsql::Mode::WalFull);
    CrecerLibrosIVA(*gSql, {kAno, 7, 2, 0});
    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    informe.printRatio("Q1 settlement / SQLite sums", "BM_LiquidacionPrimerTrimestre",
                       "BM_SQLitePrimerTrimestre", "the year's first three months read");
    informe.printRatio("Q4 settlement / SQLite sums", "BM_LiquidacionCuartoTrimestre",
                       "BM_SQLiteCuartoTrimestre", "the whole year read");
    informe.printRatio("Q4 income-tax instalment / SQLite sums", "BM_IRPFCuartoTrimestre",
                       "BM_SQLiteCuartoTrimestre", "the whole year and the capital goods read");
    benchmark::Shutdown();
    gBases.reset();
    gDeducible.reset();
    gSql.reset();
    return 0;
}
