// Customers and batches on a busy shop's five years (bench/documentos/tienda.h) with batches in
// use: every line of the shop given its article's batch of the quarter (LOTE, CADUCIDAD two years
// on), and TRAZABIL holding each article's twenty batches with their stock. Beside SQLite on the
// same rows (indexed, prepared, as a careful program would query them). Measured: the consumers
// of the most sold article over the five years, shown by the dialog (target under 200 ms) and
// listed through its work table and published (under a second); one batch of that article traced
// (under 200 ms); the first page of the cards of the 20,000 customers and of the expiry of every
// batch (each under 200 ms).
//
//   bench_lotes [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/editbase.h"
#include "core/rapidos.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/fechas.h"
#include "documents/estructuras.h"
#include "listings/cadlot.h"
#include "listings/clipro.h"
#include "listings/lcon.h"
#include "listings/trzlot.h"
#include "listings/vestcon.h"
#include "masters/estructuras.h"
#include "output/correolistados.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "platform/db/maintenance.h"
#include "platform/db/restructure.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Opened by CargarSQLite and reset at the end of main, before the temporary folder that holds its
// file goes. As a global it would otherwise outlive that folder.
std::unique_ptr<benchsql::Database> gSql;
QString gArticulo; // the most sold article
QString gLote; // its busiest batch
// Both ends count. The SQLite query binds the same two days as the texts 20210101 and 20251231, so
// a change here must be made there too.
const QDate kDesde(2021, 1, 1), kHasta(2025, 12, 31);

// The batch of a line: its article's batch of the quarter of its date, expiring two years after
// the quarter's end.
QString LoteDe(const QDate &fecha)
{
    // Integer division turns the month into its quarter: May gives (5 - 1) / 3 + 1 = 2, so a line
    // of May 2021 gets L2021T2.
    return QStringLiteral("L%1T%2").arg(fecha.year()).arg((fecha.month() - 1) / 3 + 1);
}

QDate CaducidadDe(int ano, int trimestre)
{
    // Takes the first day of the quarter's last month, goes on a month and back a day, so no month
    // lengths are needed. The fourth quarter of 2021 goes from 1 December to 1 January 2022, to 31
    // December 2021, to 31 December 2023.
    return QDate(ano, trimestre * 3, 1).addMonths(1).addDays(-1).addYears(2);
}

