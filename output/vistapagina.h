// Unit VistaPagina: the "Previsualizar" page of the document editors (sales documents, orders to
// suppliers): the laid-out pages of a document shown one at a time, paged and zoomed, with a
// "Guardar como PDF" button.
//
// The pages are the format engine's own (report::Page): the same items the printer and the PDF
// writer draw, so the page shown wraps and places every text exactly as the print does. The page
// keeps its own copy of the pages of the last rendering; the editor renders and hands them over.
// They are drawn by the page view every preview uses (platform/report/pageview.h).
//
// Above the page a tool bar: "Tamaño real", "Zoom para encajar", "Zoom a lo ancho" (the zoom
// mode 0, 1, 2), "Página anterior", "Página siguiente", "Guardar como PDF", and the text
// "Página n de m". Below the bar the page view, centring the page. GUI thread only.
#pragma once

#include "platform/report/page.h"
#include "platform/report/pageview.h"

#include <QWidget>

#include <vector>

class QKeyEvent;
class QLabel;
class QToolBar;
class QToolButton;
class QWheelEvent;

class TVistaPagina : public QWidget {
    Q_OBJECT
public:
    explicit TVistaPagina(QWidget *parent = nullptr);

    QToolBar *CoolBar1;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3; // the three zooms
    QToolButton *ToolButton4, *ToolButton5; // "Página anterior", "Página siguiente"
    QToolButton *ToolButton6; // "Guardar como PDF"
    QLabel *LabelPagina; // "Página %d de %d"
    report::PageView *ScrollBox1; // the page's picture, scrolled

    // Pixels kept free below the page view (the editor's buttons' room).
    int MargenInferior = 0;

    // ---- Pages ----
    // Replaces the pages (the old ones are freed); the current page is kept, and so is the
    // scroll position while that page is shown (MostrarPagina).
    void FijarPaginas(std::vector<report::Page> paginas);
    // Frees the pages; the view shows nothing until the next rendering.
    void VaciaWmfs();
    const std::vector<report::Page> &Paginas() const { return paginas_; }
    int NumPaginas() const { return int(paginas_.size()); }
    // The page shown (1-based); 0 before anything was shown.
    int PaginaActual() const { return actual_; }
    void FijarPaginaActual(int pagina) { actual_ = pagina; }

    // Shows a page: one outside 1..count becomes 1; a page other than the current one becomes
    // current with the scroll at its top. The bar's text and the paging buttons follow.
    void MostrarPagina(int pagina);

    // ---- Zoom ----
    int Zoom() const { return zoom_; }
    // 0 real size, 1 whole page, 2 page width; the picture is fitted again.
    void FijarZoom(int zoom);
    // Places the bar and the page view and fits the page to the zoom: real size takes the screen
    // to be 227 millimetres high; the whole page, or its width, fit the room below the bar.
    void AjustaImagen();

    // ---- Keys and wheel ----
    // Page Up and Page Down click the paging buttons when enabled; Up and Down scroll 20 pixels,
    // with Ctrl to the top or the bottom. True when the key was used.
    bool Tecla(QKeyEvent *evento);
    // The wheel scrolls by its delta divided by 5, upwards for a forward turn.
    void Rueda(QWheelEvent *evento);

signals:
    // "Guardar como PDF" was clicked.
    void guardarComoPDF();

protected:
    void resizeEvent(QResizeEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void wheelEvent(QWheelEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    std::vector<report::Page> paginas_;
    int actual_ = 0;
    int zoom_ = 1;
};
