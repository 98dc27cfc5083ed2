// The sales-document editor on a busy shop's five years (bench/documentos/tienda.h): opening the
// newest and the oldest invoice (header, customer, lines into the grid, totals, instalments),
// switching to another invoice by typing its number, and numbering and storing a new ten-line
// invoice (totals into the header, the header under its network lock, lines with their stock and
// instalments in one group of writes), with the engine's syncs on. The editor is shown offscreen.
//
//   bench_editordocumentos [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include "documents/edfap.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/numeracion.h"
#include "core/textos.h"

#include "platform/db/field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

TTamanoTienda gTamano;
TEdFAP *gEditor = nullptr;

QString Numero(int ano, int n)
{
    return QStringLiteral("   %1%2").arg(ano).arg(n, 5, 10, QLatin1Char('0'));
}
QString Reciente() { return Numero(25, (gTamano.facturas + 4) / 5); }
QString Antigua() { return Numero(21, 1); }

// Opens the invoice as the browse's "Modificar" does, and cancels it as "Cancelar" does.
void Abrir(const QString &numero, benchmark::State &state)
{
    if (!gEditor->Tabla.findKey({numero}))
        state.SkipWithError("no such invoice");
    gEditor->Preparar(0);
    gEditor->show();
    QCoreApplication::processEvents();
}
void Cerrar()
{
    gEditor->Tabla.cancel();
    gEditor->hide();
}

void BM_EditorAbreFacturaReciente(benchmark::State &state)
{
    for (auto _ : state) {
        Abrir(Reciente(), state);
        state.PauseTiming();
        Cerrar();
        state.ResumeTiming();
    }
}

void BM_EditorAbreFacturaAntigua(benchmark::State &state)
{
    for (auto _ : state) {
        Abrir(Antigua(), state);
        state.PauseTiming();
        Cerrar();
        state.ResumeTiming();
    }
}

void BM_EditorNumeroTecleado(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Abrir(Reciente(), state);
        state.ResumeTiming();
        gEditor->EditNUMERO->setText(QuitarSerie(Antigua()));
        gEditor->EditNUMEROExit();
        state.PauseTiming();
        Cerrar();
        state.ResumeTiming();
    }
}

void BM_EditorGuardaFacturaNueva(benchmark::State &state)
{
    int semilla = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gEditor->Preparar(1);
        gEditor->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        auto poner = [](const char *campo, const QString &valor) {
            gEditor->Tabla.fieldByName(QString::fromLatin1(campo)).setAsString(valor);
        };
        poner("NOMBREF", QStringLiteral("Cliente %1, S.L.").arg(1 + semilla % gTamano.clientes));
        poner("DIRECCIONF", QStringLiteral("Calle Mayor 1"));
        poner("CIUDADF", QStringLiteral("28001 Madrid"));
        poner("CIF", QStringLiteral("B12345678"));
        poner("FORMAPAGO", QStringLiteral("30/60 días"));
        TFilasTexto filas;
        for (int i = 0; i < 10; ++i) {
            QStringList fila(ColIVA + 1);
            fila[1] = QStringLiteral("A%1").arg(1 + (semilla * 37 + i * 911) % gTamano.articulos, 6,
                                                10, QLatin1Char('0'));
            fila[2] = QStringLiteral("Artículo");
            fila[ColCantidad] = QStringLiteral("2");
            fila[ColPrecio] = QStringLiteral("12,5");
            fila[ColDescuento] = QStringLiteral("0");
            fila[ColIVA] = QStringLiteral("21");
            filas.append(fila);
        }
        ++semilla;
        gEditor->PonerFilas(filas);
        gEditor->Calcula();
        if (!gEditor->Almacenar())
            state.SkipWithError("not stored");
        state.PauseTiming();
        gEditor->hide();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_EditorAbreFacturaReciente)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_EditorAbreFacturaAntigua)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_EditorNumeroTecleado)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_EditorGuardaFacturaNueva)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    gTamano = bench.tamano();
    TEdIng editor;
    editor.setModal(false);
    FiltrarSerie(editor.Tabla, QStringLiteral("   "));
    gEditor = &editor;
    bench.run();
    gEditor = nullptr;
    return 0;
}
