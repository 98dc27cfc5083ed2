// The customer statistics and the profit chart on a busy shop's five years
// (bench/documentos/tienda.h: 250,000 invoices, 100,000 delivery notes, 250,000 tickets, capital
// goods), grown with 4,000 expenses a year (one in ten still owed in part), beside SQLite holding
// the same rows (indexed, statements prepared once, WAL with synchronous=FULL).
// Measured: one customer's figures and articles for a year, as the dialog shows them (target
// under 200 ms); every customer of a year listed, the work tables prepared and the page published,
// without the articles (under a second) and with them (a few seconds); the five-year profit chart
// with only what is paid (under two seconds).
//
//   bench_estclientes [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/comun.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "documents/servicioslineas.h"
#include "listings/calculobeneficio.h"
#include "listings/estcli.h"
#include "listings/grafest.h"
#include "listings/lestcli.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

// Opened by CargarSQLite and shared by the SQLite benchmarks, whose statements are prepared on it.
// As a global it would outlive the temporary folder that main owns, so main resets it by hand
// before returning.
std::unique_ptr<benchsql::Database> gSql;
QString gCliente; // the customer of the single-customer benchmark
QString gLocal; // the work tables' folder

// The year of both customer comparisons. The SQL takes both ends in, since BETWEEN is inclusive.
const QDate kDesde(2025, 1, 1), kHasta(2025, 12, 31);

// Dates go into SQLite as text such as 2025-03-09, year first and zero-padded, so comparing the
// text compares the dates and BETWEEN, MIN and MAX work on the TEXT column. An invalid date gives
// no text and falls outside the periods asked for.
QString Iso(const QDate &d) { return d.toString(Qt::ISODate); }

// Expenses of the five years in the program's table: about 4,000 a year at three VAT rates, one
// in ten still owed in part.
int GenerarGastos()
{
    // Activity '1' gives the table that CargarSQLite later reads as GASTOS1.
    const db::TableLayout l = EstructuraDeActividad(EstructuraGASTOS(), u'1');
    // Created only when missing: an existing table keeps its rows, and the count returned covers
    // just those added here.
    if (!db::tableExists(DirDatos, l.name))
        db::createTable(DirDatos, l);
    // The seed is fixed, so runs built with the same standard library draw the same expenses. The
    // draws share one sequence: adding or reordering a call to entre changes the values that
    // follow it.
    std::mt19937 azar(11);
    const auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    const double tipos[] = {21, 10, 4};
    db::Table t;
    t.open(DirDatos, l.name);
    // All 20,000 rows (5 years of 4,000) are posted inside one group, committed once after the
    // loops.
    db::WriteGroup grupo(DirDatos);
    int n = 0;
    for (int ano = 2021; ano <= 2025; ++ano)
        for (int i = 0; i < 4000; ++i) {
            // Drawn in whole cents, from 1.00 to 3,000.00: a draw of 12345 gives 123.45.
            const double base = entre(100, 300000) / 100.0;
            const double iva = tipos[entre(0, 2)];
            t.append();
            // Ten characters: three blanks, two digits of the year and a five-digit counter. The
            // first expense of 2021 is "   2100001"; the counter starts again each year, and the
            // year's digits keep the numbers distinct.
            t.fieldByName(QStringLiteral("NUMERO"))
                .setAsString(
                    QStringLiteral("   %1%2").arg(ano % 100).arg(i + 1, 5, 10, QLatin1Char('0')));
            // At most 364 days after 1 January, so the date stays in its year; in the leap year
            // 2024 the last possible day is 30 December.
            t.fieldByName(QStringLiteral("FECHA"))
                .setAsDate(QDate(ano, 1, 1).addDays(entre(0, 364)));
            t.fieldByName(QStringLiteral("NOMBREF"))
                .setAsString(QStringLiteral("Proveedor %1").arg(entre(1, 300)));
            t.fieldByName(QStringLiteral("BASE1")).setAsFloat(base);
            t.fieldByName(QStringLiteral("IVA1")).setAsFloat(iva);
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            // Where i is 0, 10, 20 and so on, half the base is left owing, rounded to cents: 400
            // rows a year. These are the expenses that the profit chart's paid-only rule has to
            // cut down.
            t.fieldByName(QStringLiteral("PENDIENTE"))
                .setAsFloat(i % 10 == 0 ? RedondearImporte(moEuros, base / 2) : 0.0);
            t.post();
            ++n;
        }
    grupo.commit();
    return n;
}

