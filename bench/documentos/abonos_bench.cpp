// Credit notes and the delivery-note warning on a busy shop's five years
// (bench/documentos/tienda.h), grown with five years of delivery notes (100 a day of trade, a
// fortieth still not invoiced):
// - crediting one of the shop's invoices (its header, up to seven lines with their stock and the
//   settling of the original, one group of writes under the invoices' network lock) beside
//   storing a seven-line invoice the way the editor does, with the engine's syncs on;
// - the warning on opening the company, which reads only the notes of its window through the
//   FECHA tag, beside a careful full pass over every note (what a warning without the tag costs).
//
//   bench_abonos [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include "documents/abono.h"
#include "documents/avisaralbaranes.h"
#include "documents/estructuras.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "core/edtable.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/numeracion.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

const QDate kHoy(2026, 1, 20);
constexpr int kNotasPorDia = 100;

// Five years of delivery notes in one group; every fortieth of the last two months is not
// invoiced yet.
int GenerarAlbaranes()
{
    const QString nombre = TablaCabecera(tdAlbaranes);
    if (!QFileInfo::exists(DirDatos + nombre))
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraCabecera(tdAlbaranes), u'1'));
    db::Table cab;
    cab.open(DirDatos, nombre, QStringLiteral("NUMERO"));
    db::WriteGroup grupo(DirDatos);
    int n = 0;
    for (QDate d(2021, 1, 1); d < kHoy; d = d.addDays(1)) {
        if (d.dayOfWeek() == 7)
            continue;
        for (int k = 0; k < kNotasPorDia; ++k) {
            ++n;
            cab.append();
            cab.fieldByName(QStringLiteral("NUMERO"))
                .setAsString(QStringLiteral("   %1").arg(n, 7, 10, QLatin1Char('0')));
            cab.fieldByName(QStringLiteral("FECHA")).setAsDate(d);
            cab.fieldByName(QStringLiteral("NOMBREF"))
                .setAsString(QStringLiteral("Cliente %1").arg(n % 5000, 5, 10, QLatin1Char('0')));
            cab.fieldByName(QStringLiteral("FACTURADO"))
                .setAsBoolean(!(d > kHoy.addMonths(-2) && n % 40 == 0));
            cab.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            cab.post();
        }
    }
    grupo.commit();
    return n;
}

void BM_AvisoAlbaranes(benchmark::State &state)
{
    for (auto _ : state) {
        const TAvisoAlbaranes a = BuscarAlbaranesPendientes(kHoy, 7, 1);
        if (a.Filas.isEmpty())
            state.SkipWithError("nothing due");
        benchmark::DoNotOptimize(a);
    }
}

// The same answer from a pass over every note in record order.
void BM_AvisoRecorridoCompleto(benchmark::State &state)
{
    const QDate inicio = InicioAvisoAlbaranes(kHoy), fin = inicio.addDays(7);
    for (auto _ : state) {
        db::Table t;
        t.open(DirDatos, TablaCabecera(tdAlbaranes), QString(), db::Table::Access::ReadOnly);
        QStringList nombres;
        for (t.first(); !t.eof(); t.next()) {
            const QDate d = t.fieldByName(QStringLiteral("FECHA")).asDate();
            if (d >= inicio && d < fin && !t.fieldByName(QStringLiteral("FACTURADO")).asBoolean())
                nombres << t.fieldByName(QStringLiteral("NOMBREF")).asString();
        }
        if (nombres.isEmpty())
            state.SkipWithError("nothing due");
        benchmark::DoNotOptimize(nombres);
    }
}

// One of the shop's invoices credited; each iteration another one.
int gFactura = 0;
QStringList gFacturas;
void BM_AbonarFactura(benchmark::State &state)
{
    for (auto _ : state) {
        if (gFactura >= gFacturas.size()) {
            state.SkipWithError("every invoice credited");
            break;
        }
        TAbono a;
        a.Numero = gFacturas[gFactura++];
        a.SerieRectificativa = QStringLiteral("R");
        a.Fecha = kHoy;
        a.DejarPagada = true;
        const TResultadoAbono r = AbonarFactura(a);
        if (r.Numero.isEmpty())
            state.SkipWithError("not credited");
    }
}

int gGuardada = 0;
void BM_GuardarFactura7Lineas(benchmark::State &state)
{
    for (auto _ : state) {
        TFilasTexto filas;
        for (int i = 0; i < 7; ++i)
            filas.append({QString(),
                          QStringLiteral("A%1").arg(1 + (gGuardada * 37 + i * 911) % 10000, 6, 10,
                                                    QLatin1Char('0')),
                          QStringLiteral("Artículo"), QStringLiteral("2"), QStringLiteral("12,5"),
                          QStringLiteral("0"), QStringLiteral("21")});
        TEdTable cab;
        cab.setDatabaseName(DirDatos);
        cab.setTableName(TablaCabecera(tdIngresos));
        cab.setIndexName(QStringLiteral("NUMERO"));
        cab.open();
        FiltrarSerie(cab, QStringLiteral("G  "));
        db::Table lineas, tplazos;
        TGrabacionDocumento grabacion(cab);
        cab.append();
        const QString numero = QStringLiteral("G  26%1").arg(++gGuardada, 5, 10, QLatin1Char('0'));
        cab.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        cab.fieldByName(QStringLiteral("FECHA")).setAsDate(kHoy);
        cab.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        cab.post();
        GuardarLineasDocumento(lineas, filas, true, kHoy, numero, QString(), u'F', true, true,
                               false);
        grabacion.Confirmar();
    }
}

BENCHMARK(BM_AvisoAlbaranes)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_AvisoRecorridoCompleto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AbonarFactura)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_GuardarFactura7Lineas)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    const int notas = GenerarAlbaranes();
    std::printf("  %d delivery notes added\n", notas);
    {
        // The last invoices of the shop, which still owe their instalments.
        db::Table t;
        t.open(DirDatos, TablaCabecera(tdIngresos), QStringLiteral("NUMERO"),
               db::Table::Access::ReadOnly);
        t.last();
        for (int i = 0; i < 400 && !t.bof(); ++i, t.prior())
            gFacturas << t.fieldByName(QStringLiteral("NUMERO")).asString();
    }
    bench.run([&](const benchreport::RatioReporter &informe) {
        const double aviso = informe.seconds("BM_AvisoAlbaranes");
        const double completo = informe.seconds("BM_AvisoRecorridoCompleto");
        if (aviso > 0 && completo > 0)
            std::printf("  warning through FECHA / full pass: %.4f (%.1f ms against %.1f ms)\n",
                        aviso / completo, aviso * 1000, completo * 1000);
        const double abonar = informe.seconds("BM_AbonarFactura");
        const double guardar = informe.seconds("BM_GuardarFactura7Lineas");
        if (abonar > 0 && guardar > 0)
            std::printf(
                "  one credit note / one seven-line invoice store: %.2f (wanted at most 1.5)\n",
                abonar / guardar);
    });
    return 0;
}
