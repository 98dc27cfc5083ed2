/*
 * Lays a report's bands out on pages, record by record, and sends the result to print. A Layout is
 * the state of one run: begin() opens the first page, step() asks for records and places each
 * detail with its sub-details, and nextPlace() closes the page and opens another when room runs
 * out. prepare() runs this to the end in one call, while startPrepare(), prepareSome() and
 * stopPrepare() do it in portions, straight into the report's own pages. Handlers run in the
 * middle of this and act on the run through flags such as stopRun and the one newColumn() raises.
 */
#include "platform/report/report.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

// The band's controls prepared for this print, and the height the band then needs.
double prepareBand(Band &band, const PrintContext &context)
{
    // A band grows but does not shrink: at height 5, a control at top 2 that needs 6 gives max(5,
    // 2 + 6) = 8. A control's beforePrint runs before its height is asked, so what it sets can
    // count.
    double height = band.height;
    for (const auto &control : band.controls) {
        if (!control->enabled)
            continue;
        control->beforePrint(context);
        height = std::max(height, control->geometry.top() + control->requiredHeight());
    }
    return height;
}

void printBand(Band &band, Page &page, QPointF origin, QSizeF size, const PrintContext &context)
{
    if (band.color.isValid()) {
        // The shade is recorded ahead of the controls, so that it lies beneath them when the items
        // are drawn in order.
        ShapeItem shade;
        shade.rect = QRectF(origin, size);
        shade.penWidth = 0;
        shade.brush = band.color;
        page.items.push_back(shade);
    }
    for (const auto &control : band.controls)
        if (control->enabled)
            control->print(page, origin, context);
    if (band.afterPrint)
        band.afterPrint(context);
}

double bandHeight(const std::unique_ptr<Band> &band)
{
    // A missing or disabled band takes no room.
    return band && band->enabled ? band->height : 0;
}

} // namespace

SubDetailBand *Band::addSubDetail(const QString &name)
{
    // The bands are held by pointer, so the address returned stays valid when more are added.
    subDetails.push_back(std::make_unique<SubDetailBand>());
    subDetails.back()->name = name;
    return subDetails.back().get();
}

SubDetailBand *Band::findSubDetail(const QString &name) const
{
    // Looks at the direct children only, not at deeper levels; of two with the same name the first
    // is found.
    for (const auto &band : subDetails)
        if (band->name == name)
            return band.get();
    return nullptr;
}

// One run: where the next detail goes, on which page. The pages go into `laid`, which is the
// report's own vector for a run laid out a few details at a time.
struct Report::Layout {
    Report &r;
    std::vector<Page> own;
    std::vector<Page> &laid;
    PrintContext context;
    double y = 0; // top of the next detail row
    int column = 0; // next position across the row (label reports)
    bool pageUsed = false; // a detail or an empty label position is on the page
    bool breakAsked = false; // newColumn() was called
    int skip = 0;
    bool first = true;
    bool ended = false;
    bool grid = false;
    int columns = 1;
    double columnWidth = 0;

    Layout(Report &report, bool inPlace)
            : r(report), laid(inPlace ? report.pages_ : own), context{&report, 0, 0}
    {
        // For a run in place this empties the report's pages at once. Otherwise the earlier pages
        // stay until prepare() moves `own` over them.
        laid.clear();
        const QMarginsF &m = r.setup.margins;
        columns = std::max(1, r.setup.columns);
        // Positions to skip need the grid even with a single column, because they are passed over
        // place by place.
        grid = columns > 1 || r.skipPositions > 0;
        columnWidth = (r.setup.paper.width() - m.left() - m.right()) / columns;
        skip = std::max(0, r.skipPositions);
    }

    double width() const
    {
        return r.setup.paper.width() - r.setup.margins.left() - r.setup.margins.right();
    }

    double bottomLimit() const
    {
        // A sheet of 297 with a bottom margin of 10 and a footer of 15 ends at 272. Roll paper has
        // no limit, so height never breaks its page.
        return r.setup.endless
                   ? std::numeric_limits<double>::max()
                   : r.setup.paper.height() - r.setup.margins.bottom() - bandHeight(r.pageFooter);
    }

    void headerBand(const std::unique_ptr<Band> &band)
    {
        if (!band || !band->enabled)
            return;
        // A handler that returns false leaves the band blank, but its height is still taken, so
        // the details start at the same place.
        if (!band->beforePrint || band->beforePrint(context)) {
            const double h = prepareBand(*band, context);
            printBand(*band, laid.back(), QPointF(r.setup.margins.left(), y), {width(), h},
                      context);
        }
        y += band->height;
    }

