// The automatic price change on the articles benchmarks' catalogue (50,000 articles,
// bench/comun/catalogo_bench.h): +10 % on the purchase price and tariff 1 of every article, fixed
// in one group of writes with the engine's syncs on, and the peak memory the fixing takes. Beside
// it SQLite doing the same writes as a careful program would: the articles read in code order,
// the same new prices (NuevoPrecio), one prepared UPDATE per article, all in one transaction
// (WAL, synchronous=FULL: durable at its commit, as the group is).
//
//   bench_modpre [--articulos N]     N articles (50,000 unless told; Google Benchmark flags
//                                    accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/catalogo_bench.h"
#include "bench/comun/empresa_bench.h"
#include "bench/comun/sqlite_bench.h"
#include "listings/modpre.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

int Articulos = 50000;

struct Entorno {
    QTemporaryDir carpeta;
    QString sqlite;
};
Entorno *entorno = nullptr;

TCambioPrecios Cambio()
{
    TCambioPrecios c;
    c.Porcentaje = 10;
    c.Cambiar = {true, true, false, false};
    return c;
}

void Preparar()
{
    entorno = new Entorno;
    PrepararEmpresaDeBench(entorno->carpeta.path());
    const catalogo::TCatalogo c{Articulos, catalogo::Codigos::Letra, false};
    catalogo::Escribir(c);
    entorno->sqlite = entorno->carpeta.path() + QStringLiteral("/articulos.db");
    catalogo::EscribirSQLite(c, entorno->sqlite);
    // The generation's heap back to the system, so the peak measured is the fixing's.
    malloc_trim(0);
}

void BM_FijarPrecios(benchmark::State &state)
{
    long pico = 0, antes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        benchreport::resetPeak();
        antes = std::max(antes, benchreport::currentKb());
        state.ResumeTiming();
        const int n = FijarPrecios(Cambio());
        pico = std::max(pico, benchreport::peakKb());
        if (n != Articulos)
            state.SkipWithError("not every article was selected");
    }
    // The process's peak while fixing, and what it held before (the free heap given back).
    state.counters["peak_MB"] = double(pico) / 1024;
    state.counters["before_MB"] = double(antes) / 1024;
}

void BM_FijarPrecios_SQLite(benchmark::State &state)
{
    benchsql::Database db(entorno->sqlite, benchsql::Mode::WalFull);
    benchsql::Statement leer(db, "SELECT codigo, compra, venta1 FROM articulo ORDER BY codigo");
    benchsql::Statement escribir(db, "UPDATE articulo SET compra = ?, venta1 = ? WHERE codigo = ?");
    const TCambioPrecios c = Cambio();
    for (auto _ : state) {
        db.exec("BEGIN");
        int n = 0;
        while (leer.step()) {
            double precios[2] = {leer.columnDouble(1), leer.columnDouble(2)};
            for (double &p : precios) {
                double nuevo = 0;
                if (NuevoPrecio(p, c.Porcentaje, nuevo))
                    p = nuevo;
            }
            escribir.bind(1, precios[0]).bind(2, precios[1]).bind(3, leer.columnText(0)).run();
            ++n;
        }
        leer.reset();
        db.exec("COMMIT");
        if (n != Articulos)
            state.SkipWithError("not every article was read");
    }
}

} // namespace

BENCHMARK(BM_FijarPrecios)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FijarPrecios_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    Articulos = benchreport::takeIntOption(argc, argv, "--articulos", Articulos);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Automatic price change on %d articles, syncs on\n", Articulos);
    Preparar();
    benchreport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (ours / SQLite, below 1 is faster):\n");
    reporter.printRatio("+10 % fixed on every article, one group / one transaction",
                        "BM_FijarPrecios", "BM_FijarPrecios_SQLite");
    delete entorno;
    benchmark::Shutdown();
    return 0;
}
