// Form 340 of the fourth quarter of the shop's last year (bench/documentos/tienda.h: 50,000
// invoices and 40,000 counter-sale tickets a year), with its tickets and capital goods, the shop
// grown with 4,000 expenses a year and the invoices of its capital goods: the return's records
// written in memory (the target is under a second), beside SQLite reading the same books of the
// quarter (an index on the date, statements prepared once) and adding up the same cents.
//
//   bench_modelo340 [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"
#include "core/basico.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"
#include "taxforms/zareroz/modelo340.h"
#include "treasury/amortizacion.h"
#include "treasury/estructuras.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Times the writing of the quarter's return in memory against SQLite reading and adding up the
// same books. Crecer() fills the program's tables in DirDatos and then copies their rows into
// gSql, so both benchmarks work on the same data. The engine takes its choices from Datos(), while
// the SQLite benchmark repeats them by hand (quarter, heading, rows left out), so a change to one
// has to be made in the other. main() must open gSql before calling Crecer() and release gLibros
// before gSql.
constexpr int kAno = 2025;
constexpr int kGastosAno = 4000;
std::unique_ptr<benchsql::Database> gSql;
// Slots 0 to 2 read the books stored as libro 1 to 3, and slot 3 joins the capital goods to their
// invoices. All are empty until the SQLite benchmark first runs.
std::unique_ptr<benchsql::Statement> gLibros[4]; // prepared once, finalised before gSql

TDatos340 Datos()
{
    TDatos340 d;
    d.Carpeta = DirDatos;
    d.Actividad = QStringLiteral("1");
    d.Cif = QStringLiteral("B12345678");
    d.Apellidos = QStringLiteral("Tienda");
    d.Ano = kAno;
    d.Periodo = 3; // "4T"
    d.Tiques = true;
    d.Bienes = true;
    // The SQLite loop tests for this same heading 4 when it drops expenses without VAT; ticking
    // another one here would make the two sides read different rows.
    d.Epigrafes[4] = true;
    return d;
}

// Year first and zero-padded, so comparing the texts compares the dates: "20250930" sorts before
// "20251001". The range and the ORDER BY of the queries depend on it.
QString Fecha(const QDate &f) { return f.toString(QStringLiteral("yyyyMMdd")); }

