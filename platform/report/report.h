// Band reports: a page header, a detail band repeated once per record, a page footer, laid out
// into pages in millimetres (platform/report/page.h).
//
// A report is built in code: its page (paper size, margins, columns), its bands and in each band
// its controls. prepare() runs it: it asks for records through needData, lets each control take
// its value before its band prints, breaks pages where the next detail no longer fits above the
// footer, and keeps the pages for preview, PDF and printing. Controls that stretch (word-wrapped
// texts) make their detail band taller. Two page kinds beside the usual one:
//  - labels: the detail band repeats across the page in columns, row by row, after a number of
//    positions left empty (a sheet already partly used);
//  - endless (roll paper): the page never breaks; its length is what was printed on it.
// The report knows nothing of where its values come from: the owner sets the callbacks.
#pragma once

#include "platform/report/page.h"
#include "platform/report/print.h"

#include <QDateTime>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace report {

class Band;
class Report;

// What a control knows while its band prints.
struct PrintContext {
    const Report *report = nullptr;
    int pageNumber = 0; // from 1
    int detailNumber = 0; // from 1: the detail being printed (0 outside the detail band)
};

// A thing printed in a band, placed in millimetres from the band's top-left corner.
class Control {
public:
    virtual ~Control() = default;

    QRectF geometry; // millimetres within the band
    bool enabled = true;

    // Called before the control's band prints, once each time it prints; the control computes
    // what it will print.
    virtual void beforePrint(const PrintContext &) {}
    // The height the control needs below its top once prepared (its geometry's unless it
    // stretches).
    virtual double requiredHeight() const { return geometry.height(); }
    // Adds what the control prints to the page, its band's top-left corner at `origin`.
    virtual void print(Page &page, QPointF origin, const PrintContext &context) = 0;
};

class Band {
public:
    double height = 10; // millimetres
    std::vector<std::unique_ptr<Control>> controls;
    int tag = 0; // free for the owner
    // Called before the band prints; false keeps it off this page (footers printed on some
    // pages only).
    std::function<bool(const PrintContext &)> beforePrint;

    template <class T, class... A>
    T *add(A &&...args)
    {
        controls.push_back(std::make_unique<T>(std::forward<A>(args)...));
        return static_cast<T *>(controls.back().get());
    }
};

struct PageSetup {
    QSizeF paper{210, 297}; // millimetres, as printed (after orientation)
    QMarginsF margins; // millimetres
    bool endless = false; // roll paper: no page breaks, the page as long as its contents
    int columns = 1; // labels across the page, no space between them
};

class Report {
public:
    PageSetup setup;
    QString title;
    QDateTime now; // the time printed by date and time controls; the system's when empty
    std::unique_ptr<Band> pageHeader;
    std::unique_ptr<Band> detail;
    std::unique_ptr<Band> pageFooter; // kept at the bottom of the page
    int skipPositions = 0; // labels left empty before the first one (label reports)
    // Where and how print() sends the report, and which of its pages.
    PrintSettings printer;

    // Before each run (each copy), before any band prints.
    std::function<void()> beforePrint;
    // Asked before each detail: true when there is one more record, whose values the controls
    // then take. Without it the detail band prints once.
    std::function<bool()> needData;

    // Lays the report out, replacing the pages of an earlier run only once the run is complete:
    // when a handler or a control throws, the earlier pages stay and the failure passes on.
    // Never loops for ever: a detail taller than the room a page has is printed alone on its
    // page and cut at its bottom. REQUIRES: a detail band with a height above 0; columns at
    // least 1.
    void prepare();
    // False while prepare() runs: the pages are those of the last complete run.
    bool finished() const { return !preparing_; }

    // Prints the report again: prepare() (so beforePrint may start the data over and change
    // `printer`), then pages printer.firstPage..printer.lastPage go as one job through the print
    // output (platform/report/print.h). Returns the job's id, above 0; 0 with the reason in
    // *error when the job is refused or no page falls in the range. A thrown failure of a
    // handler passes on, the earlier pages kept.
    int print(QString *error = nullptr);

    const std::vector<Page> &pages() const { return pages_; }
    void clearPages() { pages_.clear(); }
    // Details printed by the last run; while it runs, the details so far.
    int detailCount() const { return detailCount_; }
    // Positions of labels down the page for these settings: whole rows that fit.
    int rowsPerPage() const;

private:
    std::vector<Page> pages_;
    int detailCount_ = 0;
    bool preparing_ = false;
};

} // namespace report
