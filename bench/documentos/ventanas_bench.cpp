// The invoices window on a busy shop's five years (bench/documentos/tienda.h: 250,000 invoices in
// the general series), shown offscreen: opening it (table, grid, series filter, editor), going to
// customer order and back, scrolling to the end in both orders, listing the series for the combo,
// and finding a customer while typing. The same on a rare series of 50 invoices: in number order
// the filter is bounded by key; in customer order its invoices are found from the number tag's
// entries, and the "rara" figures measure that they are, without passing the other 250,000.
//
//   bench_ventanasdocumentos [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include "documents/vdocumentos.h"

#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "core/seriesdocumentos.h"

#include "platform/db/table.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

TTamanoTienda gTamano;
TVIngresos *gVentana = nullptr;
const QString kRara = QStringLiteral("R  ");

// 50 invoices of the series "R  " spread over the customers.
void SerieRara()
{
    db::Table cab;
    cab.open(DirDatos, FicheroDocumento(0), QStringLiteral("NUMERO"));
    for (int i = 1; i <= 50; ++i) {
        cab.append();
        cab.fieldByName(QStringLiteral("NUMERO")).setAsString(kRara + QString::number(i));
        cab.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2025, 6, 1));
        cab.fieldByName(QStringLiteral("NOMBREF"))
            .setAsString(QStringLiteral("Cliente %1, S.L.").arg(1 + (i * 397) % gTamano.clientes));
        cab.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        cab.post();
    }
}

void Serie(const QString &serie)
{
    EnviarSerie(0, serie);
    QCoreApplication::processEvents();
}

// The search edit entered (its order taken), as a click on it does.
void Orden(int edit)
{
    gVentana->EntrarEdit(edit);
    gVentana->Tabla.first();
    QCoreApplication::processEvents();
}

void AlFinal()
{
    gVentana->Tabla.last();
    gVentana->DBGrid1->verticalScrollBar()->setValue(
        gVentana->DBGrid1->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
}

void Teclear(const QString &texto)
{
    gVentana->Edit2->clear();
    for (qsizetype i = 1; i <= texto.size(); ++i)
        gVentana->Edit2->setText(texto.left(i)); // each letter searches
    QCoreApplication::processEvents();
}

void BM_VentanaIngresosAbre(benchmark::State &state)
{
    for (auto _ : state) {
        auto *v = new TVIngresos(nullptr);
        v->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete v;
        state.ResumeTiming();
    }
}

void BM_VentanaOrdenClienteYNumero(benchmark::State &state)
{
    Serie(state.range(0) ? kRara : QStringLiteral("   "));
    for (auto _ : state) {
        Orden(2);
        Orden(1);
    }
    Serie(QStringLiteral("   "));
}

void BM_VentanaAlFinal(benchmark::State &state)
{
    Serie(state.range(1) ? kRara : QStringLiteral("   "));
    Orden(int(state.range(0)));
    for (auto _ : state) {
        AlFinal();
        state.PauseTiming();
        gVentana->Tabla.first();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    Orden(1);
    Serie(QStringLiteral("   "));
}

void BM_VentanaListaSeries(benchmark::State &state)
{
    for (auto _ : state)
        gVentana->ListarSeries();
}

void BM_VentanaClienteTecleado(benchmark::State &state)
{
    Serie(state.range(0) ? kRara : QStringLiteral("   "));
    Orden(2);
    int i = 0;
    for (auto _ : state)
        Teclear(QStringLiteral("cliente %1").arg(1 + (i++ * 7919) % gTamano.clientes));
    Orden(1);
    Serie(QStringLiteral("   "));
}

BENCHMARK(BM_VentanaIngresosAbre)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_VentanaOrdenClienteYNumero)
    ->ArgName("rara")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_VentanaAlFinal)
    ->ArgNames({"edit", "rara"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_VentanaListaSeries)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_VentanaClienteTecleado)
    ->ArgName("rara")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    gTamano = bench.tamano();
    SerieRara();
    FicheroIni = bench.temporal() + QStringLiteral("/Quantoria.ini");
    TVIngresos ventana(nullptr);
    ventana.resize(900, 600);
    ventana.show();
    QCoreApplication::processEvents();
    gVentana = &ventana;
    bench.run();
    gVentana = nullptr;
    return 0;
}
