// The page view of a report's preview: one laid-out page at a time, zoomed, on a grey ground,
// with scroll bars when it does not fit.
//
// The view shows pages it does not own (a report's, platform/report/report.h): whoever lays the
// report out again calls refresh() afterwards. Zoom 100 is the page's real size on the screen
// (the view's logical resolution); the two fitting modes keep the whole page or its width in view
// and follow the view's size until a zoom is set.
#pragma once

#include "platform/report/page.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <vector>

namespace report {

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { None, WholePage, PageWidth };

    explicit PageView(QWidget *parent = nullptr);

    // The pages shown (null: none). The first is shown, scrolled to its top. The vector must
    // outlive the view or be replaced first.
    void setPages(const std::vector<Page> *pages);
    // After the pages were laid out again: the current page is kept when it still exists (else
    // the last), the zoom and fitting mode too.
    void refresh();

    int pageCount() const;
    // The page shown, from 1; 0 when there are none.
    int pageNumber() const { return page_; }
    // Shows page n (clamped to 1..pageCount) from its top; pageChanged when it changed.
    void setPageNumber(int n);

    // Zoom in percent of the real size (kept within 10..500); ends any fitting mode.
    int zoom() const { return zoom_; }
    void setZoom(int percent);
    // The largest zoom that shows the whole page, or its whole width, in the view; the mode is
    // kept, so a resize fits again.
    void zoomToFit();
    void zoomToWidth();
    Fit fit() const { return fit_; }

    // The page at the given zoom, in pixels.
    QSize pageSize(int percent) const;

signals:
    void pageChanged(int page);
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const Page *current() const;
    void applyFit();
    void updateScrollBars();
    QRect pageRect() const; // in viewport coordinates

    const std::vector<Page> *pages_ = nullptr;
    int page_ = 0;
    int zoom_ = 100;
    Fit fit_ = Fit::None;
    // The last page drawn, kept while scrolling: page, zoom and the pages' identity.
    QImage cache_;
    int cachePage_ = 0;
    int cacheZoom_ = 0;
    quint64 cacheGeneration_ = 0;
    quint64 generation_ = 1;
};

} // namespace report
