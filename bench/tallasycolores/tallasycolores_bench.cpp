// A scan at the till with sizes and colours: the code of an article in a size and colour, read by
// the company's bar-code patterns (TFmtsCB::DescomponerCB), on a catalogue of 50,000 articles with
// four combinations each (200,000 TALLASYC rows). The lines grid holds the articles table and the
// data module's combinations table open, as it does while a document is typed, so a scan costs
// key searches: the article by its code (dropping leading zeros), and the article's own
// combinations by the CTC key. Measured: a scan by the standard pattern, a scan that falls to a
// supplier's pattern, a code no pattern explains; beside them SQLite doing the same lookups with
// prepared statements on indexed tables, and one read of the whole combinations table to show
// what a scan does not do.
//
// Only reads are timed, so the syncs of the engine do not enter: the catalogue is written untimed
// with them skipped.
//
//   bench_tallasycolores [--articulos N]   N articles (50,000 unless told; Google Benchmark flags
//                                          accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/catalogo_bench.h"
#include "bench/comun/empresa_bench.h"
#include "bench/comun/sqlite_bench.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/formatoscb.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"
#include "platform/text/inifile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

int Articulos = 50000;

using catalogo::Color;
using catalogo::Tallas;

// The catalogue of bench/comun: codes of up to five digits in a scattered order, each article in
// four sizes of one colour.
catalogo::TCatalogo Catalogo() { return {Articulos, catalogo::Codigos::Numero, true}; }
QString Codigo(int i) { return catalogo::Codigo(Catalogo(), i); }

struct Entorno {
    QTemporaryDir carpeta;
    std::unique_ptr<TDM1> dm;
    TFmtsCB formatos;
    db::Table articulos;
    QString sqlite;
    QStringList estandar, proveedor; // codes to scan
};

Entorno *entorno = nullptr;

void Preparar()
{
    entorno = new Entorno;
    PrepararEmpresaDeBench(entorno->carpeta.path());
    UsarTallas = UsarColores = UsarTallasOColores = true;
    ListaTallas = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                   QStringLiteral("XL")};
    ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo"),
                    QStringLiteral("0000000Negro"), QStringLiteral("0FFFFFFBlanco"),
                    QStringLiteral("000FF00Verde")};
    catalogo::Escribir(Catalogo());
    entorno->dm = std::make_unique<TDM1>();
    DM1 = entorno->dm.get();
    // The standard pattern and a supplier's with the colour first.
    TFmtsCB &f = entorno->formatos;
    f.Cargar(text::IniFile::fromText(QString()));
    f.Agregar(QStringLiteral("Proveedor"));
    f.Seleccionar(1);
    f.FijarPatron(QStringLiteral("CCTTAAAAAAAA"));
    f.LeerTallas({{"S", "10"}, {"M", "20"}, {"L", "30"}, {"XL", "40"}});
    f.LeerColores({{"0FF0000", "71"},
                   {"00000FF", "72"},
                   {"0000000", "73"},
                   {"0FFFFFF", "74"},
                   {"000FF00", "75"}});
    for (int i = 0; i < 1000; ++i) {
        const int n = (i * 48271) % Articulos;
        QString codigo;
        f.ComponerCB(Codigo(n), QString::fromLatin1(Tallas[i % 4]), Color(n), codigo);
        entorno->estandar << codigo;
        bool a = false, t = true, c = true;
        f.Seleccionar(1);
        f.Componer(Codigo(n), QString::fromLatin1(Tallas[i % 4]), Color(n), a, t, c, codigo);
        entorno->proveedor << codigo;
    }
    // What the lines grid holds open while a document is typed.
    entorno->articulos.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    DM1->AbrirTallasYColores();

    entorno->sqlite = entorno->carpeta.path() + QStringLiteral("/tyc.db");
    catalogo::EscribirSQLite(Catalogo(), entorno->sqlite);
}

