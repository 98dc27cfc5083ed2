#include "platform/report/pageview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr int kMargin = 10; // grey around the page, in pixels
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 500;

} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

void PageView::setPages(const std::vector<Page> *pages)
{
    pages_ = pages;
    ++generation_;
    page_ = pageCount() > 0 ? 1 : 0;
    applyFit();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(page_);
}

void PageView::refresh()
{
    ++generation_;
    const int before = page_;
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
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(page_);
}

QSize PageView::pageSize(int percent) const
{
    const Page *p = current();
    if (!p && pageCount() > 0)
        p = &pages_->front();
    if (!p)
        return {};
    const double dotsX = logicalDpiX() / 25.4 * percent / 100.0;
    const double dotsY = logicalDpiY() / 25.4 * percent / 100.0;
    return QSize(std::max(1, int(std::lround(p->size.width() * dotsX))),
                 std::max(1, int(std::lround(p->size.height() * dotsY))));
}

void PageView::setZoom(int percent)
{
    fit_ = Fit::None;
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    if (percent == zoom_)
        return;
    zoom_ = percent;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged(zoom_);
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

void PageView::applyFit()
{
    if (fit_ == Fit::None || pageCount() == 0)
        return;
    const QSize real = pageSize(100);
    const QSize room = viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
    double ratio = double(room.width()) / real.width();
    if (fit_ == Fit::WholePage)
        ratio = std::min(ratio, double(room.height()) / real.height());
    else if (real.height() * ratio + 2 * kMargin > viewport()->height())
        // The vertical scroll bar the page will need takes its share of the width.
        ratio = double(room.width() - verticalScrollBar()->sizeHint().width()) / real.width();
    const int percent = std::clamp(int(std::floor(ratio * 100)), kMinZoom, kMaxZoom);
    if (percent != zoom_) {
        zoom_ = percent;
        updateScrollBars();
        viewport()->update();
        emit zoomChanged(zoom_);
    } else {
        updateScrollBars();
    }
}

void PageView::updateScrollBars()
{
    const QSize size = pageSize(zoom_) + QSize(2 * kMargin, 2 * kMargin);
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
    // Centred while it is narrower than the view; else scrolled.
    const int x = size.width() + 2 * kMargin <= room.width()
                      ? (room.width() - size.width()) / 2
                      : kMargin - horizontalScrollBar()->value();
    const int y = kMargin - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

void PageView::paintEvent(QPaintEvent *)
{
    const Page *p = current();
    if (!p)
        return;
    const QRect target = pageRect();
    if (cache_.isNull() || cachePage_ != page_ || cacheZoom_ != zoom_ ||
        cacheGeneration_ != generation_ || cache_.size() != target.size()) {
        cache_ = QImage(target.size(), QImage::Format_RGB32);
        cache_.setDotsPerMeterX(int(std::lround(logicalDpiX() / 25.4 * 1000)));
        cache_.setDotsPerMeterY(int(std::lround(logicalDpiY() / 25.4 * 1000)));
        cache_.fill(Qt::white);
        QPainter painter(&cache_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(zoom_ / 100.0, zoom_ / 100.0);
        renderPage(painter, *p);
        cachePage_ = page_;
        cacheZoom_ = zoom_;
        cacheGeneration_ = generation_;
    }
    QPainter painter(viewport());
    painter.fillRect(target.translated(3, 3), QColor(0, 0, 0, 90)); // the page's shadow
    painter.drawImage(target.topLeft(), cache_);
    painter.setPen(Qt::black);
    painter.drawRect(target.adjusted(0, 0, -1, -1));
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    applyFit();
    updateScrollBars();
}

} // namespace report
