// The articles browse on a catalogue of 50,000 articles: opening the window (table, columns,
// editor, first grid page painted), going to the last article (Ctrl+End on the grid, the last page
// painted) and finding an article by description while typing six letters (each key one
// nearest-key search and the grid painted). Beside each, SQLite doing what a careful program
// needs to fill the same grid of 30 rows: a prepared query per step on an indexed table, each
// row's 19 columns read as text. The browse never reads the table whole, so each step costs the
// same on any catalogue size.
//
// Only reads are timed, so the syncs of the engine do not enter: the catalogue is written untimed
// with them skipped. The window is drawn offscreen.
//
//   bench_articulos [--articulos N]     N articles (50,000 unless told; Google Benchmark flags
//                                       accepted)
#include "bench/articulos/catalogo.h"
#include "bench/comun/bench_report.h"
#include "bench/comun/empresa_bench.h"
#include "bench/comun/sqlite_bench.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/controleshint.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"
#include "masters/varticulos.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

int Articulos = 50000;
constexpr int FilasRejilla = 30;

using catalogo::Nombres;

QString Codigo(int i) { return catalogo::Codigo(i, Articulos); }
QString Descripcion(int i) { return catalogo::Descripcion(i); }

struct Entorno {
    QTemporaryDir carpeta;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TVQN> vqn;
    QString sqlite;
};

Entorno *entorno = nullptr;

void Preparar()
{
    entorno = new Entorno;
    PrepararEmpresaDeBench(entorno->carpeta.path());
    CrearTablaSiFalta(QStringLiteral("ARTICULO"), true, QString());
    catalogo::Llenar(Articulos);
    entorno->dm = std::make_unique<TDM1>();
    DM1 = entorno->dm.get();
    entorno->vqn = std::make_unique<TVQN>();
    entorno->vqn->setEnabled(true);
    entorno->vqn->resize(1000, 700);
    entorno->vqn->show();
    RegistrarArticulos();

    entorno->sqlite = entorno->carpeta.path() + QStringLiteral("/articulos.db");
    benchsql::Database db(entorno->sqlite, benchsql::Mode::Off);
    db.exec("CREATE TABLE articulo (codigo TEXT PRIMARY KEY, descripcio TEXT, familia TEXT,"
            " proveedor TEXT, rfaprov TEXT, compra REAL, margen1 REAL, margen2 REAL,"
            " margen3 REAL, venta1 REAL, venta2 REAL, venta3 REAL, iva INTEGER,"
            " ivaincl INTEGER, descuento REAL, sindto INTEGER, comision REAL, stock REAL,"
            " stockmin REAL)");
    db.exec("CREATE INDEX descripcio ON articulo (descripcio)");
    db.exec("BEGIN");
    benchsql::Statement insertar(db, "INSERT INTO articulo (codigo, descripcio, familia, compra,"
                                     " margen1, venta1, iva, stock) VALUES (?,?,?,?,?,?,?,?)");
    for (int i = 0; i < Articulos; ++i)
        insertar.bind(1, Codigo(i))
            .bind(2, Descripcion(i))
            .bind(3, catalogo::Familia(i))
            .bind(4, catalogo::Compra(i))
            .bind(5, 25.0)
            .bind(6, catalogo::Venta1(i))
            .bind(7, 3)
            .bind(8, catalogo::Stock(i))
            .run();
    db.exec("COMMIT");
}

// Closes the articles window and lets it go.
void Cerrar()
{
    if (TVArticulos *v = VentanaArticulos()) {
        delete v;
        QCoreApplication::processEvents();
    }
}

TVArticulos *Abrir()
{
    auto *v =
        qobject_cast<TVArticulos *>(AbrirVentanaFicheroPorNombre(QStringLiteral("TVArticulos")));
    if (!v) {
        std::fprintf(stderr, "the articles window could not be opened\n");
        std::exit(1);
    }
    v->DBGrid1->viewport()->repaint();
    return v;
}

void BM_Abrir(benchmark::State &state)
{
    for (auto _ : state) {
        TVArticulos *v = Abrir();
        benchmark::DoNotOptimize(v);
        state.PauseTiming();
        Cerrar();
        state.ResumeTiming();
    }
}

