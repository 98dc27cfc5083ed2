/*
 * Checks where the report engine puts things: how details fill pages between header, footer and
 * margins, and how stretching, endless paper, labels, column headers, sub-details, hooks and runs
 * in slices change that. Informe() builds a report whose data handler counts up to a number of
 * records; a test adjusts it, lays it out and often compares the positions read back from the
 * recorded items through Tops() or Rotulos(). Sizes are in millimetres, on a page 210 wide and 297
 * high unless the paper is endless. A separate test covers wrapText.
 */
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

// Builds a report with 10 mm margins and the given band heights. Marca goes into the detail alone,
// so header and footer take room without leaving items, and the tops read back are those of the
// details.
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
    // Shared because both handlers outlive this function and must see one counter; beforePrint
    // zeroes it so that a second run starts from the first record.
    auto n = std::make_shared<int>(0);
    r->beforePrint = [n] { *n = 0; };
    // Needs one call more than there are records: with 3, the fourth call makes the counter 4 and
    // ends the data.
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
    // The first top is margin 10 plus header 20. Details must end by 297 − 10 − 30 = 257: the
    // fourth ends at 230 and a fifth would reach 280.
    EXPECT_EQ(tops[0], (std::vector<double>{30, 80, 130, 180}));
    EXPECT_EQ(tops[1], (std::vector<double>{30, 80, 130}));
    EXPECT_EQ(r->detailCount(), 7);
}

TEST(Report, ADetailTallerThanThePageIsPrintedAloneAndNeverLoops)
{
    // 400 exceeds the 227 of room, so no page can hold the detail whole; each of the three still
    // gets a page instead of being put off for ever.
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
    // Top margin, header, fifty details, footer and bottom margin, with 1 mm over: 356 in all.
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
    // Three columns of 70 mm and eight rows of 37.125 fill the sheet exactly once margins and
    // outer bands are gone. Skipping 4 uses up the first row and the first label of the second, so
    // printing starts at the second column of the second row.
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
    // Measuring text needs a QApplication. Its argc and argv must stay valid as long as it lives,
    // hence the statics.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char nombre[] = "test";
        static char *argv[] = {nombre, nullptr};
        new QApplication(argc, argv); // widgets too: the page view is tested here
    }
    const QFont f(QStringLiteral("Liberation Mono"), 10);
    // Room for four monospaced characters, with a hair more against rounding: "a b" fits with
    // three, "aa bb" needs five and breaks.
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

TEST(Report, AColumnHeaderPrintsUnderThePageHeaderOnEveryPageAndTakesItsRoom)
{
    auto r = Informe(20, 50, 30, 7);
    r->columnHeader = std::make_unique<report::Band>();
    r->columnHeader->height = 27; // room 227 − 27 = 200: 4 details of 50
    r->columnHeader->add<Marca>()->geometry = QRectF(0, 0, 10, 27);
    r->prepare();
    const auto tops = Tops(*r);
    ASSERT_EQ(tops.size(), 2u);
    // The 30 is the column header's own mark. Details start at 57 and the fourth ends at 257,
    // right on the limit, which still fits.
    EXPECT_EQ(tops[0], (std::vector<double>{30, 57, 107, 157, 207}));
    EXPECT_EQ(tops[1], (std::vector<double>{30, 57, 107, 157}));
    EXPECT_EQ(r->rowsPerPage(), 4);

    r->columnHeader->enabled = false; // takes no room and prints nothing
    r->prepare();
    EXPECT_EQ(Tops(*r)[0], (std::vector<double>{30, 80, 130, 180}));
}

TEST(Report, PageHooksRunAroundEveryPageAndAfterRunOnceAfterAPrint)
{
    auto r = Informe(20, 50, 30, 7);
    QStringList sucesos;
    r->onStartPage = [&] { sucesos += QStringLiteral("inicio"); };
    r->onEndPage = [&] { sucesos += QStringLiteral("fin"); };
    r->pageFooter->afterPrint = [&](const report::PrintContext &c) {
        sucesos += QStringLiteral("pie %1").arg(c.pageNumber);
    };
    r->afterRun = [&] { sucesos += QStringLiteral("terminado"); };
    r->prepare();
    EXPECT_EQ(sucesos, (QStringList{"inicio", "fin", "pie 1", "inicio", "fin", "pie 2"}))
        << "prepare alone runs no after-run";
    sucesos.clear();
    const report::PrintOutput anterior =
        report::setPrintOutput([](const std::vector<report::Page> &, const report::PrintSettings &,
                                  QString *) { return 7; });
    EXPECT_EQ(r->print(), 7);
    report::setPrintOutput(anterior);
    EXPECT_EQ(sucesos.last(), u"terminado");
    EXPECT_EQ(sucesos.count(QStringLiteral("terminado")), 1);
}

