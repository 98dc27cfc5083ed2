/*
 * Shows one recorded page at a time, rendered once into an image that is only copied to the
 * viewport while the user scrolls. A change of page, margin or view size first runs applyFit,
 * which derives the zoom when a fitting mode is on, then updateScrollBars, which derives the
 * ranges from that zoom. paintEvent takes the page's place from pageRect, which reads the zoom,
 * the margin and the bars. The generation counter goes up when the pages or the resolution change,
 * so the cached image is dropped even if page number and zoom stay equal.
 */
#include "platform/report/pageview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kMinZoom = 10;
constexpr double kMaxZoom = 500;
constexpr int kShadow = 4; // the page's shadow, right of and below it, in pixels
constexpr double kMmPerInch = 25.4;

} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

// ---- Pages ----

void PageView::setPages(const std::vector<Page> *pages)
{
    pages_ = pages;
    ++generation_;
    page_ = pageCount() > 0 ? 1 : 0;
    // applyFit returns at once without a fitting mode or without pages, so the scroll bars need
    // their own update after it.
    applyFit();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // Emitted even when the number is the same as before, as the page behind it belongs to another
    // vector; refresh() emits only when the number moved.
    emit pageChanged(page_);
}

void PageView::refresh()
{
    ++generation_;
    const int before = page_;
    // On page 7 of 7, a new layout of 4 pages gives clamp(7, 1, 4) = 4. Zero pages are a case
    // apart because clamp needs a low bound that is not above the high one.
    page_ = pageCount() == 0 ? 0 : std::clamp(page_, 1, pageCount());
    applyFit();
    updateScrollBars();
    viewport()->update();
    if (page_ != before)
        emit pageChanged(page_);
}

int PageView::pageCount() const { return pages_ ? int(pages_->size()) : 0; }

const Page *PageView::current() const
{
    // page_ counts from 1, the vector from 0. The upper check covers the time between a change of
    // the vector and the refresh() that follows it, when page_ may lie past the end.
    return page_ >= 1 && page_ <= pageCount() ? &(*pages_)[size_t(page_ - 1)] : nullptr;
}

void PageView::setPageNumber(int n)
{
    if (pageCount() == 0)
        return;
    n = std::clamp(n, 1, pageCount());
    if (n == page_)
        return;
    page_ = n;
    // Pages of another size are fitted again.
    applyFit();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(page_);
}

// ---- Zoom ----

int PageView::zoom() const { return int(std::floor(zoom_ + 1e-6)); }

void PageView::setZoom(int percent)
{
    // The mode is dropped first, else the next resize would replace this zoom with a fitted one.
    fit_ = Fit::None;
    applyZoom(std::clamp(double(percent), kMinZoom, kMaxZoom));
}

void PageView::zoomToFit()
{
    fit_ = Fit::WholePage;
    applyFit();
}

void PageView::zoomToWidth()
{
    fit_ = Fit::PageWidth;
    applyFit();
}

void PageView::setRealSizeResolution(double pixelsPerMm)
{
    if (pixelsPerMm == realSize_)
        return;
    realSize_ = std::max(0.0, pixelsPerMm);
    ++generation_;
    applyFit();
    updateScrollBars();
    viewport()->update();
}

void PageView::setMargin(int pixels)
{
    margin_ = std::max(0, pixels);
    applyFit();
    updateScrollBars();
    viewport()->update();
}

QSize PageView::pageSize(double percent) const
{
    const Page *p = current();
    if (!p && pageCount() > 0)
        p = &pages_->front();
    if (!p)
        return {};
    const QSizeF mm = shownSize(*p);
    // Pixels per millimetre at this percent. At 96 dpi that is 96 / 25.4 = 3.78, so a width of 210
    // mm takes 794 pixels at 100 percent and 397 at 50.
    const double dotsX = (realSize_ > 0 ? realSize_ : logicalDpiX() / kMmPerInch) * percent / 100;
    const double dotsY = (realSize_ > 0 ? realSize_ : logicalDpiY() / kMmPerInch) * percent / 100;
    return QSize(std::max(1, int(std::lround(mm.width() * dotsX))),
                 std::max(1, int(std::lround(mm.height() * dotsY))));
}