void BM_IrAlFinal(benchmark::State &state)
{
    TVArticulos *v = Abrir();
    for (auto _ : state) {
        QTest::keyClick(v->DBGrid1, Qt::Key_End, Qt::ControlModifier);
        v->DBGrid1->viewport()->repaint();
        state.PauseTiming();
        v->Tabla.first();
        v->DBGrid1->viewport()->repaint();
        state.ResumeTiming();
    }
    Cerrar();
}

void BM_BuscarDescripcion(benchmark::State &state)
{
    TVArticulos *v = Abrir();
    v->EntrarEdit(2);
    int vuelta = 0;
    for (auto _ : state) {
        const QString palabra = QString::fromUtf8(Nombres[vuelta++ % 15]).left(6).toLower();
        for (QChar c : palabra) {
            QTest::keyClick(v->Edit2, c.toLatin1());
            v->DBGrid1->viewport()->repaint();
        }
        state.PauseTiming();
        {
            const QSignalBlocker callado(v->Edit2);
            v->Edit2->clear();
        }
        state.ResumeTiming();
    }
    Cerrar();
}

// A page of the grid: 30 rows, every column read as text.
int LeerPagina(benchsql::Statement &consulta)
{
    int filas = 0;
    qsizetype bytes = 0;
    while (consulta.step()) {
        for (int c = 0; c < 19; ++c)
            bytes += consulta.columnText(c).size();
        ++filas;
    }
    consulta.reset();
    benchmark::DoNotOptimize(bytes);
    return filas;
}

void BM_Abrir_SQLite(benchmark::State &state)
{
    for (auto _ : state) {
        benchsql::Database db(entorno->sqlite);
        benchsql::Statement primera(db, "SELECT * FROM articulo ORDER BY codigo LIMIT 30");
        benchmark::DoNotOptimize(LeerPagina(primera));
    }
}

void BM_IrAlFinal_SQLite(benchmark::State &state)
{
    benchsql::Database db(entorno->sqlite);
    benchsql::Statement ultima(db, "SELECT * FROM articulo ORDER BY codigo DESC LIMIT 30");
    for (auto _ : state)
        benchmark::DoNotOptimize(LeerPagina(ultima));
}

void BM_BuscarDescripcion_SQLite(benchmark::State &state)
{
    benchsql::Database db(entorno->sqlite);
    benchsql::Statement buscar(
        db, "SELECT * FROM articulo WHERE descripcio >= ? ORDER BY descripcio LIMIT 30");
    int vuelta = 0;
    for (auto _ : state) {
        const QString palabra = QString::fromUtf8(Nombres[vuelta++ % 15]).left(6);
        for (int n = 1; n <= palabra.size(); ++n) {
            buscar.bind(1, palabra.left(n));
            benchmark::DoNotOptimize(LeerPagina(buscar));
        }
    }
}

} // namespace

BENCHMARK(BM_Abrir)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Abrir_SQLite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_IrAlFinal)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_IrAlFinal_SQLite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BuscarDescripcion)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BuscarDescripcion_SQLite)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char **argv)
{
    Articulos = benchreport::takeIntOption(argc, argv, "--articulos", Articulos);
    // Only reads are timed: the catalogue is written without syncs.
    qputenv("QUANTORIA_DB_NOSYNC", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Articles browse on %d articles\n", Articulos);
    Preparar();
    benchreport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (ours / SQLite, below 1 is faster; ours also paints the grid):\n");
    reporter.printRatio("Open the browse", "BM_Abrir", "BM_Abrir_SQLite");
    reporter.printRatio("Go to the last article", "BM_IrAlFinal", "BM_IrAlFinal_SQLite");
    reporter.printRatio("Find by description, six keys", "BM_BuscarDescripcion",
                        "BM_BuscarDescripcion_SQLite");
    std::printf("Per key while typing: %.3f ms\n",
                reporter.seconds("BM_BuscarDescripcion") * 1000 / 6);
    Cerrar();
    entorno->vqn.reset();
    DM1 = nullptr;
    entorno->dm.reset();
    delete entorno;
    benchmark::Shutdown();
    return 0;
}
