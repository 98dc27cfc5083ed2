#include "output/vistapagina.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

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

// The page's size in millimetres as shown: a page recorded for a device of another resolution
// is drawn larger or smaller by it, as its PDF is.
QSizeF TamanoMostrado(const report::Page &p)
{
    QSizeF s = p.size;
    if (std::abs(p.dotsPerInch - 96) > 1)
        s *= p.dotsPerInch / 96;
    return s;
}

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
        zooms->addButton(b, zooms->buttons().size());
    }
    ToolButton2->setChecked(true);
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

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    Panel2->setStyleSheet(QStringLiteral("background: #808080"));
    Panel2->hide();
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setWidgetResizable(false);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAutoFillBackground(true);
    Image1->setStyleSheet(QStringLiteral("background: white"));
    ScrollBox1->setWidget(Image1);
    ScrollBox1->viewport()->installEventFilter(this);
    ScrollBox1->hide();
    MostrarPagina(0);
}

// ---- Pages ----

void TVistaPagina::FijarPaginas(std::vector<report::Page> paginas)
{
    paginas_ = std::move(paginas);
}

void TVistaPagina::VaciaWmfs()
{
    paginas_.clear();
    Image1->clear();
}

void TVistaPagina::MostrarPagina(int pagina)
{
    const int n = NumPaginas();
    if (pagina < 1 || pagina > n)
        pagina = 1;
    if (pagina != actual_) {
        actual_ = pagina;
        ScrollBox1->verticalScrollBar()->setValue(0);
    }
    LabelPagina->setText(n > 0 ? QStringLiteral("Página %1 de %2").arg(actual_).arg(n) : QString());
    ToolButton4->setEnabled(n > 0 && actual_ > 1);
    ToolButton5->setEnabled(actual_ < n);
    ToolButton6->setEnabled(n > 0);
    AjustaImagen();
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
    if (actual_ < 1 || actual_ > NumPaginas()) {
        Image1->clear();
        ScrollBox1->hide();
        Panel2->hide();
        return;
    }
    const report::Page &pagina = paginas_[size_t(actual_ - 1)];
    const QSizeF mm = TamanoMostrado(pagina);
    if (mm.width() <= 0 || mm.height() <= 0)
        return;
    CoolBar1->setGeometry(0, 0, width(), CoolBar1->sizeHint().height());
    const int ancho = width();
    const int barra = CoolBar1->height();
    const int alto = qMax(1, height() - barra - MargenInferior); // the room for the picture
    const int barraVertical = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const double proporcion = mm.height() / mm.width();
    int w = 0, h = 0;
    if (zoom_ == 0) {
        // Real size: the screen is taken to be 227 millimetres high.
        const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
        const int pixeles = pantalla ? pantalla->geometry().height() : 768;
        h = int(std::lround(std::round(mm.height()) * pixeles / 227.0));
        w = int(std::lround(h / proporcion));
    } else if (zoom_ == 1 || proporcion <= double(alto) / ancho) {
        if (alto < ancho * proporcion) {
            h = alto;
            w = int(std::lround(alto / proporcion));
        } else {
            w = ancho;
            h = int(std::lround(ancho * proporcion));
        }
    } else {
        w = qMax(1, ancho - barraVertical);
        h = int(std::lround(w * proporcion));
    }
    w = qMax(1, w);
    h = qMax(1, h);
    const int ppp = qMax(1, int(std::lround(w * 25.4 / pagina.size.width())));
    QImage imagen = report::pageImage(pagina, ppp);
    if (imagen.size() != QSize(w, h))
        imagen = imagen.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(QPixmap::fromImage(imagen));
    Image1->resize(w, h);

    int anchoCaja = 0, altoCaja = 0;
    if (h > alto) {
        anchoCaja = qMin(w + barraVertical, ancho);
        altoCaja = alto;
    } else {
        anchoCaja = qMin(w, ancho);
        altoCaja = h;
    }
    const int x = (ancho - anchoCaja) / 2;
    const int y = barra + (alto - altoCaja) / 2;
    ScrollBox1->setGeometry(x, y, anchoCaja, altoCaja);
    Panel2->setVisible(alto >= h);
    Panel2->setGeometry(x + 5, y + 5, anchoCaja, altoCaja);
    Panel2->lower();
    ScrollBox1->show();
}

void TVistaPagina::resizeEvent(QResizeEvent *)
{
    CoolBar1->setGeometry(0, 0, width(), CoolBar1->sizeHint().height());
    AjustaImagen();
}

// ---- Keys and wheel ----

bool TVistaPagina::Tecla(QKeyEvent *evento)
{
    QScrollBar *barra = ScrollBox1->verticalScrollBar();
    const bool control = evento->modifiers() & Qt::ControlModifier;
    switch (evento->key()) {
    case Qt::Key_PageUp:
        if (ToolButton4->isEnabled())
            ToolButton4->click();
        return true;
    case Qt::Key_PageDown:
        if (ToolButton5->isEnabled())
            ToolButton5->click();
        return true;
    case Qt::Key_Down:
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
    if (objeto == ScrollBox1->viewport() && evento->type() == QEvent::Wheel) {
        Rueda(static_cast<QWheelEvent *>(evento));
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}
