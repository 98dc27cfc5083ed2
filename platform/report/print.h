// Pages to PDF and to the printers of the system (CUPS).
//
// A printed job is the pages written as PDF and handed to a CUPS queue, so paper shows exactly
// what the preview and the PDF file show. Every function runs on the caller's thread and returns
// its failure instead of throwing: the caller decides what the user is told.
#pragma once

#include "platform/report/page.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;

namespace report {

// Writes the pages as one PDF document, each page of its own size, with the title as the
// document's title. False with the reason in *error when the device cannot be written.
bool writePdf(const std::vector<Page> &pages, QIODevice &device, const QString &title,
              QString *error = nullptr);
// The PDF document's bytes (empty when there are no pages).
QByteArray pdfBytes(const std::vector<Page> &pages, const QString &title);

enum class Quality { Draft, Low, Medium, High };

// How a job is printed. The paper is the pages' own size; the rest are asked of the queue only
// where it offers them.
struct PrintSettings {
    QString printer; // a queue name; empty for the system's default queue
    QString jobTitle;
    bool color = true;
    Quality quality = Quality::Medium;
    int paperSource = 0; // 0 upper tray, 1 lower, 2 middle, 3 manual, 4 envelope, 5 manual
        // envelope, 6 automatic, 7 tractor, 8 small, 9 large, 10 large
        // capacity, 11 cassette
    bool landscape = false;
    // The pages of a report that Report::print sends, from 1; 0 for the first / the last.
    int firstPage = 0;
    int lastPage = 0;
};

// The queues of the CUPS server this process talks to (the CUPS_SERVER of its environment,
// else the system's), and its default queue (empty when it names none).
struct Queues {
    QStringList names;
    QString defaultName;
};
Queues cupsQueues();

// Sends the pages as one job to the queue (its default queue when settings.printer is empty).
// Returns the job's id, above 0, once the server has taken the whole document; 0 with the
// server's reason in *error when there is no such queue, no default, the server cannot be
// reached or refuses the job.
int printPages(const std::vector<Page> &pages, const PrintSettings &settings,
               QString *error = nullptr);

// Where Report::print sends its pages: printPages unless replaced (tests capture the jobs).
// Returns the previous one; an empty one puts printPages back.
using PrintOutput =
    std::function<int(const std::vector<Page> &, const PrintSettings &, QString *error)>;
PrintOutput setPrintOutput(PrintOutput output);
// Sends the pages through the print output; as printPages.
int sendToPrintOutput(const std::vector<Page> &pages, const PrintSettings &settings,
                      QString *error = nullptr);
// The pages first..last (from 1; 0 for the first / the last) that exist.
std::vector<Page> pagesInRange(const std::vector<Page> &pages, int first, int last);

// Sends the bytes as one raw job (passed to the device untouched, no filter) to the queue, with
// the title. Returns the job's id, above 0, or 0 with the reason in *error, as printPages.
int printRaw(const QByteArray &bytes, const QString &printer, const QString &title,
             QString *error = nullptr);

// Sends a PDF document as one job to the queue (its default queue when printer is empty), for the
// server to print as PDF. Returns the job's id, above 0, or 0 with the reason in *error.
int printPdf(const QByteArray &pdf, const QString &printer, const QString &title,
             QString *error = nullptr);

} // namespace report
