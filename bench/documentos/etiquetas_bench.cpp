// The label dialogs' searches on a busy shop's five years (bench/documentos/tienda.h): the mailing
// labels' "Rango" over all its 20,000 customers, walked on the name tag into the available list,
// and their "Recientes" over a year of invoices (50,000, each customer found by its fiscal name).
// Each prints its share of the time a user may wait for it ("presupuesto": 0.5 s for the range,
// 1 s for the recent invoices; below 1 is within it).
//
//   bench_etiquetas [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/documentos/tienda.h"

#include "output/etiquetas/eticorn.h"

#include "core/estado.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

TVEtiCorN *gDialogo = nullptr;

void Medir(benchmark::State &state, QPushButton *boton, double presupuesto)
{
    double total = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        boton->click();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    state.counters["filas"] = gDialogo->StringGrid1->RowCount();
    state.counters["presupuesto"] = total / double(state.iterations()) / presupuesto;
}

void BM_EtiquetasRangoDeClientes(benchmark::State &state)
{
    gDialogo->EditDesde->clear();
    gDialogo->EditHasta->setText(QStringLiteral("ZZZ"));
    Medir(state, gDialogo->BtnRango, 0.5);
}

void BM_EtiquetasFacturasRecientes(benchmark::State &state)
{
    gDialogo->RadioDoc[0]->setChecked(true);
    gDialogo->EditDia->setText(QStringLiteral("01/01/2025"));
    Medir(state, gDialogo->BtnRecientes, 1.0);
}

BENCHMARK(BM_EtiquetasRangoDeClientes)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_EtiquetasFacturasRecientes)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    FicheroIni = bench.temporal() + QStringLiteral("/Quantoria.ini");
    DirLocal = bench.temporal() + u'/'; // formatos.ini, written when the dialog goes
    TVEtiCorN dialogo;
    dialogo.show();
    QCoreApplication::processEvents();
    gDialogo = &dialogo;
    bench.run();
    gDialogo = nullptr;
    return 0;
}
