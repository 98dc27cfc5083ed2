// The VAT register books, the accountant's books and the capital-goods book on a busy shop's five
// years (bench/documentos/tienda.h: 50,000 invoices and 40,000 tickets a year, sixty capital
// goods), with a year of received invoices added here (10,000 in 2025, under the ten headings,
// some with surcharge or withholding, some in two VAT groups):
// - a quarter's issued-invoices book shown in the preview (its first page; the target is under
//   half a second), and the received book's, whose pages come in spreads;
// - each book of 2025 laid out whole and published, each with its time and pages, and the
//   capital-goods book of 2025 beside SQLite summing its goods' values and VAT;
// - each book's quarter summed by the books' reader beside SQLite summing the same rows (WAL,
//   synchronous=FULL; a table per book with an index on the date, the statement prepared once,
//   the VAT of every group rounded to the cent in integers as the books round it); the two sums
//   are checked equal before the ratios are printed. Each year's book, laid out or published, is
//   also put beside SQLite summing that year's rows: the price of the pages over the bare sums.
//
//   bench_libros [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/estado.h"
#include "output/qrstandardpreview.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"
#include "platform/report/preview.h"
#include "treasury/librobienes.h"
#include "treasury/librocontable.h"
#include "treasury/libros.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kGastos = 10000;
const QDate kTrimestre1(2025, 4, 1), kTrimestre2(2025, 6, 30);
const QDate kAno1(2025, 1, 1), kAno2(2025, 12, 31);
const QString kSerie = QStringLiteral("   ");
std::unique_ptr<benchsql::Database> gSql;

const char *NombreLibro(TLibroIVA l)
{
    switch (l) {
    case TLibroIVA::Emitidas:
        return "Emitidas";
    case TLibroIVA::Sustitutivos:
        return "Sustitutivos";
    case TLibroIVA::Recibidas:
        break;
    }
    return "Recibidas";
}

const char *TablaSql(TLibroIVA l)
{
    switch (l) {
    case TLibroIVA::Emitidas:
        return "ingreso";
    case TLibroIVA::Sustitutivos:
        return "mostrad";
    case TLibroIVA::Recibidas:
        break;
    }
    return "gastos";
}

TOpcionesLibro Libro(TLibroIVA libro, const QDate &desde, const QDate &hasta)
{
    TOpcionesLibro o;
    o.Libro = libro;
    o.Inicial = desde;
    o.Final = hasta;
    o.Acumular = QDate(desde.year(), 1, 1);
    o.Serie = kSerie;
    return o;
}

std::unique_ptr<TListLibros> CrearLibro(const TOpcionesLibro &o)
{
    if (o.Libro == TLibroIVA::Recibidas)
        return std::make_unique<TListLibroGastos>(o);
    return std::make_unique<TListLibros>(o);
}

// ---- The preview ----

void PrimeraPaginaEnVista(benchmark::State &estado, TLibroIVA libro)
{
    double ms = 0;
    int paginas = 0;
    QElapsedTimer reloj;
    const report::PreviewWindow anterior = report::setPreviewWindow([&](report::Report &r) {
        TQRStandardPreview v(r);
        v.resize(900, 700);
        v.show();
        QCoreApplication::processEvents();
        ms = double(reloj.nsecsElapsed()) / 1e6;
        paginas = int(r.pages().size());
    });
    for (auto _ : estado) {
        reloj.start();
        std::unique_ptr<TListLibros> l = CrearLibro(Libro(libro, kTrimestre1, kTrimestre2));
        l->Ejecutar(true);
        estado.SetIterationTime(ms / 1000.0);
    }
    report::setPreviewWindow(anterior);
    estado.counters["paginas_al_abrir"] = paginas;
}

// ---- Whole books laid out and published ----

void LibroAno(benchmark::State &estado, TLibroIVA libro)
{
    int paginas = 0, lineas = 0;
    for (auto _ : estado) {
        std::unique_ptr<TListLibros> l = CrearLibro(Libro(libro, kAno1, kAno2));
        l->Preparar();
        l->prepare();
        paginas = int(l->pages().size());
        lineas = l->detailCount();
    }
    estado.counters["paginas"] = paginas;
    estado.counters["lineas"] = lineas;
}

