/*
 * Shows a document's pages one at a time under a tool bar, with three zooms and scrolling by key
 * and wheel. Paging buttons and keys go through MostrarPagina, which updates view, label and
 * buttons together; FijarPaginas and VaciaWmfs change only the pages, so a MostrarPagina call must
 * follow to bring the rest into line. No layout manages the children: AjustaImagen places them by
 * hand and then applies the zoom, on each resize and zoom change.
 */
#include "output/vistapagina.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// The button takes no focus, so a click leaves the keyboard where it was. The text doubles as
// tooltip, which still names the buttons later switched to icon only.
QToolButton *Boton(QToolBar *barra, const QString &texto, const QString &nombre)
{
    auto *b = new QToolButton(barra);
    b->setText(texto);
    b->setToolTip(texto);
    b->setObjectName(nombre);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    barra->addWidget(b);
    return b;
}

// Real size on a screen taken to be this many millimetres high.
constexpr double kAltoPantallaMm = 227;

} // namespace

TVistaPagina::TVistaPagina(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VistaPagina"));
    CoolBar1 = new QToolBar(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    ToolButton1 = Boton(CoolBar1, QStringLiteral("Tamaño real"), QStringLiteral("ToolButton1"));
    ToolButton2 =
        Boton(CoolBar1, QStringLiteral("Zoom para encajar"), QStringLiteral("ToolButton2"));
    ToolButton3 = Boton(CoolBar1, QStringLiteral("Zoom a lo ancho"), QStringLiteral("ToolButton3"));
    auto *zooms = new QButtonGroup(this);
    for (QToolButton *b : {ToolButton1, ToolButton2, ToolButton3}) {
        b->setCheckable(true);
        // The id is the group's size before the button joins, so the three get 0, 1 and 2, the
        // zoom modes FijarZoom expects.
        zooms->addButton(b, zooms->buttons().size());
    }
    ToolButton2->setChecked(true);
    // idClicked comes from clicks, not from setChecked, so FijarZoom can check a button without
    // being called again.
    connect(zooms, &QButtonGroup::idClicked, this, [this](int id) { FijarZoom(id); });
    CoolBar1->addSeparator();
    ToolButton4 = Boton(CoolBar1, QStringLiteral("Página anterior"), QStringLiteral("ToolButton4"));
    ToolButton4->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    ToolButton4->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolButton5 =
        Boton(CoolBar1, QStringLiteral("Página siguiente"), QStringLiteral("ToolButton5"));
    ToolButton5->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    ToolButton5->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(ToolButton4, &QToolButton::clicked, this, [this] { MostrarPagina(actual_ - 1); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { MostrarPagina(actual_ + 1); });
    CoolBar1->addSeparator();
    ToolButton6 =
        Boton(CoolBar1, QStringLiteral("Guardar como PDF"), QStringLiteral("ToolButton6"));
    connect(ToolButton6, &QToolButton::clicked, this, &TVistaPagina::guardarComoPDF);
    CoolBar1->addSeparator();
    LabelPagina = new QLabel(CoolBar1);
    LabelPagina->setObjectName(QStringLiteral("LabelPagina"));
    LabelPagina->setContentsMargins(8, 0, 8, 0);
    CoolBar1->addWidget(LabelPagina);

    ScrollBox1 = new report::PageView(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setMargin(0);
    ScrollBox1->setPages(&paginas_);
    ScrollBox1->viewport()->installEventFilter(this);
    // Page 0 is out of range, so actual_ goes from 0 to 1; with no pages the label is empty and
    // the paging and PDF buttons are disabled.
    MostrarPagina(0);
    AjustaImagen();
}

// ---- Pages ----

void TVistaPagina::FijarPaginas(std::vector<report::Page> paginas)
{
    // actual_ is left alone: if page 5 was showing and only 3 pages arrive, it stays 5 until
    // MostrarPagina(5) turns it into 1.
    paginas_ = std::move(paginas);
    ScrollBox1->refresh();
}

void TVistaPagina::VaciaWmfs()
{
    paginas_.clear();
    ScrollBox1->refresh();
}

void TVistaPagina::MostrarPagina(int pagina)
{
    const int n = NumPaginas();
    if (pagina < 1 || pagina > n)
        pagina = 1;
    ScrollBox1->setPageNumber(pagina);
    if (pagina != actual_) {
        actual_ = pagina;
        ScrollBox1->verticalScrollBar()->setValue(0);
    }
    LabelPagina->setText(n > 0 ? QStringLiteral("Página %1 de %2").arg(actual_).arg(n) : QString());
    ToolButton4->setEnabled(n > 0 && actual_ > 1);
    ToolButton5->setEnabled(actual_ < n);
    ToolButton6->setEnabled(n > 0);
}

// ---- Zoom ----

void TVistaPagina::FijarZoom(int zoom)
{
    zoom_ = qBound(0, zoom, 2);
    QToolButton *botones[] = {ToolButton1, ToolButton2, ToolButton3};
    botones[zoom_]->setChecked(true);
    AjustaImagen();
}

void TVistaPagina::AjustaImagen()
{
    const int barra = CoolBar1->sizeHint().height();
    CoolBar1->setGeometry(0, 0, width(), barra);
    // The floor of 1 keeps the height positive when bar and margin need more than the widget has.
    // The view gets its size before the zoom, since fitting depends on that room.
    ScrollBox1->setGeometry(0, barra, width(), qMax(1, height() - barra - MargenInferior));
    switch (zoom_) {
    case 0: {
        const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
        const int pixeles = pantalla ? pantalla->geometry().height() : 768;
        // Pixels per millimetre: a screen 1080 pixels high gives 1080 / 227, about 4.76, so a 297
        // mm page is about 1413 pixels high at zoom 100.
        ScrollBox1->setRealSizeResolution(pixeles / kAltoPantallaMm);
        ScrollBox1->setZoom(100);
        break;
    }
    case 1:
        ScrollBox1->zoomToFit();
        break;
    default:
        ScrollBox1->zoomToWidth();
        break;
    }
}

void TVistaPagina::resizeEvent(QResizeEvent *) { AjustaImagen(); }

// ---- Keys and wheel ----

bool TVistaPagina::Tecla(QKeyEvent *evento)
{
    QScrollBar *barra = ScrollBox1->verticalScrollBar();
    const bool control = evento->modifiers() & Qt::ControlModifier;
    switch (evento->key()) {
    case Qt::Key_PageUp:
        // The key counts as used even when the button is disabled, so at the first page
        // keyPressEvent does not pass it on.
        if (ToolButton4->isEnabled())
            ToolButton4->click();
        return true;
    case Qt::Key_PageDown:
        if (ToolButton5->isEnabled())
            ToolButton5->click();
        return true;
    case Qt::Key_Down:
        // setValue limits the result to the bar's range, so a step past either end stops there.
        barra->setValue(control ? barra->maximum() : barra->value() + 20);
        return true;
    case Qt::Key_Up:
        barra->setValue(control ? 0 : barra->value() - 20);
        return true;
    default:
        return false;
    }
}

void TVistaPagina::Rueda(QWheelEvent *evento)
{
    QScrollBar *barra = ScrollBox1->verticalScrollBar();
    // A usual wheel notch of 120 moves 24 pixels; a forward turn is positive and so lowers the
    // value.
    barra->setValue(barra->value() - evento->angleDelta().y() / 5);
    evento->accept();
}

void TVistaPagina::keyPressEvent(QKeyEvent *evento)
{
    if (Tecla(evento))
        evento->accept();
    else
        QWidget::keyPressEvent(evento);
}

void TVistaPagina::wheelEvent(QWheelEvent *evento) { Rueda(evento); }

bool TVistaPagina::eventFilter(QObject *objeto, QEvent *evento)
{
    // Over the page the wheel event goes to the viewport; returning true keeps the view from also
    // scrolling by its own step.
    if (objeto == ScrollBox1->viewport() && evento->type() == QEvent::Wheel) {
        Rueda(static_cast<QWheelEvent *>(evento));
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}