    void startPage()
    {
        // The page is added before any handler or header runs: printing goes to laid.back(), and
        // the page number is the count including it.
        laid.push_back(Page{r.setup.paper, {}});
        context.pageNumber = int(laid.size());
        context.detailNumber = 0;
        y = r.setup.margins.top();
        column = 0;
        pageUsed = false;
        breakAsked = false;
        if (r.onStartPage)
            r.onStartPage();
        headerBand(r.pageHeader);
        headerBand(r.columnHeader);
    }

    void finishPage()
    {
        Page &page = laid.back();
        const QMarginsF &m = r.setup.margins;
        const double footerHeight = bandHeight(r.pageFooter);
        if (r.setup.endless) {
            // The length of roll paper: margins, header, what was printed, the footer, and one
            // millimetre so the cut does not touch the last line.
            const double used = grid && column > 0 ? y + r.detail->height : y;
            // With y at 120, a footer of 10 and a bottom margin of 5 the page is 136 long. It is
            // set before the footer prints, whose top is counted from it: 136 - 5 - 10 = 121.
            page.size.setHeight(used + footerHeight + m.bottom() + 1);
        }
        context.detailNumber = 0;
        if (r.onEndPage)
            r.onEndPage();
        Band *footer = r.pageFooter && r.pageFooter->enabled ? r.pageFooter.get() : nullptr;
        if (footer && (!footer->beforePrint || footer->beforePrint(context))) {
            const double h = prepareBand(*footer, context);
            printBand(*footer, page,
                      QPointF(m.left(), page.size.height() - m.bottom() - footerHeight),
                      {width(), h}, context);
        }
    }

    // Moves to the next free place for a band of the height, breaking the page when it does not
    // fit below what is there (a page that holds nothing yet takes it whatever its height).
    void nextPlace(double height)
    {
        // A break asked for while the page is still empty is dropped, so it does not leave a blank
        // page behind.
        if (breakAsked && pageUsed) {
            breakAsked = false;
            if (grid && column < columns) {
                column = columns; // the rest of the row stays empty
            } else {
                finishPage();
                startPage();
            }
        }
        breakAsked = false;
        // A full row is left only when another place is needed. Until then y is still that row's
        // top, which finishPage() relies on to measure roll paper.
        if (grid && column >= columns) {
            column = 0;
            y += r.detail->height;
        }
        // The tolerance absorbs rounding, so that ten rows of 27.2 still fit in a room of exactly
        // 272.
        if (pageUsed && y + (grid ? r.detail->height : height) > bottomLimit() + 1e-9) {
            finishPage();
            startPage();
        }
    }

    void begin()
    {
        r.detailCount_ = 0;
        // Cleared before beforePrint, so that a stop asked for in an earlier run does not cancel
        // this one. A run stopped there ends with no pages at all, not with a blank one.
        r.stopRun = false;
        if (r.beforePrint)
            r.beforePrint();
        if (r.stopRun || !r.detail || r.detail->height <= 0) {
            laid.clear();
            ended = true;
            return;
        }
        startPage();
    }

    // Lays up to `details` details out; true once the run has ended.
    bool step(int details)
    {
        if (ended)
            return true;
        for (int n = 0; n < details; ++n) {
            // Without needData the detail is printed exactly once. With it, a first answer of
            // false still leaves one page with its headers and footer.
            const bool more = r.needData ? r.needData() : first;
            first = false;
            if (!more) {
                finishPage();
                ended = true;
                return true;
            }
            ++r.detailCount_;
            context.detailNumber = r.detailCount_;
            Band &detail = *r.detail;
            // The height is needed before the place is sought, as it decides whether the page
            // breaks. In a grid the design height is used, which keeps the labels aligned.
            double height = detail.enabled ? prepareBand(detail, context) : 0;
            if (grid)
                height = detail.height;
            // Used up once, before the first label. With 3 columns and 4 positions to skip, the
            // first label lands in the second place of the second row.
            for (; skip > 0; --skip) {
                nextPlace(height);
                ++column;
                pageUsed = true;
            }
            // A disabled detail still reads and counts its records, but prints neither itself nor
            // its sub-details.
            if (!detail.enabled)
                continue;
            nextPlace(height);
            // nextPlace() may have turned the page, and that sets the number to 0 for the footer
            // and headers.
            context.detailNumber = r.detailCount_;
            if (!detail.beforePrint || detail.beforePrint(context))
                printBand(detail, laid.back(),
                          QPointF(r.setup.margins.left() + column * columnWidth, y),
                          grid ? QSizeF(columnWidth, height) : QSizeF(width(), height), context);
            // Also set when beforePrint returned false, since the place is taken either way.
            pageUsed = true;
            if (grid) {
                ++column;
            } else {
                y += height;
                subDetails(detail);
            }
        }
        return false;
    }

