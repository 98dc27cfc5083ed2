// The article statistics on a busy shop's five years (bench/documentos/tienda.h: 10,000 articles,
// about 1,7 million lines of invoices and tickets), its articles given twenty families, one of
// them (in two spellings, "Bebidas" and "BEBIDAS") a tenth of the catalogue. Measured: every
// article listed for a year (the work table prepared and the page published; target under a
// second); the five-year chart of the busiest article and of the largest family in the real
// dialog, offscreen, computed without yielding (each under a second); and the listing over a
// month, a year and five years with the process's peak memory over each, which must not grow with
// the lines. Beside each, SQLite's grouped query on the same rows (indexed, prepared, each line's
// amount stored with it as a careful program would keep it).
//
//   bench_estadisticas [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/barraestado.h"
#include "core/estado.h"
#include "listings/calculoestart.h"
#include "listings/estadisticaarticulos.h"
#include "listings/lestart.h"
#include "listings/tablatrabajo.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

std::unique_ptr<benchsql::Database> gSql;
QString gMasActivo; // the article with most lines
const QString kFamilia = QStringLiteral("bebidas");
QString gLocal;

// Twenty families; articles 0 and 1 of every twenty are "Bebidas" (alternately spelt "BEBIDAS").
void DarFamilias()
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO"), {}, db::Table::Access::ReadWrite);
    int i = 0;
    for (; !t.eof(); t.next(), ++i) {
        t.edit();
        const int f = i % 20;
        t.fieldByName(QStringLiteral("FAMILIA"))
            .setAsString(f <= 1 ? (f == 0 ? QStringLiteral("Bebidas") : QStringLiteral("BEBIDAS"))
                                : QStringLiteral("Familia %1").arg(f, 2, 10, QLatin1Char('0')));
        t.post();
    }
    std::printf("Families given to %d articles\n", i);
}

int ListarPeriodo(const QDate &desde, const QDate &hasta)
{
    TPreparacionEA::Opciones o;
    o.consulta.carpeta = DirDatos;
    o.consulta.desde = desde;
    o.consulta.hasta = hasta;
    o.mascara = 7;
    TTablaTrabajo trabajo(gLocal, EstructuraTrabajoEA(false, false));
    TPreparacionEA p(o, trabajo.Tabla());
    while (p.Paso()) {
    }
    TLEstArt l;
    l.FechaInicial = desde;
    l.FechaFinal = hasta;
    l.Trabajo = &trabajo.Tabla();
    QStringList lineas;
    l.Publicar(lineas);
    return int(trabajo.Tabla().recordCount());
}

void BM_AnoTodosLosArticulos(benchmark::State &state)
{
    int filas = 0;
    for (auto _ : state)
        filas = ListarPeriodo(QDate(2025, 1, 1), QDate(2025, 12, 31));
    state.counters["articulos"] = filas;
}

void BM_AnoTodosLosArticulos_SQLite(benchmark::State &state)
{
    benchsql::Statement s(*gSql, "SELECT codigo, SUM(CASE WHEN entrada THEN importe ELSE 0 END), "
                                 "SUM(CASE WHEN entrada THEN cantidad ELSE 0 END), "
                                 "MAX(CASE WHEN entrada THEN fecha END), "
                                 "SUM(CASE WHEN entrada THEN 0 ELSE importe END), "
                                 "SUM(CASE WHEN entrada THEN 0 ELSE cantidad END), "
                                 "MAX(CASE WHEN entrada THEN NULL ELSE fecha END) FROM conteni "
                                 "WHERE fecha BETWEEN ? AND ? AND valestock = 1 GROUP BY codigo "
                                 "ORDER BY codigo");
    for (auto _ : state) {
        s.bind(1, QStringLiteral("20250101")).bind(2, QStringLiteral("20251231"));
        int n = 0;
        while (s.step())
            ++n;
        s.reset();
        benchmark::DoNotOptimize(n);
    }
}

// The real dialog, offscreen: the chart of the article (or the family) from 2021 to 2025.
std::unique_ptr<TVEstArt> gDialogo;

void Grafico(bool familia, const QString &clave)
{
    TVEstArt &d = *gDialogo;
    (familia ? d.ModoFamilias : d.ModoArticulos)->setChecked(true);
    d.RadioButton2->setChecked(true);
    if (!familia) {
        d.Edit1->setText(clave);
        d.Edit2->setText(clave);
    }
    d.UltimaFechaInicial = QDate();
    d.Valida();
    d.BtnAgilizarClick();
}

void BM_GraficoArticuloMasActivo(benchmark::State &state)
{
    for (auto _ : state)
        Grafico(false, gMasActivo);
}

void BM_GraficoFamiliaMayor(benchmark::State &state)
{
    for (auto _ : state)
        Grafico(true, kFamilia);
}

void BM_Grafico_SQLite(benchmark::State &state, bool familia)
{
    benchsql::Statement s(
        *gSql, familia ? "SELECT l.fecha, l.entrada, SUM(l.importe), SUM(l.cantidad) FROM articulo "
                         "a JOIN conteni l ON l.codigo = a.codigo WHERE a.familia = ? AND "
                         "l.valestock = 1 AND l.fecha BETWEEN ? AND ? GROUP BY l.fecha, l.entrada"
                       : "SELECT fecha, entrada, SUM(importe), SUM(cantidad) FROM conteni WHERE "
                         "codigo = ? AND valestock = 1 AND fecha BETWEEN ? AND ? GROUP BY fecha, "
                         "entrada");
    for (auto _ : state) {
        s.bind(1, familia ? kFamilia : gMasActivo)
            .bind(2, QStringLiteral("20210101"))
            .bind(3, QStringLiteral("20251231"));
        int n = 0;
        while (s.step())
            ++n;
        s.reset();
        benchmark::DoNotOptimize(n);
    }
}