// The shop as SQLite holds it: every header of the five sources with the figures the statistics
// count (bases, total to pay, pending, invoiced), and the lines of invoices and delivery notes
// with their net amounts, indexed by date, by name and by document.
void CargarSQLite(const QString &ruta)
{
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    // A line belongs to the document with the same letra and numero, the pair the article queries
    // join on. The amounts are worked out while loading, so the timed queries have only to add
    // them up.
    s.exec("CREATE TABLE docs(fuente INTEGER, letra TEXT, numero TEXT, fecha TEXT, nombref TEXT, "
           "bases REAL, apagar REAL, pendiente REAL, facturado INTEGER);"
           "CREATE TABLE lineas(letra TEXT, numero TEXT, codigo TEXT, cantidad REAL, neto REAL);"
           "CREATE TABLE articulo(codigo TEXT PRIMARY KEY, descripcio TEXT);");
    s.exec("BEGIN");
    // The fuente numbers are written into the queries: 0 and 1 make up the customer statistics, 0
    // to 2 count as income in the profit and the rest as expense, and 0 and 3 are capped at what
    // is paid. Renumbering a source means changing those queries too. Capital goods take their
    // date from FCOMIENZO.
    const struct {
        const char *tabla;
        int fuente;
        const char *letra;
        const char *fecha;
    } fuentes[] = {{"INGRESO1", 0, "F", "FECHA"},
                   {"ALBARAN1", 1, "A", "FECHA"},
                   {"MOSTRAD1", 2, "M", "FECHA"},
                   {"GASTOS1", 3, "G", "FECHA"},
                   {"BIENES1", 4, "B", "FCOMIENZO"}};
    {
        benchsql::Statement ins(s, "INSERT INTO docs VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const auto &f : fuentes) {
            db::Table t;
            t.open(DirDatos, QString::fromLatin1(f.tabla), {}, db::Table::Access::ReadOnly);
            // These four may be absent from a table, so they are looked up as pointers and tested
            // for null; the date must exist in all five. The lookup is done once per table, and
            // each row is then read through the same fields.
            const db::Field *numero = t.findField(QStringLiteral("NUMERO"));
            const db::Field *nombref = t.findField(QStringLiteral("NOMBREF"));
            const db::Field *pendiente = t.findField(QStringLiteral("PENDIENTE"));
            const db::Field *facturado = t.findField(QStringLiteral("FACTURADO"));
            const db::Field &fecha = t.fieldByName(QString::fromLatin1(f.fecha));
            for (; !t.eof(); t.next()) {
                // Capital goods carry a plain BASE, so TotalDocumento is not used for them and
                // their total to pay is stored as 0. Elsewhere an absent PENDIENTE counts as 0 and
                // an absent FACTURADO as not invoiced.
                const bool bien = f.fuente == 4;
                ins.bind(1, f.fuente)
                    .bind(2, QByteArray(f.letra))
                    .bind(3, numero ? numero->asString() : QString())
                    .bind(4, Iso(fecha.asDate()))
                    .bind(5, nombref ? nombref->asString() : QString())
                    .bind(6, bien ? t.fieldByName(QStringLiteral("BASE")).asFloat()
                                  : TotalDocumento(t, mtBases, moEuros))
                    .bind(7, bien ? 0.0 : TotalDocumento(t, mtAPagar, moEuros))
                    .bind(8, pendiente ? pendiente->asFloat() : 0.0)
                    .bind(9, qint64(facturado && facturado->asBoolean()))
                    .run();
            }
        }
    }
    {
        benchsql::Statement ins(s, "INSERT INTO lineas VALUES (?, ?, ?, ?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("CONTENI1"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next()) {
            // RFALIN starts with the document's letter, followed by its number in ten characters.
            // "A   2500012" is split below into letra "A" and numero "   2500012", which must
            // equal the values stored in docs for the join to match.
            const QString rfalin = t.fieldByName(QStringLiteral("RFALIN")).asString();
            // Lines of other documents are left out, as the article queries join only fuente 0 and
            // 1.
            if (!rfalin.startsWith(u'F') && !rfalin.startsWith(u'A'))
                continue;
            // A line with VALESTOCK off adds neither quantity nor amount to the articles.
            if (!t.fieldByName(QStringLiteral("VALESTOCK")).asBoolean())
                continue;
            const double q = t.fieldByName(QStringLiteral("CANTIDAD")).asFloat();
            const double p = t.fieldByName(QStringLiteral("PRECIO")).asFloat();
            const double d = t.fieldByName(QStringLiteral("DESCUENTO")).asFloat();
            // The net amount is rounded line by line, before any sum: 3 units at 10.00 less 5% are
            // stored as 28.50. Rounding the total instead could differ by some cents.
            ins.bind(1, rfalin.left(1))
                .bind(2, rfalin.mid(1, 10))
                .bind(3, t.fieldByName(QStringLiteral("CODIGO")).asString())
                .bind(4, q)
                .bind(5, RedondearImporte(moEuros, q * p * (1 - d / 100)))
                .run();
        }
    }
    {
        // Needed just for the descriptions that the article queries show beside each code.
        benchsql::Statement ins(s, "INSERT INTO articulo VALUES (?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next())
            ins.bind(1, t.fieldByName(QStringLiteral("CODIGO")).asString())
                .bind(2, t.fieldByName(QStringLiteral("DESCRIPCIO")).asString())
                .run();
    }
    s.exec("COMMIT");
    // Built after the rows are in, so the load does not update three indexes at each insert. They
    // serve the period, the customer's name and the join from a document to its lines.
    s.exec("CREATE INDEX docs_fecha ON docs(fuente, fecha);"
           "CREATE INDEX docs_nombre ON docs(nombref, fecha);"
           "CREATE INDEX lineas_doc ON lineas(letra, numero);");
}

// ---- One customer ----

void BM_UnCliente(benchmark::State &state)
{
    // Opened before the loop, in CODIGO order for finding descriptions by code, so opening it is
    // not part of the time measured.
    db::Table articulos;
    articulos.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
                   db::Table::Access::ReadOnly);
    int filas = 0;
    for (auto _ : state) {
        // Calculation and grid are new in each iteration, so no amounts carry over from the one
        // before. AlAnotar has to be set before Completar, which does the work and reports each
        // article's quantity and amount through it; the grid gathers them by code.
        TCalculoCliente c(gCliente, kDesde, kHasta, moEuros, false);
        TRejillaArticulos r;
        c.AlAnotar = [&](const QString &codigo, double q, double i) {
            r.Anotar(codigo, q, i, moEuros,
                     [&](const QString &k) { return DescripcionArticulo(articulos, k, 100); });
        };
        c.Completar();
        // Uses the result, so the compiler cannot drop the work that produced it.
        benchmark::DoNotOptimize(c.Figuras().Total);
        filas = int(r.Filas().size());
    }
    state.counters["articulos"] = filas;
}

