// PDF files of the documents a business hands to its customers (invoices, delivery notes, quotes,
// orders): drawn from laid-out pages (platform/report/page.h), then given their document
// information, a one-column layout and a protection that lets anyone open and print the file
// but not change it or copy from it.
//
// The protection is AES-256 (PDF 2.0 security handler, revision 6) with no user password, so no
// password is asked to open it, and an owner password nobody is told: a fresh one of ten random
// upper-case letters for each file, from the system's random source.
//
// The file appears whole or not at all: it is written beside its path under a temporary name and
// renamed over it when complete, so a failure leaves no partial file and keeps a previous one.
#pragma once

#include "platform/report/page.h"

#include <QSize>
#include <QString>

#include <vector>

namespace pdf {

struct DocumentInfo {
    QString title;
    QString author;
    QString creator;
    QString keywords;
};

// One page of the file: a laid-out page stretched over a PDF page of the given size in points.
struct SizedPage {
    const report::Page *page = nullptr;
    QSize points;
};

// The size in points of a laid-out page recorded at `dotsPerInch`: its millimetres in points,
// scaled by dotsPerInch / 96 when the resolution differs from 96 by more than 1, each side taken
// to the nearest whole point (halves away from zero).
QSize pagePoints(const QSizeF &millimetres, double dotsPerInch);

// Ten upper-case letters A to Z from the system's random source.
QString randomOwnerPassword();

// Writes the pages, in order, as a protected PDF file at `path` (see above). False with a
// Spanish `error` when the file cannot be written; nothing is left at `path` then but what was
// there before.
bool writeProtected(const std::vector<SizedPage> &pages, const QString &path,
                    const DocumentInfo &info, const QString &ownerPassword, QString *error);

} // namespace pdf
