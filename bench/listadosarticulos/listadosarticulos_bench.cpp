// The article listings on the catalogue of bench/comun: 50,000 articles in 40 families, each in
// four sizes of one colour (200,000 TALLASYC rows), sizes and colours in use. Measured: the price
// list by code and the stock listing (each article's figures summed from its combinations) to
// their first page laid out, as the preview shows it (target under 200 ms); the price list by
// family and concept and a family's stock by concept, both sorted first, to their first page
// (under a second); the whole inventory broken down by size and colour, laid out (under five
// seconds); and the price list's first page for one family and for the whole catalogue with the
// process's peak memory over it, which must not grow with the range (the articles are read one
// at a time, never held). Beside each, SQLite on the same rows (indexed, prepared statements,
// one connection), as a careful program would query it, with the prices computed the same way.
//
// Only reads are timed, so the syncs of the engine do not enter: the catalogue is written untimed
// with them skipped. Pages are laid out offscreen.
//
//   bench_listadosarticulos [--articulos N]   N articles (50,000 unless told; Google Benchmark
//                                             flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/catalogo_bench.h"
#include "bench/comun/empresa_bench.h"
#include "bench/comun/sqlite_bench.h"
#include "core/basico.h"
#include "core/desglosadortyc.h"
#include "core/estado.h"
#include "core/textos.h"
#include "listings/linv.h"
#include "listings/lsto.h"
#include "listings/ltar.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

int Articulos = 50000;
constexpr int FilasPagina = 60; // more than a page holds

struct Entorno {
    QTemporaryDir carpeta;
    std::unique_ptr<benchsql::Database> sql;
};
Entorno *entorno = nullptr;

// Prepares the listing and lays details out until its first page is complete, as the preview
// does before it shows page 1; the report is then freed as the dialog frees it.
int PrimeraPagina(TListado &l)
{
    if (!l.Preparar())
        return 0;
    l.startPrepare();
    while (l.pages().size() < 2 && !l.prepareSome(20)) {
    }
    const int detalles = l.detailCount();
    l.stopPrepare();
    if (l.afterRun)
        l.afterRun();
    return detalles;
}

void SinDesglose() { DesglosePorTallas = DesglosePorColores = HayDesglose = false; }

// ---- The engine ----

void BM_TarifaPorCodigo(benchmark::State &state)
{
    SinDesglose();
    int detalles = 0;
    for (auto _ : state) {
        TLTar l;
        detalles = PrimeraPagina(l);
    }
    state.counters["detalles"] = detalles;
}

void BM_ExistenciasPorCodigo(benchmark::State &state)
{
    SinDesglose();
    int detalles = 0;
    for (auto _ : state) {
        TLSto l;
        detalles = PrimeraPagina(l);
    }
    state.counters["detalles"] = detalles;
}

void BM_TarifaPorFamiliaYConcepto(benchmark::State &state)
{
    SinDesglose();
    int detalles = 0;
    for (auto _ : state) {
        TLTar l;
        l.Orden = 3;
        detalles = PrimeraPagina(l);
    }
    state.counters["detalles"] = detalles;
}

void BM_ExistenciasFamiliaPorConcepto(benchmark::State &state)
{
    SinDesglose();
    int detalles = 0;
    for (auto _ : state) {
        TLSto l;
        l.Todos = false;
        l.PorFamilia = l.FamiliaPorConcepto = true;
        l.Desde = l.Hasta = catalogo::Familia(7);
        detalles = PrimeraPagina(l);
    }
    state.counters["detalles"] = detalles;
}

void BM_InventarioConTallasYColores(benchmark::State &state)
{
    DesglosePorTallas = DesglosePorColores = HayDesglose = true;
    int paginas = 0;
    for (auto _ : state) {
        TLInv l;
        l.IncluirIVA = true;
        l.Preparar();
        l.prepare();
        paginas = int(l.pages().size());
        if (l.afterRun)
            l.afterRun();
    }
    SinDesglose();
    state.counters["paginas"] = paginas;
}

