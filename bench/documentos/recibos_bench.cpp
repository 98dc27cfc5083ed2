// The collections desk on a busy shop's five years (bench/documentos/tienda.h: 750,000 instalment
// rows, 25,000 of them pending): "Ver los vencidos" filling the receipts window's grid, one
// customer's pending instalments, and a remittance of 10,000 receipts built and written (the
// look-ups of its customers and invoices, the file, the marks of its instalments and invoices in
// one group of writes), beside SQLite doing the same look-ups and updates in one transaction
// (WAL, synchronous=FULL: durable at its commit, as the group is). The marks are undone between
// runs, untimed.
//
//   bench_recibos [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/textos.h"
#include "treasury/listrec.h"
#include "treasury/recibos.h"

#include "platform/db/table.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Lies beyond the shop's last instalment: invoices end on 31 December 2025 and their second
// instalment falls 60 days later, on 1 March 2026. With this limit no pending row is left out for
// being due too late.
const QDate kLimite(2026, 3, 31);
// Folder that receives the remittance file. main points it at the temporary folder even when
// --carpeta places the shop elsewhere, so the file goes away with that folder.
QString gCarpeta;
// Filled once in main, before any benchmark runs, and shared by the engine's and SQLite's
// remittances so that both work through the same instalments in the same order.
QList<ReciboRemesa> gRemesa; // 10,000 pending instalments
std::unique_ptr<benchsql::Database> gSql;

// The remittance's header data, the same on each call. The file name is fixed, so repeated runs
// write to one path instead of piling up files.
DatosRemesa Datos()
{
    DatosRemesa d;
    d.presentador = d.ordenante = QStringLiteral("FERRETERÍA MUÑOZ, S.L.");
    d.nif = QStringLiteral("B86000001");
    d.iban = QStringLiteral("ES91 2100 0418 4502 0005 1332");
    d.fecha = Hoy();
    d.fichero = QDir(gCarpeta).filePath(QStringLiteral("Recibos.txt"));
    return d;
}

// Times the whole action as the user meets it: building the window, typing the date, filling the
// grid and destroying the window all fall inside the loop.
void BM_VerVencidos(benchmark::State &state)
{
    for (auto _ : state) {
        TVListRec ventana;
        ventana.EditFecha->setText(FechaATexto(kLimite));
        ventana.VerVencidos();
        // A grid with a single row counts as having found nothing. The check keeps an empty search
        // from being reported as a very fast one.
        if (ventana.Disponibles->RowCount() < 2)
            state.SkipWithError("no pending instalments");
        benchmark::DoNotOptimize(ventana.Disponibles->RowCount());
    }
}

// Searches by the same limit date with no window or grid, so its time can be set against that of
// BM_VerVencidos.
void BM_BuscarVencidos(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuscarVencidos(kLimite, true).filas.size());
}

void BM_VerDeCliente(benchmark::State &state)
{
    // Taken from an instalment that the search in main found pending, so this customer has at
    // least one row to find. It needs a remittance that is not empty.
    const QString nombre = gRemesa.front().nombre;
    for (auto _ : state) {
        const ResultadoBusqueda r = BuscarDeCliente(nombre, true);
        if (r.filas.isEmpty())
            state.SkipWithError("no pending instalments");
    }
}

// Marking changes the shop's tables, so each run must hand them back as it found them. Otherwise
// the second run would work on instalments already marked as paid.
void BM_Remesa10000(benchmark::State &state)
{
    for (auto _ : state) {
        QString error;
        {
            // Lives in its own block so that its destruction, with whatever it still has to close,
            // is timed as part of the remittance and comes before the marks are undone.
            OrigenRemesaTablas origen;
            if (!CrearRemesa(Datos(), gRemesa, origen, error)) {
                state.SkipWithError(error.toStdString().c_str());
                break;
            }
        }
        state.PauseTiming();
        DeshacerPagados(gRemesa);
        state.ResumeTiming();
    }
}