// Gives every line of the shop its batch (the fields added as the program adds them when batches
// are taken into use) and fills TRAZABIL; finds the most sold article and its busiest batch.
void DarLotes()
{
    QElapsedTimer reloj;
    reloj.start();
    const db::TableLayout conteni = EstructuraDeActividad(EstructuraCONTENI(), u'1');
    // The existing fields go in paired with their own names and the two new ones with an empty
    // name. The whole list describes the table as it is to be, so the old fields must be in it.
    QList<db::FieldChange> campos;
    for (const db::FieldDef &f : conteni.fields)
        campos << db::FieldChange{f.name, f};
    // Ten characters hold every text LoteDe makes here: L2021T1 takes seven.
    campos << db::FieldChange{{}, {QStringLiteral("LOTE"), db::FieldType::Character, 10, 0}}
           << db::FieldChange{{}, {QStringLiteral("CADUCIDAD"), db::FieldType::Date, 8, 0}};
    // Must come before the table is opened below, where LOTE and CADUCIDAD are looked up by name.
    db::restructureTable(DirDatos, conteni.name, campos, {});
    QHash<QString, int> vendidas; // units per article on stock-moving invoice lines
    // Keyed by article and batch joined with a bar, as in A000001|L2021T1, so that one pass over
    // the lines gives both totals.
    QHash<QString, double> porLote;
    {
        db::Table t;
        t.open(DirDatos, conteni.name);
        // The fields are looked up once, outside the loop. Each reference then reads and writes
        // whichever record the table stands on.
        db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
        db::Field &lote = t.fieldByName(QStringLiteral("LOTE"));
        db::Field &caducidad = t.fieldByName(QStringLiteral("CADUCIDAD"));
        db::Field &codigo = t.fieldByName(QStringLiteral("CODIGO"));
        db::Field &rfalin = t.fieldByName(QStringLiteral("RFALIN"));
        db::Field &cantidad = t.fieldByName(QStringLiteral("CANTIDAD"));
        // All the edits go into one group, committed after the last line, instead of each post
        // being written on its own.
        db::WriteGroup grupo(DirDatos);
        for (t.first(); !t.eof(); t.next()) {
            const QDate f = fecha.asDate();
            t.edit();
            lote.setAsString(LoteDe(f));
            caducidad.setAsDate(CaducidadDe(f.year(), (f.month() - 1) / 3 + 1));
            t.post();
            // RFALIN starts with the letter of the document, so only the lines of invoices (F)
            // count towards the sales. Every line gets its batch, whatever its letter.
            if (rfalin.asString().startsWith(u'F')) {
                vendidas[codigo.asString()] += int(cantidad.asFloat());
                porLote[codigo.asString() + u'|' + LoteDe(f)] += cantidad.asFloat();
            }
        }
        grupo.commit();
    }
    // Done once the block above has closed the table and its writes are committed.
    db::rebuildIndex(DirDatos, conteni.name, conteni.indexes);
    // A QHash has no fixed order, so ties go to the lowest code: with 500 units each, A000007 wins
    // over A000012 whichever comes first. gArticulo starts empty and counts as 0 units, so the
    // first article with sales replaces it.
    for (auto i = vendidas.cbegin(); i != vendidas.cend(); ++i)
        if (i.value() > vendidas.value(gArticulo) ||
            (i.value() == vendidas.value(gArticulo) && i.key() < gArticulo))
            gArticulo = i.key();
    // Below zero, so that a batch whose units add up to 0 can still be chosen.
    double mayor = -1;
    for (auto i = porLote.cbegin(); i != porLote.cend(); ++i)
        if (i.key().startsWith(gArticulo + u'|') && i.value() > mayor) {
            mayor = i.value();
            // Everything after the first bar: A000001|L2021T1 gives L2021T1. The bar in the test
            // above keeps a code from matching a longer one that begins with it.
            gLote = i.key().section(u'|', 1);
        }

    // TRAZABIL: twenty batches an article, a fifth of them spent, one in fifty without a date.
    const db::TableLayout trazabil = EstructuraTRAZABIL();
    // Rows left from before would otherwise stand beside the new ones.
    if (db::tableExists(DirDatos, trazabil.name))
        db::deleteTable(DirDatos, trazabil.name);
    // The table is made without indexes so that the appends have none to keep up. They are built
    // in one go from the full layout once the rows are in.
    db::TableLayout sin = trazabil;
    sin.indexes.clear();
    db::createTable(DirDatos, sin);
    int filas = 0;
    {
        db::Table articulos, t;
        articulos.open(DirDatos, QStringLiteral("ARTICULO"), {}, db::Table::Access::ReadOnly);
        t.open(DirDatos, trazabil.name);
        db::WriteGroup grupo(DirDatos);
        int a = 0;
        // a counts the articles and filas the rows of all of them, so at an article's first batch
        // filas is a * 20. The dates and stocks below are derived from both, which makes the data
        // the same on every run.
        for (articulos.first(); !articulos.eof(); articulos.next(), ++a) {
            const QString codigo = articulos.fieldByName(QStringLiteral("CODIGO")).asString();
            for (int ano = 2021; ano <= 2025; ++ano)
                for (int trimestre = 1; trimestre <= 4; ++trimestre, ++filas) {
                    t.append();
                    t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
                    // Any day of the quarter gives the same batch name. The first of its last
                    // month is handy: quarter 2 gives June, and LoteDe turns that back into 2.
                    t.fieldByName(QStringLiteral("LOTE"))
                        .setAsString(LoteDe(QDate(ano, trimestre * 3, 1)));
                    // The field is left unset for one row in fifty. The first row of all (0 + 0)
                    // is one; the next is in the third article, at a = 2 and filas = 48, its batch
                    // of the first quarter of 2023.
                    if ((a + filas) % 50 != 0)
                        t.fieldByName(QStringLiteral("CADUCIDAD"))
                            .setAsDate(CaducidadDe(ano, trimestre));
                    // The remainder runs through 0 to 4, so the stock goes from -1 to 3. An
                    // article's twenty consecutive rows get each value four times: twelve batches
                    // have stock, four are at 0 and four at -1.
                    t.fieldByName(QStringLiteral("STOCK")).setAsFloat((a * 7 + filas) % 5 - 1);
                    t.post();
                }
        }
        grupo.commit();
    }
    db::rebuildIndex(DirDatos, trazabil.name, trazabil.indexes);
    // Set once the columns and the table of batches are in place, and before any benchmark runs.
    UsarTrazabilidad = true;
    std::printf("Batches given in %.1f s: %d batch rows; most sold article %s (%d units), its "
                "busiest batch %s\n",
                reloj.elapsed() / 1000.0, filas, qPrintable(gArticulo), vendidas.value(gArticulo),
                qPrintable(gLote));
}