TEST(Report, AColouredBandIsFilledBehindItsControls)
{
    auto r = Informe(20, 50, 30, 2);
    int n = 0;
    r->detail->beforePrint = [&](const report::PrintContext &c) {
        // The colour stays on the band between details, so the first detail must set an invalid
        // colour to be left unfilled.
        r->detail->color = c.detailNumber == 2 ? QColor(0xe0, 0xe0, 0xe0) : QColor();
        ++n;
        return true;
    };
    r->prepare();
    const auto &items = r->pages()[0].items;
    ASSERT_EQ(items.size(), 3u) << "one shade, two details";
    const auto *sombra = std::get_if<report::ShapeItem>(&items[1]);
    ASSERT_NE(sombra, nullptr) << "the shade comes before the second detail's controls";
    EXPECT_EQ(sombra->rect, QRectF(10, 80, 190, 50));
    EXPECT_EQ(sombra->brush, QColor(0xe0, 0xe0, 0xe0));
    EXPECT_EQ(sombra->penWidth, 0);
}

TEST(Report, TheDataCallbackSeesTheRoomLeftAndMayAskForANewPage)
{
    auto r = Informe(20, 50, 30, 6);
    std::vector<double> espacio;
    auto n = std::make_shared<int>(0);
    r->beforePrint = [n] { *n = 0; };
    r->needData = [&, n] {
        espacio.push_back(r->roomLeft());
        // The counter is 1 when the second detail is asked for. With a single column newColumn()
        // goes on to a new page, so the pages hold 1, 4 and 1 details.
        if (*n == 1)
            r->newColumn(); // the second detail starts a page
        return ++*n <= 6;
    };
    r->prepare();
    ASSERT_GE(espacio.size(), 3u);
    EXPECT_DOUBLE_EQ(espacio[0], 227);
    EXPECT_DOUBLE_EQ(espacio[1], 177);
    const auto tops = Tops(*r);
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0], (std::vector<double>{30}));
    EXPECT_EQ(tops[1], (std::vector<double>{30, 80, 130, 180}));
    EXPECT_EQ(tops[2], (std::vector<double>{30}));
    EXPECT_EQ(r->roomLeft(), 0) << "outside a run";
}

TEST(Report, ARunLaidOutInSlicesGivesThePagesOfAWholeRunAndItsProgress)
{
    auto entero = Informe(20, 50, 30, 23);
    entero->prepare();
    auto r = Informe(20, 50, 30, 23);
    // progress() is a percentage of this: after 5 of 23 details it is 21, the fraction dropped.
    r->expectedDetails = 23;
    r->startPrepare();
    EXPECT_FALSE(r->finished());
    EXPECT_EQ(r->pages().size(), 1u) << "the first page started at once";
    EXPECT_EQ(r->progress(), 0);
    EXPECT_FALSE(r->prepareSome(5));
    EXPECT_EQ(r->pages().size(), 2u);
    EXPECT_EQ(r->progress(), 21);
    // Counts the calls that leave work pending: those ending at 5, 10, 15 and 20 details. A fifth
    // call lays the last 3 and returns true.
    int pasos = 1;
    while (!r->prepareSome(5))
        ++pasos;
    EXPECT_TRUE(r->finished());
    EXPECT_EQ(r->progress(), 100);
    EXPECT_EQ(pasos, 4);
    EXPECT_EQ(Tops(*r), Tops(*entero));
    EXPECT_TRUE(r->prepareSome(5)) << "nothing running";

    // Stopped halfway: the pages so far stay, the last one finished with its footer.
    int pies = 0;
    r->pageFooter->afterPrint = [&](const report::PrintContext &) { ++pies; };
    r->startPrepare();
    // Four details fill the first page and two go on the second, which stopPrepare() closes, hence
    // two footers.
    r->prepareSome(6);
    r->stopPrepare();
    EXPECT_TRUE(r->finished());
    EXPECT_EQ(r->pages().size(), 2u);
    EXPECT_EQ(pies, 2);
}

