// Pages of a report as they are laid out: what is drawn where, in millimetres from the page's
// top-left corner.
//
// A report is laid out once into pages (platform/report/report.h); the same pages are then shown,
// written to PDF or sent to a printer, each device scaling millimetres to its own dots. So a text
// wraps at the same word on the screen, in the PDF and on paper: line breaks and positions are
// fixed here, and a device only draws each line at its place.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <variant>
#include <vector>

class QPainter;
class QPaintDevice;

namespace report {

// Lines of text in a rectangle. Each line is drawn in the font on its own row, one font height
// below the last, starting at the rectangle's top; horizontally by the alignment (left, right or
// centred within the rectangle). What passes the rectangle's left or right edge is cut off; the
// rows are not cut at its bottom.
struct TextItem {
    QRectF rect;
    QStringList lines;
    QFont font; // size in points
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A shape in a rectangle: outline with a pen of the given width (0: none) and an optional fill.
struct ShapeItem {
    enum Shape { Rectangle, Ellipse, VerticalLine, HorizontalLine, TopBottomLines, LeftRightLines };
    Shape shape = Rectangle;
    QRectF rect;
    QColor pen = Qt::black;
    double penWidth = 0.25; // millimetres; 0 draws no outline
    QColor brush = Qt::white;
    bool filled = true;
    double cornerRadius = 0; // millimetres; a rectangle with rounded corners when above 0
};

// A picture stretched over its rectangle.
struct ImageItem {
    QRectF rect;
    QImage image;
};

// Anything else (bar codes, turned text): drawn by a function given the painter and the
// rectangle in the device's units.
struct CustomItem {
    QRectF rect;
    std::function<void(QPainter &painter, const QRectF &deviceRect)> paint;
};

using Item = std::variant<TextItem, ShapeItem, ImageItem, CustomItem>;

struct Page {
    QSizeF size; // millimetres
    std::vector<Item> items;
    // The resolution (dots per inch) of the device the page was recorded for; a PDF of the page
    // is sized by it (platform/pdf/documentopdf.h).
    double dotsPerInch = 96;
};

// The size a page recorded at `dotsPerInch` is shown and exported at, in millimetres: its own
// size, scaled by dotsPerInch / 96 when that resolution differs from 96 by more than 1 (a page
// recorded for a device of another resolution comes out larger or smaller by it).
QSizeF shownSize(const QSizeF &millimetres, double dotsPerInch);
inline QSizeF shownSize(const Page &page) { return shownSize(page.size, page.dotsPerInch); }

// Draws the page with its top-left corner at the device's origin, millimetres scaled to the
// device's resolution (logicalDpiX/Y). The painter's state is as before on return.
void renderPage(QPainter &painter, const Page &page);

// The page as an image of the given resolution, white where nothing is drawn.
QImage pageImage(const Page &page, int dotsPerInch);

// ---- Text measures, the same for every device ----
// Measured at a fixed high resolution with hinting off, so that they do not depend on the
// screen or printer that shows the page.

// The width of the text in the font, in millimetres.
double textWidth(const QFont &font, const QString &text);
// The height of one line of the font (ascent plus descent), in millimetres.
double lineHeight(const QFont &font);
// The text broken into lines no wider than the width: at blanks where it can, inside a word only
// when the word alone is wider; line breaks in the text always end a line.
QStringList wrapText(const QFont &font, const QString &text, double width);

// Millimetres to the device's units and back.
double dotsPerMm(const QPaintDevice &device, Qt::Orientation orientation = Qt::Horizontal);

} // namespace report
