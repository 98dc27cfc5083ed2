#include "platform/report/preview.h"

#include "platform/report/report.h"

#include <utility>

namespace report {

namespace {

bool printingFlag = false;

PreviewWindow &installedWindow()
{
    static PreviewWindow window;
    return window;
}

} // namespace

bool previewPrinting() { return printingFlag; }

PreviewPrinting::PreviewPrinting() { printingFlag = true; }

PreviewPrinting::~PreviewPrinting() { printingFlag = false; }

PreviewWindow setPreviewWindow(PreviewWindow window)
{
    return std::exchange(installedWindow(), std::move(window));
}

bool preview(Report &report)
{
    // A copy, so that a window that installs another while it is open runs to its end.
    const PreviewWindow window = installedWindow();
    if (!window)
        return false;
    struct AfterRun {
        Report &r;
        ~AfterRun()
        {
            r.stopPrepare();
            if (r.afterRun)
                r.afterRun();
        }
    } after{report};
    window(report);
    return true;
}

bool previewWhileLaying(Report &report)
{
    if (!installedWindow())
        return false;
    report.startPrepare();
    // The first page whole: until the second starts or the run ends.
    while (!report.finished() && report.pages().size() < 2)
        report.prepareSome(16);
    return preview(report);
}

} // namespace report
