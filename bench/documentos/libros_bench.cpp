// The VAT register book of issued invoices on a busy shop's five years (bench/documentos/tienda.h:
// 50,000 invoices a year): a quarter's book shown in the preview (its first page; the target is
// under half a second), and the year's book laid out whole and published, each with its time.
//
//   bench_libros [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include "output/qrstandardpreview.h"
#include "platform/report/preview.h"
#include "treasury/libros.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

TOpcionesLibro Libro(const QDate &desde, const QDate &hasta)
{
    TOpcionesLibro o;
    o.Libro = TLibroIVA::Emitidas;
    o.Inicial = desde;
    o.Final = hasta;
    o.Acumular = QDate(desde.year(), 1, 1);
    o.Serie = QStringLiteral("   ");
    return o;
}

void BM_LibroTrimestrePrimeraPaginaEnVista(benchmark::State &estado)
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
        TListLibros l(Libro(QDate(2025, 4, 1), QDate(2025, 6, 30)));
        l.Ejecutar(true);
        estado.SetIterationTime(ms / 1000.0);
    }
    report::setPreviewWindow(anterior);
    estado.counters["paginas_al_abrir"] = paginas;
}
BENCHMARK(BM_LibroTrimestrePrimeraPaginaEnVista)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_LibroAnoEntero(benchmark::State &estado)
{
    int paginas = 0, lineas = 0;
    for (auto _ : estado) {
        TListLibros l(Libro(QDate(2025, 1, 1), QDate(2025, 12, 31)));
        l.Preparar();
        l.prepare();
        paginas = int(l.pages().size());
        lineas = l.detailCount();
    }
    estado.counters["paginas"] = paginas;
    estado.counters["lineas"] = lineas;
}
BENCHMARK(BM_LibroAnoEntero)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibroAnoPublicado(benchmark::State &estado)
{
    qsizetype filas = 0;
    for (auto _ : estado) {
        TListLibros l(Libro(QDate(2025, 1, 1), QDate(2025, 12, 31)));
        QStringList html;
        l.Publicar(html);
        filas = html.size();
    }
    estado.counters["filas_html"] = double(filas);
}
BENCHMARK(BM_LibroAnoPublicado)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    bench.run();
    return 0;
}