// The same data in SQLite: the customers, the invoices and the pending instalments' rows.
void CargarSQLite(const QString &ruta)
{
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    // The two look-ups get their indexes, one by the customer's fiscal name and one by invoice
    // number. The instalment's record number is the integer primary key, so it is reached
    // directly, as the engine reaches it by record.
    s.exec("CREATE TABLE cliente(codigo TEXT, nombref TEXT, cif TEXT, ccc TEXT, bic TEXT);"
           "CREATE INDEX cliente_nombref ON cliente(nombref);"
           "CREATE TABLE ingreso(numero TEXT PRIMARY KEY, fecha TEXT, cif TEXT, ccc TEXT, "
           "bic TEXT, direccionf TEXT, ciudadf TEXT, pendiente REAL);"
           "CREATE TABLE plazos(registro INTEGER PRIMARY KEY, referencia TEXT, tipo TEXT, "
           "fecha TEXT, concepto TEXT, importe REAL);");
    // One transaction holds the whole load: with synchronous=FULL, a commit for each row would
    // mean a sync for each row.
    s.exec("BEGIN");
    {
        benchsql::Statement ins(s, "INSERT INTO cliente VALUES (?, ?, ?, ?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("CLIENTE"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next()) {
            int i = 1;
            for (const char *c : {"CODIGO", "NOMBREF", "CIF", "CCC", "BIC"})
                ins.bind(i++, t.fieldByName(QString::fromLatin1(c)).asString().trimmed());
            ins.run();
        }
    }
    {
        benchsql::Statement ins(s, "INSERT INTO ingreso VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next()) {
            int i = 1;
            // These values go in untrimmed, unlike the customers' ones. An invoice number such as
            // "   2500001" has three leading blanks that belong to its key, and trimming them
            // would make it a different one.
            for (const char *c : {"NUMERO", "FECHA", "CIF", "CCC", "BIC", "DIRECCIONF", "CIUDADF"})
                ins.bind(i++, t.fieldByName(QString::fromLatin1(c)).asString());
            // After the seven text fields i has reached 8, the place of PENDIENTE, which is bound
            // as a number because the remittance adds to it and subtracts from it.
            ins.bind(i, t.fieldByName(QStringLiteral("PENDIENTE")).asFloat()).run();
        }
    }
    {
        benchsql::Statement ins(s, "INSERT INTO plazos VALUES (?, ?, ?, ?, ?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("PLAZOS1"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next())
            ins.bind(1, qint64(t.recNo()))
                .bind(2, t.fieldByName(QStringLiteral("REFERENCIA")).asString())
                .bind(3, t.fieldByName(QStringLiteral("TIPO")).asString().trimmed())
                .bind(4, t.fieldByName(QStringLiteral("FECHA")).asString())
                .bind(5, t.fieldByName(QStringLiteral("CONCEPTO")).asString().trimmed())
                .bind(6, t.fieldByName(QStringLiteral("IMPORTE")).asFloat())
                .run();
    }
    s.exec("COMMIT");
}

// The statements are prepared once, outside the timed loop, so a run measures only their execution
// and the commit.
void BM_Remesa10000_SQLite(benchmark::State &state)
{
    benchsql::Database &s = *gSql;
    benchsql::Statement cliente(s, "SELECT codigo, ccc, bic FROM cliente WHERE nombref = ?");
    benchsql::Statement factura(
        s, "SELECT fecha, ccc, bic, direccionf, ciudadf FROM ingreso WHERE numero = ?");
    benchsql::Statement plazo(
        s, "SELECT referencia, tipo, fecha, concepto, importe FROM plazos WHERE registro = ?");
    benchsql::Statement marcar(s, "UPDATE plazos SET tipo = 'X' WHERE registro = ?");
    benchsql::Statement reabrir(s, "UPDATE plazos SET tipo = '' WHERE registro = ?");
    benchsql::Statement pendiente(s,
                                  "UPDATE ingreso SET pendiente = pendiente + ? WHERE numero = ?");
    // One pass over the remittance in one transaction. With marca it looks up, marks and lowers
    // each invoice's pending amount; without it, it reopens the instalments and adds the same
    // amounts back. An invoice owing 302.50 in two instalments of 151.25 goes to 0 and returns to
    // 302.50.
    auto pasada = [&](bool marca) {
        s.exec("BEGIN");
        for (const ReciboRemesa &r : gRemesa) {
            const QString numero = NumeroDeEnlace(r.enlacePlazo);
            const qint64 registro = RegistroDeEnlace(r.enlacePlazo);
            // Only the marking pass is timed, so the look-ups of customer and invoice are left out
            // when undoing. Their rows are read to the end and dropped, since just the cost of
            // finding them counts.
            if (marca) {
                cliente.bind(1, r.nombre);
                while (cliente.step()) {
                }
                // A statement that has been stepped must be reset before it takes new values:
                // SQLite refuses to bind to one still in use.
                cliente.reset();
                factura.bind(1, numero);
                while (factura.step()) {
                }
                factura.reset();
            }
            plazo.bind(1, registro);
            // Column 4 counts from zero and is the amount. If no row were found it would stay at 0
            // and the invoice's pending amount would not move.
            double importe = 0;
            while (plazo.step())
                importe = plazo.columnDouble(4);
            plazo.reset();
            (marca ? marcar : reabrir).bind(1, registro).run();
            pendiente.bind(1, marca ? -importe : importe).bind(2, numero).run();
        }
        s.exec("COMMIT");
    };
    for (auto _ : state) {
        pasada(true);
        state.PauseTiming();
        pasada(false);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_VerVencidos)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BuscarVencidos)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_VerDeCliente)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Remesa10000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Remesa10000_SQLite)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform when it is constructed. The
    // offscreen one lets the windows be built on a machine with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double escala = 1.0;
    QString carpeta;
    std::vector<char *> resto{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // The bench's own flags are taken out here and the rest, with the program's name first, is
        // kept for Google Benchmark. A scale of 0.1 gives 25,000 invoices.
        if (std::strncmp(argv[i], "--escala=", 9) == 0)
            escala = std::atof(argv[i] + 9);
        else if (std::strncmp(argv[i], "--carpeta=", 10) == 0)
            carpeta = QString::fromLocal8Bit(argv[i] + 10);
        else
            resto.push_back(argv[i]);
    }
    QTemporaryDir temporal;
    if (carpeta.isEmpty())
        carpeta = temporal.path();
    // Messages are answered with OK by code, so none of them waits for a person in the middle of a
    // run.
    FijarManejadorMensajes([](const PeticionMensaje &) { return mrOk; });
    QElapsedTimer reloj;
    reloj.start();
    // Comes before the rest because it sets the global data folder that the search and the SQLite
    // load below read from.
    const TTamanoTienda n = GenerarTienda(carpeta + QStringLiteral("/Datos"), escala);
    std::printf("Shop generated in %.1f s: %d invoices, %d instalment rows\n",
                reloj.elapsed() / 1000.0, n.facturas, n.plazos);
    gCarpeta = temporal.path();
    DirLocal = temporal.path() + u'/';
    FijarReloj(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
    // At most 10,000 rows: a smaller shop gives fewer, and at a scale of 0.1 there are just 2,500
    // pending. Both this list and the SQLite copy are taken while no instalment has been marked
    // yet.
    gRemesa = BuscarVencidos(kLimite, true).filas.mid(0, 10000);
    std::printf("Remittance of %lld receipts\n", qint64(gRemesa.size()));
    CargarSQLite(temporal.filePath(QStringLiteral("recibos.sqlite")));

    int argcResto = int(resto.size());
    benchmark::Initialize(&argcResto, resto.data());
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    benchmark::Shutdown();
    informe.printRatio("Remittance of 10,000 receipts (engine / SQLite)", "BM_Remesa10000",
                       "BM_Remesa10000_SQLite", "the engine also writes and syncs the file");
    std::printf("Peak memory: %ld kB\n", benchreport::peakKb());
    // Closes the database while its folder still exists. Left to the global's own destruction it
    // would be closed after main, with the temporary folder already removed.
    gSql.reset();
    return 0;
}