// Expenses of the five years (some without VAT, every deductible kind and heading) and the
// invoices the capital goods name ("B/" and seven digits), in the program's tables, and the three
// books and the goods in SQLite's.
void Crecer()
{
    // The fixed seed repeats the same books on each run with a given standard library. Every draw
    // moves the sequence on, so adding or reordering calls to entre() changes the values drawn
    // after it.
    std::mt19937 azar(340);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    // Only GASTOS1 is created when absent. INGRESO1, MOSTRAD1 and BIENES1 are opened as they
    // stand, so the shop must already hold them.
    if (!db::tableExists(DirDatos, QStringLiteral("GASTOS1")))
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraGASTOS(), u'1'));
    {
        // The block ends before GASTOS1 is opened again for the copy to SQLite, so the writing
        // table is gone by then. The write group is declared last and therefore destroyed first,
        // while both tables still exist.
        db::Table g;
        g.open(DirDatos, QStringLiteral("GASTOS1"));
        db::Table b;
        b.open(DirDatos, QStringLiteral("BIENES1"), QString(), db::Table::Access::ReadOnly);
        db::WriteGroup grupo(DirDatos);
        // The zero rate produces expenses without VAT, which the SQLite loop has to recognise and
        // leave out.
        const double tipos[] = {21, 10, 4, 0};
        for (int ano = kAno - 4; ano <= kAno; ++ano)
            for (int n = 0; n < kGastosAno; ++n) {
                g.append();
                // Three blanks where a series would stand, two digits of the year and a five-digit
                // counter: the first expense of 2025 is "   2500001".
                g.fieldByName(QStringLiteral("NUMERO"))
                    .setAsString(QStringLiteral("   %1%2").arg(ano % 100).arg(n + 1, 5, 10,
                                                                              QLatin1Char('0')));
                // Offsets up to 364 keep the date inside its year; in the leap year 2024 the
                // latest one possible is 30 December.
                g.fieldByName(QStringLiteral("FECHA"))
                    .setAsDate(QDate(ano, 1, 1).addDays(entre(0, 364)));
                g.fieldByName(QStringLiteral("CIF"))
                    .setAsString(QStringLiteral("B%1").arg(entre(0, 299), 8, 10, QLatin1Char('0')));
                g.fieldByName(QStringLiteral("NOMBREF"))
                    .setAsString(QStringLiteral("Proveedor %1").arg(entre(0, 299)));
                // At most two of the three VAT groups are filled. Bases are drawn as whole cents,
                // from 1.00 to 3,000.00, so converting them back to cents loses nothing.
                const int grupos = entre(1, 2);
                for (int i = 1; i <= grupos; ++i) {
                    g.fieldByName(QStringLiteral("BASE%1").arg(i))
                        .setAsFloat(entre(100, 300000) / 100.0);
                    g.fieldByName(QStringLiteral("IVA%1").arg(i)).setAsFloat(tipos[entre(0, 3)]);
                }
                g.fieldByName(QStringLiteral("DEDUCIBLE")).setAsInteger(entre(0, 2));
                g.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(entre(0, 9));
                g.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
                g.post();
            }
        for (b.first(); !b.eof(); b.next()) {
            const QString factura = b.fieldByName(QStringLiteral("FACTURA")).asString().trimmed();
            g.append();
            // "B/0000123" becomes "B  0000123": the series padded to three characters, then the
            // number. The join in the SQLite benchmark rebuilds this same text, so the two must
            // change together.
            g.fieldByName(QStringLiteral("NUMERO"))
                .setAsString(factura.section(u'/', 0, 0).leftJustified(3) +
                             factura.section(u'/', 1));
            g.fieldByName(QStringLiteral("FECHA"))
                .setAsDate(b.fieldByName(QStringLiteral("FCOMIENZO")).asDate());
            g.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("A28000000"));
            g.fieldByName(QStringLiteral("NOMBREF")).setAsString(QStringLiteral("Maquinaria"));
            g.fieldByName(QStringLiteral("BASE1"))
                .setAsFloat(b.fieldByName(QStringLiteral("BASE")).asFloat());
            g.fieldByName(QStringLiteral("IVA1"))
                .setAsFloat(b.fieldByName(QStringLiteral("IVA")).asFloat());
            g.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            g.post();
        }
        grupo.commit();
    }

    benchsql::Database &s = *gSql;
    // The INSERT names no columns, so their order here fixes the parameter numbers bound below.
    s.exec("CREATE TABLE libro (libro INTEGER, fecha TEXT, numero TEXT, cif TEXT, nombref TEXT, "
           "fechaopera TEXT, base1 REAL, iva1 REAL, re1 REAL, base2 REAL, iva2 REAL, re2 REAL, "
           "base3 REAL, iva3 REAL, re3 REAL, euro INTEGER, deducible INTEGER, epigrafe INTEGER, "
           "facturado INTEGER);"
           "CREATE TABLE bienes (fcomienzo TEXT, factura TEXT, descripcio TEXT, linea TEXT, "
           "fbaja TEXT, varpatri REAL, base REAL, iva REAL, euro INTEGER);");
    // One transaction holds the whole load; without it SQLite would commit each inserted row
    // separately.
    s.exec("BEGIN");
    benchsql::Statement ins(s, "INSERT INTO libro VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?)");
    int libro = 0;
    // The order of the names sets the book numbers: 1 for INGRESO1, 2 for GASTOS1, 3 for MOSTRAD1.
    // The queries and the goods' join rely on them.
    for (const char *nombre : {"INGRESO1", "GASTOS1", "MOSTRAD1"}) {
        ++libro;
        db::Table t;
        t.open(DirDatos, QString::fromLatin1(nombre), QString(), db::Table::Access::ReadOnly);
        // A book may lack some of the fields asked for; a missing one reads as empty text here and
        // as zero in numero().
        auto texto = [&](const char *campo) {
            const db::Field *f = t.findField(QString::fromLatin1(campo));
            return f ? f->asString() : QString();
        };
        auto numero = [&](const char *campo) {
            const db::Field *f = t.findField(QString::fromLatin1(campo));
            return f ? f->asFloat() : 0.0;
        };
        for (; !t.eof(); t.next()) {
            const db::Field *opera = t.findField(QStringLiteral("FECHAOPERA"));
            ins.bind(1, libro)
                .bind(2, Fecha(t.fieldByName(QStringLiteral("FECHA")).asDate()))
                .bind(3, texto("NUMERO"))
                .bind(4, texto("CIF"))
                .bind(5, texto("NOMBREF"))
                .bind(6, opera && opera->asDate().isValid() ? Fecha(opera->asDate()) : QString());
            for (int i = 0; i < 3; ++i) {
                const QByteArray n = QByteArray::number(i + 1);
                // Each group takes three parameters in a row: for i = 1, BASE2, IVA2 and RE2 go to
                // 10, 11 and 12.
                ins.bind(7 + 3 * i, numero(("BASE" + n).constData()))
                    .bind(8 + 3 * i, numero(("IVA" + n).constData()))
                    .bind(9 + 3 * i, numero(("RE" + n).constData()));
            }
            // findField() is asked before FACTURADO is read, so a book without that field stores 0
            // and its rows are not taken for invoiced tickets.
            ins.bind(16, t.fieldByName(QStringLiteral("EURO")).asBoolean() ? 1 : 0)
                .bind(17, int(numero("DEDUCIBLE")))
                .bind(18, int(numero("EPIGRAFE")))
                .bind(19, t.findField(QStringLiteral("FACTURADO")) &&
                                  t.fieldByName(QStringLiteral("FACTURADO")).asBoolean()
                              ? 1
                              : 0)
                .run();
        }
    }
    {
        benchsql::Statement bien(s, "INSERT INTO bienes VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        db::Table b;
        b.open(DirDatos, QStringLiteral("BIENES1"), QString(), db::Table::Access::ReadOnly);
        for (; !b.eof(); b.next()) {
            const QDate baja = b.fieldByName(QStringLiteral("FBAJA")).asDate();
            bien.bind(1, Fecha(b.fieldByName(QStringLiteral("FCOMIENZO")).asDate()))
                .bind(2, b.fieldByName(QStringLiteral("FACTURA")).asString())
                .bind(3, b.fieldByName(QStringLiteral("DESCRIPCIO")).asString())
                .bind(4, b.fieldByName(QStringLiteral("LINEA")).asString())
                .bind(5, baja.isValid() ? Fecha(baja) : QString())
                .bind(6, b.fieldByName(QStringLiteral("VARPATRI")).asFloat())
                .bind(7, b.fieldByName(QStringLiteral("BASE")).asFloat())
                .bind(8, b.fieldByName(QStringLiteral("IVA")).asFloat())
                .bind(9, 1)
                .run();
        }
    }
    s.exec("COMMIT");
    // Created after the load, so the inserts need not maintain them. The first serves the date
    // range of each book and its order, the second finds a good's invoice by number, the third
    // gives the goods by starting date.
    s.exec("CREATE INDEX libro_fecha ON libro (libro, fecha); "
           "CREATE INDEX libro_numero ON libro (libro, numero); "
           "CREATE INDEX bienes_fcomienzo ON bienes (fcomienzo)");
}

