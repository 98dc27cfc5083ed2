// Customers over an amount, paid instalments and the renumbering of a year's expenses on a busy
// shop's five years (bench/documentos/tienda.h), beside SQLite (WAL, synchronous=FULL: durable at
// its commit, as a group of writes is):
// - a year's customers over 3.005,06 gathered by fiscal name (50,000 invoices), against SQLite
//   grouping the same rows;
// - the last year's paid instalments with the four earlier years carried: their listing's rows,
//   and the listing shown in the preview on its first page (the target is under two seconds);
// - 4,000 expenses of one year (added here, two lines and an instalment each) renumbered in date
//   order in one group of writes, against SQLite updating the same rows in one transaction.
//
//   bench_terceros [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/comun.h"
#include "core/estructuras.h"
#include "core/mensajes.h"
#include "documents/estructuras.h"
#include "documents/tiposdocumento.h"
#include "output/qrstandardpreview.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"
#include "platform/report/preview.h"
#include "treasury/estructuras.h"
#include "treasury/listplazos.h"
#include "treasury/lplazos.h"
#include "treasury/mayores.h"
#include "treasury/ordgastos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Both the number of expenses added and the number that each renumbering must report back, or the
// benchmark stops with an error.
constexpr int kGastos = 4000;
// Opened by CargarSQLite and closed at the end of main, before the temporary folder that holds its
// file is removed.
std::unique_ptr<benchsql::Database> gSql;

void BM_Mayores(benchmark::State &state)
{
    // A whole calendar year, asked for with the quarters as well. The period and the amount must
    // match those written into the SQLite query below, or the ratio would compare different work.
    TPeticionMayores p;
    p.desde = QDate(2025, 1, 1);
    p.hasta = QDate(2025, 12, 31);
    p.cantidad = 3005.06;
    p.trimestres = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReunirMayores(p).size());
}

void BM_Mayores_SQLite(benchmark::State &state)
{
    // Dates are stored as yyyyMMdd text, whose alphabetical order is the order of the dates, so
    // BETWEEN works on them as they are. Totals are whole numbers, which is why the limit of
    // 3005.06 appears as 300506 and the sum has no rounding of its own.
    benchsql::Statement q(*gSql, "SELECT nombref, max(cif), sum(total) FROM ingreso "
                                 "WHERE fecha BETWEEN '20250101' AND '20251231' "
                                 "GROUP BY nombref HAVING sum(total) >= 300506 ORDER BY nombref");
    for (auto _ : state) {
        int n = 0;
        // The groups are only counted, but stepping to the last one makes SQLite gather and sort
        // them all. The reset lets the next run start the query again.
        while (q.step())
            ++n;
        q.reset();
        benchmark::DoNotOptimize(n);
    }
}

// The request shared by the two paid-instalment benchmarks, so that reading the rows and showing
// the listing are measured on the same selection.
TPeticionPlazos PlazosPagados()
{
    TPeticionPlazos p;
    p.pagados = true;
    p.omitirPagados = false;
    p.desde = QDate(2025, 1, 1);
    p.hasta = QDate(2025, 12, 31);
    return p;
}

void BM_PlazosPagados(benchmark::State &state)
{
    const TPeticionPlazos p = PlazosPagados();
    for (auto _ : state)
        benchmark::DoNotOptimize(LeerPlazos(p).filas.size());
}