// Prepares the listing and lays details out until its first page is complete, as the preview
// does before it shows page 1.
int PrimeraPagina(TListado &l)
{
    // A listing that refuses to prepare gives 0, which then shows in the benchmark's counter of
    // details.
    if (!l.Preparar())
        return 0;
    l.ListadoBeforePrint();
    l.startPrepare();
    // The first page is known to be complete only when a second one exists. prepareSome returning
    // true also ends the loop, so a listing that fits on one page does not spin for ever. Small
    // steps of 20 keep the work past the first page short.
    while (l.pages().size() < 2 && !l.prepareSome(20)) {
    }
    // Read while the preparation is still open. It can include a few details already laid on the
    // second page, since the steps do not stop exactly at the page's end.
    const int detalles = l.detailCount();
    l.stopPrepare();
    // The listing is stopped midway, so its closing callback is called by hand, if it has one.
    if (l.afterRun)
        l.afterRun();
    return detalles;
}

// ---- Consumers ----

void BM_ConsumidoresEnPantalla(benchmark::State &state)
{
    // The dialog is built and its dates set outside the timed loop. They go in before the article,
    // because setting the article starts the computation.
    TVEstCon d;
    d.Edit2->setText(FechaATexto(kDesde));
    d.Edit3->setText(FechaATexto(kHasta));
    for (auto _ : state) {
        // Every pass asks for the same article. Clearing the last code and emptying the box first
        // makes the text that follows a change, so the computation starts again.
        d.UltimoCodigo.clear();
        d.Edit1->setText(QString());
        d.Edit1->setText(gArticulo); // starts the computation
        d.BtnAgilizarClick();
        // The computation needs the event loop to go on, so events are run until Calculando drops.
        // The time measured is thus that of the whole result, not just of its start.
        while (d.Calculando)
            QApplication::processEvents();
    }
    state.counters["filas"] = d.Modelo->rowCount();
}

// The consumers grouped by customer in SQLite, invoices and delivery notes apart.
const char *const kConsumidoresSQL =
    "SELECT COALESCE(i.nombref, a.nombref) AS nombre, "
    "SUM(CASE WHEN l.letra = 'F' THEN l.cantidad ELSE 0 END), "
    "SUM(CASE WHEN l.letra = 'A' THEN l.cantidad ELSE 0 END) FROM conteni l "
    "LEFT JOIN ingreso i ON l.letra = 'F' AND i.numero = l.numero "
    "LEFT JOIN albaran a ON l.letra = 'A' AND a.numero = l.numero "
    "WHERE l.codigo = ? AND l.valestock = 1 AND l.letra IN ('F', 'A') AND l.fecha BETWEEN ? AND ? "
    "AND (i.numero IS NOT NULL OR a.numero IS NOT NULL) GROUP BY nombre ORDER BY nombre";

void BM_ConsumidoresEnPantalla_SQLite(benchmark::State &state)
{
    // Prepared once and bound again in each pass. The two left joins find the customer's name in
    // the invoice or the delivery note according to the letter, and a line with neither header is
    // left out.
    benchsql::Statement s(*gSql, kConsumidoresSQL);
    int n = 0;
    for (auto _ : state) {
        // Dates are stored as year, month and day without separators, so comparing them as text
        // puts them in date order. BETWEEN takes in both ends.
        s.bind(1, gArticulo)
            .bind(2, QStringLiteral("20210101"))
            .bind(3, QStringLiteral("20251231"));
        n = 0;
        while (s.step())
            ++n;
        // SQLite takes new bindings only on a statement that has been reset, so the next pass
        // depends on this.
        s.reset();
    }
    state.counters["filas"] = n;
}

