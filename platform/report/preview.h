// A report's preview: the window the program shows it in, and the flag that tells a report's
// handlers that the preview is printing it again.
//
// preview() shows a laid-out report in the window the program installed (setPreviewWindow) and
// returns when that window closes, so the report still exists afterwards and can be printed or
// previewed again. The window prints through Report::print, raising the preview print flag
// around it with a PreviewPrinting guard: a report's beforePrint reads previewPrinting() to start
// its data over and to take the station's printer choice directly.
#pragma once

#include <functional>

namespace report {

class Report;

// True only while a preview prints its report again; false when the program starts.
bool previewPrinting();

// Raises the preview print flag for its lifetime; lowered on every way out, a thrown failure
// included.
class PreviewPrinting {
public:
    PreviewPrinting();
    ~PreviewPrinting();
    PreviewPrinting(const PreviewPrinting &) = delete;
    PreviewPrinting &operator=(const PreviewPrinting &) = delete;
};

// The program's preview window: shows the report modally and returns when it is closed.
using PreviewWindow = std::function<void(Report &report)>;
// Installs the window (empty: none) and returns the previous one.
PreviewWindow setPreviewWindow(PreviewWindow window);

// Shows the report in the installed window; returns when the window closes. The report is laid out
// already (Report::prepare) or its run has started (Report::startPrepare): the window then lays
// the rest out from its event loop, showing each page as it comes. A run still going when the
// window closes is stopped there. Then the report's afterRun. False, showing nothing, when no
// window is installed. The window's failures are its own to show; what it lets through passes on.
bool preview(Report &report);

// Starts the report's run and shows it in the installed window at once, its first page laid out
// before the window opens and the rest from the window's event loop (as preview). False, laying
// nothing out, when no window is installed.
bool previewWhileLaying(Report &report);

} // namespace report
