// A listing of a busy shop's five years of invoices (bench/documentos/tienda.h: 250,000 in the
// general series), the way the listings of the program are built: the title block on every page,
// one row per invoice read from the table's cursor, shaded rows and running totals. Measured: the
// first page shown in the preview window (the rest is laid out from its event loop; the target is
// under 200 ms), the whole listing laid out, its HTML page built and saved, and its pages written
// to PDF, each with the process's peak memory over it (the table's records are read one at a time
// and never held).
//
//   bench_listadodocumentos [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include "output/listado.h"
#include "output/paginahtml.h"
#include "output/qrstandardpreview.h"

#include "core/estado.h"
#include "core/seriesdocumentos.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/report/preview.h"
#include "platform/report/print.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Set in main before the benchmarks run: the shop's size gives the expected row count, and the
// folder takes the files they write.
TTamanoTienda gTamano;
QString gTemporal;

// Two decimals with a comma and no thousands separator: 1234.5 gives "1234,50".
QString Importe(double v) { return QString::number(v, 'f', 2).replace(u'.', u','); }

// Every invoice of the header table in number order: number, date, customer, base and total.
class TLFacturas : public TListadoAct {
public:
    // The cursor stands on the invoice being output; the labels, the HTML row and the totals read
    // their fields from it, so it may move only between rows.
    db::Table tabla;
    TQRLabel *Numero, *Fecha, *Cliente, *Base, *Total, *SumaL;
    // Calls to needData since Preparar: zero means the first row has not been delivered yet.
    int fila = 0;

