/*
 * Prints the tests' sales listing through a real CUPS server and examines the PDF that comes out,
 * as text and as an image. The first test prints directly and checks the pages, the rows, the
 * total and the two inks of the conditions; the second prints from inside the modal preview. Both
 * name the printer in the station's settings before running the listing, and both are skipped
 * where no server can be started.
 */
#include "output/listado.h"
#include "output/qrstandardpreview.h"
#include "platform/report/preview.h"

#include <QLabel>
#include <QToolButton>

#include "core/estado.h"
#include "cups_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/output/listado_prueba.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using lprueba::Principal;
using lprueba::TLVentas;

namespace {

// Page n of a job's PDF as an image of 100 dots per inch (pdftoppm); null when it cannot.
QImage PaginaImpresa(const ServidorCups &servidor, int trabajo, int n)
{
    // The folder and its files go when the function returns; the image has been read into memory
    // by then.
    QTemporaryDir carpeta;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QString::number(n),
             QStringLiteral("-l"), QString::number(n), QStringLiteral("-png"),
             servidor.Documento(trabajo), carpeta.filePath(QStringLiteral("p"))});
    // Also false when pdftoppm cannot be started, so a missing program gives a null image too.
    if (!p.waitForFinished(60000))
        return {};
    // Looked up by pattern because pdftoppm adds the page number to the prefix, with a width that
    // depends on the document.
    const QStringList png = QDir(carpeta.path()).entryList({QStringLiteral("*.png")});
    return png.isEmpty() ? QImage() : QImage(carpeta.filePath(png.first()));
}

struct Tintas {
    int negro = 0;
    int gris = 0;
};

// The dark and the grey dots inside a rectangle in millimetres of a 100 dpi page.
Tintas Contar(const QImage &pagina, QRectF mm)
{
    Tintas t;
    // Dots per millimetre, about 3.94: a height of 5 mm gives 19 whole dots.
    const double k = 100 / 25.4;
    const QRect r(int(mm.left() * k), int(mm.top() * k), int(mm.width() * k), int(mm.height() * k));
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = pagina.pixelColor(x, y);
            const int v = qGray(c.rgb());
            // Near-equal red and blue pass for neutral. Dots between the two ranges, such as a
            // level of 0x50, count as neither ink.
            const bool neutro = std::abs(c.red() - c.blue()) < 12;
            if (v < 0x40)
                ++t.negro;
            else if (neutro && v >= 0x70 && v <= 0xA0)
                ++t.gris;
        }
    return t;
}

} // namespace

// The tests' listing over three pages to a CUPS queue of the virtual PDF printer: the title block
// on every page, every row once, the totals, and the highlighted conditions black on grey.
TEST(TListadoCups, AListingOfThreePagesPrintsItsTitleBlockOnEveryPageAndEveryRowOnce)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    // Two queues, so that the empty one below proves the job went to the printer named in the
    // settings.
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Oficina"), true));
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados")));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    ImpresoraColor = 1;
    ImpresoraCalidad = 2;
    ImpresoraBandeja = 1;
    Principal principal;
    TLVentas l(lprueba::FilasNumeradas(130));
    l.now = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
    ASSERT_TRUE(l.Ejecutar(false));
    EXPECT_EQ(l.finales, 1);
    ASSERT_EQ(l.pages().size(), 3u);

    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    EXPECT_EQ(trabajos[0].titulo, l.title);
    EXPECT_TRUE(servidor.Trabajos(QStringLiteral("Oficina"), 0).isEmpty());
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    // A form feed ends each page of the text; the empty piece after the last one is skipped.
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 3);
    double total = 0;
    for (int p = 0; p < 3; ++p) {
        for (const QString &esperado :
             {QStringLiteral("Página %1").arg(p + 1), QStringLiteral("Fecha: 14/02/2026"),
              QStringLiteral("Comercial Ñandú & Hijos"), QStringLiteral("(Euros)"),
              QStringLiteral("(Taller de reparación)")})
            EXPECT_TRUE(paginas[p].contains(esperado))
                << esperado.toStdString() << " on page " << p + 1;
    }
    for (int i = 1; i <= 130; ++i) {
        // The four digits keep the search exact: an unpadded "Cliente 1" would also be found in
        // "Cliente 10".
        EXPECT_EQ(texto.count(QStringLiteral("Cliente %1").arg(i, 4, 10, QLatin1Char('0'))), 1)
            << i;
        // Ends at 8515 + 85.15 = 8600.15, which the last page must show as "Total: 8600,15".
        total += i + i / 100.0;
    }
    EXPECT_TRUE(paginas[2].contains(QStringLiteral("Total: ") + lprueba::Importe(total)));

    // The conditions: "Desde el " grey, "01/01/2026" black.
    const QImage primera = PaginaImpresa(servidor, trabajos[0].id, 1);
    ASSERT_FALSE(primera.isNull());
    // The widths measured with this font place the two rectangles, so it has to match the font the
    // conditions print in.
    const QFont f(QStringLiteral("Arial"), 12);
    QFont cursiva(f);
    cursiva.setItalic(true);
    const double x0 = l.setup.margins.left();
    const double y0 = l.setup.margins.top() + l.Parametros->geometry.top();
    const double ancho1 = report::textWidth(cursiva, QStringLiteral("Desde el "));
    const double ancho2 = report::textWidth(cursiva, QStringLiteral("01/01/2026"));
    // The 1 mm taken off here and the 0.5 mm skipped below keep the edge letters of one ink out of
    // the other's count.
    const Tintas grises = Contar(primera, QRectF(x0, y0, ancho1 - 1, 5));
    const Tintas negras = Contar(primera, QRectF(x0 + ancho1 + 0.5, y0, ancho2 - 1, 5));
    EXPECT_GT(grises.gris, 40);
    EXPECT_EQ(grises.negro, 0) << "the grey words hold no black";
    EXPECT_GT(negras.negro, 40) << "the highlight prints black";
}

// Printed again from the preview, the listing prepares its data again and goes to the station's
// printer for listings.
TEST(TListadoCups, PrintingFromThePreviewPreparesTheListingAgain)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Oficina"), true));
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados")));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    Principal principal;
    TLVentas l(lprueba::FilasNumeradas(130));
    InstalarVistaPrevia();
    bool abierta = false;
    QTimer reloj;
    reloj.setInterval(10);
    // Ejecutar(true) does not return while the modal preview is open, so this timer, running in
    // the preview's event loop, acts as the user.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto *v = qobject_cast<TQRStandardPreview *>(QApplication::activeModalWidget());
        if (!v || !v->Print->isEnabled())
            return; // not yet up, or still laying the listing out
        // Stopped before printing, so that a later tick cannot print a second time.
        reloj.stop();
        abierta = true;
        EXPECT_EQ(v->Panel0->text(), u"Página 1 de 3");
        v->TodasLasPaginasClick();
        v->reject();
    });
    reloj.start();
    ASSERT_TRUE(l.Ejecutar(true));
    // The preview window is set for the whole program; taking it out keeps it from later tests.
    report::setPreviewWindow({});
    EXPECT_TRUE(abierta);
    EXPECT_EQ(l.preparaciones, 2) << "once to run, once more for the print";
    EXPECT_EQ(l.finales, 2) << "after the print and when the preview closed";
    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    // The last row appears once only if the second preparation put the reading position back to
    // the start.
    EXPECT_EQ(servidor.TextoDocumento(trabajos[0].id).count(QStringLiteral("Cliente 0130")), 1);
}