void BM_ConsumidoresListado(benchmark::State &state)
{
    TVEstCon d;
    d.Edit2->setText(FechaATexto(kDesde));
    d.Edit3->setText(FechaATexto(kHasta));
    d.Edit1->setText(gArticulo);
    int lineas = 0;
    // Takes the published page in place of a sending, and keeps only its number of lines.
    // Returning true reports it as done.
    CorreoListados().EnviarHTMLPorDorizev = [&lineas](const QString &, const QStringList &l) {
        lineas = int(l.size());
        return true;
    };
    for (auto _ : state)
        d.Listar(true, true); // the work table made, filled, published and deleted
    // The function holds a reference to the local lineas, so it must be taken away before this
    // benchmark returns.
    CorreoListados().EnviarHTMLPorDorizev = {};
    state.counters["lineas"] = lineas;
}

// ---- Batches ----

void BM_TrazarLote(benchmark::State &state)
{
    size_t filas = 0;
    // Traces the same article and batch as the SQLite query, so the two counters of rows can be
    // set side by side.
    for (auto _ : state)
        filas = TrazarLote(DirDatos, u'1', gArticulo, gLote).size();
    state.counters["filas"] = double(filas);
}

void BM_TrazarLote_SQLite(benchmark::State &state)
{
    // The index on the article narrows the search, and the batch and the stock mark are then
    // tested on that article's lines. The left join keeps the delivery note lines, with no name.
    benchsql::Statement s(*gSql,
                          "SELECT l.letra, l.numero, l.fecha, h.nombref, l.cantidad FROM conteni l "
                          "LEFT JOIN ingreso h ON l.letra = 'F' AND h.numero = l.numero "
                          "WHERE l.codigo = ? AND l.lote = ? AND l.valestock = 1");
    int n = 0;
    for (auto _ : state) {
        s.bind(1, gArticulo).bind(2, gLote);
        n = 0;
        while (s.step())
            ++n;
        s.reset();
    }
    state.counters["filas"] = n;
}

void BM_CaducidadPrimeraPagina(benchmark::State &state)
{
    int detalles = 0;
    for (auto _ : state) {
        // A new listing for each pass, so its construction is part of the time.
        TLCad l;
        // The latest batch, of the fourth quarter of 2025, expires on 31 December 2027, well
        // within this limit.
        l.FechaLimite = QDate(2030, 12, 31); // every batch
        l.LineasResaltadas = true;
        detalles = PrimeraPagina(l);
    }
    state.counters["detalles"] = detalles;
}

void BM_CaducidadPrimeraPagina_SQLite(benchmark::State &state)
{
    // The limit of 60 stands for a page of the listing. The index on caducidad can give the rows
    // already in order, so SQLite need not sort them all.
    benchsql::Statement s(*gSql, "SELECT caducidad, codigo, lote, stock FROM trazabil "
                                 "WHERE lote <> '' AND stock > 0 AND caducidad <= ? "
                                 "ORDER BY caducidad LIMIT 60");
    for (auto _ : state) {
        s.bind(1, QStringLiteral("20301231"));
        int n = 0;
        while (s.step())
            ++n;
        s.reset();
        // The count is not reported as a counter here, so this keeps the compiler from dropping
        // it.
        benchmark::DoNotOptimize(n);
    }
}

// ---- Cards ----

void BM_FichasPrimeraPagina(benchmark::State &state)
{
    int detalles = 0;
    for (auto _ : state) {
        TLCliPro l;
        // The same upper bound on the name as in the SQLite query.
        l.Hasta = QStringLiteral("ZZZ");
        detalles = PrimeraPagina(l);
    }
    state.counters["detalles"] = detalles;
}

void BM_FichasPrimeraPagina_SQLite(benchmark::State &state)
{
    // Ten customers stand for the first page. The left join keeps a customer whose agent is not
    // found.
    benchsql::Statement s(
        *gSql, "SELECT c.codigo, c.nombre, c.direccion, c.ciudad, c.cif, c.telefono, c.fax, "
               "c.movil, c.dorizev, c.contacto, c.ruta, a.nombre FROM cliente c "
               "LEFT JOIN agente a ON a.codigo = c.agente WHERE c.nombre BETWEEN ? AND ? "
               "ORDER BY c.nombre LIMIT 10");
    for (auto _ : state) {
        s.bind(1, QString()).bind(2, QStringLiteral("ZZZ"));
        int n = 0;
        while (s.step())
            ++n;
        s.reset();
        benchmark::DoNotOptimize(n);
    }
}