void BM_UnCliente_SQLite(benchmark::State &state)
{
    // The period's invoices and delivery notes, less those marked as invoiced. Both statements
    // number their parameters alike (name, from, to), which lets the loop bind them with the same
    // code.
    benchsql::Statement figuras(*gSql, "SELECT SUM(bases), MIN(fecha), MAX(fecha) FROM docs "
                                       "WHERE nombref = ?1 AND fecha BETWEEN ?2 AND ?3 AND "
                                       "fuente IN (0, 1) AND facturado = 0");
    // The LEFT JOIN keeps lines whose code is not in articulo, with a null description; an inner
    // join would lose their amounts.
    benchsql::Statement articulos(
        *gSql, "SELECT l.codigo, a.descripcio, SUM(l.cantidad), SUM(l.neto) FROM docs d "
               "JOIN lineas l ON l.letra = d.letra AND l.numero = d.numero "
               "LEFT JOIN articulo a ON a.codigo = l.codigo WHERE d.nombref = ?1 AND "
               "d.fecha BETWEEN ?2 AND ?3 AND d.fuente IN (0, 1) AND d.facturado = 0 "
               "GROUP BY l.codigo ORDER BY l.codigo");
    for (auto _ : state) {
        for (benchsql::Statement *s : {&figuras, &articulos}) {
            s->bind(1, gCliente).bind(2, Iso(kDesde)).bind(3, Iso(kHasta));
            double total = 0;
            // The amount is column 0 in the first statement and column 3 in the second. Stepping
            // to the end makes SQLite produce all the rows, as a program showing them would.
            while (s->step())
                total += s->columnDouble(s == &figuras ? 0 : 3);
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next iteration depends on this.
            s->reset();
            benchmark::DoNotOptimize(total);
        }
    }
}