    // The sub-detail bands of the band just printed, each as long as it has records.
    void subDetails(Band &parent)
    {
        // All the records below one detail are laid out within the same step, which counts only
        // the details themselves. A band without needData is passed over, as nothing would end its
        // loop.
        for (const auto &sub : parent.subDetails) {
            if (!sub->needData || !sub->enabled)
                continue;
            while (sub->needData()) {
                const double height = prepareBand(*sub, context);
                nextPlace(height);
                if (!sub->beforePrint || sub->beforePrint(context))
                    printBand(*sub, laid.back(), QPointF(r.setup.margins.left(), y),
                              QSizeF(width(), height), context);
                y += height;
                // The deeper levels follow directly below this record, before the next one of the
                // same band is read.
                subDetails(*sub);
            }
        }
    }
};

// Defaulted here, where Layout is complete, because destroying the pointer to it needs its
// definition.
Report::Report() = default;
Report::~Report() = default;
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;

int Report::rowsPerPage() const
{
    if (!detail || detail->height <= 0)
        return 0;
    // A sheet of 297 with margins of 10 and bands of 20, 7 and 10 leaves 240, which holds 30 rows
    // of 8. Growth of a row is not counted.
    const double room = setup.paper.height() - setup.margins.top() - setup.margins.bottom() -
                        bandHeight(pageHeader) - bandHeight(columnHeader) - bandHeight(pageFooter);
    return std::max(0, int(std::floor(room / detail->height + 1e-9)));
}

void Report::prepare()
{
    stopPrepare();
    // Ends the run on every way out, a handler's exception included. On success it acts after the
    // pages have been moved out of the layout it destroys.
    struct Running {
        Report &r;
        explicit Running(Report &report) : r(report) { r.preparing_ = true; }
        ~Running()
        {
            r.preparing_ = false;
            r.layout_.reset();
        }
    } running(*this);
    // The new run's pages replace the earlier ones only once it is complete.
    layout_ = std::make_unique<Layout>(*this, false);
    layout_->begin();
    while (!layout_->step(std::numeric_limits<int>::max())) {
    }
    pages_ = std::move(layout_->own);
}

void Report::startPrepare()
{
    stopPrepare();
    layout_ = std::make_unique<Layout>(*this, true);
    preparing_ = true;
    try {
        layout_->begin();
    } catch (...) {
        layout_.reset();
        preparing_ = false;
        throw;
    }
    // begin() may end the run by itself, for instance when beforePrint stops it; no layout is then
    // left to step through.
    if (layout_->ended) {
        layout_.reset();
        preparing_ = false;
    }
}

bool Report::prepareSome(int details)
{
    if (!layout_)
        return true;
    bool ended = false;
    try {
        // At least one detail is laid out, so a caller that passes 0 in a loop still reaches the
        // end.
        ended = layout_->step(std::max(1, details));
    } catch (...) {
        // Closes the page in progress with its footer; the pages laid out so far stay in the
        // report.
        stopPrepare();
        throw;
    }
    if (ended) {
        layout_.reset();
        preparing_ = false;
    }
    return ended;
}

void Report::stopPrepare()
{
    if (!layout_)
        return;
    // Taken out of the member first: finishPage() calls handlers, and one that calls stopPrepare()
    // then finds no run and returns, instead of finishing the page twice.
    std::unique_ptr<Layout> layout = std::move(layout_);
    preparing_ = false;
    if (!layout->ended && !layout->laid.empty())
        layout->finishPage();
}

int Report::progress() const
{
    if (!layout_)
        return 100;
    if (expectedDetails <= 0)
        return 0;
    // 30 of 120 expected details give 25. The value stops at 99 while the run goes on, even past
    // the expected count, so 100 means that no run is active.
    return std::clamp(int(100.0 * detailCount_ / expectedDetails), 0, 99);
}

double Report::roomLeft() const
{
    if (!layout_)
        return 0;
    return std::max(0.0, layout_->bottomLimit() - layout_->y);
}

void Report::newColumn()
{
    if (layout_)
        layout_->breakAsked = true;
}

int Report::print(QString *error)
{
    // The report is laid out again for every print, so its handlers run again even if a preview
    // has just shown the same pages.
    prepare();
    const std::vector<Page> chosen = pagesInRange(pages_, printer.firstPage, printer.lastPage);
    int job = 0;
    if (chosen.empty()) {
        if (error)
            *error = QStringLiteral("No hay ninguna página que imprimir.");
    } else {
        job = sendToPrintOutput(chosen, printer, error);
    }
    // Called whether a job was sent, refused or had no pages in the range.
    if (afterRun)
        afterRun();
    return job;
}

} // namespace report