// From the listing's request to its first page shown in the preview.
void BM_PlazosPagadosPrimeraPaginaEnVista(benchmark::State &state)
{
    // Written by the preview function below and read by the loop. The two meet only through these
    // variables, because the listing calls that function from inside Ejecutar.
    double ms = 0;
    int paginas = 0;
    QElapsedTimer reloj;
    // Replaces the preview's window for the length of this benchmark and keeps the former one to
    // put back.
    const report::PreviewWindow anterior = report::setPreviewWindow([&](report::Report &r) {
        TQRStandardPreview v(r);
        v.resize(900, 700);
        v.show();
        // show() alone leaves the painting waiting in the event queue. Handling the events here
        // brings the first page's drawing inside the time that is read next.
        QCoreApplication::processEvents();
        ms = double(reloj.nsecsElapsed()) / 1e6;
        paginas = int(r.pages().size());
    });
    for (auto _ : state) {
        // The clock starts before the listing is even constructed and is read inside the preview
        // function. What the listing does after its first page is shown is therefore not counted.
        reloj.start();
        TLPla l(PlazosPagados(), true);
        if (!l.Ejecutar(true)) {
            state.SkipWithError("no listing");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    // Must run before the function returns, after an error too: the replacement refers to local
    // variables that cease to exist here. The break above leaves only the loop, so this line is
    // still reached.
    report::setPreviewWindow(anterior);
    // The number of pages ready when the preview opened in the last run, which tells whether the
    // listing was shown before it was complete.
    state.counters["paginas_al_abrir"] = paginas;
}

// Runs within a call alternate between two first numbers, so that one run's result gives the next
// something to change. The ranges do not overlap: 4,000 expenses fill 2500001 to 2504000 or
// 2510001 to 2514000.
void BM_OrdenarGastos(benchmark::State &state)
{
    bool alterno = false;
    for (auto _ : state) {
        const ResultadoOrdenarGastos r = OrdenarGastos(
            2025, QString(), alterno ? QStringLiteral("2500001") : QStringLiteral("2510001"));
        alterno = !alterno;
        // Both the outcome and the count are checked, so a renumbering that ended early or covered
        // other expenses is not taken for a valid time.
        if (r.fin != FinOrdenarGastos::Ordenado || r.gastos != kGastos) {
            state.SkipWithError(r.mensaje.toStdString().c_str());
            break;
        }
    }
}

// The same alternation of ranges as in the engine's benchmark. Each expense takes three updates:
// its own number, the keys of its lines and the reference of its instalments.
void BM_OrdenarGastos_SQLite(benchmark::State &state)
{
    benchsql::Database &s = *gSql;
    // Expenses of the same day keep the order in which they were loaded, because rowid settles the
    // ties.
    benchsql::Statement lista(s, "SELECT numero FROM gastos WHERE fecha BETWEEN '20250101' AND "
                                 "'20251231' ORDER BY fecha, rowid");
    benchsql::Statement gasto(s, "UPDATE gastos SET numero = ? WHERE numero = ?");
    // Characters 1 to 11 of a line's key are the letter G and the ten-character expense number;
    // from the 12th on comes what identifies the line, which is kept. The upper bound adds '~',
    // which sorts after digits and letters, so the range takes in the lines of one expense and can
    // be found through the index.
    benchsql::Statement lineas(s, "UPDATE conteni SET rfalin = ? || substr(rfalin, 12) "
                                  "WHERE rfalin >= ? AND rfalin < ? || '~'");
    benchsql::Statement plazos(s, "UPDATE plazos SET referencia = ? WHERE referencia = ?");
    bool alterno = false;
    for (auto _ : state) {
        // The numbers are read in full before the first update, so the query is not walking rows
        // while they change.
        QStringList numeros;
        while (lista.step())
            numeros << QString::fromUtf8(lista.columnText(0));
        lista.reset();
        s.exec("BEGIN");
        int n = alterno ? 2500001 : 2510001;
        alterno = !alterno;
        for (const QString &antiguo : numeros) {
            // Three blanks and seven digits make the ten characters of a number. As rows are
            // changed one by one, a new number equal to one still waiting in the list would be
            // picked up a second time; the separate ranges rule that out.
            const QString nuevo = QStringLiteral("   ") + QString::number(n++);
            gasto.bind(1, nuevo).bind(2, antiguo).run();
            const QString a = PrefijoLineas(u'G', antiguo), b = PrefijoLineas(u'G', nuevo);
            // The new prefix goes first, for the replacement, and the old one twice, for the lower
            // and upper bounds of the range.
            lineas.bind(1, b).bind(2, a).bind(3, a).run();
            plazos.bind(1, ReferenciaPlazos(u'G', nuevo))
                .bind(2, ReferenciaPlazos(u'G', antiguo))
                .run();
        }
        s.exec("COMMIT");
    }
}

BENCHMARK(BM_Mayores)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Mayores_SQLite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlazosPagados)->Unit(benchmark::kMillisecond)->MinTime(2);
// UseManualTime makes the report take the time passed to SetIterationTime instead of the whole
// loop's. The number of runs is fixed at three.
BENCHMARK(BM_PlazosPagadosPrimeraPaginaEnVista)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_OrdenarGastos)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_OrdenarGastos_SQLite)->Unit(benchmark::kMillisecond)->MinTime(3);

