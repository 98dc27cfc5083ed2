// The page view of every preview: recorded pages (page.h) shown one at a time, zoomed, on a grey
// ground, with scroll bars when the page does not fit. The listings' preview window and the
// document editors' "Previsualizar" page both show their pages through it; what each adds around
// it (tool bars, the page position, keys, printing) is theirs.
//
// The view shows pages it does not own: whoever changes them (lays the report out again, renders
// the document again) calls refresh() afterwards. A page is shown at its shown size (shownSize:
// its millimetres, scaled by the resolution it was recorded for). Zoom 100 is that size on the
// screen, by the view's logical resolution unless a preview measures the screen otherwise
// (setRealSizeResolution). The two fitting modes keep the whole page, or its width, in the view,
// and follow the view's size until a zoom is set. A page narrower or shorter than the view is
// centred in it. GUI thread only.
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

    // ---- Pages ----
    // The pages shown (null: none). The first is shown, scrolled to its top. The vector must
    // outlive the view or be replaced first.
    void setPages(const std::vector<Page> *pages);
    // After the pages changed: the current page is kept when it still exists (else the last),
    // with its scroll position; the zoom and fitting mode too.
    void refresh();

    int pageCount() const;
    // The page shown, from 1; 0 when there are none.
    int pageNumber() const { return page_; }
    // Shows page n (clamped to 1..pageCount) from its top; pageChanged when it changed. Nothing
    // happens without pages.
    void setPageNumber(int n);

    // ---- Zoom ----
    // The zoom in whole percent of the real size (a fitting mode's zoom rounded down).
    int zoom() const;
    // Sets the zoom (kept within 10..500) and ends any fitting mode.
    void setZoom(int percent);
    // The largest zoom that shows the whole page, or its whole width (leaving room for the
    // vertical scroll bar a taller page needs), in the view; the mode is kept, so a resize fits
    // again.
    void zoomToFit();
    void zoomToWidth();
    Fit fit() const { return fit_; }

    // The real size, in screen pixels per millimetre (0: the view's logical resolution).
    void setRealSizeResolution(double pixelsPerMm);
    // The grey kept around the page, in pixels (10 unless set); a fitting mode fits within it.
    void setMargin(int pixels);

    // The page shown (the first when none is current) at the zoom, in pixels.
    QSize pageSize(double percent) const;
    // The page as it is drawn now.
    QSize shownPageSize() const { return pageSize(zoom_); }

signals:
    void pageChanged(int page);
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const Page *current() const;
    // Sets the exact zoom; zoomChanged when it changed.
    void applyZoom(double percent);
    void applyFit();
    void updateScrollBars();
    QRect pageRect() const; // in viewport coordinates

    const std::vector<Page> *pages_ = nullptr;
    int page_ = 0;
    double zoom_ = 100; // percent, exact in a fitting mode
    Fit fit_ = Fit::None;
    double realSize_ = 0; // pixels per millimetre at zoom 100; 0: the logical resolution
    int margin_ = 10;
    // The last page drawn, kept while scrolling: page, zoom and the pages' identity.
    QImage cache_;
    int cachePage_ = 0;
    double cacheZoom_ = 0;
    quint64 cacheGeneration_ = 0;
    quint64 generation_ = 1;
};

} // namespace report
