/*
 * Shows a report in a modal window with zoom, page and print commands, even while its layout is
 * still going on. The constructor builds the widgets and shows the pages that exist; for an
 * unfinished report a timer then calls Generar, which lays out a slice at a time until the end or
 * an exception. The view holds the current page and zoom, and EscribirPosicion and CopiarZoom copy
 * them to the other widgets. The page commands of the print menu go through ImprimirPaginas, which
 * needs a finished layout and borrows the report's printer settings for one print.
 */
#include "output/qrstandardpreview.h"

#include "core/errores.h"
#include "core/mensajes.h"
#include "output/qrrangopaginas.h"
#include "output/selimpresora.h"
#include "platform/report/pageview.h"
#include "platform/report/preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Mark-up for TPanelGuia::Piezas: a backslash switches bold, and a bar switches bold and the arrow
// letters together. The marks must come in pairs, or the rest of the text keeps the wrong style.
const QString TQRStandardPreview::GuiaTeclas =
    QStringLiteral("\\Inicio\\, \\Fin\\, \\RePág\\, \\AvPág\\, \\Ctrl+P\\: cambiar página; |ßáâà|, "
                   "\\Mayús+\\|ßáâà|, \\Ctrl+\\|ßáâà|: mover página; \\Ctrl+I\\: imprimir.");

namespace {

// In percent. Both limits are multiples of the step, so a zoom clamped to them in UpDown1Click
// still lies on a step.
constexpr int kZoomMinimo = 25;
constexpr int kZoomMaximo = 250;
constexpr int kPasoZoom = 25;

// The arrow letters of the symbol font, as arrows.
QChar Flecha(QChar c)
{
    // The codes are the letters ß, à, á and â, so the "ßáâà" of the guide is shown as left, up,
    // down, right.
    switch (c.unicode()) {
    case 0xDF:
        return QChar(0x2190); // left
    case 0xE0:
        return QChar(0x2192); // right
    case 0xE1:
        return QChar(0x2191); // up
    case 0xE2:
        return QChar(0x2193); // down
    default:
        return c;
    }
}

// Adds a button to the toolbar, which becomes its parent. SP_CustomBase serves as "no icon": the
// button then shows its text, otherwise only the icon. Without focus of their own, the buttons
// leave the keyboard to the window's keyPressEvent.
QToolButton *Boton(QToolBar *barra, const QString &texto, const QString &pista,
                   QStyle::StandardPixmap icono = QStyle::SP_CustomBase)
{
    auto *b = new QToolButton(barra);
    b->setText(texto);
    b->setToolTip(pista);
    b->setFocusPolicy(Qt::NoFocus);
    if (icono != QStyle::SP_CustomBase) {
        b->setIcon(barra->style()->standardIcon(icono));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    barra->addWidget(b);
    return b;
}

} // namespace

// ---- TPanelGuia ----

void TPanelGuia::setTexto(const QString &texto)
{
    texto_ = texto;
    update();
}

// Splits the text into runs of one weight, leaving out the marks. Each mark closes the run before
// it, so "\Fin\, " gives a bold "Fin" and a plain ", ". Empty runs are dropped, so marks that
// stand side by side add no piece.
QList<TPanelGuia::Pieza> TPanelGuia::Piezas(const QString &texto)
{
    QList<Pieza> piezas;
    bool negrita = false;
    bool simbolos = false;
    QString actual;
    auto cerrar = [&] {
        if (!actual.isEmpty())
            piezas.append({actual, negrita});
        actual.clear();
    };
    for (QChar c : texto) {
        if (c == u'\\') {
            cerrar();
            negrita = !negrita;
        } else if (c == u'|') {
            cerrar();
            // Bold is flipped here, not set: arrows come out bold only when the bar opens from
            // plain text.
            negrita = !negrita;
            simbolos = !simbolos;
        } else {
            actual += simbolos ? Flecha(c) : c;
        }
    }
    cerrar();
    return piezas;
}

void TPanelGuia::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().windowText().color());
    int x = 2;
    for (const Pieza &pieza : Piezas(texto_)) {
        QFont f = font();
        f.setBold(pieza.negrita);
        p.setFont(f);
        const QFontMetrics fm(f);
        // The y given to drawText is the baseline. In a panel 22 high, a font of height 16 and
        // ascent 13 is drawn at 1 + 13 + (22 - 2 - 16) / 2 = 16. In a panel lower than the font,
        // std::max keeps the text at the top instead of moving it up out of sight.
        p.drawText(x, 1 + fm.ascent() + std::max(0, (height() - 2 - fm.height()) / 2), pieza.texto);
        // Measured with the piece's own font, since bold and plain text differ in width; the next
        // piece starts where this one ends.
        x += fm.horizontalAdvance(pieza.texto);
    }
}

