/*
 * Checks how a report is laid out, printed and previewed, using the shared listing and a print
 * output that catches its jobs. The report tests print page ranges, make a record's fetch fail and
 * watch the preview print flag through the before-print handler; another puts a callback in place
 * of the preview window. The PageView tests show real widgets, so they call AplicacionDeWidgets()
 * before making a view. The view reads page vectors that the test owns, which must outlive their
 * use.
 */
#include "platform/report/pageview.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include "listado_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStyle>

#include <stdexcept>

using rprueba::ListadoPrueba;
using rprueba::Registros;
using rprueba::Textos;
using rprueba::Trabajos;

TEST(Report, PrintSendsOnlyThePagesOfTheRangeAfterLayingTheReportOutAgain)
{
    struct Caso {
        int primera, ultima;
        QStringList textos; // empty: nothing printed
        const char *por;
    };
    // Limits count from 1 and are inclusive; 0, 0 sets none. For 6 to 9 of seven pages the upper
    // limit is cut to 7, leaving records 6 and 7.
    const Caso casos[] = {
        {0, 0, Registros({1, 2, 3, 4, 5, 6, 7}), "the whole report"},
        {4, 4, Registros({4}), "one page"},
        {3, 7, Registros({3, 4, 5, 6, 7}), "up to the last"},
        {6, 9, Registros({6, 7}), "a range past the last page stops at the last"},
        {8, 9, {}, "a range wholly past the last page prints nothing"},
        {5, 3, {}, "a reversed range prints nothing"},
    };
    for (const Caso &c : casos) {
        // The constructor already lays the listing out once, so a fresh one per case makes the
        // count after print() exactly 2.
        ListadoPrueba l(7);
        Trabajos t;
        l.r.printer.firstPage = c.primera;
        l.r.printer.lastPage = c.ultima;
        QString error;
        const int trabajo = l.r.print(&error);
        EXPECT_EQ(l.preparaciones, 2) << "laid out again to print: " << c.por;
        if (c.textos.isEmpty()) {
            EXPECT_EQ(trabajo, 0) << c.por;
            EXPECT_EQ(error, QStringLiteral("No hay ninguna página que imprimir.")) << c.por;
            EXPECT_TRUE(t.paginas.empty()) << c.por;
            continue;
        }
        EXPECT_GT(trabajo, 0) << c.por;
        ASSERT_EQ(t.paginas.size(), 1) << c.por;
        EXPECT_EQ(t.paginas[0], c.textos) << c.por;
        EXPECT_EQ(l.r.pages().size(), 7u) << "the report keeps all its pages: " << c.por;
    }
}

TEST(Report, APrepareThatFailsKeepsThePagesOfTheLastCompleteRun)
{
    ListadoPrueba l(3);
    ASSERT_EQ(l.r.pages().size(), 3u);
    // Record 1 is fetched and record 2 throws, so a run is half made when the exception leaves;
    // pages() must still give the three earlier pages.
    l.fallo = 2;
    EXPECT_THROW(l.r.prepare(), std::runtime_error);
    EXPECT_EQ(Textos(l.r.pages()), Registros({1, 2, 3}));
    EXPECT_TRUE(l.r.finished());
}

TEST(PreviewPrinting, TheFlagIsUpOnlyWhileTheGuardLivesAlsoWhenAFailurePassesThrough)
{
    EXPECT_FALSE(report::previewPrinting());
    ListadoPrueba l(2);
    Trabajos t;
    {
        // The listing was laid out before this guard existed, which noted false; print() lays it
        // out again under the guard and notes true.
        report::PreviewPrinting bandera;
        l.r.print();
    }
    EXPECT_EQ(l.bandera, (QList<bool>{false, true})) << "the report's handler sees the flag raised";
    EXPECT_FALSE(report::previewPrinting());
    l.fallo = 1;
    try {
        // Unwinding destroys this guard before the catch body runs, so the flag can be checked as
        // lowered there.
        report::PreviewPrinting bandera;
        l.r.print();
        ADD_FAILURE() << "the handler's failure passes on";
    } catch (const std::runtime_error &) {
        EXPECT_FALSE(report::previewPrinting());
    }
}

TEST(preview, RunsTheInstalledWindowAndReturnsWhenItCloses)
{
    ListadoPrueba l(2);
    // The installed window is shared by the whole process, so the previous one is kept here and
    // put back at the end.
    const report::PreviewWindow anterior = report::setPreviewWindow({});
    EXPECT_FALSE(report::preview(l.r)) << "no window: nothing shown";
    int vistas = 0;
    report::setPreviewWindow([&](report::Report &r) {
        ++vistas;
        EXPECT_EQ(&r, &l.r);
    });
    EXPECT_TRUE(report::preview(l.r));
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(l.r.pages().size(), 2u) << "the report outlives its preview";
    report::setPreviewWindow(anterior);
}