    TLFacturas()
    {
        title = QStringLiteral("Facturas de ingresos");
        AsignarParametros(QStringLiteral("Desde el \\01/01/2021\\ hasta el \\31/12/2025\\"));
        tabla.open(DirDatos, FicheroDocumento(0), QStringLiteral("NUMERO"));
        // Adds a label in 9 point Arial to a band. The column rectangles are shared by the
        // headings and the detail labels, which keeps them lined up.
        auto etiqueta = [](report::Band *b, QRectF r, int alineacion = 0) {
            TQRLabel *l = b->add<TQRLabel>();
            l->geometry = r;
            l->Font = QFont(QStringLiteral("Arial"), 9);
            l->Alineacion = alineacion;
            return l;
        };
        const char *titulos[] = {"Número", "Fecha", "Cliente", "Base", "Total"};
        const QRectF columnas[] = {{0, 0.5, 25, 4},
                                   {26, 0.5, 20, 4},
                                   {48, 0.5, 90, 4},
                                   {140, 0.5, 24, 4},
                                   {166, 0.5, 24, 4}};
        // i >= 3 turns into alignment 1 for Base and Total, the same value their detail labels
        // get.
        for (int i = 0; i < 5; ++i)
            etiqueta(ColumnHeaderBand1, columnas[i], i >= 3)->Caption =
                QString::fromUtf8(titulos[i]);
        Numero = etiqueta(DetailBand1, columnas[0]);
        Fecha = etiqueta(DetailBand1, columnas[1]);
        Cliente = etiqueta(DetailBand1, columnas[2]);
        Base = etiqueta(DetailBand1, columnas[3], 1);
        Total = etiqueta(DetailBand1, columnas[4], 1);
        SumaL = etiqueta(PageFooterBand1, QRectF(100, 1, 90, 4), 1);
        DetailBand1->height = 4.5;
        // Delivers one row per call. The first call leaves the cursor where Preparar put it, and
        // later ones advance it; advancing at once would skip the first invoice. The amounts are
        // added here, as the row is reached, so the printed and the HTML totals share the same
        // sums. At the end of the table nothing is added and HayMasDatos is told there is no row.
        needData = [this] {
            if (fila++ > 0)
                tabla.next();
            const bool hay = !tabla.eof();
            if (hay) {
                Totales[1] += tabla.fieldByName(QStringLiteral("BASE1")).asFloat();
                Totales[2] += BaseYTotal().second;
            }
            return HayMasDatos(hay);
        };
        // Copies the current row into the labels just before the band prints, so needData must
        // already have placed the cursor.
        DetailBand1->beforePrint = [this](const report::PrintContext &c) {
            Numero->Caption = tabla.fieldByName(QStringLiteral("NUMERO")).asString();
            Fecha->Caption = tabla.fieldByName(QStringLiteral("FECHA"))
                                 .asDate()
                                 .toString(QStringLiteral("dd/MM/yyyy"));
            Cliente->Caption = tabla.fieldByName(QStringLiteral("NOMBREF")).asString();
            const auto [base, total] = BaseYTotal();
            Base->Caption = Importe(base);
            Total->Caption = Importe(total);
            // Even detail numbers are grey; odd ones get an invalid QColor, which carries no
            // colour.
            DetailBand1->color = c.detailNumber % 2 ? QColor() : QColor(0xe0, 0xe0, 0xe0);
            return true;
        };
        // Shows the total accumulated up to the moment this footer prints.
        PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
            SumaL->Caption = QStringLiteral("Suma y sigue: ") + Importe(Totales[2]);
            return true;
        };
    }

    // Base and total with VAT of the current row. Multiplying by (100 + iva) already gives cents,
    // so rounding there leaves two decimals: 10.55 at 21 % is 1276.55, rounded to 1277, or 12.77.
    std::pair<double, double> BaseYTotal() const
    {
        const double base = tabla.fieldByName(QStringLiteral("BASE1")).asFloat();
        const double iva = tabla.fieldByName(QStringLiteral("IVA1")).asFloat();
        return {base, std::round(base * (100 + iva)) / 100};
    }

    // Rewinds for a new pass. fila has to return to zero together with the cursor, or the first
    // needData would step past the first invoice. Returns false when the table has no invoices.
    bool Preparar() override
    {
        TListado::Preparar();
        fila = 0;
        tabla.first();
        expectedDetails = gTamano.facturas;
        return !tabla.eof();
    }

    QString CabeceraHTML() override
    {
        return QStringLiteral("<TR><TH>Número</TH><TH>Fecha</TH><TH>Cliente</TH><TH ID=d>Base</TH>"
                              "<TH ID=d>Total</TH></TR>");
    }
    // The parity of fila chooses the shading: odd rows are plain and even ones carry ID=g. The six
    // values in the list must keep the order of the six placeholders.
    QString DetalleHTML() override
    {
        const auto [base, total] = BaseYTotal();
        return FormatoHTML(
            QStringLiteral("<TR%x><TD>%s</TD><TD>%s</TD><TD>%c</TD><TD ID=d>%s</TD><TD ID=d>%s"
                           "</TD></TR>"),
            {fila % 2 ? QString() : QStringLiteral(" ID=g"),
             tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
             tabla.fieldByName(QStringLiteral("FECHA"))
                 .asDate()
                 .toString(QStringLiteral("dd/MM/yyyy")),
             tabla.fieldByName(QStringLiteral("NOMBREF")).asString(), Importe(base),
             Importe(total)});
    }
    // The closing row spans four columns plus the amount, matching the five columns of the heading
    // and the rule above it.
    QString PieHTML() override
    {
        return FilaRayaHTML(5) + QStringLiteral("\r\n") +
               FormatoHTML(QStringLiteral("<TR><TD COLSPAN=4><B>Total</B></TD><TD ID=d><B>%s</B>"
                                          "</TD></TR>"),
                           {Importe(Totales[2])});
    }
};

// Reports the peak and its excess over antes, converted from KB to MB: a peak of 512000 with
// 204800 before gives 500 and 300. Callers reset the peak and take antes before their loop.
void Memoria(benchmark::State &estado, long antes)
{
    estado.counters["pico_MB"] = double(benchreport::peakKb()) / 1024.0;
    estado.counters["sobre_MB"] = double(benchreport::peakKb() - antes) / 1024.0;
}