// ---- TQRStandardPreview ----

TQRStandardPreview::TQRStandardPreview(report::Report &informe, QWidget *parent)
        : QDialog(parent), informe_(informe)
{
    setWindowTitle(informe.title.isEmpty() ? QStringLiteral("Print Preview") : informe.title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    auto *barra = new QToolBar(this);
    barra->setFocusPolicy(Qt::NoFocus);
    ZoomFit =
        Boton(barra, QStringLiteral("Página entera"), QStringLiteral("Zoom a toda la página"));
    Zoom100 = Boton(barra, QStringLiteral("100%"), QStringLiteral("Zoom al 100% (Ctrl+1)"));
    ZoomToWidth = Boton(barra, QStringLiteral("Ancho de página"),
                        QStringLiteral("Zoom al ancho de página (Ctrl+A)"));
    for (QToolButton *b : {ZoomFit, Zoom100, ZoomToWidth})
        b->setCheckable(true);
    Edit1 = new QLineEdit(QStringLiteral("100"), barra);
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setFixedWidth(40);
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setToolTip(QStringLiteral("Zoom actual (Ctrl+/Ctrl-)"));
    barra->addWidget(Edit1);
    UpDown1 = new TUpDownZoom(barra);
    UpDown1->setRange(kZoomMinimo, kZoomMaximo);
    UpDown1->setSingleStep(kPasoZoom);
    UpDown1->setValue(100);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDown1->setFixedWidth(18);
    UpDown1->setFocusPolicy(Qt::NoFocus);
    UpDown1->setToolTip(QStringLiteral("Zoom actual"));
    barra->addWidget(UpDown1);
    barra->addSeparator();
    FirstPage = Boton(barra, QStringLiteral("Primera"), QStringLiteral("Primera página (Inicio)"),
                      QStyle::SP_MediaSkipBackward);
    PrevPage = Boton(barra, QStringLiteral("Anterior"), QStringLiteral("Página anterior (Re Pág)"),
                     QStyle::SP_MediaSeekBackward);
    ToolButton6 =
        Boton(barra, QStringLiteral("Ir a..."), QStringLiteral("Especifica página (Ctrl+P)"));
    NextPage = Boton(barra, QStringLiteral("Siguiente"),
                     QStringLiteral("Página siguiente (Av Pág)"), QStyle::SP_MediaSeekForward);
    LastPage = Boton(barra, QStringLiteral("Última"), QStringLiteral("Última página (Fin)"),
                     QStyle::SP_MediaSkipForward);
    barra->addSeparator();
    Print = Boton(barra, QStringLiteral("Imprimir"), QStringLiteral("Imprimir (Ctrl+I)"));
    MenuPaginas = new QMenu(this);
    TodasLasPaginas = MenuPaginas->addAction(QStringLiteral("Todas las páginas"));
    EstaPagina = MenuPaginas->addAction(QStringLiteral("Esta página"));
    RangoDePaginas = MenuPaginas->addAction(QStringLiteral("Rango de páginas..."));
    MenuPaginas->addSeparator();
    SeleccionarImpresora = MenuPaginas->addAction(QStringLiteral("Seleccionar impresora..."));
    Print->setMenu(MenuPaginas);
    // A click opens the menu at once: the button has no action of its own.
    Print->setPopupMode(QToolButton::InstantPopup);
    Print->setEnabled(false);
    barra->addSeparator();
    SpeedButton1 = Boton(barra, QStringLiteral("Ay&uda"), QString());
    SpeedButton1->setEnabled(false); // the program has no help files
    Exit = Boton(barra, QStringLiteral("&Cerrar"), QString());

    QRPreview = new report::PageView(this);
    // The view must not take the focus, or it would handle the arrow and page keys itself before
    // keyPressEvent of this window sees them.
    QRPreview->setFocusPolicy(Qt::NoFocus);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    Panel0 = new QLabel(StatusBar);
    Panel0->setFixedWidth(100);
    Panel0->setAlignment(Qt::AlignCenter);
    Panel1 = new TPanelGuia(StatusBar);
    Panel1->setMinimumWidth(50);
    Panel1->setMinimumHeight(Panel0->sizeHint().height());
    Panel1->setTexto(QStringLiteral("0%"));
    StatusBar->addWidget(Panel0);
    StatusBar->addWidget(Panel1, 1);

    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(barra);
    principal->addWidget(QRPreview, 1);
    principal->addWidget(StatusBar);

    connect(ZoomFit, &QToolButton::clicked, this, &TQRStandardPreview::ZoomFitClick);
    connect(Zoom100, &QToolButton::clicked, this, &TQRStandardPreview::Zoom100Click);
    connect(ZoomToWidth, &QToolButton::clicked, this, &TQRStandardPreview::ZoomToWidthClick);
    // The up-down gives only the direction of the click; UpDown1Click works out the new zoom from
    // the view's current one.
    connect(UpDown1, &TUpDownZoom::Pulsado, this, &TQRStandardPreview::UpDown1Click);
    connect(FirstPage, &QToolButton::clicked, this, &TQRStandardPreview::FirstPageClick);
    connect(PrevPage, &QToolButton::clicked, this, &TQRStandardPreview::PrevPageClick);
    connect(ToolButton6, &QToolButton::clicked, this, &TQRStandardPreview::ToolButton6Click);
    connect(NextPage, &QToolButton::clicked, this, &TQRStandardPreview::NextPageClick);
    connect(LastPage, &QToolButton::clicked, this, &TQRStandardPreview::LastPageClick);
    connect(TodasLasPaginas, &QAction::triggered, this, &TQRStandardPreview::TodasLasPaginasClick);
    connect(EstaPagina, &QAction::triggered, this, &TQRStandardPreview::EstaPaginaClick);
    connect(RangoDePaginas, &QAction::triggered, this, &TQRStandardPreview::RangoDePaginasClick);
    connect(SeleccionarImpresora, &QAction::triggered, this,
            &TQRStandardPreview::SeleccionarImpresoraClick);
    connect(Exit, &QToolButton::clicked, this, &QDialog::reject);
    // A resize fits the page again in a fitting mode: the up-down follows.
    connect(QRPreview, &report::PageView::zoomChanged, this, [this] { CopiarZoom(); });
    connect(QRPreview, &report::PageView::pageChanged, this, [this] { EscribirPosicion(); });

    // The view gets the address of the report's own pages, so later changes to them need only a
    // refresh. The report must therefore outlive this window. The pages are set before the zoom
    // and the position are worked out from the view.
    QRPreview->setPages(&informe_.pages());
    ZoomToWidthClick();
    QRPreviewPageAvailable();
    if (informe_.finished()) {
        Panel1->setTexto(GuiaTeclas);
    } else {
        // The rest of the report is laid out from the event loop, a slice at a time, while the
        // first page is shown.
        generador_ = new QTimer(this);
        // An interval of 0 fires on each turn of the event loop, so painting, keys and clicks are
        // handled between slices.
        generador_->setInterval(0);
        connect(generador_, &QTimer::timeout, this, &TQRStandardPreview::Generar);
        generador_->start();
    }
}

// One timer tick of layout. It repeats small steps of prepareSome until the report ends or about
// 25 ms have passed; the clock is read only between steps, so one slow step can overrun the limit.
void TQRStandardPreview::Generar()
{
    constexpr int kMsPorPaso = 25;
    const size_t antes = informe_.pages().size();
    QElapsedTimer reloj;
    reloj.start();
    bool fin = false;
    try {
        while (!fin && reloj.elapsed() < kMsPorPaso)
            fin = informe_.prepareSome(64);
    } catch (...) {
        // Stopped before the failure is shown: if the message runs an event loop, the timer would
        // otherwise fire again and resume a layout that has just failed. The pages already laid
        // out remain on view.
        generador_->stop();
        QRPreview->refresh();
        QRPreviewPageAvailable();
        Panel1->setTexto(GuiaTeclas);
        MostrarFallo();
        return;
    }
    if (fin)
        generador_->stop();
    // A slice that neither completes a page nor ends the report skips the refresh and only reports
    // progress.
    if (fin || informe_.pages().size() != antes) {
        QRPreview->refresh();
        QRPreviewPageAvailable();
    }
    QRPreviewProgressUpdate(informe_.progress());
}

void TQRStandardPreview::SeleccionarImpresoraClick()
{
    // The report keeps its current printer settings unless the selection returns true; a later
    // print from this window then uses the new ones.
    if (TVSelImpresora::Seleccionar(this))
        AplicarImpresoraListados(informe_.printer);
}

// The function given to the report module by InstalarVistaPrevia. It returns only when the window
// is closed, so the window's reference to `informe` has to hold just for the length of this call.
void TQRStandardPreview::Mostrar(report::Report &informe)
{
    TQRStandardPreview ventana(informe, QApplication::activeWindow());
    ventana.setWindowState(Qt::WindowMaximized);
    ventana.exec();
}

void TQRStandardPreview::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    EscribirPosicion();
}

