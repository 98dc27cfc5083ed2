// The document store on a busy shop's five years (bench/documentos/tienda.h: 250,000 invoices,
// about a million lines, 750,000 instalment rows): loading a document (header, lines into a grid,
// instalments) and storing, renumbering and deleting a ten-line invoice the way the editors do
// (header under its network lock, lines with their stock and instalments in one group of writes),
// with the engine's syncs on.
//
//   bench_documentos [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
//
// The shop is generated in a temporary folder (or DIR, which is kept) and its generation time is
// printed. Run it on the disk the data folder will live on: the syncs dominate.
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/edtable.h"
#include "core/estado.h"
#include "core/numeracion.h"
#include "core/textos.h"

#include "platform/db/table.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

TTamanoTienda gTamano;

TFilasTexto DiezLineas(int semilla) { return DiezLineasTienda(semilla, gTamano); }

// Stores an invoice as its editor does; `anterior` empty: a new one proposed as `numero`.
QString Guardar(const QString &numero, const QString &anterior, const TFilasTexto &filas)
{
    return GuardarFacturaTienda(numero, anterior, filas);
}

void Borrar(const QString &numero)
{
    db::Table cab, lineas, plazos;
    cab.setDatabaseName(DirDatos);
    cab.setTableName(TablaCabecera(tdIngresos));
    cab.setIndexName(QStringLiteral("NUMERO"));
    cab.open();
    TGrabacionDocumento grabacion(cab);
    cab.findKey({AjustarAncho(numero, 10)});
    BorrarLineasDocumento(lineas, u'F', numero);
    BorrarPlazosDocumento(plazos, u'F', numero);
    BorrarConEspera(cab);
    grabacion.Confirmar();
}

int gSiguiente = 0;
QString NumeroNuevo()
{
    return QStringLiteral("   26%1").arg(++gSiguiente, 5, 10, QLatin1Char('0'));
}

void BM_CargarDocumento(benchmark::State &state)
{
    std::mt19937 rng(7);
    db::Table cab, lineas, plazos;
    cab.setDatabaseName(DirDatos);
    cab.setTableName(TablaCabecera(tdIngresos));
    cab.setIndexName(QStringLiteral("NUMERO"));
    cab.open();
    const int porAno = (gTamano.facturas + 4) / 5;
    for (auto _ : state) {
        const int f = int(rng() % unsigned(gTamano.facturas));
        const QString numero = QStringLiteral("   %1%2")
                                   .arg(21 + f / porAno)
                                   .arg(f % porAno + 1, 5, 10, QLatin1Char('0'));
        if (!cab.findKey({numero}))
            state.SkipWithError("no such invoice");
        TFilasTexto filas;
        if (!CargarLineasDocumento(lineas, filas, u'F', numero))
            state.SkipWithError("no lines");
        benchmark::DoNotOptimize(CargarPlazosDocumento(plazos, u'F', numero));
    }
}

void BM_GuardarFactura10Lineas(benchmark::State &state)
{
    for (auto _ : state)
        Guardar(NumeroNuevo(), QString(), DiezLineas(gSiguiente));
}

void BM_RenumerarFactura10Lineas(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString numero = Guardar(NumeroNuevo(), QString(), DiezLineas(gSiguiente));
        state.ResumeTiming();
        Guardar(NumeroNuevo(), numero, DiezLineas(gSiguiente));
    }
}

void BM_BorrarFactura10Lineas(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString numero = Guardar(NumeroNuevo(), QString(), DiezLineas(gSiguiente));
        state.ResumeTiming();
        Borrar(numero);
    }
}

BENCHMARK(BM_CargarDocumento)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_GuardarFactura10Lineas)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RenumerarFactura10Lineas)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BorrarFactura10Lineas)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    gTamano = bench.tamano();
    bench.run();
    return 0;
}
