#include "platform/report/pageview.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include <stdexcept>

namespace {

void AsegurarAplicacion()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nombre[] = "test_platform_report";
    static char *argv[] = {nombre, nullptr};
    new QApplication(argc, argv); // widgets too: the page view is tested here
}

// Prints the number of its record; one record per page.
class Numero : public report::Control {
public:
    int *registro = nullptr;
    void print(report::Page &page, QPointF origin, const report::PrintContext &) override
    {
        report::TextItem t;
        t.rect = geometry.translated(origin);
        t.lines = {QString::number(*registro)};
        page.items.push_back(t);
    }
};

// A report of `registros` pages, one record on each; `fallo` (from 1) throws at that record.
struct Listado {
    report::Report r;
    int registro = 0;
    int registros = 0;
    int fallo = 0;
    int preparaciones = 0;
    bool banderaAlPreparar = false;

    explicit Listado(int paginas) : registros(paginas)
    {
        r.detail = std::make_unique<report::Band>();
        r.detail->height = 290;
        r.detail->add<Numero>()->registro = &registro;
        r.detail->controls.back()->geometry = QRectF(10, 10, 50, 10);
        r.beforePrint = [this] {
            registro = 0;
            ++preparaciones;
            banderaAlPreparar = report::previewPrinting();
        };
        r.needData = [this] {
            ++registro;
            if (registro == fallo)
                throw std::runtime_error("fallo de datos");
            return registro <= registros;
        };
    }
};

QStringList Textos(const std::vector<report::Page> &paginas)
{
    QStringList textos;
    for (const report::Page &p : paginas)
        for (const auto &item : p.items)
            textos += std::get<report::TextItem>(item).lines.join(u' ');
    return textos;
}

// Catches the jobs Report::print sends while it lives.
struct Trabajos {
    std::vector<std::vector<report::Page>> enviados;
    std::vector<report::PrintSettings> ajustes;
    QString rechazo; // a job refused with this reason when not empty
    report::PrintOutput anterior;
    Trabajos()
    {
        anterior = report::setPrintOutput([this](const std::vector<report::Page> &p,
                                                 const report::PrintSettings &s, QString *error) {
            if (!rechazo.isEmpty()) {
                *error = rechazo;
                return 0;
            }
            enviados.push_back(p);
            ajustes.push_back(s);
            return int(enviados.size());
        });
    }
    ~Trabajos() { report::setPrintOutput(std::move(anterior)); }
};

} // namespace

TEST(Report, PrintSendsOnlyThePagesOfTheRangeAfterLayingTheReportOutAgain)
{
    struct Caso {
        int primera, ultima;
        QStringList textos; // empty: nothing printed
        const char *por;
    };
    const Caso casos[] = {
        {0, 0, {"1", "2", "3", "4", "5", "6", "7"}, "the whole report"},
        {4, 4, {"4"}, "one page"},
        {3, 7, {"3", "4", "5", "6", "7"}, "up to the last"},
        {6, 9, {"6", "7"}, "a range past the last page stops at the last"},
        {8, 9, {}, "a range wholly past the last page prints nothing"},
        {5, 3, {}, "a reversed range prints nothing"},
    };
    for (const Caso &c : casos) {
        Listado l(7);
        Trabajos t;
        l.r.printer.firstPage = c.primera;
        l.r.printer.lastPage = c.ultima;
        QString error;
        const int trabajo = l.r.print(&error);
        EXPECT_EQ(l.preparaciones, 1) << c.por;
        if (c.textos.isEmpty()) {
            EXPECT_EQ(trabajo, 0) << c.por;
            EXPECT_EQ(error, QStringLiteral("No hay ninguna página que imprimir.")) << c.por;
            EXPECT_TRUE(t.enviados.empty()) << c.por;
            continue;
        }
        EXPECT_GT(trabajo, 0) << c.por;
        ASSERT_EQ(t.enviados.size(), 1u) << c.por;
        EXPECT_EQ(Textos(t.enviados[0]), c.textos) << c.por;
        EXPECT_EQ(l.r.pages().size(), 7u) << "the report keeps all its pages: " << c.por;
    }
}

TEST(Report, APrepareThatFailsKeepsThePagesOfTheLastCompleteRun)
{
    Listado l(3);
    l.r.prepare();
    ASSERT_EQ(l.r.pages().size(), 3u);
    l.fallo = 2;
    EXPECT_THROW(l.r.prepare(), std::runtime_error);
    EXPECT_EQ(Textos(l.r.pages()), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(l.r.finished());
}

TEST(PreviewPrinting, TheFlagIsUpOnlyWhileTheGuardLivesAlsoWhenAFailurePassesThrough)
{
    EXPECT_FALSE(report::previewPrinting());
    Listado l(2);
    Trabajos t;
    {
        report::PreviewPrinting bandera;
        l.r.print();
    }
    EXPECT_TRUE(l.banderaAlPreparar) << "the report's handler sees the flag raised";
    EXPECT_FALSE(report::previewPrinting());
    l.fallo = 1;
    try {
        report::PreviewPrinting bandera;
        l.r.print();
        ADD_FAILURE() << "the handler's failure passes on";
    } catch (const std::runtime_error &) {
        EXPECT_FALSE(report::previewPrinting());
    }
}

TEST(preview, RunsTheInstalledWindowAndReturnsWhenItCloses)
{
    Listado l(2);
    l.r.prepare();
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
    AsegurarAplicacion();
    Listado l(3);
    l.r.prepare();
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

    l.registros = 2;
    vista.setPageNumber(3);
    l.r.prepare();
    vista.refresh();
    EXPECT_EQ(vista.pageNumber(), 2) << "a page that no longer exists gives way to the last";
}
