// The listings on a busy shop's five years (bench/documentos/tienda.h: 250,000 invoices with
// their agents and payment methods, 250,000 counter-sale tickets, 100,000 delivery notes), beside
// SQLite on the same rows (indexed, prepared, as a careful program would query them). Measured:
// a year of invoices to its first page laid out, as the preview shows it (target under 200 ms);
// a year's agents' settlement per article to its first page (under 200 ms); a year summarised by
// customer and a year by payment method, whole (each under a second); and the first page of a
// month, a year and all five years, each with the process's peak memory over it, which must not
// grow with the range (the records are read one at a time, never held).
//
//   bench_listados [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/comun.h"
#include "core/estado.h"
#include "listings/ldoc.h"
#include "listings/lfpag.h"
#include "listings/lliq.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "platform/db/maintenance.h"
#include "platform/db/sorttable.h"
#include "platform/db/table.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<benchsql::Database> gSql;
QString gCincoAnos, gUnAno; // company folders: the shop's, and one holding its last year alone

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

// The first page of the invoices of a range: 0 a month, 1 a year, 2 all five years. The counter
// is the peak memory over the runs above what was in use before them.
void BM_PrimeraPaginaSegunRango(benchmark::State &state)
{
    const QDate hasta[] = {QDate(2025, 1, 31), QDate(2025, 12, 31), QDate(2025, 12, 31)};
    const QDate desde[] = {QDate(2025, 1, 1), QDate(2025, 1, 1), QDate(2021, 1, 1)};
    const int i = int(state.range(0));
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    for (auto _ : state) {
        auto l = Listado(desde[i], hasta[i], false);
        PrimeraPagina(*l);
    }
    state.counters["picoKB"] = double(benchreport::peakKb() - antes);
}

// A month's first page on the five-year table (0) and on a table of that year alone (1): the
// time and the memory must not follow the table's size.
void BM_MesSegunTabla(benchmark::State &state)
{
    const QString anterior = DirDatos;
    DirDatos = state.range(0) == 0 ? gCincoAnos : gUnAno;
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    for (auto _ : state) {
        auto l = Listado(QDate(2025, 6, 1), QDate(2025, 6, 30), false);
        PrimeraPagina(*l);
    }
    state.counters["picoKB"] = double(benchreport::peakKb() - antes);
    DirDatos = anterior;
}