TEST(Report, AFailureInASliceEndsTheRunAndPassesOn)
{
    auto r = Informe(20, 50, 30, 23);
    auto n = std::make_shared<int>(0);
    r->beforePrint = [n] { *n = 0; };
    r->needData = [n] {
        // Seven details are laid before the eighth fetch throws, four on one page and three on the
        // next. Unlike a failing prepare(), which keeps the last complete run, a sliced run leaves
        // its own partial pages in place.
        if (++*n == 8)
            throw std::runtime_error("No se puede leer el registro.");
        return true;
    };
    r->startPrepare();
    EXPECT_THROW(while (!r->prepareSome(3)){}, std::runtime_error);
    EXPECT_TRUE(r->finished());
    EXPECT_EQ(r->pages().size(), 2u) << "the pages laid so far are kept";
}

namespace {

// Prints a text item with a fixed text where it lands.
class Texto : public report::Control {
public:
    QString texto;
    void print(report::Page &page, QPointF origin, const report::PrintContext &) override
    {
        report::TextItem t;
        t.rect = geometry.translated(origin);
        t.lines = {texto};
        page.items.push_back(t);
    }
};

// Each page's items as "text@top".
std::vector<QStringList> Rotulos(const report::Report &r)
{
    std::vector<QStringList> paginas;
    for (const report::Page &p : r.pages()) {
        paginas.emplace_back();
        for (const auto &item : p.items) {
            const auto &t = std::get<report::TextItem>(item);
            paginas.back() << t.lines.value(0) + u'@' + QString::number(t.rect.top());
        }
    }
    return paginas;
}

} // namespace

TEST(Report, SubDetailsPrintUnderEachDetailAsLongAsTheirOwnDataLastsAndBreakPages)
{
    // Room 297 − 10 − 10 − 10 = 267 below a 0 header: details of 50, sub-details of 40.
    auto r = Informe(0, 50, 10, 3);
    r->detail->controls.clear();
    auto *detalle = r->detail->add<Texto>();
    detalle->geometry = QRectF(0, 0, 10, 50);
    report::SubDetailBand *sub = r->detail->addSubDetail(QStringLiteral("TYCBanda"));
    sub->height = 40;
    auto *linea = sub->add<Texto>();
    linea->geometry = QRectF(0, 0, 10, 40);
    // Article n has n - 1 lines under it.
    int articulo = 0, lineas = 0;
    // The original handler is copied and wrapped, so its count of three records still decides when
    // the data ends.
    auto previo = r->needData;
    r->needData = [&, previo] {
        const bool hay = previo();
        if (hay) {
            ++articulo;
            // Starts the line count over for the new article, whose sub-detail is asked for data
            // after this.
            lineas = 0;
            detalle->texto = QStringLiteral("A%1").arg(articulo);
        }
        return hay;
    };
    sub->needData = [&] {
        // The count rises before the test, so article 1 stops at once, article 2 gives one line
        // and article 3 gives two.
        if (++lineas >= articulo)
            return false;
        linea->texto = QStringLiteral("L%1.%2").arg(articulo).arg(lineas);
        return true;
    };
    EXPECT_EQ(r->detail->findSubDetail(QStringLiteral("TYCBanda")), sub);
    EXPECT_EQ(r->detail->findSubDetail(QStringLiteral("Otra")), nullptr);
    r->prepare();
    const auto paginas = Rotulos(*r);
    ASSERT_EQ(paginas.size(), 2u);
    // L3.1 ends at 240; another 40 would reach 280, past the 277 where the footer begins.
    EXPECT_EQ(paginas[0], QStringList({"A1@10", "A2@60", "L2.1@110", "A3@150", "L3.1@200"}));
    // The second line no longer fits above the footer: the next page takes it.
    EXPECT_EQ(paginas[1], QStringList({"L3.2@10"}));
    EXPECT_EQ(r->detailCount(), 3);

    // A disabled sub-detail is not asked for data and takes no room.
    sub->enabled = false;
    // beforePrint resets the wrapped counter but not this one, which would otherwise go on from 3.
    articulo = 0;
    r->prepare();
    EXPECT_EQ(Rotulos(*r), (std::vector<QStringList>{{"A1@10", "A2@60", "A3@110"}}));
}
