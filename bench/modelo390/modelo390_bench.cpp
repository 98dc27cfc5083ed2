// Form 390's boxes for the shop's last year (about 50,000 income invoices, 4,000 expenses, 10,000
// counter tickets and 200 capital goods), computed as the wizard computes them on entering its
// second page, beside SQLite summing the same rows the same way (bases per quarter and rate, the
// deductible tax of each expense and capital good rounded), with an index on the date and the
// statements prepared once. The year must be computed in under a second.
//
//   bench_modelo390 [--escala F] [--carpeta DIR] [Google Benchmark options]
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "taxforms/vorm390/calculo390.h"
#include "treasury/estructuras.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

#include <benchmark/benchmark.h>

namespace {

constexpr int kAno = 2025;
std::unique_ptr<benchsql::Database> gSql;
std::unique_ptr<benchsql::Statement> gBases, gDeducible; // prepared once, finalised before gSql

// Expenses (4,000 a year, none for capital goods, so the capital-goods table is read), counter
// tickets (10,000 a year) and capital goods (200 a year) of the five years, in the program's
// tables and in SQLite's.
void Crecer()
{
    std::mt19937 azar(390);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    for (const db::TableLayout &l : {EstructuraGASTOS(), EstructuraMOSTRAD(), EstructuraBIENES()})
        if (!db::tableExists(DirDatos, l.name + u'1'))
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
    gSql->exec("CREATE TABLE docs (clase INTEGER, fecha TEXT, base REAL, iva REAL, "
               "deducible INTEGER, facturado INTEGER)");
    benchsql::Statement insertar(*gSql, "INSERT INTO docs VALUES (?, ?, ?, ?, ?, ?)");
    gSql->exec("BEGIN");
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"));
        for (t.first(); !t.eof(); t.next())
            insertar.bind(1, 0)
                .bind(2, t.fieldByName(QStringLiteral("FECHA")).asDate().toString(Qt::ISODate))
                .bind(3, t.fieldByName(QStringLiteral("BASE1")).asFloat())
                .bind(4, t.fieldByName(QStringLiteral("IVA1")).asFloat())
                .bind(5, 0)
                .bind(6, 0)
                .run();
    }
    const double tipos[] = {21, 10, 4};
    for (int clase : {1, 2, 3}) {
        db::Table t;
        t.open(DirDatos, clase == 1   ? QStringLiteral("GASTOS1")
                         : clase == 2 ? QStringLiteral("MOSTRAD1")
                                      : QStringLiteral("BIENES1"));
        const int porAno = clase == 1 ? 4000 : clase == 2 ? 10000 : 200;
        for (int ano = kAno - 4; ano <= kAno; ++ano)
            for (int n = 0; n < porAno; ++n) {
                const QDate fecha = QDate(ano, 1, 1).addDays(entre(0, 364));
                const double base = entre(100, 300000) / 100.0;
                const double iva = clase == 3 ? 21 : tipos[entre(0, 2)];
                const int deducible = clase == 1 ? entre(0, 1) : 0;
                const bool facturado = clase == 2 && entre(0, 3) == 0;
                t.append();
                t.fieldByName(clase == 3 ? QStringLiteral("FCOMIENZO") : QStringLiteral("FECHA"))
                    .setAsDate(fecha);
                t.fieldByName(clase == 3 ? QStringLiteral("BASE") : QStringLiteral("BASE1"))
                    .setAsFloat(base);
                t.fieldByName(clase == 3 ? QStringLiteral("IVA") : QStringLiteral("IVA1"))
                    .setAsFloat(iva);
                t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
                if (clase == 1)
                    t.fieldByName(QStringLiteral("DEDUCIBLE")).setAsInteger(deducible);
                else if (clase == 2)
                    t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(facturado);
                t.post();
                insertar.bind(1, clase)
                    .bind(2, fecha.toString(Qt::ISODate))
                    .bind(3, base)
                    .bind(4, iva)
                    .bind(5, deducible)
                    .bind(6, facturado ? 1 : 0)
                    .run();
            }
    }
    gSql->exec("COMMIT");
    gSql->exec("CREATE INDEX docs_fecha ON docs (clase, fecha)");
}

double Calcular()
{
    TEntradas390 e;
    e.DirDatos = DirDatos;
    e.Ano = kAno;
    e.PreguntarTiques = [] { return true; };
    TModelo390 m;
    Calcular390(e, m);
    return m.Valor(QStringLiteral("LabelRG"));
}

double SumarSQLite()
{
    if (!gBases)
        gBases = std::make_unique<benchsql::Statement>(
            *gSql,
            "SELECT (CAST(substr(fecha, 6, 2) AS INTEGER) - 1) / 3, iva, SUM(base) FROM docs "
            "WHERE clase IN (0, 2) AND facturado = 0 AND fecha >= ? AND fecha <= ? "
            "GROUP BY 1, 2");
    if (!gDeducible)
        gDeducible = std::make_unique<benchsql::Statement>(
            *gSql, "SELECT (CAST(substr(fecha, 6, 2) AS INTEGER) - 1) / 3, clase, SUM(base), "
                   "SUM(ROUND(iva * base / 100, 2)) FROM docs WHERE clase IN (1, 3) "
                   "AND deducible <> 1 AND fecha >= ? AND fecha <= ? GROUP BY 1, 2");
    const QString desde = QDate(kAno, 1, 1).toString(Qt::ISODate);
    const QString hasta = QDate(kAno, 12, 31).toString(Qt::ISODate);
    double total = 0;
    for (benchsql::Statement *s : {gBases.get(), gDeducible.get()}) {
        s->bind(1, desde).bind(2, hasta);
        while (s->step())
            total += s->columnDouble(2);
        s->reset();
    }
    return total;
}

void BM_Modelo390(benchmark::State &estado)
{
    for (auto _ : estado)
        benchmark::DoNotOptimize(Calcular());
}
BENCHMARK(BM_Modelo390)->Unit(benchmark::kMillisecond);

void BM_SQLiteModelo390(benchmark::State &estado)
{
    for (auto _ : estado)
        benchmark::DoNotOptimize(SumarSQLite());
}
BENCHMARK(BM_SQLiteModelo390)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda tienda(argc, argv);
    QTemporaryDir sql;
    gSql = std::make_unique<benchsql::Database>(sql.filePath(QStringLiteral("docs.db")),
                                                benchsql::Mode::WalFull);
    Crecer();
    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    informe.printRatio("Form 390 year / SQLite sums", "BM_Modelo390", "BM_SQLiteModelo390",
                       "a whole year read");
    std::printf("Form 390 year computed in %.3f s (bar: under 1 s)\n",
                informe.seconds("BM_Modelo390"));
    benchmark::Shutdown();
    gBases.reset();
    gDeducible.reset();
    gSql.reset();
    return 0;
}