void BM_EscaneoEstandar(benchmark::State &state)
{
    int i = 0;
    QString talla, color;
    for (auto _ : state) {
        const bool leido = entorno->formatos.DescomponerCB(entorno->estandar[i++ % 1000],
                                                           entorno->articulos, talla, color);
        if (!leido)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(color);
    }
}

void BM_EscaneoProveedor(benchmark::State &state)
{
    int i = 0;
    QString talla, color;
    for (auto _ : state) {
        const bool leido = entorno->formatos.DescomponerCB(entorno->proveedor[i++ % 1000],
                                                           entorno->articulos, talla, color);
        if (!leido)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(color);
    }
}

void BM_EscaneoDesconocido(benchmark::State &state)
{
    QString talla, color;
    for (auto _ : state) {
        const bool leido = entorno->formatos.DescomponerCB(QStringLiteral("999999999999"),
                                                           entorno->articulos, talla, color);
        benchmark::DoNotOptimize(leido);
    }
}

// SQLite doing what a scan by the standard pattern needs: the article by its code, dropping
// leading zeros, then the article's combinations by key range, each pattern tried in turn.
void BM_EscaneoEstandar_SQLite(benchmark::State &state)
{
    benchsql::Database db(entorno->sqlite, benchsql::Mode::Off);
    benchsql::Statement articulo(db, "SELECT codigo FROM articulo WHERE codigo = ?");
    benchsql::Statement combinaciones(db, "SELECT ctc FROM tallasyc WHERE ctc >= ? AND ctc < ?");
    int i = 0;
    for (auto _ : state) {
        const QString codigo = entorno->estandar[i++ % 1000];
        QString a = codigo.left(8);
        bool hallado = false;
        while (!a.isEmpty() && !hallado) {
            articulo.bind(1, a);
            hallado = articulo.step();
            articulo.reset();
            if (!hallado && a.startsWith(u'0'))
                a.remove(0, 1);
            else if (!hallado)
                break;
        }
        // Sizes, then colours of the article, as the check of each part reads them.
        int filas = 0;
        for (int parte = 0; parte < 2; ++parte) {
            const QString prefijo = AjustarAncho(a, 14);
            combinaciones.bind(1, prefijo).bind(2, prefijo + QChar(0xFFFF));
            while (combinaciones.step())
                ++filas;
            combinaciones.reset();
        }
        benchmark::DoNotOptimize(filas);
    }
}

void BM_LeerCombinaciones(benchmark::State &state)
{
    for (auto _ : state) {
        db::Table t;
        t.open(DirDatos, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
        int filas = 0;
        for (t.first(); !t.eof(); t.next())
            ++filas;
        benchmark::DoNotOptimize(filas);
    }
}

} // namespace

BENCHMARK(BM_EscaneoEstandar)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_EscaneoEstandar_SQLite)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_EscaneoProveedor)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_EscaneoDesconocido)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_LeerCombinaciones)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char **argv)
{
    Articulos = benchreport::takeIntOption(argc, argv, "--articulos", Articulos);
    qputenv("QUANTORIA_DB_NOSYNC", "1");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Scans with size and colour on %d articles, %d combinations\n", Articulos,
                Articulos * 4);
    Preparar();
    benchreport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (below 1 is faster):\n");
    reporter.printRatio("Scan, standard pattern (ours / SQLite)", "BM_EscaneoEstandar",
                        "BM_EscaneoEstandar_SQLite");
    reporter.printRatio("Scan, standard pattern (scan / whole combinations table)",
                        "BM_EscaneoEstandar", "BM_LeerCombinaciones");
    std::printf("Per scan: standard %.1f us, supplier's pattern %.1f us, unknown code %.1f us\n",
                reporter.seconds("BM_EscaneoEstandar") * 1e6,
                reporter.seconds("BM_EscaneoProveedor") * 1e6,
                reporter.seconds("BM_EscaneoDesconocido") * 1e6);
    entorno->articulos.close();
    DM1->TablaTyC.close();
    DM1 = nullptr;
    entorno->dm.reset();
    delete entorno;
    benchmark::Shutdown();
    return 0;
}