void LibroAnoPublicado(benchmark::State &estado, TLibroIVA libro)
{
    qsizetype filas = 0;
    for (auto _ : estado) {
        std::unique_ptr<TListLibros> l = CrearLibro(Libro(libro, kAno1, kAno2));
        QStringList html;
        l->Publicar(html);
        filas = html.size();
    }
    estado.counters["filas_html"] = double(filas);
}

void ContableAno(benchmark::State &estado, TLibroIVA libro)
{
    int paginas = 0, lineas = 0, columnas = 0;
    for (auto _ : estado) {
        TLCont l(libro, kAno1, kAno2, moEuros, false, kSerie);
        if (!l.Preparar()) {
            estado.SkipWithError("the accountant's book has nothing to list");
            break;
        }
        l.prepare();
        paginas = int(l.pages().size());
        lineas = l.detailCount();
        columnas = int(l.Columnas().size());
    }
    estado.counters["paginas"] = paginas;
    estado.counters["lineas"] = lineas;
    estado.counters["columnas"] = columnas;
}

void ContableAnoPublicado(benchmark::State &estado, TLibroIVA libro)
{
    qsizetype filas = 0;
    for (auto _ : estado) {
        TLCont l(libro, kAno1, kAno2, moEuros, false, kSerie);
        QStringList html;
        l.Publicar(html);
        filas = html.size();
    }
    estado.counters["filas_html"] = double(filas);
}

void BM_LibroBienesAno(benchmark::State &estado)
{
    int paginas = 0, lineas = 0;
    qsizetype filas = 0;
    for (auto _ : estado) {
        TLBienes l(2025, false, false, moEuros);
        l.Preparar();
        l.prepare();
        paginas = int(l.pages().size());
        lineas = l.detailCount();
        TLBienes p(2025, false, false, moEuros);
        QStringList html;
        p.Publicar(html);
        filas = html.size();
    }
    estado.counters["paginas"] = paginas;
    estado.counters["lineas"] = lineas;
    estado.counters["filas_html"] = double(filas);
}

// The goods of the capital-goods book of 2025 (those started by its end): their values and VAT,
// summed by SQLite.
void BM_LibroBienesAno_SQLite(benchmark::State &estado)
{
    benchsql::Statement q(*gSql, "SELECT count(*), sum(base), sum((base * iva + 5000) / 10000) "
                                 "FROM bienes WHERE fcomienzo <= '20251231'");
    for (auto _ : estado) {
        qint64 n = 0;
        if (q.step())
            n = q.columnInt64(0) + q.columnInt64(1) + q.columnInt64(2);
        q.reset();
        benchmark::DoNotOptimize(n);
    }
}

// ---- A quarter's sums, beside SQLite ----

struct Sumas {
    qint64 documentos = 0, bases = 0, impuestos = 0;
    bool operator==(const Sumas &) const = default;
};

qint64 Centimos(double v) { return std::llround(v * 100); }

Sumas SumasLector(TLibroIVA libro)
{
    const TLectorLibro lector(libro, moEuros, kSerie);
    Sumas s;
    // The carry-over of a book starting the day after the quarter: the quarter's rows, summed.
    const TSumasLibro t = lector.Anteriores(kTrimestre1, kTrimestre2.addDays(1), false);
    s.bases = Centimos(t.Bases);
    s.impuestos = Centimos(t.Impuestos);
    return s;
}

// The VAT of group g at the rate column (hundredths of a percent), rounded half away from zero.
QByteArray Cuota(int g, const char *tipo)
{
    const QByteArray p =
        QByteArray("b") + QByteArray::number(g) + "*" + tipo + QByteArray::number(g);
    return "((" + p + " + CASE WHEN " + p + " >= 0 THEN 5000 ELSE -5000 END) / 10000)";
}

