/*
 * Produces a password-protected PDF from rendered report pages in two passes held in memory. Qt
 * first draws the pages into a plain PDF, then qpdf rewrites it with the document information,
 * page layout and encryption. Only the finished bytes go to disk, through a QSaveFile, so a
 * failure along the way leaves an existing file at the path untouched. Each page carries its size
 * in whole points, the unit pagePoints() computes.
 */
#include "platform/pdf/documentopdf.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSaveFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>

namespace pdf {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMillimetresPerInch = 25.4;
constexpr int kDrawingResolution = 1200;

// The pages drawn by Qt's PDF writer, unprotected and without information.
QByteArray drawPages(const std::vector<SizedPage> &pages)
{
    // Needs at least one page, which writeProtected() checks. An empty result tells it that
    // drawing could not start.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDrawingResolution);
    const auto layout = [](QSize points) {
        // Zero margins let the drawing cover the sheet, and ExactMatch keeps Qt from swapping the
        // size for a nearby standard one.
        return QPageLayout(
            QPageSize(QSizeF(points), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    };
    // Set before begin(), which opens the first page. Later pages likewise need their layout
    // before newPage().
    writer.setPageLayout(layout(pages.front().points));
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    for (size_t i = 0; i < pages.size(); ++i) {
        const SizedPage &p = pages[i];
        if (i > 0) {
            writer.setPageLayout(layout(p.points));
            writer.newPage();
        }
        // The page's millimetres fill the PDF page whatever its resolution made of its size.
        const QSizeF natural = p.page->size / kMillimetresPerInch * kPointsPerInch;
        // For a 210 x 297 mm page, natural is about 595.28 x 841.89 points. If its points are 595
        // x 842, the scale is about 0.9995 by 1.0001. save() and restore() keep one page's scale
        // from building up on the next, and the size test avoids dividing by zero.
        painter.save();
        if (natural.width() > 0 && natural.height() > 0)
            painter.scale(p.points.width() / natural.width(), p.points.height() / natural.height());
        report::renderPage(painter, *p.page);
        painter.restore();
    }
    // Finishes the PDF; before this the buffer does not hold a complete file.
    painter.end();
    return bytes;
}

QPDFObjectHandle text(const QString &s)
{
    return QPDFObjectHandle::newUnicodeString(s.toStdString());
}

// The drawn file with its information, layout and protection.
QByteArray protect(const QByteArray &plain, const DocumentInfo &info, const QString &owner)
{
    QPDF doc;
    // qpdf reads from this memory without copying it, so `plain` must outlive `doc`.
    doc.processMemoryFile("documento", plain.constData(), size_t(plain.size()));
    QPDFObjectHandle dictionary = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
    dictionary.replaceKey("/Title", text(info.title));
    dictionary.replaceKey("/Author", text(info.author));
    dictionary.replaceKey("/Creator", text(info.creator));
    dictionary.replaceKey("/Keywords", text(info.keywords));
    doc.getTrailer().replaceKey("/Info", dictionary);
    doc.getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName("/OneColumn"));

    QPDFWriter writer(doc);
    writer.setOutputMemory();
    writer.setStaticID(false);
    const std::string password = owner.toStdString();
    // Printing stays fully allowed while the other listed permissions are denied. qpdf reports
    // problems here by throwing, which writeProtected() catches.
    writer.setR6EncryptionParameters("", password.c_str(), /*accessibility*/ false,
                                     /*extract*/ false, /*assemble*/ false,
                                     /*annotate and forms*/ false, /*form filling*/ false,
                                     /*modify other*/ false, qpdf_r3p_full,
                                     /*encrypt metadata*/ true);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    // Copies the bytes, because qpdf's buffer is released on return.
    return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
}

} // namespace

// Converts the shown size to whole points: 210 mm / 25.4 * 72 = 595.28 becomes 595, and 297 mm
// becomes 842.
QSize pagePoints(const QSizeF &millimetres, double dotsPerInch)
{
    const QSizeF shown = report::shownSize(millimetres, dotsPerInch);
    const auto points = [](double mm) {
        return int(std::round(mm / kMillimetresPerInch * kPointsPerInch));
    };
    return QSize(points(shown.width()), points(shown.height()));
}

QString randomOwnerPassword()
{
    QString password;
    // bounded(26) yields 0 to 25, so the result is ten letters from A to Z.
    for (int i = 0; i < 10; ++i)
        password.append(QChar(u'A' + QRandomGenerator::system()->bounded(26)));
    return password;
}

bool writeProtected(const std::vector<SizedPage> &pages, const QString &path,
                    const DocumentInfo &info, const QString &ownerPassword, QString *error)
{
    // Returns false so that each failing step can report and leave in one statement; `error` may
    // be null.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("No se puede guardar el documento PDF \"%1\": %2")
                         .arg(QFileInfo(path).fileName(), why);
        return false;
    };
    if (pages.empty())
        return fail(QStringLiteral("el documento no tiene páginas."));
    const QByteArray plain = drawPages(pages);
    if (plain.isEmpty())
        return fail(QStringLiteral("no se han podido dibujar sus páginas."));
    QByteArray bytes;
    try {
        bytes = protect(plain, info, ownerPassword);
    } catch (const std::exception &e) {
        return fail(QString::fromStdString(e.what()));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Read before cancelWriting() so that the reason reported is the write's own.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    // Only here does the new file take the place of the old one.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace pdf