void TQRStandardPreview::Pulsar(QToolButton *boton)
{
    // A click toggles a checkable button by itself, so all three are set again here: a second
    // click on the active mode leaves it pressed. A null `boton` releases all three.
    for (QToolButton *b : {ZoomFit, Zoom100, ZoomToWidth})
        b->setChecked(b == boton);
}

void TQRStandardPreview::CopiarZoom()
{
    // The blocker keeps this copy from being announced as a change of the up-down. The up-down
    // clamps the value to its 25 to 250 range, while Edit1 below shows the view's figure as it is.
    const QSignalBlocker bloqueo(UpDown1);
    UpDown1->setValue(QRPreview->zoom());
    Edit1->setText(QString::number(QRPreview->zoom()));
}

void TQRStandardPreview::ZoomFitClick()
{
    Pulsar(ZoomFit);
    // Pending events, such as a resize, are handled first, so the fit measures the viewport as it
    // stands afterwards. A tick of Generar can also run here and add pages, so keep no page count
    // across this call. The other two zoom commands do the same.
    QCoreApplication::processEvents();
    QRPreview->zoomToFit();
    CopiarZoom();
}

void TQRStandardPreview::Zoom100Click()
{
    Pulsar(Zoom100);
    QCoreApplication::processEvents();
    QRPreview->setZoom(100);
    CopiarZoom();
}

