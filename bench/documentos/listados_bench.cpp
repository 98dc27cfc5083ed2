// The documents listing on a busy shop's five years of invoices (bench/documentos/tienda.h:
// 250,000 in the general series), beside SQLite on the same rows (indexed, prepared). Measured:
// a year of invoices to its first page laid out, as the preview shows it (the target is under
// 200 ms); a year summarised by customer, published whole (under a second); and a month's first
// page on the five-year table, with the process's peak memory, which must not grow with the table.
//
//   bench_listados [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/comun.h"
#include "core/estado.h"
#include "listings/ldoc.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<benchsql::Database> gSql;

std::unique_ptr<TLDoc> Listado(QDate desde, QDate hasta, bool resumir)
{
    auto l = std::make_unique<TLDoc>();
    l->Desde = desde;
    l->Hasta = hasta;
    l->ConPendiente = true;
    l->Resumir = resumir;
    l->LineasResaltadas = true;
    l->title = TLDoc::TituloDe(elIngresos);
    return l;
}

// Prepares the listing and lays details out until its first page is complete, as the preview
// does before it shows page 1.
int PrimeraPagina(TLDoc &l)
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

void BM_AnoDeFacturasPrimeraPagina(benchmark::State &state)
{
    int detalles = 0;
    for (auto _ : state) {
        auto l = Listado(QDate(2025, 1, 1), QDate(2025, 12, 31), false);
        detalles = PrimeraPagina(*l);
    }
    state.counters["detalles"] = detalles;
}

void BM_AnoDeFacturasPrimeraPagina_SQLite(benchmark::State &state)
{
    benchsql::Statement s(*gSql, "SELECT numero, fecha, nombref, total, pendiente FROM ingreso "
                                 "WHERE fecha BETWEEN ? AND ? ORDER BY fecha LIMIT 60");
    for (auto _ : state) {
        s.bind(1, QStringLiteral("20250101")).bind(2, QStringLiteral("20251231"));
        int n = 0;
        while (s.step())
            ++n;
        s.reset();
        benchmark::DoNotOptimize(n);
    }
}

void BM_AnoPorCliente(benchmark::State &state)
{
    for (auto _ : state) {
        auto l = Listado(QDate(2025, 1, 1), QDate(2025, 12, 31), true);
        QStringList lineas;
        l->Publicar(lineas);
        state.counters["lineas"] = lineas.size();
    }
}

void BM_AnoPorCliente_SQLite(benchmark::State &state)
{
    benchsql::Statement s(*gSql,
                          "SELECT nombref, SUM(total), SUM(pendiente) FROM ingreso WHERE fecha "
                          "BETWEEN ? AND ? GROUP BY nombref ORDER BY nombref");
    for (auto _ : state) {
        s.bind(1, QStringLiteral("20250101")).bind(2, QStringLiteral("20251231"));
        int n = 0;
        while (s.step())
            ++n;
        s.reset();
        benchmark::DoNotOptimize(n);
    }
}

void BM_MesPrimeraPagina(benchmark::State &state)
{
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    for (auto _ : state) {
        auto l = Listado(QDate(2023, 6, 1), QDate(2023, 6, 30), false);
        PrimeraPagina(*l);
    }
    state.counters["picoKB"] = double(benchreport::peakKb() - antes);
}

// The invoices as SQLite holds them: the listing's columns, the total computed once, indexed by
// date and by name.
void CargarSQLite(const QString &ruta)
{
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    s.exec("CREATE TABLE ingreso(numero TEXT PRIMARY KEY, fecha TEXT, nombref TEXT, "
           "total REAL, pendiente REAL);"
           "CREATE INDEX ingreso_fecha ON ingreso(fecha);"
           "CREATE INDEX ingreso_nombref ON ingreso(nombref);");
    s.exec("BEGIN");
    benchsql::Statement ins(s, "INSERT INTO ingreso VALUES (?, ?, ?, ?, ?)");
    db::Table t;
    t.open(DirDatos, QStringLiteral("INGRESO1"), {}, db::Table::Access::ReadOnly);
    for (; !t.eof(); t.next())
        ins.bind(1, t.fieldByName(QStringLiteral("NUMERO")).asString())
            .bind(2, t.fieldByName(QStringLiteral("FECHA"))
                         .asDate()
                         .toString(QStringLiteral("yyyyMMdd")))
            .bind(3, t.fieldByName(QStringLiteral("NOMBREF")).asString())
            .bind(4, TotalDocumento(t, mtAPagar, moEuros))
            .bind(5, t.fieldByName(QStringLiteral("PENDIENTE")).asFloat())
            .run();
    s.exec("COMMIT");
}

BENCHMARK(BM_AnoDeFacturasPrimeraPagina)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_AnoDeFacturasPrimeraPagina_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_AnoPorCliente)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnoPorCliente_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MesPrimeraPagina)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    QTemporaryDir temporal;
    CargarSQLite(temporal.filePath(QStringLiteral("listados.sqlite")));
    std::vector<char *> resto;
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--escala", 8) != 0 && std::strncmp(argv[i], "--carpeta", 9) != 0)
            resto.push_back(argv[i]);
    int n = int(resto.size());
    benchmark::Initialize(&n, resto.data());
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    benchmark::Shutdown();
    informe.printRatio("A year of invoices, first page (engine / SQLite)",
                       "BM_AnoDeFacturasPrimeraPagina", "BM_AnoDeFacturasPrimeraPagina_SQLite",
                       "the listing also lays the page out");
    informe.printRatio("A year by customer (engine / SQLite)", "BM_AnoPorCliente",
                       "BM_AnoPorCliente_SQLite", "the listing also writes the HTML page");
    gSql.reset();
    return 0;
}