void BM_GraficoArticuloMasActivo_SQLite(benchmark::State &state)
{
    BM_Grafico_SQLite(state, false);
}
void BM_GraficoFamiliaMayor_SQLite(benchmark::State &state) { BM_Grafico_SQLite(state, true); }

// The listing of every article over a month (0), a year (1) and five years (2); the counter is
// the peak memory over the runs above what was in use before them.
void BM_ListadoSegunPeriodo(benchmark::State &state)
{
    const QDate desde[] = {QDate(2025, 6, 1), QDate(2025, 1, 1), QDate(2021, 1, 1)};
    const QDate hasta[] = {QDate(2025, 6, 30), QDate(2025, 12, 31), QDate(2025, 12, 31)};
    const int i = int(state.range(0));
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    for (auto _ : state)
        ListarPeriodo(desde[i], hasta[i]);
    state.counters["picoKB"] = double(benchreport::peakKb() - antes);
}

QString Fecha(const db::Table &t)
{
    return t.fieldByName(QStringLiteral("FECHA")).asDate().toString(QStringLiteral("yyyyMMdd"));
}

// The lines as SQLite holds them, each with the amount the statistics count for it.
void CargarSQLite(const QString &ruta)
{
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    s.exec("CREATE TABLE conteni(codigo TEXT, fecha TEXT, entrada INTEGER, valestock INTEGER, "
           "cantidad REAL, importe REAL);"
           "CREATE INDEX conteni_codigo ON conteni(codigo, fecha);"
           "CREATE INDEX conteni_fecha ON conteni(fecha);"
           "CREATE TABLE articulo(codigo TEXT PRIMARY KEY, familia TEXT);"
           "CREATE INDEX articulo_familia ON articulo(familia);");
    s.exec("BEGIN");
    std::map<QString, int> lineas;
    {
        benchsql::Statement ins(s, "INSERT INTO conteni VALUES (?, ?, ?, ?, ?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("CONTENI1"), {}, db::Table::Access::ReadOnly);
        TCabecerasLineas cabeceras(DirDatos, u'1');
        TLectorLineasEA lector(t, QDate(1000, 1, 1), QDate(9999, 12, 31), true, false, false);
        for (; !t.eof(); t.next()) {
            TLineaEA l;
            const bool cuenta = lector.Leer(cabeceras, l);
            const QString codigo = lector.Codigo();
            ++lineas[codigo];
            ins.bind(1, codigo)
                .bind(2, Fecha(t))
                .bind(3, qint64(!l.salida))
                .bind(4, qint64(cuenta))
                .bind(5, l.cantidad)
                .bind(6, l.importe)
                .run();
        }
    }
    {
        benchsql::Statement ins(s, "INSERT INTO articulo VALUES (?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next())
            ins.bind(1, t.fieldByName(QStringLiteral("CODIGO")).asString())
                .bind(2, NormalizarBusqueda(t.fieldByName(QStringLiteral("FAMILIA")).asString()))
                .run();
    }
    s.exec("COMMIT");
    int mas = 0;
    for (const auto &[codigo, n] : lineas)
        if (n > mas) {
            mas = n;
            gMasActivo = codigo;
        }
    std::printf("Busiest article: %s with %d lines\n", qPrintable(gMasActivo), mas);
}

BENCHMARK(BM_AnoTodosLosArticulos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnoTodosLosArticulos_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GraficoArticuloMasActivo)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_GraficoArticuloMasActivo_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_GraficoFamiliaMayor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GraficoFamiliaMayor_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListadoSegunPeriodo)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    DarFamilias();
    QTemporaryDir temporal;
    gLocal = temporal.path() + u'/';
    CargarSQLite(temporal.filePath(QStringLiteral("estadisticas.sqlite")));
    gDialogo = std::make_unique<TVEstArt>();
    gDialogo->Edit3->setText(QStringLiteral("01/01/2021"));
    gDialogo->Edit4->setText(QStringLiteral("31/12/2025"));
    gDialogo->show();
    gDialogo->BtnAgilizarClick();
    bench.run([&](const benchreport::RatioReporter &informe) {
        std::printf("Busiest article's chart: exits %s units, %s\n",
                    qPrintable(gDialogo->LabelCS->text()), qPrintable(gDialogo->LabelS->text()));
        informe.printRatio("Every article listed for a year (engine / SQLite)",
                           "BM_AnoTodosLosArticulos", "BM_AnoTodosLosArticulos_SQLite",
                           "the listing also writes its work table and the HTML page");
        informe.printRatio("The busiest article's five-year chart (engine / SQLite)",
                           "BM_GraficoArticuloMasActivo", "BM_GraficoArticuloMasActivo_SQLite",
                           "the dialog also values each line from its header and draws");
        informe.printRatio("The largest family's five-year chart (engine / SQLite)",
                           "BM_GraficoFamiliaMayor", "BM_GraficoFamiliaMayor_SQLite",
                           "the dialog also values each line from its header and draws");
    });
    gDialogo.reset();
    gSql.reset();
    return 0;
}
