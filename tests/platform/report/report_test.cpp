#include "platform/report/report.h"

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// Prints a rectangle where it lands, tagged with the detail number, and may ask for more height.
class Marca : public report::Control {
public:
    double alto = 0; // stretch: the height it needs, 0 for its geometry's
    double requiredHeight() const override { return alto > 0 ? alto : geometry.height(); }
    void print(report::Page &page, QPointF origin, const report::PrintContext &c) override
    {
        report::TextItem t;
        t.rect = geometry.translated(origin);
        t.lines = {QString::number(c.detailNumber)};
        page.items.push_back(t);
    }
};

std::unique_ptr<report::Report> Informe(double cabecera, double detalle, double pie, int registros)
{
    auto r = std::make_unique<report::Report>();
    r->setup.margins = QMarginsF(10, 10, 10, 10);
    r->pageHeader = std::make_unique<report::Band>();
    r->pageHeader->height = cabecera;
    r->detail = std::make_unique<report::Band>();
    r->detail->height = detalle;
    r->detail->add<Marca>()->geometry = QRectF(0, 0, 10, detalle);
    r->pageFooter = std::make_unique<report::Band>();
    r->pageFooter->height = pie;
    auto n = std::make_shared<int>(0);
    r->beforePrint = [n] { *n = 0; };
    r->needData = [n, registros] { return ++*n <= registros; };
    return r;
}

// The tops of the details on each page.
std::vector<std::vector<double>> Tops(const report::Report &r)
{
    std::vector<std::vector<double>> tops;
    for (const report::Page &p : r.pages()) {
        tops.emplace_back();
        for (const auto &item : p.items)
            tops.back().push_back(std::get<report::TextItem>(item).rect.top());
    }
    return tops;
}

TEST(Report, DetailsFillEachPageBetweenHeaderAndFooter)
{
    auto r = Informe(20, 50, 30, 7); // room 297 − 20 − 20 − 30 = 227: 4 details of 50
    r->prepare();
    const auto tops = Tops(*r);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0], (std::vector<double>{30, 80, 130, 180}));
    EXPECT_EQ(tops[1], (std::vector<double>{30, 80, 130}));
    EXPECT_EQ(r->detailCount(), 7);
}

TEST(Report, ADetailTallerThanThePageIsPrintedAloneAndNeverLoops)
{
    auto r = Informe(20, 400, 30, 3);
    r->prepare();
    EXPECT_EQ(r->pages().size(), 3u);
}

TEST(Report, AStretchedDetailTakesTheRoomItNeeds)
{
    auto r = Informe(0, 10, 0, 3);
    static_cast<Marca *>(r->detail->controls[0].get())->alto = 25;
    r->prepare();
    EXPECT_EQ(Tops(*r)[0], (std::vector<double>{10, 35, 60}));
}

TEST(Report, AnEndlessPageIsAsLongAsWhatWasPrinted)
{
    auto r = Informe(20, 6, 15, 50);
    r->setup.endless = true;
    r->prepare();
    ASSERT_EQ(r->pages().size(), 1u);
    EXPECT_DOUBLE_EQ(r->pages()[0].size.height(), 10 + 20 + 50 * 6 + 15 + 10 + 1);
}

TEST(Report, WithoutRecordsThePageStillHasItsHeaderAndFooter)
{
    auto r = Informe(20, 6, 15, 0);
    int pies = 0;
    r->pageFooter->beforePrint = [&](const report::PrintContext &) { return ++pies, true; };
    r->prepare();
    EXPECT_EQ(r->pages().size(), 1u);
    EXPECT_EQ(pies, 1);
    EXPECT_EQ(r->detailCount(), 0);
}

TEST(Report, LabelsRunAcrossThenDownAfterTheSkippedPositions)
{
    auto r = Informe(0, 37.125, 0, 5);
    r->pageHeader.reset();
    r->pageFooter.reset();
    r->setup.margins = {};
    r->setup.columns = 3;
    r->skipPositions = 4;
    r->prepare();
    ASSERT_EQ(r->pages().size(), 1u);
    std::vector<QPointF> en;
    for (const auto &item : r->pages()[0].items)
        en.push_back(std::get<report::TextItem>(item).rect.topLeft());
    const double c = 70, f = 37.125;
    EXPECT_EQ(en,
              (std::vector<QPointF>{{c, f}, {2 * c, f}, {0, 2 * f}, {c, 2 * f}, {2 * c, 2 * f}}));
}

TEST(wrapText, BreaksAtBlanksAndInsideAWordOnlyWhenItMust)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char nombre[] = "test";
        static char *argv[] = {nombre, nullptr};
        new QApplication(argc, argv); // widgets too: the page view is tested here
    }
    const QFont f(QStringLiteral("Liberation Mono"), 10);
    const double ancho = report::textWidth(f, QStringLiteral("aaaa")) + 0.01;
    struct Caso {
        const char *texto;
        QStringList lineas;
    };
    const Caso casos[] = {
        {"aa bb cc", {"aa", "bb", "cc"}},
        {"a b c", {"a b", "c"}},
        {"aaaaaaaaa", {"aaaa", "aaaa", "a"}},
        {"aa\r\nbb", {"aa", "bb"}},
        {"", {""}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(report::wrapText(f, QString::fromUtf8(c.texto), ancho), c.lineas) << c.texto;
}

} // namespace