QByteArray ConsultaSql(TLibroIVA libro)
{
    QByteArray cuotas;
    for (int g = 1; g <= 3; ++g) {
        cuotas += (g > 1 ? " + " : "") + Cuota(g, "i");
        if (libro != TLibroIVA::Sustitutivos)
            cuotas += " + " + Cuota(g, "r");
    }
    return QByteArray("SELECT count(*), sum(b1 + b2 + b3), sum(") + cuotas + ") FROM " +
           TablaSql(libro) + " WHERE fecha BETWEEN ?1 AND ?2 AND serie = ?3";
}

// The sums of the rows from `desde` to `hasta` (yyyymmdd) of the shop's series.
Sumas SumasSql(benchsql::Statement &q, const char *desde = "20250401",
               const char *hasta = "20250630")
{
    q.bind(1, QByteArrayView(desde)).bind(2, QByteArrayView(hasta)).bind(3, kSerie);
    Sumas s;
    if (q.step()) {
        s.documentos = q.columnInt64(0);
        s.bases = q.columnInt64(1);
        s.impuestos = q.columnInt64(2);
    }
    q.reset();
    return s;
}

void SumasTrimestre(benchmark::State &estado, TLibroIVA libro)
{
    for (auto _ : estado)
        benchmark::DoNotOptimize(SumasLector(libro));
}

void SumasTrimestreSql(benchmark::State &estado, TLibroIVA libro)
{
    benchsql::Statement q(*gSql, ConsultaSql(libro));
    for (auto _ : estado)
        benchmark::DoNotOptimize(SumasSql(q));
}

// The year's rows, the ones the year's books lay out.
void SumasAnoSql(benchmark::State &estado, TLibroIVA libro)
{
    benchsql::Statement q(*gSql, ConsultaSql(libro));
    for (auto _ : estado)
        benchmark::DoNotOptimize(SumasSql(q, "20250101", "20251231"));
}

// ---- The shop's received invoices and the SQLite copy ----

// 10,000 received invoices of 2025 in date order, under the ten headings: one in three with a
// second group at 10 %, one in twenty under surcharge, one in ten withholding 15 % of its first
// base, one in seven not deductible and one in eleven deductible for its VAT only.
void AnadirGastos()
{
    db::Table g;
    g.open(DirDatos, QStringLiteral("GASTOS1"));
    db::WriteGroup grupo(DirDatos);
    for (int i = 0; i < kGastos; ++i) {
        g.append();
        g.fieldByName(QStringLiteral("NUMERO"))
            .setAsString(QStringLiteral("   25%1").arg(i + 1, 5, 10, QLatin1Char('0')));
        g.fieldByName(QStringLiteral("FECHA"))
            .setAsDate(kAno1.addDays(int(qint64(i) * 365 / kGastos)));
        g.fieldByName(QStringLiteral("NOMBREF"))
            .setAsString(QStringLiteral("Proveedor %1, S.A.").arg(i % 300));
        g.fieldByName(QStringLiteral("CIF"))
            .setAsString(QStringLiteral("A%1").arg(10000000 + i % 300));
        g.fieldByName(QStringLiteral("NUMFACTURA")).setAsString(QStringLiteral("F-%1").arg(i));
        const double base1 = double(1000 + (i * 7919) % 400000) / 100;
        const bool recargo = i % 20 == 0;
        g.fieldByName(QStringLiteral("BASE1")).setAsFloat(base1);
        g.fieldByName(QStringLiteral("IVA1")).setAsFloat(21);
        g.fieldByName(QStringLiteral("RE1")).setAsFloat(recargo ? 5.2 : 0);
        if (i % 3 == 0) {
            g.fieldByName(QStringLiteral("BASE2"))
                .setAsFloat(double(500 + (i * 104729) % 90000) / 100);
            g.fieldByName(QStringLiteral("IVA2")).setAsFloat(10);
            g.fieldByName(QStringLiteral("RE2")).setAsFloat(recargo ? 1.4 : 0);
        }
        g.fieldByName(QStringLiteral("RETENIDO"))
            .setAsFloat(i % 10 == 0 ? std::round(base1 * 15) / 100 : 0);
        g.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(i % 10);
        g.fieldByName(QStringLiteral("DEDUCIBLE"))
            .setAsInteger(i % 7 == 0    ? 1
                          : i % 11 == 0 ? 2
                                        : 0);
        g.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        g.post();
    }
    grupo.commit();
}