void PageView::applyZoom(double percent)
{
    // The margin or the viewport may have changed while the fit came out the same, so the ranges
    // are set again even for an equal zoom.
    if (percent == zoom_) {
        updateScrollBars();
        return;
    }
    // Listeners hear whole percents: a fitted zoom that goes from 87.2 to 87.9 is repainted but
    // emits nothing.
    const int before = zoom();
    zoom_ = percent;
    updateScrollBars();
    viewport()->update();
    if (zoom() != before)
        emit zoomChanged(zoom());
}

void PageView::applyFit()
{
    if (fit_ == Fit::None || pageCount() == 0)
        return;
    // Fitted to the room the view has without scroll bars, so that showing one changes nothing.
    const QSizeF real = pageSize(100);
    const QSize room = maximumViewportSize() - QSize(2 * margin_, 2 * margin_);
    // With 800 x 600 of room and a page of 794 x 1123 the ratios are 1.008 and 0.534, so the whole
    // page is shown at 53.4 percent. By width, the page would be 1131 tall, so a bar of 16 pixels
    // is taken off: 784 / 794 gives 98.7 percent.
    double ratio = room.width() / real.width();
    if (fit_ == Fit::WholePage) {
        ratio = std::min(ratio, room.height() / real.height());
    } else if (real.height() * ratio > room.height()) {
        // The vertical scroll bar the page will need takes its share of the width.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        ratio = (room.width() - bar) / real.width();
    }
    // A view smaller than its margins makes the ratio negative; the clamp turns that into the
    // lowest zoom.
    applyZoom(std::clamp(ratio * 100, kMinZoom, kMaxZoom));
}

void PageView::updateScrollBars()
{
    // A page 1131 tall with margins of 10 in a view of 600 gives a range of 0..551. At 551
    // pageRect puts its top at -541 and its end at 590, which leaves the lower margin visible.
    const QSize size = pageSize(zoom_) + QSize(2 * margin_, 2 * margin_);
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, size.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
}

QRect PageView::pageRect() const
{
    const QSize size = pageSize(zoom_);
    const QSize room = viewport()->size();
    // Centred while it is smaller than the view; else scrolled.
    const int x = size.width() + 2 * margin_ <= room.width()
                      ? (room.width() - size.width()) / 2
                      : margin_ - horizontalScrollBar()->value();
    const int y = size.height() + 2 * margin_ <= room.height()
                      ? (room.height() - size.height()) / 2
                      : margin_ - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

// ---- Drawing ----

void PageView::paintEvent(QPaintEvent *)
{
    const Page *p = current();
    if (!p || p->size.isEmpty())
        return;
    const QRect target = pageRect();
    // Scrolling moves the target without changing its size, so none of these keys differ and the
    // page is not rendered again.
    if (cache_.isNull() || cachePage_ != page_ || cacheZoom_ != zoom_ ||
        cacheGeneration_ != generation_ || cache_.size() != target.size()) {
        cache_ = QImage(target.size(), QImage::Format_RGB32);
        const double dotsX = logicalDpiX() / kMmPerInch;
        const double dotsY = logicalDpiY() / kMmPerInch;
        // 96 dpi gives 3780 dots per metre. A page 210 mm wide then measures 793.8 units, and a
        // target of 397 pixels makes the scale below about 0.5.
        cache_.setDotsPerMeterX(int(std::lround(dotsX * 1000)));
        cache_.setDotsPerMeterY(int(std::lround(dotsY * 1000)));
        cache_.fill(Qt::white);
        QPainter painter(&cache_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The page's millimetres drawn at the image's resolution, stretched over the target.
        painter.scale(target.width() / (p->size.width() * cache_.dotsPerMeterX() / 1000.0),
                      target.height() / (p->size.height() * cache_.dotsPerMeterY() / 1000.0));
        renderPage(painter, *p);
        cachePage_ = page_;
        cacheZoom_ = zoom_;
        cacheGeneration_ = generation_;
    }
    QPainter painter(viewport());
    painter.fillRect(target.translated(kShadow, kShadow), QColor(0, 0, 0, 90));
    painter.drawImage(target.topLeft(), cache_);
    painter.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
    // reduced to keep the frame on the page.
    painter.drawRect(target.adjusted(0, 0, -1, -1));
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    applyFit();
    updateScrollBars();
}

} // namespace report