// The price list's first page: 0 one family by code (1/40 of the catalogue), 1 every article.
// The counter is the peak memory over the runs above what was in use before them.
void BM_TarifaPrimeraPaginaSegunRango(benchmark::State &state)
{
    SinDesglose();
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    for (auto _ : state) {
        TLTar l;
        if (state.range(0) == 0) {
            l.Orden = 2;
            l.Todos = false;
            l.Desde = l.Hasta = catalogo::Familia(7);
        }
        PrimeraPagina(l);
    }
    state.counters["picoKB"] = double(benchreport::peakKb() - antes);
}

// ---- SQLite ----

// The price list's figures of a row, as the listing computes them.
double Precios(double precio, int iva, bool incluido)
{
    const double tipo = TiposIVA[size_t(std::clamp(iva, 0, 3))].IVA;
    const TPreciosTarifa p = CalcularPreciosTarifa(precio, tipo, incluido, true, true);
    return p.Unidad + p.Importe + p.Importe2;
}

double FilasTarifa(benchsql::Statement &s)
{
    double suma = 0;
    while (s.step()) {
        benchmark::DoNotOptimize(s.columnText(0).size() + s.columnText(1).size());
        suma += Precios(s.columnDouble(2), s.columnInt(3), s.columnInt(4) != 0);
    }
    s.reset();
    return suma;
}

void BM_TarifaPorCodigo_SQLite(benchmark::State &state)
{
    benchsql::Statement s(*entorno->sql, "SELECT codigo, descripcio, venta1, iva, ivaincl FROM "
                                         "articulo ORDER BY codigo LIMIT 60");
    for (auto _ : state)
        benchmark::DoNotOptimize(FilasTarifa(s));
}

void BM_TarifaPorFamiliaYConcepto_SQLite(benchmark::State &state)
{
    benchsql::Statement s(*entorno->sql,
                          "SELECT codigo, descripcio, venta1, iva, ivaincl FROM articulo ORDER BY "
                          "familia COLLATE NOCASE, descripcio COLLATE NOCASE, codigo LIMIT 60");
    for (auto _ : state)
        benchmark::DoNotOptimize(FilasTarifa(s));
}

// Each article's figures summed from its combinations, as the stock listing shows them.
double FilasExistencias(benchsql::Statement &articulos, benchsql::Statement &combinaciones)
{
    double suma = 0;
    while (articulos.step()) {
        const QString codigo =
            QString::fromUtf8(articulos.columnText(0).data(), articulos.columnText(0).size());
        const QString clave = AjustarAncho(codigo, 14);
        combinaciones.bind(1, clave).bind(2, clave + QChar(0xFFFF));
        if (combinaciones.step())
            suma += combinaciones.columnDouble(0) + combinaciones.columnDouble(1);
        combinaciones.reset();
    }
    articulos.reset();
    return suma;
}

void BM_ExistenciasPorCodigo_SQLite(benchmark::State &state)
{
    benchsql::Statement articulos(*entorno->sql, "SELECT codigo, descripcio FROM articulo "
                                                 "ORDER BY codigo LIMIT 60");
    benchsql::Statement combinaciones(*entorno->sql,
                                      "SELECT SUM(stock), SUM(stockmin) FROM tallasyc "
                                      "WHERE ctc >= ? AND ctc < ?");
    for (auto _ : state)
        benchmark::DoNotOptimize(FilasExistencias(articulos, combinaciones));
}

void BM_ExistenciasFamiliaPorConcepto_SQLite(benchmark::State &state)
{
    benchsql::Statement articulos(*entorno->sql, "SELECT codigo, descripcio FROM articulo WHERE "
                                                 "familia = ? ORDER BY descripcio COLLATE NOCASE "
                                                 "LIMIT 60");
    benchsql::Statement combinaciones(*entorno->sql,
                                      "SELECT SUM(stock), SUM(stockmin) FROM tallasyc "
                                      "WHERE ctc >= ? AND ctc < ?");
    for (auto _ : state) {
        articulos.bind(1, catalogo::Familia(7));
        benchmark::DoNotOptimize(FilasExistencias(articulos, combinaciones));
    }
}