QString Fecha(const db::Field &f)
{
    // Year first, so that text order is date order: 31 March 2023 becomes 20230331. A batch
    // without a date gives an empty text.
    return f.isNull() ? QString() : f.asDate().toString(QStringLiteral("yyyyMMdd"));
}

// The same rows in SQLite, indexed as the queries need them.
void CargarSQLite(const QString &ruta)
{
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    // The inserts below give their values by position, so the order of the columns here must match
    // the order of the bindings there.
    s.exec("CREATE TABLE conteni(letra TEXT, numero TEXT, codigo TEXT, fecha TEXT, "
           "cantidad REAL, valestock INTEGER, lote TEXT);"
           "CREATE INDEX conteni_codigo ON conteni(codigo);"
           "CREATE TABLE ingreso(numero TEXT PRIMARY KEY, nombref TEXT);"
           "CREATE TABLE albaran(numero TEXT PRIMARY KEY, nombref TEXT);"
           "CREATE TABLE cliente(codigo TEXT PRIMARY KEY, nombre TEXT, direccion TEXT, "
           "ciudad TEXT, cif TEXT, telefono TEXT, fax TEXT, movil TEXT, dorizev TEXT, "
           "contacto TEXT, ruta TEXT, agente TEXT);"
           "CREATE INDEX cliente_nombre ON cliente(nombre);"
           "CREATE TABLE agente(codigo TEXT PRIMARY KEY, nombre TEXT);"
           "CREATE TABLE trazabil(codigo TEXT, lote TEXT, caducidad TEXT, stock REAL);"
           "CREATE INDEX trazabil_caducidad ON trazabil(caducidad);");
    // One transaction for the whole load; otherwise SQLite would commit each inserted row on its
    // own.
    s.exec("BEGIN");
    const auto abrir = [](db::Table &t, const char *nombre) {
        t.open(DirDatos, QString::fromLatin1(nombre), {}, db::Table::Access::ReadOnly);
    };
    // A field the table does not have gives an empty text instead of stopping the load.
    const auto texto = [](const db::Table &t, const char *campo) {
        const db::Field *f = t.findField(QString::fromLatin1(campo));
        return f ? f->asString() : QString();
    };
    {
        benchsql::Statement ins(s, "INSERT INTO conteni VALUES (?, ?, ?, ?, ?, ?, ?)");
        db::Table t;
        abrir(t, "CONTENI1");
        for (; !t.eof(); t.next()) {
            const QString rfalin = texto(t, "RFALIN");
            // RFALIN is split into the letter and the ten characters of the number after it. The
            // queries join on that number, so it has to equal the NUMERO of the header.
            ins.bind(1, rfalin.left(1))
                .bind(2, rfalin.mid(1, 10))
                .bind(3, texto(t, "CODIGO"))
                .bind(4, Fecha(t.fieldByName(QStringLiteral("FECHA"))))
                .bind(5, t.fieldByName(QStringLiteral("CANTIDAD")).asFloat())
                .bind(6, qint64(t.fieldByName(QStringLiteral("VALESTOCK")).asBoolean()))
                .bind(7, texto(t, "LOTE"))
                .run();
        }
    }
    for (const char *tabla : {"INGRESO1", "ALBARAN1"}) {
        // The SQLite table takes the name in lower case without its last character: INGRESO1 fills
        // ingreso and ALBARAN1 fills albaran.
        benchsql::Statement ins(s, QByteArray("INSERT INTO ") +
                                       QByteArray(tabla).toLower().chopped(1) + " VALUES (?, ?)");
        db::Table t;
        abrir(t, tabla);
        for (; !t.eof(); t.next())
            ins.bind(1, texto(t, "NUMERO")).bind(2, texto(t, "NOMBREF")).run();
    }
    {
        benchsql::Statement ins(s, "INSERT INTO cliente VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?)");
        db::Table t;
        abrir(t, "CLIENTE");
        const char *const campos[] = {"CODIGO",  "NOMBRE",   "DIRECCION", "CIUDAD",
                                      "CIF",     "TELEFONO", "FAX",       "MOVIL",
                                      "DORIZEV", "CONTACTO", "RUTA",      "AGENTE"};
        for (; !t.eof(); t.next()) {
            // SQLite numbers its parameters from 1 and the array starts at 0. A field added here
            // also needs its column, its question mark and a higher count in this loop.
            for (int i = 0; i < 12; ++i)
                ins.bind(i + 1, texto(t, campos[i]));
            ins.run();
        }
    }
    {
        benchsql::Statement ins(s, "INSERT INTO agente VALUES (?, ?)");
        db::Table t;
        abrir(t, "AGENTE");
        for (; !t.eof(); t.next())
            ins.bind(1, texto(t, "CODIGO")).bind(2, texto(t, "NOMBRE")).run();
    }
    {
        benchsql::Statement ins(s, "INSERT INTO trazabil VALUES (?, ?, ?, ?)");
        db::Table t;
        abrir(t, "TRAZABIL");
        for (; !t.eof(); t.next())
            ins.bind(1, texto(t, "CODIGO"))
                .bind(2, texto(t, "LOTE"))
                .bind(3, Fecha(t.fieldByName(QStringLiteral("CADUCIDAD"))))
                .bind(4, t.fieldByName(QStringLiteral("STOCK")).asFloat())
                .run();
    }
    // Each statement above ends with its block, so none is still open when the transaction closes.
    s.exec("COMMIT");
}

