// Invoicing a busy month of delivery notes on a busy shop's five years (bench/documentos/tienda.h)
// grown with 2,000 delivery notes of February 2026 (400 customers, five notes of two lines each):
// listing the month's notes still to invoice as "&Buscar" does, and turning one customer's five
// notes into one invoice (ten lines, five separators, instalments, the notes marked and their
// stock handed over, one group of writes under the invoices' network lock), beside storing a
// ten-line invoice the way the editor does, with the engine's syncs on. The ratio printed is one
// destination against two ten-line stores.
//
//   bench_conversiones [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include "documents/conversor.h"
#include "documents/estructuras.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "core/bloqueored.h"
#include "core/edtable.h"
#include "core/estructuras.h"
#include "core/estado.h"
#include "core/numeracion.h"
#include "core/textos.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Fills the month with delivery notes and times three operations on them: the search, the plain
// invoice store and the conversion. The size read from the shop goes into gTamano first, because
// the article codes wrap on it, and the notes are written before any benchmark starts. The search
// has to run ahead of the conversion, since it expects the full month while each conversion uses
// up one customer's notes. Two global counters carry the next invoice and the next customer from
// one benchmark call to the following one.
constexpr int kClientes = 400;
constexpr int kNotasPorCliente = 5;

TTamanoTienda gTamano;

// Any non-negative n gives an article within the shop's range: the remainder wraps it and the 1
// makes codes start at A000001, so n = 0 and n = gTamano.articulos give the same code.
QString Articulo(int n)
{
    return QStringLiteral("A%1").arg(1 + n % gTamano.articulos, 6, 10, QLatin1Char('0'));
}

QString Cliente(int c)
{
    return QStringLiteral("Cliente de febrero %1").arg(c, 4, 10, QLatin1Char('0'));
}

// The month's notes, written in one group: customer c has notes c, c + 400, ... so that the
// selection of a customer is spread over the month as in a real one.
void GenerarAlbaranes()
{
    const QString nombre = TablaCabecera(tdAlbaranes);
    // Only the header table is created when absent; the lines table is opened below as it stands,
    // so it must already exist.
    if (!QFileInfo::exists(DirDatos + nombre))
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraCabecera(tdAlbaranes), u'1'));
    db::Table cab, lineas;
    cab.open(DirDatos, nombre, QStringLiteral("NUMERO"));
    lineas.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"));
    db::WriteGroup grupo(DirDatos);
    // Customer 0 gets i = 0, 400, 800, 1200 and 1600, that is notes 00001, 00401, 00801, 01201 and
    // 01601, dated the 1st, 9th, 17th, 25th and 5th. BM_FacturarAlbaranesDeUnCliente rebuilds
    // these numbers with the same arithmetic, so both must change together.
    for (int i = 0; i < kClientes * kNotasPorCliente; ++i) {
        // Three blanks of series, the 26 and five digits make ten characters; the blanks match the
        // Serie that the search and the conversion ask for.
        const QString numero = QStringLiteral("   26%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        cab.append();
        cab.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        cab.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 2, 1 + i % 28));
        cab.fieldByName(QStringLiteral("FECHAOPERA")).setAsDate(QDate(2026, 2, 1 + i % 28));
        cab.fieldByName(QStringLiteral("NOMBREF")).setAsString(Cliente(i % kClientes));
        cab.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(QStringLiteral("30 60"));
        // The header amounts agree with the two lines written below: 2 x 2 x 12.5 = 50 of base,
        // and 21 % more gives the 60.5 pending.
        cab.fieldByName(QStringLiteral("BASE1")).setAsFloat(50);
        cab.fieldByName(QStringLiteral("IVA1")).setAsFloat(21);
        cab.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(60.5);
        cab.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(false);
        cab.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        cab.post();
        for (int k = 1; k <= 2; ++k) {
            lineas.append();
            // Line numbers start at 1. The letter tells the kind of document: A here, F for the
            // invoice lines stored further down.
            lineas.fieldByName(QStringLiteral("RFALIN")).setAsString(ClaveLinea(u'A', numero, k));
            lineas.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 2, 1 + i % 28));
            lineas.fieldByName(QStringLiteral("CODIGO")).setAsString(Articulo(i * 7 + k));
            lineas.fieldByName(QStringLiteral("CONCEPTO")).setAsString(QStringLiteral("Artículo"));
            lineas.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(2);
            lineas.fieldByName(QStringLiteral("PRECIO")).setAsFloat(12.5);
            lineas.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(0);
            lineas.fieldByName(QStringLiteral("IVA")).setAsFloat(21);
            lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(true);
            lineas.fieldByName(QStringLiteral("COMENTARIO")).setAsBoolean(false);
            lineas.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            lineas.post();
        }
    }
    grupo.commit();
}

void BM_BuscarAlbaranesDelMes(benchmark::State &state)
{
    TCriteriosConversion c;
    c.Serie = QStringLiteral("   ");
    c.Desde = QDate(2026, 2, 1);
    c.Hasta = QDate(2026, 2, 28);
    for (auto _ : state) {
        const QList<TDocumentoDisponible> r = DocumentosDisponibles(tdAlbaranes, c);
        // The count holds only while no note has been invoiced, which is why this benchmark is
        // registered before the conversion.
        if (r.size() != kClientes * kNotasPorCliente)
            state.SkipWithError("not every note listed");
        benchmark::DoNotOptimize(r);
    }
}

