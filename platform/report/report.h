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
//
// A detail band may carry sub-detail bands: after each detail, each of them prints once for every
// record its own data callback gives, under the detail and before the next one (the lines of a
// document under its header, the sizes of an article under the article).
//
// Listings add a column header (repeated under the page header on every page), shaded bands, hooks
// at the start and end of every page and after a run, and ask from their data callback for the
// room left on the page or for a new column. A preview lays a long report out a few details at a
// time (startPrepare, prepareSome) so that its first page shows at once.
#pragma once

#include "platform/report/page.h"
#include "platform/report/print.h"

#include <QColor>
#include <QDateTime>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace report {

class Band;
class Report;
class SubDetailBand;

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
    bool enabled = true; // a disabled band never prints and takes no room
    QColor color; // filled behind the band's controls when valid (shaded rows)
    // Called before the band prints; false keeps it off this page (footers printed on some
    // pages only).
    std::function<bool(const PrintContext &)> beforePrint;
    // Called once the band has printed (not when beforePrint kept it off).
    std::function<void(const PrintContext &)> afterPrint;

    // Printed under this band each time it prints (detail bands only; not in label reports), in
    // this order.
    std::vector<std::unique_ptr<SubDetailBand>> subDetails;
    // A new sub-detail band, last of this band's; owned by this band.
    SubDetailBand *addSubDetail(const QString &name = {});
    // The sub-detail band of that name; nullptr when none.
    SubDetailBand *findSubDetail(const QString &name) const;

    template <class T, class... A>
    T *add(A &&...args)
    {
        controls.push_back(std::make_unique<T>(std::forward<A>(args)...));
        return static_cast<T *>(controls.back().get());
    }
};

// A band printed under its parent band once per record of its own: before each print needData is
// asked, true when one more record follows (whose values the controls then take). Without
// needData, or disabled, it never prints (needData is not asked). A sub-detail that no longer fits on the page goes to the next one
// (after the page footer, under the page and column headers); its beforePrint and afterPrint are
// the band's.
class SubDetailBand : public Band {
public:
    QString name; // to find the band again (Band::findSubDetail)
    std::function<bool()> needData;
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
    std::unique_ptr<Band> columnHeader; // under the page header on every page
    std::unique_ptr<Band> detail;
    std::unique_ptr<Band> pageFooter; // kept at the bottom of the page
    int skipPositions = 0; // labels left empty before the first one (label reports)
    // Where and how print() sends the report, and which of its pages.
    PrintSettings printer;

    // Before each run (each copy), before any band prints.
    std::function<void()> beforePrint;
    // Set by beforePrint to give the run up: it lays out no page (print() then sends no job).
    // Cleared before each beforePrint.
    bool stopRun = false;
    // Asked before each detail: true when there is one more record, whose values the controls
    // then take. Without it the detail band prints once.
    std::function<bool()> needData;
    // When a page starts (before its header prints) and when it ends (before its footer).
    std::function<void()> onStartPage;
    std::function<void()> onEndPage;
    // After a run has gone out: at the end of print(), and when the preview window closes
    // (preview.h). Not after prepare() alone.
    std::function<void()> afterRun;
    // The details a run is expected to print, for its progress; 0 when unknown.
    int expectedDetails = 0;

    // Lays the report out, replacing the pages of an earlier run only once the run is complete:
    // when a handler or a control throws, the earlier pages stay and the failure passes on.
    // Never loops for ever: a detail taller than the room a page has is printed alone on its
    // page and cut at its bottom. REQUIRES: a detail band with a height above 0; columns at
    // least 1.
    void prepare();
    // False while prepare() runs: the pages are those of the last complete run.
    bool finished() const { return !preparing_; }

    // ---- A run laid out a few details at a time (the preview's) ----
    // Starts a run whose pages replace the earlier ones at once and grow as it goes: beforePrint,
    // then the first page's header. finished() is false until the run ends. A thrown failure of
    // a handler ends the run, the pages laid so far kept, and passes on.
    void startPrepare();
    // Lays up to `details` more details out; true when the run has ended (also when none was
    // running). The last page is complete only once the run has ended.
    bool prepareSome(int details);
    // Ends a running run where it stands (its last page finished); nothing when none runs.
    void stopPrepare();
    // The progress of the running run in percent (0..100): the details printed against
    // expectedDetails; 100 once it has ended, 0 while the total is unknown.
    int progress() const;

    // ---- What the data callback may ask while a run lays details out ----
    // The height left on the page below what is printed, above the page footer, in millimetres.
    double roomLeft() const;
    // The next detail starts a new column (labels), or a new page when the page has one column.
    void newColumn();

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

    struct Layout; // a run's state while it lays details out

    Report();
    ~Report();
    Report(Report &&) noexcept;
    Report &operator=(Report &&) noexcept;

private:
    std::vector<Page> pages_;
    int detailCount_ = 0;
    bool preparing_ = false;
    std::unique_ptr<Layout> layout_; // the running run
};

} // namespace report