// 4,000 expenses of 2025 entered out of date order, two lines and one instalment each, and the
// empty capital-goods table the renumbering opens.
void AnadirGastos()
{
    // Only a table whose file is not found is created. GenerarTienda has already written capital
    // goods of its own, and a table found on disk keeps its rows.
    for (const db::TableLayout &l : {EstructuraGASTOS(), EstructuraBIENES()}) {
        const db::TableLayout a = EstructuraDeActividad(l, u'1');
        if (!QFile::exists(DirDatos + a.name + QStringLiteral(".DBF")))
            db::createTable(DirDatos, a);
    }
    db::Table g, c, p;
    g.open(DirDatos, QStringLiteral("GASTOS1"));
    c.open(DirDatos, QStringLiteral("CONTENI1"));
    p.open(DirDatos, QStringLiteral("PLAZOS1"));
    // The 16,000 new rows, four for each expense, are written as one group and take effect
    // together at the commit below.
    db::WriteGroup grupo(DirDatos);
    for (int i = 0; i < kGastos; ++i) {
        const QString numero = QStringLiteral("   %1").arg(2500001 + i);
        g.append();
        g.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        // Steps of 97 days around the year put neighbouring expenses far apart: the first on 1
        // January, the second on 8 April, the fifth back on 24 January. As 97 and 365 share no
        // factor, all the days are visited, with ten or eleven expenses each.
        g.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2025, 1, 1).addDays((i * 97) % 365));
        g.fieldByName(QStringLiteral("NOMBREF"))
            .setAsString(QStringLiteral("Proveedor %1").arg(i % 300));
        g.fieldByName(QStringLiteral("BASE1")).setAsFloat(100 + i % 500);
        g.fieldByName(QStringLiteral("IVA1")).setAsFloat(21);
        g.post();
        for (int n = 1; n <= 2; ++n) {
            c.append();
            c.fieldByName(QStringLiteral("RFALIN")).setAsString(ClaveLinea(u'G', numero, n));
            c.post();
        }
        p.append();
        // The type is left blank, as on the shop's pending instalments, so these rows are not
        // marked as paid.
        p.fieldByName(QStringLiteral("REFERENCIA")).setAsString(ReferenciaPlazos(u'G', numero));
        p.fieldByName(QStringLiteral("CONCEPTO"))
            .setAsString(QStringLiteral("Pago fra. %1").arg(2500001 + i));
        p.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2025, 12, 31));
        p.post();
    }
    grupo.commit();
}