// The options are set up once, outside the timing. The buffer and the summary are new in each
// pass, so the cost of growing the buffer is part of the time.
void BM_Modelo340CuartoTrimestre(benchmark::State &estado)
{
    const TDatos340 d = Datos();
    qint64 registros = 0;
    for (auto _ : estado) {
        QByteArray bytes;
        TResumen340 resumen;
        QString error;
        if (!Escribir340(d, &bytes, &resumen, &error)) {
            // A range-based loop over the state does not stop by itself after SkipWithError(),
            // hence the break.
            estado.SkipWithError(error.toStdString().c_str());
            break;
        }
        registros = resumen.TotalRegistros();
        benchmark::DoNotOptimize(bytes.size());
    }
    estado.counters["registros"] = double(registros);
}
BENCHMARK(BM_Modelo340CuartoTrimestre)->Unit(benchmark::kMillisecond)->MinTime(2);

// Rounds instead of truncating: 19.99 * 100 falls just below 1999 in binary and would otherwise
// lose a cent.
qint64 Centimos(double v) { return std::llround(v * 100); }

// The same books of the quarter read from SQLite in date order, the same rows left out, each VAT
// group's base and quota in cents added up as the return adds them, and the goods with an entry
// for the year (the same schedule reader) with their invoice found by number.
void BM_SQLiteCuartoTrimestre(benchmark::State &estado)
{
    benchsql::Database &s = *gSql;
    // The library may call this function several times while it settles the number of iterations.
    // The statements are prepared in the first call, before the timed loop, and reused afterwards.
    if (!gLibros[0]) {
        for (int libro = 1; libro <= 3; ++libro)
            gLibros[libro - 1] = std::make_unique<benchsql::Statement>(
                s, QByteArray("SELECT fecha, numero, cif, nombref, fechaopera, base1, iva1, re1, "
                              "base2, iva2, re2, base3, iva3, re3, euro, deducible, epigrafe, "
                              "facturado FROM libro WHERE libro = ") +
                       QByteArray::number(libro) + " AND fecha >= ? AND fecha < ? ORDER BY fecha");
        // For "B/0000123" instr() gives 2, so the pieces are "B", two blanks and "0000123". The
        // fixed blanks fit one-letter series only, and a good whose invoice is not found drops out
        // of the join.
        gLibros[3] = std::make_unique<benchsql::Statement>(
            s, "SELECT b.fcomienzo, b.factura, b.descripcio, b.linea, b.base, b.iva, g.fecha, "
               "g.cif, g.nombref FROM bienes b JOIN libro g ON g.libro = 2 AND g.numero = "
               "substr(b.factura, 1, instr(b.factura, '/') - 1) || '  ' || "
               "substr(b.factura, instr(b.factura, '/') + 1) ORDER BY b.fcomienzo");
    }
    // The end is exclusive: 20251001 is in, 20260101 is out.
    const QString desde = Fecha(QDate(kAno, 10, 1)), hasta = Fecha(QDate(kAno + 1, 1, 1));
    qint64 registros = 0;
    for (auto _ : estado) {
        qint64 base = 0, cuota = 0;
        registros = 0;
        for (int libro = 0; libro < 3; ++libro) {
            benchsql::Statement &q = *gLibros[libro];
            q.bind(1, desde).bind(2, hasta);
            while (q.step()) {
                // Columns count from zero in the order of the SELECT: 5 to 13 are the three base,
                // iva and re groups, 15 is deducible, 16 epigrafe and 17 facturado. Here libro is
                // the slot, one less than the stored number, so 1 means GASTOS1 and 2 MOSTRAD1.
                if (libro == 1 && q.columnInt(15) == 1)
                    continue;
                if (libro == 1 && q.columnInt(16) != 4 && q.columnDouble(6) == 0 &&
                    q.columnDouble(7) == 0 && q.columnDouble(9) == 0 && q.columnDouble(10) == 0 &&
                    q.columnDouble(12) == 0 && q.columnDouble(13) == 0)
                    continue; // without VAT, under a heading not ticked
                if (libro == 2 && q.columnInt(17) == 1)
                    continue;
                // The sums need none of these texts; fetching them makes SQLite deliver the
                // number, the names and the dates of each row too.
                benchmark::DoNotOptimize(q.columnText(1).size() + q.columnText(2).size() +
                                         q.columnText(3).size() + q.columnText(4).size());
                for (int i = 0; i < 3; ++i) {
                    const qint64 b = Centimos(q.columnDouble(5 + 3 * i));
                    // An unfilled group has no base and makes no record, while a negative base
                    // still counts.
                    if (b == 0)
                        continue;
                    ++registros;
                    base += b;
                    // Rounded for each group before adding: 12,345 cents at 21 % give 2,592.45, so
                    // 2,592 are added.
                    cuota += std::llround(double(b) * q.columnDouble(6 + 3 * i) / 100);
                }
            }
            q.reset();
        }
        benchsql::Statement &g = *gLibros[3];
        while (g.step()) {
            // Only the goods whose schedule has an entry for the year.
            const auto filas = LeerLineaEstricta(QString::fromUtf8(g.columnText(3)));
            // When the reader returns no value, the empty list leaves this false and the good is
            // skipped.
            bool conAno = false;
            for (const TFilaAmortizacion &f : filas.value_or(QList<TFilaAmortizacion>()))
                conAno = conAno || f.Ano == kAno;
            if (!conAno)
                continue;
            benchmark::DoNotOptimize(g.columnText(7).size());
            // A good adds its base and one record, but nothing to the quota.
            base += Centimos(g.columnDouble(4));
            ++registros;
        }
        g.reset();
        benchmark::DoNotOptimize(base + cuota);
    }
    estado.counters["registros"] = double(registros);
}
BENCHMARK(BM_SQLiteCuartoTrimestre)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda tienda(argc, argv);
    // Its folder is removed when main() returns, before globals are destroyed, so the database
    // inside has to be closed explicitly at the end.
    QTemporaryDir sql;
    gSql = std::make_unique<benchsql::Database>(sql.filePath(QStringLiteral("libros.db")),
                                                benchsql::Mode::WalFull);
    Crecer();
    // The two names must match the benchmark functions, since the ratio is looked up by them.
    tienda.run([](const benchreport::RatioReporter &informe) {
        informe.printRatio("Form 340, Q4 with tickets and goods (engine / SQLite)",
                           "BM_Modelo340CuartoTrimestre", "BM_SQLiteCuartoTrimestre",
                           "SQLite only reads and adds up; the engine also writes every record");
    });
    for (auto &l : gLibros)
        l.reset();
    gSql.reset();
    return 0;
}
