/*
 * Writes recorded pages as PDF and submits documents to CUPS queues. printPages and printBytes
 * follow the same path: find the queue in a fresh list of destinations, put the document in a
 * temporary file, and hand that file to the server by name with a list of options. printPages
 * makes its PDF through pdfBytes and writePdf, while printRaw and printPdf pass bytes they were
 * given. sendToPrintOutput uses the installed output if there is one, else printPages. Failures
 * come back as false or as job 0, with the reason in *error when the caller gave one.
 */
#include "platform/report/print.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace report {

namespace {

constexpr int kPdfResolution = 1200;

QPageSize exactSize(const QSizeF &millimetres)
{
    // An exact match keeps a size close to a standard sheet from being replaced by that sheet, so
    // each PDF page has its own millimetres.
    return QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

bool writePdf(const std::vector<Page> &pages, QIODevice &device, const QString &title,
              QString *error)
{
    // A device that is already open is used as it is; pdfBytes passes its buffer that way.
    if (!device.isOpen() && !device.open(QIODevice::WriteOnly)) {
        if (error)
            *error = device.errorString();
        return false;
    }
    QPdfWriter writer(&device);
    writer.setResolution(kPdfResolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Quantoria"));
    if (pages.empty())
        return true;
    // The first page's layout has to be set before begin(), which starts that page. The
    // orientation stays Portrait for wide pages too, because the size already holds width and
    // height as drawn: 297 x 210 must not be turned again.
    writer.setPageLayout(QPageLayout(exactSize(pages.front().size), QPageLayout::Portrait,
                                     QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("No se puede escribir el documento PDF.");
        return false;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // The layout applies to the page that newPage() starts, so it is set before that call.
            writer.setPageLayout(QPageLayout(exactSize(pages[i].size), QPageLayout::Portrait,
                                             QMarginsF(), QPageLayout::Millimeter));
            writer.newPage();
        }
        renderPage(painter, pages[i]);
    }
    // Completes the document, so that its bytes are all on the device before success is reported.
    painter.end();
    return true;
}

QByteArray pdfBytes(const std::vector<Page> &pages, const QString &title)
{
    QByteArray bytes;
    if (pages.empty())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writePdf(pages, buffer, title);
    buffer.close();
    return bytes;
}

Queues cupsQueues()
{
    Queues queues;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        // An instance is a second set of saved options for the same queue, so listing it would
        // repeat the queue's name.
        if (dests[i].instance)
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        queues.names.append(name);
        if (dests[i].is_default)
            queues.defaultName = name;
    }
    // The names were copied into QStrings above, so the list can go.
    cupsFreeDests(count, dests);
    return queues;
}

namespace {

// Owns the list that cupsAddOption allocates and may move as it grows: each add passes the count
// and pointer in and takes the new ones back. The list is freed on every way out. Hand it on by
// reference, since a copy would free the same list again.
struct Options {
    int count = 0;
    cups_option_t *list = nullptr;
    ~Options() { cupsFreeOptions(count, list); }
    void add(const char *name, const QByteArray &value)
    {
        count = cupsAddOption(name, value.constData(), count, &list);
    }
};

const char *sourceKeyword(int source)
{
    // Indexed by PrintSettings::paperSource, so the order is fixed: 1 gives "bottom", 10
    // "large-capacity". A number outside 0..11 gives "auto".
    static const char *const keywords[] = {
        "top",  "bottom",    "middle", "manual", "envelope",       "manual",
        "auto", "main-roll", "auto",   "auto",   "large-capacity", "main",
    };
    return source >= 0 && source < int(std::size(keywords)) ? keywords[source] : "auto";
}

QByteArray mediaKeyword(QSizeF mm)
{
    // A standard size goes by its name (A4, Letter), which every queue knows; any other size as
    // a custom one in hundredths of a millimetre. A landscape page is the same sheet turned:
    // the server turns the page to fit it.
    if (mm.width() > mm.height())
        mm.transpose();
    // The fuzzy match accepts sizes that are merely near, so both sides are then checked to be
    // within 1 mm. A page of 297 x 210 is turned to 210 x 297 and yields "A4"; one of 80 x 200
    // yields "Custom.80.00x200.00mm".
    const QPageSize standard(mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (standard.id() != QPageSize::Custom &&
        std::abs(standard.size(QPageSize::Millimeter).width() - mm.width()) < 1 &&
        std::abs(standard.size(QPageSize::Millimeter).height() - mm.height()) < 1)
        return standard.key().toLatin1();
    const QByteArray size = QByteArray::number(mm.width(), 'f', 2) + "x" +
                            QByteArray::number(mm.height(), 'f', 2) + "mm";
    return "Custom." + size;
}

// Adds the option when the queue offers that value, so a queue without it prints with its own.
void addIfSupported(Options &options, cups_dest_t *dest, cups_dinfo_t *info, const char *name,
                    const QByteArray &value)
{
    // Without information about the queue there is nothing to check against, so the option is sent
    // anyway.
    if (!info || cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, name, value.constData()))
        options.add(name, value);
}

} // namespace

int printPages(const std::vector<Page> &pages, const PrintSettings &settings, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return 0;
    };
    if (pages.empty())
        return fail(QStringLiteral("No hay páginas que imprimir."));

    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Frees the list on every return. dest points into that list, so the guard has to live until
    // dest->name has been used for the last time.
    std::unique_ptr<cups_dest_t, std::function<void(cups_dest_t *)>> guard(
        dests, [count](cups_dest_t *d) { cupsFreeDests(count, d); });
    const QByteArray wanted = settings.printer.toUtf8();
    // A null name asks CUPS for the default queue.
    cups_dest_t *dest = cupsGetDest(settings.printer.isEmpty() ? nullptr : wanted.constData(),
                                    nullptr, count, dests);
    if (!dest)
        return fail(
            settings.printer.isEmpty()
                ? QStringLiteral("No hay ninguna impresora predeterminada en el sistema.")
                : QStringLiteral("No se encuentra la impresora \"%1\".").arg(settings.printer));

    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    Options options;
    // The job carries one paper, that of its first page, and it is added without asking the queue,
    // unlike the options below.
    options.add("media", mediaKeyword(pages.front().size));
    addIfSupported(options, dest, info, "print-color-mode",
                   settings.color ? QByteArray("color") : QByteArray("monochrome"));
    // Indexed by Quality, so the order must follow the enum. print-quality has three levels, so
    // Draft and Low share the lowest.
    static const char *const qualities[] = {"3", "3", "4", "5"};
    addIfSupported(options, dest, info, "print-quality",
                   QByteArray(qualities[int(settings.quality)]));
    addIfSupported(options, dest, info, "media-source",
                   QByteArray(sourceKeyword(settings.paperSource)));
    if (info)
        cupsFreeDestInfo(info);

    QTemporaryFile file;
    if (!file.open())
        return fail(file.errorString());
    const QByteArray pdf = pdfBytes(pages, settings.jobTitle);
    // CUPS opens the file by its name, so the bytes must have left the buffer of `file` before the
    // job is submitted. The file is removed when `file` goes out of scope, after the call has sent
    // it.
    if (file.write(pdf) != pdf.size() || !file.flush())
        return fail(file.errorString());

    const int job = cupsPrintFile2(
        CUPS_HTTP_DEFAULT, dest->name, QFile::encodeName(file.fileName()).constData(),
        settings.jobTitle.toUtf8().constData(), options.count, options.list);
    if (job <= 0)
        return fail(QString::fromUtf8(cupsLastErrorString()));
    return job;
}

namespace {

PrintOutput &installedOutput()
{
    // Built at the first call, so an output can be installed at any time, even while other static
    // objects are being set up.
    static PrintOutput output;
    return output;
}

} // namespace

PrintOutput setPrintOutput(PrintOutput output)
{
    return std::exchange(installedOutput(), std::move(output));
}

int sendToPrintOutput(const std::vector<Page> &pages, const PrintSettings &settings, QString *error)
{
    const PrintOutput &output = installedOutput();
    return output ? output(pages, settings, error) : printPages(pages, settings, error);
}

std::vector<Page> pagesInRange(const std::vector<Page> &pages, int first, int last)
{
    const int count = int(pages.size());
    const int from = first <= 0 ? 1 : first;
    // Of 5 pages, 2..9 gives pages 2 to 5 and 0..0 gives all five. A range that starts past the
    // end, or ends before it starts, such as 4..2, gives an empty vector. The pages are copies.
    const int to = last <= 0 ? count : std::min(last, count);
    std::vector<Page> chosen;
    for (int n = from; n <= to; ++n)
        chosen.push_back(pages[size_t(n - 1)]);
    return chosen;
}

// Hands the bytes to the queue as one job of the format (raw: passed to the device untouched).
static int printBytes(const QByteArray &bytes, const QString &printer, const QString &title,
                      const char *format, bool raw, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return 0;
    };
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::unique_ptr<cups_dest_t, std::function<void(cups_dest_t *)>> guard(
        dests, [count](cups_dest_t *d) { cupsFreeDests(count, d); });
    const QByteArray wanted = printer.toUtf8();
    cups_dest_t *dest =
        cupsGetDest(printer.isEmpty() ? nullptr : wanted.constData(), nullptr, count, dests);
    if (!dest)
        return fail(printer.isEmpty()
                        ? QStringLiteral("No hay ninguna impresora predeterminada en el sistema.")
                        : QStringLiteral("No se encuentra la impresora \"%1\".").arg(printer));
    QTemporaryFile file;
    if (!file.open())
        return fail(file.errorString());
    // A short write counts as a failure, so a truncated document is never submitted; the flush
    // makes the bytes visible to CUPS, which reads the file by name.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString());
    Options options;
    if (raw)
        options.add("raw", QByteArray("true"));
    // Naming the format tells the server what the file holds, so it need not work out the type
    // from the content.
    options.add("document-format", QByteArray(format));
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name,
                                   QFile::encodeName(file.fileName()).constData(),
                                   title.toUtf8().constData(), options.count, options.list);
    if (job <= 0)
        return fail(QString::fromUtf8(cupsLastErrorString()));
    return job;
}

int printRaw(const QByteArray &bytes, const QString &printer, const QString &title, QString *error)
{
    return printBytes(bytes, printer, title, CUPS_FORMAT_RAW, true, error);
}

int printPdf(const QByteArray &pdf, const QString &printer, const QString &title, QString *error)
{
    return printBytes(pdf, printer, title, CUPS_FORMAT_PDF, false, error);
}

} // namespace report