// A ten-line invoice stored as its editor stores it.
int gFactura = 0;
// Google Benchmark may call this function several times while it looks for an iteration count, so
// the number comes from gFactura, which is not reset, and no invoice number repeats within a run.
// Building the rows and opening the header table are timed too.
void BM_GuardarFactura10Lineas(benchmark::State &state)
{
    for (auto _ : state) {
        TFilasTexto filas;
        for (int i = 0; i < 10; ++i)
            filas.append({QString(), Articulo(gFactura * 37 + i * 911), QStringLiteral("Artículo"),
                          QStringLiteral("2"), QStringLiteral("12,5"), QStringLiteral("0"),
                          QStringLiteral("21")});
        // Ten lines of 2 x 12.5 make 250, and 21 % VAT brings it to 302.5: the first row carries
        // it as a negative amount and two instalments of 151.25, 30 and 60 days after 2 January,
        // cancel it.
        const TFilasPlazos plazos{{QStringLiteral("1"), QStringLiteral("02/01/2026"),
                                   QStringLiteral("Importe"), QStringLiteral("-302,5")},
                                  {QString(), QStringLiteral("01/02/2026"),
                                   QStringLiteral("Plazo 1"), QStringLiteral("151,25")},
                                  {QString(), QStringLiteral("03/03/2026"),
                                   QStringLiteral("Plazo 2"), QStringLiteral("151,25")}};
        TEdTable cab;
        cab.setDatabaseName(DirDatos);
        cab.setTableName(TablaCabecera(tdIngresos));
        cab.setIndexName(QStringLiteral("NUMERO"));
        cab.open();
        FiltrarSerie(cab, QStringLiteral("   "));
        db::Table lineas, tplazos;
        // Opened before the header is appended and confirmed after the instalments, so that it
        // spans the header, the lines and the instalments.
        TGrabacionDocumento grabacion(cab);
        cab.append();
        const QString numero = QStringLiteral("   27%1").arg(++gFactura, 5, 10, QLatin1Char('0'));
        cab.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        cab.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 1, 2));
        cab.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        cab.post();
        GuardarLineasDocumento(lineas, filas, true, QDate(2026, 1, 2), numero, QString(), u'F',
                               true, true, false);
        GuardarPlazosDocumento(tplazos, plazos, true, numero, QString(), u'F');
        grabacion.Confirmar();
    }
}

// One customer's five notes into one invoice.
int gCliente = 0;
void BM_FacturarAlbaranesDeUnCliente(benchmark::State &state)
{
    for (auto _ : state) {
        // A customer can be invoiced only once, so the run stops with an error when all 400 are
        // used.
        if (gCliente >= kClientes) {
            state.SkipWithError("every customer invoiced");
            break;
        }
        QList<TFilaConversion> filas;
        // With gCliente = 399 the numbers go from 00400 to 02000, the last note generated.
        for (int k = 0; k < kNotasPorCliente; ++k)
            filas.append({QStringLiteral("   26%1").arg(gCliente + k * kClientes + 1, 5, 10,
                                                        QLatin1Char('0')),
                          Cliente(gCliente)});
        // Advanced before converting, so a customer whose conversion fails is not tried again.
        ++gCliente;
        TConversion cv;
        cv.TipoOrigen = tdAlbaranes;
        cv.TipoDestino = tdIngresos;
        cv.Serie = QStringLiteral("   ");
        cv.Fecha = QDate(2026, 3, 1);
        const TResultadoConversion r = ConvertirDocumentos(cv, filas);
        if (r.Destinos.size() != 1 || r.Convertidos.size() != kNotasPorCliente)
            state.SkipWithError("the customer's notes were not invoiced");
    }
}

BENCHMARK(BM_BuscarAlbaranesDelMes)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_GuardarFactura10Lineas)->Unit(benchmark::kMillisecond)->MinTime(1);
// The iterations are fixed because each one spends a customer: 200 of the 400 go in one pass,
// which leaves enough for one repetition more.
BENCHMARK(BM_FacturarAlbaranesDeUnCliente)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    gTamano = bench.tamano();
    GenerarAlbaranes();
    bench.run([&](const benchreport::RatioReporter &informe) {
        const double buscar = informe.seconds("BM_BuscarAlbaranesDelMes");
        if (buscar > 0)
            std::printf("  Buscar over 2,000 notes of a month: %.1f ms (wanted under 200 ms)\n",
                        buscar * 1000);
        const double destino = informe.seconds("BM_FacturarAlbaranesDeUnCliente");
        const double guardar = informe.seconds("BM_GuardarFactura10Lineas");
        // Both times must be above zero, which also protects the division. For example, 30 ms per
        // destination and 20 ms per store print 30 / 40 = 0.75.
        if (destino > 0 && guardar > 0)
            std::printf(
                "  one destination / two ten-line invoice stores: %.2f (wanted at most 1)\n",
                destino / (2 * guardar));
    });
    return 0;
}