void BM_InventarioConTallasYColores_SQLite(benchmark::State &state)
{
    benchsql::Statement articulos(*entorno->sql,
                                  "SELECT codigo, descripcio, compra, iva, ivaincl, stock FROM "
                                  "articulo WHERE stock > 0 ORDER BY codigo");
    benchsql::Statement grupos(*entorno->sql,
                               "SELECT substr(ctc, 15), SUM(stock) FROM tallasyc WHERE ctc >= ? "
                               "AND ctc < ? GROUP BY substr(ctc, 15) ORDER BY 1");
    for (auto _ : state) {
        qint64 centimos = 0;
        while (articulos.step()) {
            const QString codigo =
                QString::fromUtf8(articulos.columnText(0).data(), articulos.columnText(0).size());
            const double tipo = TiposIVA[size_t(std::clamp(articulos.columnInt(3), 0, 3))].IVA;
            const double precio = PrecioInventario(articulos.columnDouble(2), tipo,
                                                   articulos.columnInt(4) != 0, true, moEuros);
            centimos += std::llround(articulos.columnDouble(5) * precio * 100);
            const QString clave = AjustarAncho(codigo, 14);
            grupos.bind(1, clave).bind(2, clave + QChar(0xFFFF));
            while (grupos.step())
                centimos += std::llround(grupos.columnDouble(1) * precio * 100);
            grupos.reset();
        }
        articulos.reset();
        benchmark::DoNotOptimize(centimos);
    }
}

BENCHMARK(BM_TarifaPorCodigo)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_TarifaPorCodigo_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ExistenciasPorCodigo)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ExistenciasPorCodigo_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_TarifaPorFamiliaYConcepto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TarifaPorFamiliaYConcepto_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExistenciasFamiliaPorConcepto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExistenciasFamiliaPorConcepto_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InventarioConTallasYColores)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InventarioConTallasYColores_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TarifaPrimeraPaginaSegunRango)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Articulos = benchreport::takeIntOption(argc, argv, "--articulos", Articulos);
    entorno = new Entorno;
    PrepararEmpresaDeBench(entorno->carpeta.path());
    UsarTallas = UsarColores = UsarTallasOColores = true;
    ListaTallas = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                   QStringLiteral("XL")};
    ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo"),
                    QStringLiteral("0000000Negro"), QStringLiteral("0FFFFFFBlanco"),
                    QStringLiteral("000FF00Verde")};
    const catalogo::TCatalogo c{Articulos, catalogo::Codigos::Letra, true};
    catalogo::Escribir(c);
    const QString ruta = entorno->carpeta.path() + QStringLiteral("/articulos.db");
    catalogo::EscribirSQLite(c, ruta);
    entorno->sql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    // The index a careful program keeps for the sorted price list.
    entorno->sql->exec("CREATE INDEX articulo_familia_descripcio ON articulo (familia COLLATE "
                       "NOCASE, descripcio COLLATE NOCASE, codigo)");
    std::printf("Article listings on %d articles, %d combinations\n", Articulos, Articulos * 4);

    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    benchmark::Shutdown();
    informe.printRatio("Price list by code, first page (engine / SQLite)", "BM_TarifaPorCodigo",
                       "BM_TarifaPorCodigo_SQLite", "the listing also lays the page out");
    informe.printRatio("Stock listing by code, first page (engine / SQLite)",
                       "BM_ExistenciasPorCodigo", "BM_ExistenciasPorCodigo_SQLite",
                       "the listing also lays the page out");
    informe.printRatio("Price list by family and concept, first page (engine / SQLite)",
                       "BM_TarifaPorFamiliaYConcepto", "BM_TarifaPorFamiliaYConcepto_SQLite",
                       "the engine sorts the catalogue; SQLite keeps an index in that order");
    informe.printRatio("A family's stock by concept, first page (engine / SQLite)",
                       "BM_ExistenciasFamiliaPorConcepto",
                       "BM_ExistenciasFamiliaPorConcepto_SQLite", "the engine sorts the family");
    informe.printRatio("Whole inventory by size and colour (engine / SQLite)",
                       "BM_InventarioConTallasYColores", "BM_InventarioConTallasYColores_SQLite",
                       "the listing also lays every page out");
    entorno->sql.reset();
    delete entorno;
    return 0;
}