// From the preview asked for to its window showing the first page.
void BM_ListadoPrimeraPaginaEnVista(benchmark::State &estado)
{
    double ms = 0;
    int paginas = 0;
    QElapsedTimer reloj;
    // Replaces the preview window with one that opens, notes the time and page count, and closes
    // at once. The lambda holds references to locals of this function, so the previous handler
    // must be put back before returning.
    const report::PreviewWindow anterior = report::setPreviewWindow([&](report::Report &r) {
        TQRStandardPreview v(r);
        v.resize(900, 700);
        v.show();
        // show() leaves painting to the event loop; handling the pending events here brings it
        // into the measured time.
        QCoreApplication::processEvents();
        // Read before the window is destroyed, so its teardown is not counted.
        ms = double(reloj.nsecsElapsed()) / 1e6;
        paginas = int(r.pages().size());
    });
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    for (auto _ : estado) {
        // Started before the listing is constructed, so opening the table counts too.
        reloj.start();
        TLFacturas l;
        l.Ejecutar(true);
        estado.SetIterationTime(ms / 1000.0);
    }
    report::setPreviewWindow(anterior);
    estado.counters["paginas_al_abrir"] = paginas;
    Memoria(estado, antes);
}
// Manual time makes the benchmark report the milliseconds taken in the preview handler instead of
// the whole loop body.
BENCHMARK(BM_ListadoPrimeraPaginaEnVista)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Filled by BM_ListadoEntero and read by BM_ListadoEnPDF, so the first must run before the second;
// their registration order provides that.
std::unique_ptr<TLFacturas> gEntero; // the listing laid out whole, for the page and the PDF

void BM_ListadoEntero(benchmark::State &estado)
{
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    for (auto _ : estado) {
        gEntero = std::make_unique<TLFacturas>();
        // Must come before prepare(), as it sets the cursor and the row count from which the
        // layout starts.
        gEntero->Preparar();
        gEntero->prepare();
    }
    estado.counters["paginas"] = double(gEntero->pages().size());
    estado.counters["filas"] = gEntero->detailCount();
    Memoria(estado, antes);
}
BENCHMARK(BM_ListadoEntero)->Unit(benchmark::kMillisecond)->Iterations(1);

// Covers opening the table, building the page's lines in memory and saving them; the file size is
// read back inside the timed loop as well.
void BM_ListadoPublicadoYGuardado(benchmark::State &estado)
{
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    qint64 bytes = 0;
    for (auto _ : estado) {
        TLFacturas l;
        QStringList lineas;
        l.Publicar(lineas);
        const QString fichero = gTemporal + QStringLiteral("/facturas.htm");
        GuardarPaginaHTML(fichero, lineas);
        bytes = QFile(fichero).size();
    }
    estado.counters["MB_pagina"] = double(bytes) / 1048576.0;
    Memoria(estado, antes);
}
BENCHMARK(BM_ListadoPublicadoYGuardado)->Unit(benchmark::kMillisecond)->Iterations(1);

// Writes pages that are already laid out, so the time is that of the PDF output alone.
void BM_ListadoEnPDF(benchmark::State &estado)
{
    benchreport::resetPeak();
    const long antes = benchreport::currentKb();
    qint64 bytes = 0;
    for (auto _ : estado) {
        QFile f(gTemporal + QStringLiteral("/facturas.pdf"));
        f.open(QIODevice::WriteOnly);
        report::writePdf(gEntero->pages(), f, gEntero->title);
        // Closing first flushes what is buffered, so the size is that of the complete file.
        f.close();
        bytes = f.size();
    }
    estado.counters["MB_pdf"] = double(bytes) / 1048576.0;
    Memoria(estado, antes);
}
BENCHMARK(BM_ListadoEnPDF)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to be set
    // earlier; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    gTamano = bench.tamano();
    gTemporal = bench.temporal();
    bench.run();
    // Destroys the listing while the application and the bench still exist; left to static
    // destruction, it would outlive both, with its table still open.
    gEntero.reset();
    return 0;
}