// Company "00002" with the shop's 2025 invoices alone, in date order, with the invoice tags.
void GenerarUnAno()
{
    gCincoAnos = DirDatos;
    gUnAno = QDir::cleanPath(DirDatos + QStringLiteral("/../00002")) + u'/';
    QDir().mkpath(gUnAno);
    const db::TableLayout l = EstructuraDeActividad(EstructuraINGRESO(), u'1');
    db::Table t;
    t.open(DirDatos, l.name, QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
    t.setRange({QDate(2025, 1, 1)}, {QDate(2025, 12, 31)});
    const quint32 n =
        db::sortTable(t, {{t.fieldByName(QStringLiteral("FECHA")).fieldNo() - 1, true}},
                      gUnAno + l.name + QStringLiteral(".DBF"));
    t.close();
    db::rebuildIndex(gUnAno, l.name, l.indexes);
    std::printf("One year's table: %u invoices\n", n);
}

void BM_LiquidacionAnoPorArticulos(benchmark::State &state)
{
    int detalles = 0;
    for (auto _ : state) {
        TLLiqAge l;
        l.Desde = QDate(2025, 1, 1);
        l.Hasta = QDate(2025, 12, 31);
        l.PorArticulos = true;
        detalles = PrimeraPagina(l);
    }
    state.counters["detalles"] = detalles;
}

// The same first page in SQLite: the year's invoices with an agent by date, and for each its
// lines joined with their articles, both statements prepared once.
void BM_LiquidacionAnoPorArticulos_SQLite(benchmark::State &state)
{
    benchsql::Statement facturas(*gSql, "SELECT numero, fecha, nombref, base, descuento, ivaincl "
                                        "FROM ingreso WHERE fecha BETWEEN ? AND ? AND agente <> '' "
                                        "ORDER BY fecha LIMIT 60");
    benchsql::Statement lineas(
        *gSql, "SELECT l.cantidad, l.precio, l.descuento, l.iva, a.comision FROM conteni l "
               "JOIN articulo a ON a.codigo = l.codigo WHERE l.numero = ? AND l.valestock = 1");
    for (auto _ : state) {
        facturas.bind(1, QStringLiteral("20250101")).bind(2, QStringLiteral("20251231"));
        double total = 0;
        while (facturas.step()) {
            lineas.bind(1, facturas.columnText(0));
            while (lineas.step())
                total += std::round(lineas.columnDouble(0) * lineas.columnDouble(1) *
                                    (100 - lineas.columnDouble(2))) /
                         100 * lineas.columnDouble(4) / 100;
            lineas.reset();
        }
        facturas.reset();
        benchmark::DoNotOptimize(total);
    }
}

void BM_AnoPorFormaDePago(benchmark::State &state)
{
    for (auto _ : state) {
        TLFPag l;
        l.Desde = QDate(2025, 1, 1);
        l.Hasta = QDate(2025, 12, 31);
        l.ConMostrador = l.ConFacturas = l.ConAlbaranes = true;
        l.IgnorarFacturados = true;
        QStringList lineas;
        l.Publicar(lineas);
        state.counters["lineas"] = lineas.size();
    }
}

void BM_AnoPorFormaDePago_SQLite(benchmark::State &state)
{
    benchsql::Statement s(
        *gSql, "SELECT forma, SUM(total) FROM (SELECT lower(formapago) AS forma, total FROM "
               "mostrad WHERE fecha BETWEEN ?1 AND ?2 AND facturado = 0 UNION ALL SELECT "
               "lower(formapago), total FROM ingreso WHERE fecha BETWEEN ?1 AND ?2 UNION ALL "
               "SELECT lower(formapago), total FROM albaran WHERE fecha BETWEEN ?1 AND ?2 AND "
               "facturado = 0) GROUP BY forma ORDER BY 2 DESC");
    for (auto _ : state) {
        s.bind(1, QStringLiteral("20250101")).bind(2, QStringLiteral("20251231"));
        int n = 0;
        while (s.step())
            ++n;
        s.reset();
        benchmark::DoNotOptimize(n);
    }
}

QString Fecha(const db::Table &t)
{
    return t.fieldByName(QStringLiteral("FECHA")).asDate().toString(QStringLiteral("yyyyMMdd"));
}

// The shop as SQLite holds it: the listings' columns, each document's totals computed once,
// indexed by date, name, line key and article.
void CargarSQLite(const QString &ruta)
{
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    s.exec("CREATE TABLE ingreso(numero TEXT PRIMARY KEY, fecha TEXT, nombref TEXT, "
           "total REAL, pendiente REAL, base REAL, agente TEXT, comision REAL, descuento REAL, "
           "ivaincl INTEGER, formapago TEXT);"
           "CREATE INDEX ingreso_fecha ON ingreso(fecha);"
           "CREATE INDEX ingreso_nombref ON ingreso(nombref);"
           "CREATE TABLE conteni(numero TEXT, codigo TEXT, cantidad REAL, precio REAL, "
           "descuento REAL, iva REAL, valestock INTEGER);"
           "CREATE INDEX conteni_numero ON conteni(numero);"
           "CREATE TABLE articulo(codigo TEXT PRIMARY KEY, comision REAL);"
           "CREATE TABLE mostrad(fecha TEXT, formapago TEXT, facturado INTEGER, total REAL);"
           "CREATE INDEX mostrad_fecha ON mostrad(fecha);"
           "CREATE TABLE albaran(fecha TEXT, formapago TEXT, facturado INTEGER, total REAL);"
           "CREATE INDEX albaran_fecha ON albaran(fecha);");
    s.exec("BEGIN");
    const auto abrir = [](db::Table &t, const char *nombre) {
        t.open(DirDatos, QString::fromLatin1(nombre), {}, db::Table::Access::ReadOnly);
    };
    {
        benchsql::Statement ins(s, "INSERT INTO ingreso VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        db::Table t;
        abrir(t, "INGRESO1");
        for (; !t.eof(); t.next())
            ins.bind(1, t.fieldByName(QStringLiteral("NUMERO")).asString())
                .bind(2, Fecha(t))
                .bind(3, t.fieldByName(QStringLiteral("NOMBREF")).asString())
                .bind(4, TotalDocumento(t, mtAPagar, moEuros))
                .bind(5, t.fieldByName(QStringLiteral("PENDIENTE")).asFloat())
                .bind(6, TotalDocumento(t, mtBases, moEuros))
                .bind(7, t.fieldByName(QStringLiteral("AGENTE")).asString())
                .bind(8, t.fieldByName(QStringLiteral("COMISION")).asFloat())
                .bind(9, t.fieldByName(QStringLiteral("DESCUENTO")).asFloat())
                .bind(10, qint64(t.fieldByName(QStringLiteral("IVAINCL")).asBoolean()))
                .bind(11, t.fieldByName(QStringLiteral("FORMAPAGO")).asString())
                .run();
    }
    {
        benchsql::Statement ins(s, "INSERT INTO conteni VALUES (?, ?, ?, ?, ?, ?, ?)");
        db::Table t;
        abrir(t, "CONTENI1");
        for (; !t.eof(); t.next())
            ins.bind(1, t.fieldByName(QStringLiteral("RFALIN")).asString().mid(1, 10))
                .bind(2, t.fieldByName(QStringLiteral("CODIGO")).asString())
                .bind(3, t.fieldByName(QStringLiteral("CANTIDAD")).asFloat())
                .bind(4, t.fieldByName(QStringLiteral("PRECIO")).asFloat())
                .bind(5, t.fieldByName(QStringLiteral("DESCUENTO")).asFloat())
                .bind(6, t.fieldByName(QStringLiteral("IVA")).asFloat())
                .bind(7, qint64(t.fieldByName(QStringLiteral("VALESTOCK")).asBoolean()))
                .run();
    }
    {
        benchsql::Statement ins(s, "INSERT INTO articulo VALUES (?, ?)");
        db::Table t;
        abrir(t, "ARTICULO");
        for (; !t.eof(); t.next())
            ins.bind(1, t.fieldByName(QStringLiteral("CODIGO")).asString())
                .bind(2, t.fieldByName(QStringLiteral("COMISION")).asFloat())
                .run();
    }
    for (const char *tabla : {"MOSTRAD1", "ALBARAN1"}) {
        benchsql::Statement ins(s, QByteArray("INSERT INTO ") +
                                       QByteArray(tabla).toLower().chopped(1) +
                                       " VALUES (?, ?, ?, ?)");
        db::Table t;
        abrir(t, tabla);
        for (; !t.eof(); t.next())
            ins.bind(1, Fecha(t))
                .bind(2, t.fieldByName(QStringLiteral("FORMAPAGO")).asString())
                .bind(3, qint64(t.fieldByName(QStringLiteral("FACTURADO")).asBoolean()))
                .bind(4, TotalDocumento(t, mtAPagar, moEuros))
                .run();
    }
    s.exec("COMMIT");
}

BENCHMARK(BM_AnoDeFacturasPrimeraPagina)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_AnoDeFacturasPrimeraPagina_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_AnoPorCliente)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnoPorCliente_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LiquidacionAnoPorArticulos)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_LiquidacionAnoPorArticulos_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_AnoPorFormaDePago)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnoPorFormaDePago_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MesSegunTabla)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_PrimeraPaginaSegunRango)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    const TTamanoVentas ventas = GenerarVentas(bench.tamano());
    std::printf("Other sales: %d tickets, %d delivery notes, %d agents and sellers\n",
                ventas.tiques, ventas.albaranes, ventas.agentes);
    GenerarUnAno();
    QTemporaryDir temporal;
    CargarSQLite(temporal.filePath(QStringLiteral("listados.sqlite")));
    bench.run([&](const benchreport::RatioReporter &informe) {
        informe.printRatio("A year of invoices, first page (engine / SQLite)",
                           "BM_AnoDeFacturasPrimeraPagina", "BM_AnoDeFacturasPrimeraPagina_SQLite",
                           "the listing also lays the page out");
        informe.printRatio("A year by customer (engine / SQLite)", "BM_AnoPorCliente",
                           "BM_AnoPorCliente_SQLite", "the listing also writes the HTML page");
        informe.printRatio("A year's agents' settlement per article, first page (engine / SQLite)",
                           "BM_LiquidacionAnoPorArticulos", "BM_LiquidacionAnoPorArticulos_SQLite",
                           "the listing also lays the page out");
        informe.printRatio("A year by payment method (engine / SQLite)", "BM_AnoPorFormaDePago",
                           "BM_AnoPorFormaDePago_SQLite", "the listing also writes the HTML page");
    });
    gSql.reset();
    return 0;
}