// ---- Every customer of a year ----

void ListadoAno(benchmark::State &state, bool detalle)
{
    int lineas = 0;
    for (auto _ : state) {
        // Done in two stages: TPreparacionEstCli fills work tables under gLocal, then TLEstCli
        // publishes the page from the paths it is given. Period and Detallar are set on both and
        // must agree. The preparation stays alive until the page is published.
        TPreparacionEstCli::Condiciones c;
        c.FechaInicial = kDesde;
        c.FechaFinal = kHasta;
        c.Detallar = detalle;
        TPreparacionEstCli p(c, gLocal);
        p.Completar();
        TLEstCli l;
        l.FechaInicial = kDesde;
        l.FechaFinal = kHasta;
        l.Detallar = detalle;
        l.RutaClientes = p.RutaClientes();
        l.RutaDetalle = p.RutaDetalle();
        QStringList pagina;
        l.Publicar(pagina);
        // Lines of the published page, kept from the last iteration for the counter.
        lineas = int(pagina.size());
    }
    state.counters["lineas"] = lineas;
}

void ListadoAnoSQLite(benchmark::State &state, bool detalle)
{
    // The customers' totals are asked for with or without the articles; the detail adds the second
    // query to this one.
    benchsql::Statement clientes(*gSql, "SELECT nombref, SUM(bases), MIN(fecha), MAX(fecha) "
                                        "FROM docs WHERE fuente IN (0, 1) AND fecha BETWEEN ?1 "
                                        "AND ?2 AND facturado = 0 GROUP BY nombref ORDER BY 1");
    // Prepared even when there is no detail, but outside the loop, so it does not count in the
    // time.
    benchsql::Statement articulos(
        *gSql, "SELECT d.nombref, l.codigo, a.descripcio, SUM(l.cantidad), SUM(l.neto) "
               "FROM docs d JOIN lineas l ON l.letra = d.letra AND l.numero = d.numero "
               "LEFT JOIN articulo a ON a.codigo = l.codigo WHERE d.fuente IN (0, 1) AND "
               "d.fecha BETWEEN ?1 AND ?2 AND d.facturado = 0 GROUP BY 1, 2 ORDER BY 1, 2");
    for (auto _ : state) {
        int filas = 0;
        clientes.bind(1, Iso(kDesde)).bind(2, Iso(kHasta));
        while (clientes.step())
            ++filas;
        clientes.reset();
        if (detalle) {
            articulos.bind(1, Iso(kDesde)).bind(2, Iso(kHasta));
            while (articulos.step())
                ++filas;
            articulos.reset();
        }
        benchmark::DoNotOptimize(filas);
    }
}

void BM_AnoSinArticulos(benchmark::State &state) { ListadoAno(state, false); }
void BM_AnoConArticulos(benchmark::State &state) { ListadoAno(state, true); }
void BM_AnoSinArticulos_SQLite(benchmark::State &state) { ListadoAnoSQLite(state, false); }
void BM_AnoConArticulos_SQLite(benchmark::State &state) { ListadoAnoSQLite(state, true); }

// ---- The profit chart ----

void BM_Beneficio5Anos(benchmark::State &state)
{
    // One chart serves all the iterations. In each, Inicia and Rango come before Completar, which
    // sends the points, and Terminado comes after the last of them.
    TGrafEst grafico;
    for (auto _ : state) {
        TCalculoBeneficio::Condiciones c;
        c.Desde = QDate(2021, 1, 1);
        c.Hasta = QDate(2025, 12, 31);
        // The SQLite query copies this rule with its CASE on pendiente.
        c.SoloPagado = true;
        grafico.Inicia();
        grafico.Rango(c.Desde, c.Hasta);
        TCalculoBeneficio calculo(c);
        calculo.AlAnotar = [&](int serie, double importe, const QDate &fecha) {
            grafico.AsignaPunto(serie, importe, fecha);
        };
        calculo.Completar();
        grafico.Terminado(false);
        benchmark::DoNotOptimize(calculo.Ingresos() - calculo.Gastos());
    }
}