// Every book's rows into SQLite: amounts in cents, rates in hundredths of a percent (both exact
// integers), the date as yyyymmdd text, with an index on (fecha, serie).
void CargarSQLite(const QString &ruta)
{
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    for (const TLibroIVA l : {TLibroIVA::Emitidas, TLibroIVA::Sustitutivos, TLibroIVA::Recibidas}) {
        const QByteArray t = TablaSql(l);
        s.exec("CREATE TABLE " + t +
               "(numero TEXT, serie TEXT, fecha TEXT, b1 INTEGER, b2 INTEGER, b3 INTEGER, "
               "i1 INTEGER, i2 INTEGER, i3 INTEGER, r1 INTEGER, r2 INTEGER, r3 INTEGER, "
               "retenido INTEGER, epigrafe INTEGER)");
        s.exec("CREATE INDEX " + t + "_fecha ON " + t + "(fecha, serie)");
        s.exec("BEGIN");
        benchsql::Statement ins(s, "INSERT INTO " + t +
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        db::Table tabla;
        tabla.open(DirDatos, TablaLibro(l) + QStringLiteral("1"), {}, db::Table::Access::ReadOnly);
        auto numero = [&](const QString &campo) {
            const db::Field *f = tabla.findField(campo);
            return f && !f->isNull() ? f->asFloat() : 0.0;
        };
        for (; !tabla.eof(); tabla.next()) {
            const QString n = tabla.fieldByName(QStringLiteral("NUMERO")).asString();
            ins.bind(1, n)
                .bind(2, n.left(3))
                .bind(3, tabla.fieldByName(QStringLiteral("FECHA"))
                             .asDate()
                             .toString(QStringLiteral("yyyyMMdd")));
            for (int g = 1; g <= 3; ++g) {
                ins.bind(3 + g, Centimos(numero(QStringLiteral("BASE%1").arg(g))));
                ins.bind(6 + g, std::llround(numero(QStringLiteral("IVA%1").arg(g)) * 100));
                ins.bind(9 + g, l == TLibroIVA::Sustitutivos
                                    ? qint64(0)
                                    : std::llround(numero(QStringLiteral("RE%1").arg(g)) * 100));
            }
            ins.bind(13, Centimos(numero(QStringLiteral("RETENIDO"))))
                .bind(14, qint64(numero(QStringLiteral("EPIGRAFE"))))
                .run();
        }
        s.exec("COMMIT");
    }
    s.exec("CREATE TABLE bienes(fcomienzo TEXT, base INTEGER, iva INTEGER, linea TEXT);"
           "CREATE INDEX bienes_fcomienzo ON bienes(fcomienzo)");
    s.exec("BEGIN");
    benchsql::Statement ins(s, "INSERT INTO bienes VALUES (?, ?, ?, ?)");
    db::Table b;
    b.open(DirDatos, QStringLiteral("BIENES1"), {}, db::Table::Access::ReadOnly);
    for (; !b.eof(); b.next())
        ins.bind(1, b.fieldByName(QStringLiteral("FCOMIENZO"))
                        .asDate()
                        .toString(QStringLiteral("yyyyMMdd")))
            .bind(2, Centimos(b.fieldByName(QStringLiteral("BASE")).asFloat()))
            .bind(3, std::llround(b.fieldByName(QStringLiteral("IVA")).asFloat() * 100))
            .bind(4, b.fieldByName(QStringLiteral("LINEA")).asString())
            .run();
    s.exec("COMMIT");
}

void Registrar()
{
    using benchmark::RegisterBenchmark;
    for (const TLibroIVA l : {TLibroIVA::Emitidas, TLibroIVA::Recibidas})
        RegisterBenchmark(
            (std::string("BM_LibroTrimestrePrimeraPaginaEnVista_") + NombreLibro(l)).c_str(),
            PrimeraPaginaEnVista, l)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    for (const TLibroIVA l : {TLibroIVA::Emitidas, TLibroIVA::Sustitutivos, TLibroIVA::Recibidas}) {
        const std::string n = NombreLibro(l);
        RegisterBenchmark(("BM_LibroAno_" + n).c_str(), LibroAno, l)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        RegisterBenchmark(("BM_LibroAnoPublicado_" + n).c_str(), LibroAnoPublicado, l)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        RegisterBenchmark(("BM_ContableAno_" + n).c_str(), ContableAno, l)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        RegisterBenchmark(("BM_ContableAnoPublicado_" + n).c_str(), ContableAnoPublicado, l)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        RegisterBenchmark(("BM_SumasTrimestre_" + n).c_str(), SumasTrimestre, l)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1);
        RegisterBenchmark(("BM_SumasTrimestre_SQLite_" + n).c_str(), SumasTrimestreSql, l)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1);
        RegisterBenchmark(("BM_SumasAno_SQLite_" + n).c_str(), SumasAnoSql, l)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1);
    }
    RegisterBenchmark("BM_LibroBienesAno", BM_LibroBienesAno)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    RegisterBenchmark("BM_LibroBienesAno_SQLite", BM_LibroBienesAno_SQLite)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    QElapsedTimer reloj;
    reloj.start();
    AnadirGastos();
    CargarSQLite(bench.temporal() + QStringLiteral("/libros.sqlite"));
    std::printf("%d received invoices of 2025 added and every book's rows loaded into SQLite in "
                "%.1f s\n",
                kGastos, reloj.elapsed() / 1000.0);
    // The two sides sum the same rows to the same cents before anything is timed.
    for (const TLibroIVA l : {TLibroIVA::Emitidas, TLibroIVA::Sustitutivos, TLibroIVA::Recibidas}) {
        benchsql::Statement q(*gSql, ConsultaSql(l));
        const Sumas sql = SumasSql(q);
        const Sumas lector = SumasLector(l);
        std::printf("Quarter of %s: %lld documents, bases %lld, taxes %lld cents (SQLite); "
                    "bases %lld, taxes %lld (books)\n",
                    NombreLibro(l), sql.documentos, sql.bases, sql.impuestos, lector.bases,
                    lector.impuestos);
        if (sql.bases != lector.bases || sql.impuestos != lector.impuestos) {
            std::fprintf(stderr, "The books' sums differ from SQLite's\n");
            return 1;
        }
    }
    Registrar();
    bench.run([](const benchreport::RatioReporter &informe) {
        for (const TLibroIVA l :
             {TLibroIVA::Emitidas, TLibroIVA::Sustitutivos, TLibroIVA::Recibidas}) {
            const std::string n = NombreLibro(l);
            const std::string sql = "BM_SumasTrimestre_SQLite_" + n;
            informe.printRatio(("Quarter's sums, " + n + " (books / SQLite)").c_str(),
                               "BM_SumasTrimestre_" + n, sql);
            const std::string ano = "BM_SumasAno_SQLite_" + n;
            informe.printRatio(("Year's book laid out, " + n + " (/ SQLite)").c_str(),
                               "BM_LibroAno_" + n, ano,
                               "pages laid out against SQLite summing the same rows");
            informe.printRatio(("Year's book published, " + n + " (/ SQLite)").c_str(),
                               "BM_LibroAnoPublicado_" + n, ano,
                               "an HTML page against SQLite summing the same rows");
            informe.printRatio(("Accountant's year laid out, " + n + " (/ SQLite)").c_str(),
                               "BM_ContableAno_" + n, ano,
                               "pages laid out against SQLite summing the same rows");
        }
        informe.printRatio("Capital-goods book of 2025 (/ SQLite)", "BM_LibroBienesAno",
                           "BM_LibroBienesAno_SQLite",
                           "laid out and published against SQLite summing values and VAT");
    });
    gSql.reset();
    return 0;
}
