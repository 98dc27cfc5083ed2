/*
 * Draws laid-out pages on a paint device and supplies the text measures used to lay them out.
 * renderPage() derives a scale from the device's resolution and paints the items in order, handing
 * texts and shapes to helpers; pageImage() runs it on a fresh image. Measuring uses a private
 * image of fixed resolution, so textWidth(), lineHeight() and wrapText() agree whatever the output
 * device. Drawing takes its row spacing from the same measures and asks the real device only for
 * advances and ascent.
 */
#include "platform/report/page.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <cmath>

namespace report {

namespace {

constexpr double kMmPerInch = 25.4;
// The resolution at which texts are measured: fine enough that rounding to its dots is far below
// what a printer shows.
constexpr int kMeasureDpi = 1200;

// Built once and never painted on: only its resolution matters, because font metrics turn point
// sizes into dots by it. 1200 dpi comes to 47244 dots per metre.
const QPaintDevice &measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(kMeasureDpi / kMmPerInch * 1000.0));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// Measuring and drawing both go through this, since hinting could fit glyph advances to the
// device's pixels and make drawn widths drift from measured ones.
QFont unhinted(const QFont &font)
{
    QFont f(font);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFontMetricsF measures(const QFont &font)
{
    return QFontMetricsF(unhinted(font), &measureDevice());
}

// For example, 600 dots are 12.7 mm.
double toMm(double dots) { return dots * kMmPerInch / kMeasureDpi; }

// Device units per millimetre, kept per axis because a device may have different horizontal and
// vertical resolutions.
struct Scale {
    double x;
    double y;
    QRectF operator()(const QRectF &r) const
    {
        return QRectF(r.left() * x, r.top() * y, r.width() * x, r.height() * y);
    }
};

void drawText(QPainter &painter, const Scale &scale, const TextItem &item)
{
    if (item.lines.isEmpty())
        return;
    const QFont font = unhinted(item.font);
    painter.setFont(font);
    painter.setPen(item.color);
    const QFontMetricsF fm(font, painter.device());
    const QRectF box = scale(item.rect);
    // Taken from the fixed measure rather than from the device's metrics, so rows fall at the same
    // millimetres everywhere.
    const double rowHeight = lineHeight(item.font) * scale.y;
    // This covers only the clip; the font and pen set above are undone by the restore in
    // renderPage().
    painter.save();
    QVarLengthArray<double, 4> advances;
    bool fits = true;
    for (const QString &line : item.lines) {
        advances.append(fm.horizontalAdvance(line));
        fits = fits && advances.back() <= box.width();
    }
    // Only a text wider than its rectangle is cut at its edges (a clip per text makes a long
    // listing's PDF several times slower).
    if (!fits) {
        // The clip reaches down to the last row, so it cuts at the sides only: three rows of 5 in
        // a box 10 high get a clip 15 high.
        const double rows = std::max(box.height(), rowHeight * item.lines.size());
        painter.setClipRect(QRectF(box.left(), box.top(), box.width(), rows), Qt::IntersectClip);
    }
    double top = box.top();
    qsizetype n = 0;
    for (const QString &line : item.lines) {
        const double advance = advances[n++];
        // A line wider than the box starts left of it unless left-aligned: with a width of 100 and
        // an advance of 120, right alignment starts 20 before the left edge and loses the
        // beginning, centring starts 10 before it and loses both ends.
        double x = box.left();
        if (item.alignment & Qt::AlignRight)
            x = box.right() - advance;
        else if (item.alignment & Qt::AlignHCenter)
            x = box.left() + (box.width() - advance) / 2.0;
        // The point given to drawText() is on the baseline, hence the ascent below the row's top.
        painter.drawText(QPointF(x, top + fm.ascent()), line);
        top += rowHeight;
    }
    painter.restore();
}

void drawShape(QPainter &painter, const Scale &scale, const ShapeItem &item)
{
    const QRectF box = scale(item.rect);
    QPen pen(item.pen);
    pen.setWidthF(item.penWidth * scale.x);
    pen.setJoinStyle(Qt::MiterJoin);
    const bool outline = item.penWidth > 0;
    // A Qt pen of width 0 still draws a thin line, so no outline needs Qt::NoPen.
    painter.setPen(outline ? pen : QPen(Qt::NoPen));
    painter.setBrush(item.filled ? QBrush(item.brush) : QBrush(Qt::NoBrush));
    // The outline lies inside the rectangle, as the designer drew its box.
    const double inset = outline ? pen.widthF() / 2.0 : 0.0;
    // The stroke is centred on its path: with a pen 4 wide, a box from 0 to 100 is drawn along 2
    // to 98, and the ink ends exactly at its edges.
    const QRectF inner = box.adjusted(inset, inset, -inset, -inset);
    switch (item.shape) {
    case ShapeItem::Rectangle:
        if (item.cornerRadius > 0)
            painter.drawRoundedRect(inner, item.cornerRadius * scale.x,
                                    item.cornerRadius * scale.y);
        else
            painter.drawRect(inner);
        break;
    case ShapeItem::Ellipse:
        painter.drawEllipse(inner);
        break;
    case ShapeItem::VerticalLine:
        if (outline)
            painter.drawLine(QPointF(box.center().x(), box.top()),
                             QPointF(box.center().x(), box.bottom()));
        break;
    case ShapeItem::HorizontalLine:
        if (outline)
            painter.drawLine(QPointF(box.left(), box.center().y()),
                             QPointF(box.right(), box.center().y()));
        break;
    case ShapeItem::TopBottomLines:
        // The fill is painted separately because drawRect() would outline all four sides, and it
        // comes first so that the lines lie on top.
        if (item.filled)
            painter.fillRect(box, item.brush);
        if (outline) {
            painter.drawLine(QPointF(box.left(), inner.top()), QPointF(box.right(), inner.top()));
            painter.drawLine(QPointF(box.left(), inner.bottom()),
                             QPointF(box.right(), inner.bottom()));
        }
        break;
    case ShapeItem::LeftRightLines:
        if (item.filled)
            painter.fillRect(box, item.brush);
        if (outline) {
            painter.drawLine(QPointF(inner.left(), box.top()), QPointF(inner.left(), box.bottom()));
            painter.drawLine(QPointF(inner.right(), box.top()),
                             QPointF(inner.right(), box.bottom()));
        }
        break;
    }
}

} // namespace

double dotsPerMm(const QPaintDevice &device, Qt::Orientation orientation)
{
    return (orientation == Qt::Horizontal ? device.logicalDpiX() : device.logicalDpiY()) /
           kMmPerInch;
}

void renderPage(QPainter &painter, const Page &page)
{
    const Scale scale{dotsPerMm(*painter.device(), Qt::Horizontal),
                      dotsPerMm(*painter.device(), Qt::Vertical)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Later items cover earlier ones. Each is painted between its own save and restore, so pens,
    // clips or transforms set by one, a custom function included, do not reach the next.
    for (const Item &item : page.items) {
        painter.save();
        if (const auto *text = std::get_if<TextItem>(&item)) {
            drawText(painter, scale, *text);
        } else if (const auto *shape = std::get_if<ShapeItem>(&item)) {
            drawShape(painter, scale, *shape);
        } else if (const auto *image = std::get_if<ImageItem>(&item)) {
            if (!image->image.isNull())
                painter.drawImage(scale(image->rect), image->image);
        } else if (const auto *custom = std::get_if<CustomItem>(&item)) {
            // Calling an empty std::function would throw, so an item without one draws nothing.
            if (custom->paint)
                custom->paint(painter, scale(custom->rect));
        }
        painter.restore();
    }
    painter.restore();
}

QSizeF shownSize(const QSizeF &millimetres, double dotsPerInch)
{
    constexpr double kReferenceDpi = 96;
    // At 120 dpi, 210 x 297 mm becomes 262.5 x 371.25 mm; at 97 dpi the difference is exactly 1
    // and the size stays. Zero or negative resolutions leave it unchanged too.
    if (dotsPerInch > 0 && std::abs(dotsPerInch - kReferenceDpi) > 1.0)
        return millimetres * (dotsPerInch / kReferenceDpi);
    return millimetres;
}

QImage pageImage(const Page &page, int dotsPerInch)
{
    const double perMm = dotsPerInch / kMmPerInch;
    // A page of 210 x 297 mm at 96 dpi gives 794 x 1123 pixels. The minimum of 1 keeps an empty
    // page from producing a null image, which cannot be painted on.
    QImage image(std::max(1, int(std::lround(page.size.width() * perMm))),
                 std::max(1, int(std::lround(page.size.height() * perMm))), QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(perMm * 1000.0));
    // Must be set before painting, as renderPage() reads its scale from the image's resolution.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, page);
    return image;
}

double textWidth(const QFont &font, const QString &text)
{
    return toMm(measures(font).horizontalAdvance(text));
}

double lineHeight(const QFont &font) { return toMm(measures(font).height()); }

QStringList wrapText(const QFont &font, const QString &text, double width)
{
    const QFontMetricsF fm = measures(font);
    // A width of 25.4 mm gives a limit of 1200.5 dots; the tolerance keeps a text laid out at its
    // own textWidth() from wrapping through rounding.
    const double limit = width * kMeasureDpi / kMmPerInch + 0.5; // half a dot of tolerance
    QStringList lines;
    QString normalised = text;
    // Pairs go first; otherwise each "\r\n" would turn into two line breaks.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        // Most texts fit their width: one measure instead of one per word.
        if (fm.horizontalAdvance(paragraph) <= limit) {
            lines.append(paragraph);
            continue;
        }
        QString line;
        // Empty parts are kept, so runs of blanks survive inside a line; only the blank at which a
        // line breaks is dropped.
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            QString word = words[i];
            // The index is tested, not whether the line is empty: a leading blank makes the first
            // word empty, and the blank must still be added before the second.
            const QString candidate = i == 0 ? word : line + QLatin1Char(' ') + word;
            if (i == 0 || fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
            } else {
                lines.append(line);
                line = word;
            }
            // A word wider than the whole line is cut where it passes the edge.
            while (line.size() > 1 && fm.horizontalAdvance(line) > limit) {
                // At least one character is cut off and one left over, so the loop ends even when
                // a single character is too wide. With room for three, "ABCDEFG" gives "ABC" and
                // "DEF", and "G" starts a line that the next word may join.
                int cut = line.size() - 1;
                while (cut > 1 && fm.horizontalAdvance(line.left(cut)) > limit)
                    --cut;
                lines.append(line.left(cut));
                line = line.mid(cut);
            }
        }
        lines.append(line);
    }
    return lines;
}

} // namespace report