// The names of these functions are given again as text to printRatio in main, so renaming one
// means changing both. Each runs for at least a second.
BENCHMARK(BM_ConsumidoresEnPantalla)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ConsumidoresEnPantalla_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ConsumidoresListado)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_TrazarLote)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_TrazarLote_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FichasPrimeraPagina)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FichasPrimeraPagina_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_CaducidadPrimeraPagina)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_CaducidadPrimeraPagina_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when QApplication is built, so this has to come first. It lets the
    // dialog and the listings work without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    // Before DarLotes, so that the lines of the delivery notes get a batch too, and before
    // CargarSQLite, which copies the agents.
    const TTamanoVentas ventas = GenerarVentas(bench.tamano()); // the agents and delivery notes
    std::printf("Other sales: %d tickets, %d delivery notes, %d agents and sellers\n",
                ventas.tiques, ventas.albaranes, ventas.agentes);
    DarLotes();
    // Lives until main ends, so the folder DirLocal points to is there throughout the run.
    QTemporaryDir local;
    DirLocal = local.path() + u'/';
    QTemporaryDir temporal;
    // Comes after DarLotes because it copies the batch of each line and the rows of TRAZABIL.
    CargarSQLite(temporal.filePath(QStringLiteral("lotes.sqlite")));
    bench.run([](const benchreport::RatioReporter &informe) {
        informe.printRatio("Consumers of the most sold article, shown (engine / SQLite)",
                           "BM_ConsumidoresEnPantalla", "BM_ConsumidoresEnPantalla_SQLite",
                           "the dialog also fills its grid and labels");
        // The listing has no SQLite benchmark of its own, so it is set against the query of the
        // dialog.
        informe.printRatio("Consumers of the most sold article, listed (engine / SQLite)",
                           "BM_ConsumidoresListado", "BM_ConsumidoresEnPantalla_SQLite",
                           "the listing also makes its work table and writes the HTML page");
        informe.printRatio("One batch traced (engine / SQLite)", "BM_TrazarLote",
                           "BM_TrazarLote_SQLite", "the trace also finds each line's header");
        informe.printRatio("Customer cards, first page (engine / SQLite)", "BM_FichasPrimeraPagina",
                           "BM_FichasPrimeraPagina_SQLite", "the listing also lays the page out");
        informe.printRatio("Expiry of every batch, first page (engine / SQLite)",
                           "BM_CaducidadPrimeraPagina", "BM_CaducidadPrimeraPagina_SQLite",
                           "the listing also lays the page out");
    });
    // Closes the database while its folder still exists. The local temporal removes the folder as
    // main returns, and on Windows an open file could not be deleted.
    gSql.reset();
    return 0;
}