TEST(PageView, PagesAreClampedAndZoomFitsTheWholePageOrItsWidth)
{
    AplicacionDeWidgets();
    ListadoPrueba l(3);
    report::PageView vista;
    vista.resize(600, 400);
    vista.show();
    vista.setPages(&l.r.pages());
    EXPECT_EQ(vista.pageCount(), 3);
    EXPECT_EQ(vista.pageNumber(), 1);
    vista.setPageNumber(9);
    EXPECT_EQ(vista.pageNumber(), 3);
    vista.setPageNumber(0);
    EXPECT_EQ(vista.pageNumber(), 1);

    vista.zoomToFit();
    const QSize entera = vista.pageSize(vista.zoom());
    EXPECT_LE(entera.height(), vista.viewport()->height());
    EXPECT_LE(entera.width(), vista.viewport()->width());
    EXPECT_EQ(vista.verticalScrollBar()->maximum(), 0);

    vista.zoomToWidth();
    EXPECT_GT(vista.zoom(), 0);
    EXPECT_LE(vista.pageSize(vista.zoom()).width(), vista.viewport()->width());
    EXPECT_GT(vista.verticalScrollBar()->maximum(), 0) << "a portrait page is taller than wide";
    const int ancho = vista.zoom();
    vista.resize(900, 400);
    EXPECT_GT(vista.zoom(), ancho) << "a resize fits the width again";

    vista.setZoom(100);
    EXPECT_EQ(vista.fit(), report::PageView::Fit::None);
    vista.resize(600, 400);
    EXPECT_EQ(vista.zoom(), 100);

    // Page 3 is chosen before the listing shrinks to two. The view still points to the report's
    // pages, and refresh() brings the number down to 2.
    l.registros = 2;
    vista.setPageNumber(3);
    l.r.prepare();
    vista.refresh();
    EXPECT_EQ(vista.pageNumber(), 2) << "a page that no longer exists gives way to the last";
}

TEST(PageView, APageIsShownAtItsSizeScaledByTheResolutionItWasRecordedFor)
{
    AplicacionDeWidgets();
    struct Caso {
        double ppp;
        double factor;
        const char *por;
    };
    const Caso casos[] = {
        {96, 1, "the reference resolution"},
        {96.5, 1, "within one dot of 96: as 96"},
        {120, 1.25, "recorded for 120: a quarter larger"},
        {72, 0.75, "recorded for 72: a quarter smaller"},
    };
    report::PageView vista;
    vista.setRealSizeResolution(4); // the real size: 4 pixels a millimetre
    for (const Caso &c : casos) {
        const std::vector<report::Page> paginas{report::Page{QSizeF(210, 297), {}, c.ppp}};
        vista.setPages(&paginas);
        vista.setZoom(100);
        // At 4 pixels a millimetre, 210 x 297 gives 840 x 1188. Recorded for 120, the factor 120 /
        // 96 makes it 1050 x 1485, and at zoom 50 the height of 742.5 rounds to 743.
        EXPECT_EQ(vista.shownPageSize(), QSize(qRound(840 * c.factor), qRound(1188 * c.factor)))
            << c.por;
        EXPECT_EQ(vista.pageSize(50), QSize(qRound(420 * c.factor), qRound(594 * c.factor)))
            << c.por;
        // The vector dies with this iteration while the view lives on, so the view lets go of it
        // first.
        vista.setPages(nullptr);
    }
}

TEST(PageView, WithoutMarginTheFittingModesFillTheViewExactly)
{
    AplicacionDeWidgets();
    const std::vector<report::Page> paginas{report::Page{QSizeF(210, 297), {}, 96},
                                            report::Page{QSizeF(297, 210), {}, 96}};
    report::PageView vista;
    vista.setMargin(0);
    vista.resize(500, 400);
    vista.show();
    vista.setPages(&paginas);
    vista.zoomToFit();
    EXPECT_EQ(vista.shownPageSize().height(), 400) << "a portrait page as high as the view";
    EXPECT_EQ(vista.verticalScrollBar()->maximum(), 0);
    vista.zoomToWidth();
    // A portrait page 500 wide would be about 707 high, over the 400 of the view, so a vertical
    // bar takes its extent from the width. The landscape page needs only about 354 and gets no
    // bar.
    const int barra = vista.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &vista);
    EXPECT_EQ(vista.shownPageSize().width(), 500 - barra)
        << "as wide as the view beside the scroll bar it needs";
    EXPECT_EQ(vista.horizontalScrollBar()->maximum(), 0);
    vista.setPageNumber(2);
    EXPECT_EQ(vista.shownPageSize().width(), 500) << "a landscape page fits the width whole";
    EXPECT_EQ(vista.verticalScrollBar()->maximum(), 0);
}
