// Unit QRPrev: the preview window of every report the program previews (listings above all),
// installed in the report platform at start-up (InstalarVistaPrevia).
//
// TQRStandardPreview shows a laid-out report page by page with zoom and the page position in its
// status bar, and prints it again whole, the page on screen, or a range of pages
// (TQRRangoPaginas) with the preview print flag raised around the print, so that the report's
// handlers start their data over. The window is modal: Mostrar returns when it closes and the
// report is the caller's, still there to be printed or previewed again. A report whose run has
// only started (report::previewWhileLaying) is laid out from the window's event loop while its
// first pages show, the progress in the status bar; printing waits for the end of the run.
#pragma once

#include "platform/report/report.h"

#include <QDialog>
#include <QSpinBox>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QStatusBar;
class QToolButton;
class QTimer;

namespace report {
class PageView;
}

// The up-down of the zoom: its arrows ask the window for the next or previous step.
class TUpDownZoom : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override { emit Pulsado(steps > 0); }
signals:
    void Pulsado(bool arriba);
};

// The second panel of the status bar: the progress, or the key guide drawn piece by piece ("\"
// toggles bold; "|" toggles bold and the arrow symbols).
class TPanelGuia : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    const QString &Texto() const { return texto_; }
    void setTexto(const QString &texto);

    struct Pieza {
        QString texto;
        bool negrita = false;
    };
    // The pieces of a marked text, the markers left out and the arrow letters as arrows.
    static QList<Pieza> Piezas(const QString &texto);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString texto_;
};

class TQRStandardPreview : public QDialog {
    Q_OBJECT
public:
    // The window bound to the report, zoomed to the page width, captioned with the report's title
    // (or "Print Preview").
    explicit TQRStandardPreview(report::Report &informe, QWidget *parent = nullptr);

    // Shows the report in a maximized modal window; returns when it closes. What fails inside
    // is shown there.
    static void Mostrar(report::Report &informe);

    // The key guide of the status bar.
    static const QString GuiaTeclas;

    // ---- Controls ----
    QToolButton *ZoomFit;
    QToolButton *Zoom100;
    QToolButton *ZoomToWidth;
    QLineEdit *Edit1; // the zoom
    TUpDownZoom *UpDown1;
    QToolButton *FirstPage;
    QToolButton *PrevPage;
    QToolButton *ToolButton6; // go to a page
    QToolButton *NextPage;
    QToolButton *LastPage;
    QToolButton *Print;
    QToolButton *SpeedButton1; // help
    QToolButton *Exit;
    QMenu *MenuPaginas;
    QAction *TodasLasPaginas;
    QAction *EstaPagina;
    QAction *RangoDePaginas;
    QAction *SeleccionarImpresora;
    report::PageView *QRPreview;
    QStatusBar *StatusBar;
    QLabel *Panel0; // the page position
    TPanelGuia *Panel1; // the progress and the key guide

    // ---- Handlers, as the controls and keys call them ----
    void ZoomFitClick();
    void Zoom100Click();
    void ZoomToWidthClick();
    void UpDown1Click(bool arriba);
    void FirstPageClick();
    void PrevPageClick();
    void NextPageClick();
    void LastPageClick();
    void ToolButton6Click();
    void TodasLasPaginasClick();
    void EstaPaginaClick();
    void RangoDePaginasClick();
    void QRPreviewProgressUpdate(int progreso);
    void QRPreviewPageAvailable();
    // "Seleccionar impresora...": the station's printer for listings, applied to the report on OK.
    void SeleccionarImpresoraClick();
    // The position "Página n de m" in the first panel.
    void EscribirPosicion();

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    // Prints pages primera..ultima again under the preview print flag; failures are shown.
    void ImprimirPaginas(int primera, int ultima);
    // The zoom buttons: the one given pressed, the others released (none: all released).
    void Pulsar(QToolButton *boton);
    void CopiarZoom();

    // Lays the next slice of a report still being laid out.
    void Generar();

    report::Report &informe_;
    int progreso_ = 0; // the last progress shown
    QTimer *generador_ = nullptr;
};

// Makes TQRStandardPreview the window of every report's preview.
void InstalarVistaPrevia();