void CargarSQLite(const QString &ruta)
{
    // Has to follow AnadirGastos, because the expenses, lines and instalments it adds must be in
    // both databases for the renumberings to be comparable.
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    s.exec(
        "CREATE TABLE ingreso(numero TEXT, fecha TEXT, nombref TEXT, cif TEXT, total INTEGER);"
        "CREATE INDEX ingreso_fecha ON ingreso(fecha);"
        "CREATE TABLE gastos(numero TEXT, fecha TEXT);"
        "CREATE INDEX gastos_fecha ON gastos(fecha); CREATE INDEX gastos_numero ON gastos(numero);"
        "CREATE TABLE conteni(rfalin TEXT); CREATE INDEX conteni_rfalin ON conteni(rfalin);"
        "CREATE TABLE plazos(referencia TEXT); CREATE INDEX plazos_ref ON plazos(referencia);");
    s.exec("BEGIN");
    {
        benchsql::Statement ins(s, "INSERT INTO ingreso VALUES (?, ?, ?, ?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next())
            ins.bind(1, t.fieldByName(QStringLiteral("NUMERO")).asString())
                .bind(2, t.fieldByName(QStringLiteral("FECHA"))
                             .asDate()
                             .toString(QStringLiteral("yyyyMMdd")))
                .bind(3, t.fieldByName(QStringLiteral("NOMBREF")).asString())
                .bind(4, t.fieldByName(QStringLiteral("CIF")).asString())
                .bind(5, EnUnidades(TotalDocumento(t, mtSinRetencion, moEuros), moEuros))
                .run();
    }
    {
        benchsql::Statement ins(s, "INSERT INTO gastos VALUES (?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("GASTOS1"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next())
            ins.bind(1, t.fieldByName(QStringLiteral("NUMERO")).asString())
                .bind(2, t.fieldByName(QStringLiteral("FECHA"))
                             .asDate()
                             .toString(QStringLiteral("yyyyMMdd")))
                .run();
    }
    for (const char *tabla : {"CONTENI1", "PLAZOS1"}) {
        // The two tables differ only in the column copied, and the first letter tells them apart.
        // They are copied whole, with the lines and instalments of invoices too, so the updates
        // search among as many rows as the engine's do.
        const bool lineas = tabla[0] == 'C';
        benchsql::Statement ins(s, lineas ? "INSERT INTO conteni VALUES (?)"
                                          : "INSERT INTO plazos VALUES (?)");
        db::Table t;
        t.open(DirDatos, QString::fromLatin1(tabla), {}, db::Table::Access::ReadOnly);
        const QString campo = lineas ? QStringLiteral("RFALIN") : QStringLiteral("REFERENCIA");
        for (; !t.eof(); t.next())
            ins.bind(1, t.fieldByName(campo).asString()).run();
    }
    s.exec("COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double escala = 1.0;
    QString carpeta;
    std::vector<char *> resto{argv[0]};
    for (int i = 1; i < argc; ++i) {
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
    FijarManejadorMensajes([](const PeticionMensaje &) { return mrOk; });
    QElapsedTimer reloj;
    reloj.start();
    const TTamanoTienda n = GenerarTienda(carpeta + QStringLiteral("/Datos"), escala);
    // Needs the tables and the global folder left by GenerarTienda. Its 4,000 instalments are not
    // part of n.plazos, so the printed count of instalment rows leaves them out.
    AnadirGastos();
    std::printf("Shop generated in %.1f s: %d invoices, %d instalment rows, %d expenses of 2025\n",
                reloj.elapsed() / 1000.0, n.facturas, n.plazos, kGastos);
    // Local files and the SQLite database go to the temporary folder even when --carpeta puts the
    // shop in another one.
    DirLocal = temporal.path() + u'/';
    CargarSQLite(temporal.filePath(QStringLiteral("terceros.sqlite")));

    int argcResto = int(resto.size());
    // Initialize removes the flags it recognises and lowers the count, so it is given a copy of
    // the number and the list without this bench's own flags.
    benchmark::Initialize(&argcResto, resto.data());
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    benchmark::Shutdown();
    informe.printRatio("A year's customers over an amount (engine / SQLite)", "BM_Mayores",
                       "BM_Mayores_SQLite", "SQLite is given each invoice's total precomputed");
    informe.printRatio("4,000 expenses renumbered (engine / SQLite)", "BM_OrdenarGastos",
                       "BM_OrdenarGastos_SQLite",
                       "the engine also re-reads the year and checks every new number");
    std::printf("Peak memory: %ld kB\n", benchreport::peakKb());
    gSql.reset();
    return 0;
}
