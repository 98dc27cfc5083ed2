// The till on a busy shop's five years (bench/documentos/tienda.h: 200,000 tickets of 40,000 a
// year beside 250,000 invoices, about 1.7 million lines), with the counter-sales browse open and
// its till shown offscreen, the engine's syncs on:
// - a scan: an EAN-13 label read by the bar-code reader (thirteen digits and Enter, 5 ms apart by
//   the events' own times), found through the article indexes (the code, the company's bar-code
//   patterns, then the supplier reference), to its line painted in the grid;
// - a ten-line ticket from "Aceptar" (the checks, the store in one group of writes under the
//   ticket table's network lock, the lines with their stock, the browse's grid given the new
//   ticket's row) to the next empty ticket painted, as "Facilitar tiques seguidos" opens it in the
//   till that stays open;
// - beside them, in the same run, a ten-line invoice stored as bench_documentos stores it.
// The closing note prints the medians and the ratio of the ticket to the invoice.
//
//   bench_mostrador [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include "documents/edmostrad.h"
#include "documents/mostradores.h"

#include "core/comun.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "frame/tipofichero.h"

#include "platform/db/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

TTamanoTienda gTamano;
TEdMos *gTill = nullptr;
quint64 gInstante = 1000000;
std::vector<double> gEscaneos, gTiques, gFacturas; // milliseconds per iteration

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double Percentil95(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

QString CodigoArticulo(int i) { return QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')); }

// A new empty ticket on screen, as the till opens it.
void NuevoTique()
{
    gTill->Preparar(1);
    gTill->show();
    QCoreApplication::processEvents();
}

void Tecla(int key, const QString &texto)
{
    QWidget *destino = gTill->GridCont->EditorTexto()
                           ? static_cast<QWidget *>(gTill->GridCont->EditorTexto())
                           : gTill->GridCont;
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto);
    e.setTimestamp(gInstante += 5);
    QApplication::sendEvent(destino, &e);
    // What the key set going (the cell editor, its signals) runs before the next one comes.
    QCoreApplication::processEvents();
}

// The reader's burst: the digits and Enter, then the events it caused and the grid's paint.
void Escanear(const QString &codigo)
{
    for (QChar c : codigo)
        Tecla(int(c.unicode()), QString(c));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    // The editor closes, then the entry runs on the cell (queued), then the totals follow.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    gTill->GridCont->viewport()->repaint();
}

bool TieneLinea(const QString &codigo)
{
    for (int f = gTill->GridCont->RowCount() - 1; f >= gTill->GridCont->FixedRows(); --f)
        if (gTill->GridCont->Cells(1, f) == codigo)
            return true;
    return false;
}

void BM_MostradorEscaneo(benchmark::State &state)
{
    std::mt19937 rng(11);
    int lineas = 0;
    NuevoTique(); // before the timed loop
    for (auto _ : state) {
        if (lineas == 30) {
            state.PauseTiming();
            gTill->Tabla.cancel();
            gTill->hide();
            NuevoTique();
            lineas = 0;
            state.ResumeTiming();
        }
        const int articulo = 1 + int(rng() % unsigned(gTamano.articulos));
        QElapsedTimer reloj;
        reloj.start();
        Escanear(CodigoBarras(articulo));
        gEscaneos.push_back(reloj.nsecsElapsed() / 1e6);
        ++lineas;
        if (!TieneLinea(CodigoArticulo(articulo))) {
            state.SkipWithError("the scan gave no line");
            break;
        }
    }
    gTill->Tabla.cancel();
    gTill->hide();
}

TFilasTexto DiezLineasTique(int semilla)
{
    TFilasTexto filas;
    for (int i = 0; i < 10; ++i) {
        QStringList fila(ColIVA + 1);
        const int articulo = 1 + (semilla * 53 + i * 977) % gTamano.articulos;
        fila[1] = CodigoArticulo(articulo);
        fila[2] = QStringLiteral("Artículo %1").arg(articulo);
        fila[ColCantidad] = QString::number(1 + i % 3);
        fila[ColPrecio] = FormatoNumero(moEuros, double(100 + articulo % 4900) / 100);
        fila[ColDescuento] = QStringLiteral("0");
        fila[ColIVA] = QStringLiteral("21");
        filas.append(fila);
    }
    return filas;
}

void BM_MostradorTique10Lineas(benchmark::State &state)
{
    int semilla = 0;
    NuevoTique(); // before the timed loop
    for (auto _ : state) {
        state.PauseTiming();
        gTill->PonerFilas(DiezLineasTique(++semilla));
        gTill->Calcula();
        // On screen before Aceptar, as the scans left them.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer reloj;
        reloj.start();
        const QString numero = gTill->EditNUMERO->text();
        // "Facilitar tiques seguidos": the till stores the ticket and opens the next one itself.
        gTill->BtnAceptar->click();
        QCoreApplication::processEvents(); // the next empty ticket painted
        gTiques.push_back(reloj.nsecsElapsed() / 1e6);
        if (!gTill->isVisible() || gTill->EditNUMERO->text() == numero ||
            gTill->Tabla.state() != db::Table::State::Insert) {
            state.SkipWithError("the ticket was not stored or the next one not opened");
            break;
        }
    }
    gTill->Tabla.cancel();
    gTill->hide();
}

void BM_GuardarFactura10Lineas(benchmark::State &state)
{
    int siguiente = 0;
    for (auto _ : state) {
        ++siguiente;
        QElapsedTimer reloj;
        reloj.start();
        GuardarFacturaTienda(QStringLiteral("   26%1").arg(siguiente, 5, 10, QLatin1Char('0')),
                             QString(), DiezLineasTienda(siguiente, gTamano));
        gFacturas.push_back(reloj.nsecsElapsed() / 1e6);
    }
}

BENCHMARK(BM_MostradorEscaneo)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MostradorTique10Lineas)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_GuardarFactura10Lineas)->Unit(benchmark::kMillisecond)->MinTime(3);

void NotaFinal(const benchreport::RatioReporter &informe)
{
    std::printf("Medians (ms): scan to its line %.2f (95th percentile %.2f, the bar under 20), "
                "ten-line ticket to the next %.2f, ten-line invoice store %.2f\n",
                Mediana(gEscaneos), Percentil95(gEscaneos), Mediana(gTiques), Mediana(gFacturas));
    if (!gTiques.empty() && !gFacturas.empty())
        std::printf("  %-34s %6.2f  %s\n", "Ticket / invoice (medians)",
                    Mediana(gTiques) / Mediana(gFacturas), "the ticket must not take longer");
    informe.printRatio("Ticket / invoice (means)", "BM_MostradorTique10Lineas",
                       "BM_GuardarFactura10Lineas", "same run, syncs on in both");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    gTamano = bench.tamano();
    FicheroIni = bench.temporal() + QStringLiteral("/Quantoria.ini");
    DirLocal = bench.temporal() + u'/';
    OpcionesDM.TiquesSeguidos = true; // the till opens the next ticket itself
    OpcionesDM.DetenerseEnCampoLibre = true;
    OpcionesDM.IvaIncluidoMostrador = true;
    InstalarFicheros(); // what the main window installs: the reopening of a table's views
    TVMostradores ventana(nullptr);
    ventana.resize(900, 600);
    ventana.show();
    QCoreApplication::processEvents();
    gTill = ventana.EdMos;
    // Shown modally, as the browse shows it, without blocking the benchmark in its own loop.
    gTill->setModal(true);
    gTill->CheckCambio->setChecked(false);
    bench.run(NotaFinal);
    gTill = nullptr;
    return 0;
}