void TQRStandardPreview::ZoomToWidthClick()
{
    Pulsar(ZoomToWidth);
    QCoreApplication::processEvents();
    QRPreview->zoomToWidth();
    CopiarZoom();
}

void TQRStandardPreview::UpDown1Click(bool arriba)
{
    // The next multiple of the step above or below the zoom shown.
    const int actual = QRPreview->zoom();
    // From 110, up gives (110 / 25 + 1) * 25 = 125 and down gives (109 / 25) * 25 = 100. The -1
    // matters when the zoom is already a multiple: from 100, down gives 99 / 25 = 3, hence 75,
    // where without it the zoom would stay at 100. At 250, up gives 275 and the clamp below brings
    // it back.
    const int nuevo =
        arriba ? (actual / kPasoZoom + 1) * kPasoZoom : ((actual - 1) / kPasoZoom) * kPasoZoom;
    QRPreview->setZoom(std::clamp(nuevo, kZoomMinimo, kZoomMaximo));
    CopiarZoom();
    // A step leaves the fitting modes, so their buttons are released; only a zoom of exactly 100
    // has a button to press.
    Pulsar(QRPreview->zoom() == 100 ? Zoom100 : nullptr);
}

void TQRStandardPreview::EscribirPosicion()
{
    Panel0->setText(
        QStringLiteral("Página %1 de %2").arg(QRPreview->pageNumber()).arg(QRPreview->pageCount()));
}

