#include "platform/report/report.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

// The band's controls prepared for this print, and the height the band then needs.
double prepareBand(Band &band, const PrintContext &context)
{
    double height = band.height;
    for (const auto &control : band.controls) {
        if (!control->enabled)
            continue;
        control->beforePrint(context);
        height = std::max(height, control->geometry.top() + control->requiredHeight());
    }
    return height;
}

void printBand(Band &band, Page &page, QPointF origin, const PrintContext &context)
{
    for (const auto &control : band.controls)
        if (control->enabled)
            control->print(page, origin, context);
}

} // namespace

int Report::rowsPerPage() const
{
    if (!detail || detail->height <= 0)
        return 0;
    const double room = setup.paper.height() - setup.margins.top() - setup.margins.bottom() -
                        (pageHeader ? pageHeader->height : 0) -
                        (pageFooter ? pageFooter->height : 0);
    return std::max(0, int(std::floor(room / detail->height + 1e-9)));
}

void Report::prepare()
{
    struct Running {
        bool &flag;
        explicit Running(bool &f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(preparing_);
    std::vector<Page> laid; // the new run's, in place of the earlier ones once complete
    detailCount_ = 0;
    if (beforePrint)
        beforePrint();
    if (!detail || detail->height <= 0) {
        pages_.clear();
        return;
    }

    const QMarginsF &m = setup.margins;
    const int columns = std::max(1, setup.columns);
    const bool grid = columns > 1 || skipPositions > 0;
    const double columnWidth = (setup.paper.width() - m.left() - m.right()) / columns;
    const double headerHeight = pageHeader ? pageHeader->height : 0;
    const double footerHeight = pageFooter ? pageFooter->height : 0;

    PrintContext context{this, 0, 0};
    double y = 0; // top of the next detail row
    int column = 0; // next label position across the row (label reports)
    bool pageUsed = false; // a detail or an empty label position is on the page

    auto bottomLimit = [&] {
        return setup.endless ? std::numeric_limits<double>::max()
                             : setup.paper.height() - m.bottom() - footerHeight;
    };
    auto startPage = [&] {
        laid.push_back(Page{setup.paper, {}});
        context.pageNumber = int(laid.size());
        context.detailNumber = 0;
        y = m.top();
        column = 0;
        pageUsed = false;
        if (pageHeader && (!pageHeader->beforePrint || pageHeader->beforePrint(context))) {
            prepareBand(*pageHeader, context);
            printBand(*pageHeader, laid.back(), QPointF(m.left(), y), context);
        }
        y += headerHeight;
    };
    auto finishPage = [&] {
        Page &page = laid.back();
        if (setup.endless) {
            // The length of roll paper: margins, header, what was printed, the footer, and one
            // millimetre so the cut does not touch the last line.
            const double used = grid && column > 0 ? y + detail->height : y;
            page.size.setHeight(used + footerHeight + m.bottom() + 1);
        }
        context.detailNumber = 0;
        if (pageFooter && (!pageFooter->beforePrint || pageFooter->beforePrint(context))) {
            prepareBand(*pageFooter, context);
            printBand(*pageFooter, page,
                      QPointF(m.left(), page.size.height() - m.bottom() - footerHeight), context);
        }
    };
    // Moves to the next free place for a band of the height, breaking the page when it does not
    // fit below what is there (a page that holds nothing yet takes it whatever its height).
    auto nextPlace = [&](double height) {
        if (grid && column >= columns) {
            column = 0;
            y += detail->height;
        }
        if (pageUsed && y + (grid ? detail->height : height) > bottomLimit() + 1e-9) {
            finishPage();
            startPage();
        }
    };

    startPage();
    int skip = std::max(0, skipPositions);
    bool first = true;
    while (true) {
        const bool more = needData ? needData() : first;
        first = false;
        if (!more)
            break;
        ++detailCount_;
        context.detailNumber = detailCount_;
        double height = prepareBand(*detail, context);
        if (grid)
            height = detail->height;
        for (; skip > 0; --skip) {
            nextPlace(height);
            ++column;
            pageUsed = true;
        }
        nextPlace(height);
        context.detailNumber = detailCount_;
        if (!detail->beforePrint || detail->beforePrint(context))
            printBand(*detail, laid.back(), QPointF(m.left() + column * columnWidth, y), context);
        pageUsed = true;
        if (grid)
            ++column;
        else
            y += height;
    }
    finishPage();
    pages_ = std::move(laid);
}

int Report::print(QString *error)
{
    prepare();
    const std::vector<Page> chosen = pagesInRange(pages_, printer.firstPage, printer.lastPage);
    if (chosen.empty()) {
        if (error)
            *error = QStringLiteral("No hay ninguna página que imprimir.");
        return 0;
    }
    return sendToPrintOutput(chosen, printer, error);
}

} // namespace report