// The same sums by day in SQLite, each invoice and expense capped at what is paid.
void BM_Beneficio5Anos_SQLite(benchmark::State &state)
{
    // With two arguments MIN and MAX are plain functions here, not aggregates. An invoice with
    // bases 100, apagar 121 and pendiente 50 has 71 paid and counts as 71; with 10 pending, 111 is
    // paid and it counts as its base, 100. Negative documents mirror this with MAX: -100, -121 and
    // -50 give -71. Sources other than 0 and 3 count in full.
    benchsql::Statement s(
        *gSql, "SELECT fecha, fuente IN (0, 1, 2), SUM(CASE WHEN pendiente <> 0 AND fuente IN "
               "(0, 3) THEN (CASE WHEN bases >= 0 THEN MIN(bases, apagar - pendiente) ELSE "
               "MAX(bases, apagar - pendiente) END) ELSE bases END) FROM docs WHERE fecha "
               "BETWEEN ?1 AND ?2 AND facturado = 0 GROUP BY fuente, fecha");
    for (auto _ : state) {
        s.bind(1, QStringLiteral("2021-01-01")).bind(2, QStringLiteral("2025-12-31"));
        double beneficio = 0;
        // Column 1 is 1 for invoices, delivery notes and tickets, which add to the profit, and 0
        // for expenses and capital goods, which are taken away.
        while (s.step())
            beneficio += s.columnInt(1) ? s.columnDouble(2) : -s.columnDouble(2);
        s.reset();
        benchmark::DoNotOptimize(beneficio);
    }
}

// The function names are also the keys that main passes to printRatio, so renaming one means
// changing it there. The single customer is repeated for at least a second to steady a short time;
// the longer ones run three times.
BENCHMARK(BM_UnCliente)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_UnCliente_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_AnoSinArticulos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnoSinArticulos_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnoConArticulos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnoConArticulos_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Beneficio5Anos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Beneficio5Anos_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is built, so it has to be set first. The chart
    // then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    // Sales and expenses must all be in the tables before CargarSQLite copies them, or the two
    // sides would not hold the same rows.
    const TTamanoVentas ventas = GenerarVentas(bench.tamano());
    const int gastos = GenerarGastos();
    std::printf("Other documents: %d tickets, %d delivery notes, %d expenses, %d capital goods\n",
                ventas.tiques, ventas.albaranes, gastos, bench.tamano().bienes);
    {
        // The busiest name of the year's first day: a customer with documents all year.
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"), QStringLiteral("FECHA"),
               db::Table::Access::ReadOnly);
        // In FECHA order this goes to the year's first invoices, and the name is taken from the
        // one record it stops at.
        t.findNearest({kDesde});
        gCliente = t.fieldByName(QStringLiteral("NOMBREF")).asString();
    }
    // Holds the work tables and the SQLite file, and deletes them when main ends, so it has to
    // outlive the benchmarks.
    QTemporaryDir temporal;
    gLocal = temporal.path();
    CargarSQLite(temporal.filePath(QStringLiteral("estclientes.sqlite")));
    // The function receives the reporter holding the measured times, and each ratio divides the
    // first named benchmark by the second.
    bench.run([&](const benchreport::RatioReporter &informe) {
        informe.printRatio("One customer's year with its articles (engine / SQLite)",
                           "BM_UnCliente", "BM_UnCliente_SQLite", "the dialog also fills its grid");
        informe.printRatio("Every customer of a year, no articles (engine / SQLite)",
                           "BM_AnoSinArticulos", "BM_AnoSinArticulos_SQLite",
                           "the listing also writes its work table and the HTML page");
        informe.printRatio("Every customer of a year with articles (engine / SQLite)",
                           "BM_AnoConArticulos", "BM_AnoConArticulos_SQLite",
                           "the listing also writes its work tables and the HTML page");
        informe.printRatio("Five years' profit, only what is paid (engine / SQLite)",
                           "BM_Beneficio5Anos", "BM_Beneficio5Anos_SQLite",
                           "the chart's points are filled too");
    });
    // Closes the database while its folder still exists; temporal is removed on return, before
    // globals are destroyed.
    gSql.reset();
    return 0;
}