void TQRStandardPreview::FirstPageClick()
{
    QRPreview->setPageNumber(1);
    EscribirPosicion();
}

void TQRStandardPreview::PrevPageClick()
{
    QRPreview->setPageNumber(QRPreview->pageNumber() - 1);
    EscribirPosicion();
}

void TQRStandardPreview::NextPageClick()
{
    QRPreview->setPageNumber(QRPreview->pageNumber() + 1);
    EscribirPosicion();
}

void TQRStandardPreview::LastPageClick()
{
    QRPreview->setPageNumber(QRPreview->pageCount());
    EscribirPosicion();
}

void TQRStandardPreview::ToolButton6Click()
{
    bool aceptado = false;
    const QString texto = QInputDialog::getText(
        this, QStringLiteral("Ir a página"), QStringLiteral("Especifique número de página"),
        QLineEdit::Normal, QString::number(QRPreview->pageNumber()), &aceptado);
    if (!aceptado)
        return; // the box answers the page shown: nothing moves
    bool numero = false;
    const int pagina = texto.trimmed().toInt(&numero);
    // The upper limit is the number of pages the view has now: during layout, a page not reached
    // yet is refused. Text that is no number, or one too large for an int, is refused by `numero`.
    if (!numero || pagina < 1 || pagina > QRPreview->pageCount()) {
        MostrarError(QStringLiteral("No ha especificado un número válido."));
        return;
    }
    QRPreview->setPageNumber(pagina);
    EscribirPosicion();
}

void TQRStandardPreview::QRPreviewProgressUpdate(int progreso)
{
    // The figure is rewritten only after an advance of at least 5 points: with 12 shown, 16
    // changes nothing and 17 is written.
    if (progreso >= progreso_ + 5) {
        Panel1->setTexto(QString::number(progreso) + u'%');
        progreso_ = progreso;
    }
    // At 0 and from 99 on, the key guide takes the panel, replacing any percentage written just
    // above.
    if (progreso == 0 || progreso > 98)
        Panel1->setTexto(GuiaTeclas);
}

void TQRStandardPreview::QRPreviewPageAvailable()
{
    EscribirPosicion();
    CopiarZoom();
    // Printing waits for the whole layout, because only then is the page count behind "all pages"
    // and the range final.
    if (informe_.finished())
        Print->setEnabled(true);
}

void TQRStandardPreview::TodasLasPaginasClick() { ImprimirPaginas(1, QRPreview->pageCount()); }

void TQRStandardPreview::EstaPaginaClick()
{
    ImprimirPaginas(QRPreview->pageNumber(), QRPreview->pageNumber());
}

void TQRStandardPreview::RangoDePaginasClick()
{
    if (!informe_.finished())
        return;
    TQRRangoPaginas rango(this);
    rango.Setup(QRPreview->pageNumber(), QRPreview->pageCount());
    if (rango.exec() != QDialog::Accepted)
        return;
    ImprimirPaginas(rango.Desde(), rango.Hasta());
}

// Prints the pages from `primera` to `ultima` by placing them in the report's own settings for a
// single print call. Both are put back to 0 whether the call returns or throws; otherwise the
// range would carry over to the next print of this report. A job number of 0 means failure, with
// its reason in `error`.
void TQRStandardPreview::ImprimirPaginas(int primera, int ultima)
{
    if (!informe_.finished())
        return;
    QString error;
    int trabajo = 0;
    report::PrintSettings &impresora = informe_.printer;
    try {
        // Lives until the try block is left, normally or by an exception: it covers the print and
        // processEvents, but is already gone when the view is refreshed or a failure is shown.
        const report::PreviewPrinting bandera;
        impresora.firstPage = primera;
        impresora.lastPage = ultima;
        trabajo = informe_.print(&error);
        QCoreApplication::processEvents();
    } catch (...) {
        impresora.firstPage = impresora.lastPage = 0;
        QRPreview->refresh();
        EscribirPosicion();
        MostrarFallo();
        return;
    }
    impresora.firstPage = impresora.lastPage = 0;
    // The report was laid out again for the print: the view shows the new pages.
    QRPreview->refresh();
    EscribirPosicion();
    // Reported last, with the range reset and the view up to date. The text is wrapped in an
    // exception so that MostrarFallo serves this case as well as the thrown one.
    if (trabajo == 0)
        MostrarFallo(std::make_exception_ptr(EQuantoria(error)));
}

void TQRStandardPreview::keyPressEvent(QKeyEvent *evento)
{
    // Without the keypad flag, the keypad's arrows and page keys act like the main ones. The
    // comparisons below are exact: Ctrl+Shift counts neither as Ctrl nor as Shift, and moves by a
    // single step.
    const Qt::KeyboardModifiers teclas = evento->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = teclas == Qt::ControlModifier; // Ctrl held alone
    const int pasos = teclas == Qt::ShiftModifier ? 3 : 1;
    QScrollBar *vertical = QRPreview->verticalScrollBar();
    QScrollBar *horizontal = QRPreview->horizontalScrollBar();
    switch (evento->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_PageUp:
        // Page Up scrolls one viewport height while there is something above and turns the page
        // only from the top. An overshoot is clamped by the scroll bar. At the top of page 1
        // nothing happens.
        if (ctrl)
            FirstPageClick();
        else if (vertical->value() > vertical->minimum())
            vertical->setValue(vertical->value() - QRPreview->viewport()->height());
        else if (QRPreview->pageNumber() > 1) {
            PrevPageClick();
            vertical->setValue(vertical->maximum()); // the previous page from its bottom
        }
        return;
    case Qt::Key_PageDown:
        // The counterpart of Page Up: the page turns only once its bottom is reached, and at the
        // bottom of the last page the key does nothing.
        if (ctrl)
            LastPageClick();
        else if (vertical->value() < vertical->maximum())
            vertical->setValue(vertical->value() + QRPreview->viewport()->height());
        else if (QRPreview->pageNumber() < QRPreview->pageCount())
            NextPageClick();
        return;
    case Qt::Key_Home:
        FirstPageClick();
        return;
    case Qt::Key_End:
        LastPageClick();
        return;
    case Qt::Key_Left:
        if (ctrl)
            horizontal->setValue(0);
        else
            horizontal->setValue(horizontal->value() - pasos * horizontal->singleStep());
        return;
    case Qt::Key_Right:
        if (ctrl)
            horizontal->setValue(QRPreview->viewport()->width());
        else
            horizontal->setValue(horizontal->value() + pasos * horizontal->singleStep());
        return;
    case Qt::Key_Up:
        if (ctrl)
            vertical->setValue(vertical->minimum());
        else
            vertical->setValue(vertical->value() - pasos * vertical->singleStep());
        return;
    case Qt::Key_Down:
        if (ctrl)
            vertical->setValue(vertical->maximum());
        else
            vertical->setValue(vertical->value() + pasos * vertical->singleStep());
        return;
    default:
        break;
    }
    // The navigation keys have all returned above, with or without Ctrl, so only other keys get
    // this far.
    if (ctrl) {
        switch (evento->key()) {
        case Qt::Key_1:
            Zoom100Click();
            return;
        case Qt::Key_A:
            ZoomToWidthClick();
            return;
        case Qt::Key_I:
            // The shortcut opens the menu instead of printing directly, and is swallowed without
            // effect while the layout is unfinished.
            if (Print->isEnabled())
                Print->showMenu();
            return;
        case Qt::Key_P:
            ToolButton6Click();
            return;
        case Qt::Key_Plus:
            // Read from the event's own modifiers, since `teclas` has lost the keypad flag. Only
            // the keypad's plus and minus change the zoom; the main keyboard's are taken and
            // ignored.
            if (evento->modifiers() & Qt::KeypadModifier)
                UpDown1Click(true);
            return;
        case Qt::Key_Minus:
            if (evento->modifiers() & Qt::KeypadModifier)
                UpDown1Click(false);
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(evento);
}

// Registers Mostrar as the report module's preview window; it has to run before the first preview
// that is to use it.
void InstalarVistaPrevia() { report::setPreviewWindow(&TQRStandardPreview::Mostrar); }
