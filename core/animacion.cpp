/*
 * Draws small animations with QPainter and plays them in a widget. Each entry of a static table
 * joins a name to a size, a frame count, an interval and a drawing function that paints one frame
 * from its number. setNombre renders all the frames once into fotogramas_; from then on the timer
 * calls Avanzar, which moves fotograma_ and asks for a repaint, and paintEvent just copies the
 * stored image. The static functions use the same table and need no widget.
 */
#include "core/animacion.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace {

using TDibujo = void (*)(QPainter &p, int fotograma, int fotogramas);

// A page with three lines of text and a magnifying glass going round over it.
void DibujarBuscando(QPainter &p, int fotograma, int fotogramas)
{
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 0.5, 9, 13));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y : {3, 6, 9})
        p.drawLine(QPointF(3, y + 0.5), QPointF(9, y + 0.5));
    // Dividing by fotogramas, not by fotogramas - 1, keeps the loop even: with 8 frames the step
    // is 45 degrees and the last frame stands at 315, one step before the first.
    const double angulo = 2 * std::numbers::pi * fotograma / fotogramas;
    const QPointF centro(8.5 + 2.0 * std::cos(angulo), 7.5 + 2.0 * std::sin(angulo));
    p.setPen(QPen(QColor(64, 40, 16), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centro + QPointF(2.3, 2.3), centro + QPointF(5.0, 5.0));
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(QColor(150, 200, 255, 170));
    p.drawEllipse(centro, 3.2, 3.2);
}

// A table of six rows: the two deleted ones (red) fade away, then the rest close up; the last
// frame shows the packed table with a tick.
void DibujarOptimizando(QPainter &p, int fotograma, int fotogramas)
{
    // Here t reaches exactly 1 on the last frame, so the packed table is really shown. The
    // division needs at least two frames.
    const double t = double(fotograma) / (fotogramas - 1);
    // The two phases do not overlap. With 10 frames, frame 3 has t = 1/3, so desvanecer is 2/3 and
    // cerrar 0; frame 6 has t = 2/3, so desvanecer is 1 and cerrar 1/3.
    const double desvanecer = std::min(1.0, t * 2); // deleted rows gone at half way
    const double cerrar = std::max(0.0, t * 2 - 1); // then the others move up
    constexpr int kFilas = 6;
    constexpr double kAlto = 4, kPaso = 5, kArriba = 2;
    const auto borrada = [](int fila) { return fila == 1 || fila == 3; };
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 0.5, 27, 31));
    int vivas = 0;
    for (int fila = 0; fila < kFilas; ++fila) {
        const double y = kArriba + kPaso * fila;
        if (borrada(fila)) {
            // A deleted row shrinks towards the middle of the table, x = 16, while it fades: at
            // desvanecer 2/3 it is 8 wide. Its opacity stays above 0.3, so it is the width
            // reaching 0 that removes it.
            const double ancho = 24 * (1 - desvanecer);
            if (ancho <= 0)
                continue;
            QColor rojo(200, 40, 40);
            rojo.setAlphaF(float(1 - desvanecer * 0.7));
            p.fillRect(QRectF(16 - ancho / 2, y, ancho, kAlto), rojo);
            continue;
        }
        // vivas counts the kept rows so far, which gives each one its final place. Row 5 is the
        // fourth kept, so it goes from y = 27 to 17; at cerrar 1/3 it is drawn at about 23.7.
        const double destino = kArriba + kPaso * vivas++;
        p.fillRect(QRectF(4, y + (destino - y) * cerrar, 24, kAlto), QColor(60, 110, 190));
    }
    // The packed rows end at y = 21, so the tick falls in the space they have freed.
    if (fotograma == fotogramas - 1) {
        p.setPen(QPen(QColor(30, 150, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(15, 25), QPointF(19, 29), QPointF(27, 21)}));
    }
}

void DibujarCarpeta(QPainter &p)
{
    p.setPen(QPen(QColor(140, 100, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    QPainterPath carpeta;
    carpeta.moveTo(3.5, 14.5);
    carpeta.lineTo(11.5, 14.5);
    carpeta.lineTo(13.5, 17.5);
    carpeta.lineTo(29.5, 17.5);
    carpeta.lineTo(29.5, 36.5);
    carpeta.lineTo(3.5, 36.5);
    carpeta.closeSubpath();
    p.drawPath(carpeta);
}

void DibujarPapelera(QPainter &p)
{
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(QColor(190, 190, 200));
    p.drawPolygon(QPolygonF(
        {QPointF(70.5, 16.5), QPointF(90.5, 16.5), QPointF(87.5, 38.5), QPointF(73.5, 38.5)}));
    for (double x : {76.5, 80.5, 84.5})
        p.drawLine(QPointF(x, 20), QPointF(x, 35));
    p.drawRect(QRectF(68.5, 13.5, 24, 3));
}

// A sheet flying from a folder on the left into a waste bin on the right.
void DibujarBorrarFichero(QPainter &p, int fotograma, int fotogramas)
{
    DibujarCarpeta(p);
    const double t = double(fotograma) / (fotogramas - 1);
    const QPointF origen(10, 12), destino(75, 16);
    // A straight path from origen to destino, lifted by up to 12 pixels half way; the lift is
    // subtracted because y grows downwards. It is 0 at both ends, so the sheet starts and lands
    // exactly on the two points.
    const QPointF hoja(origen.x() + (destino.x() - origen.x()) * t,
                       origen.y() + (destino.y() - origen.y()) * t -
                           12 * std::sin(std::numbers::pi * t));
    const double giro = -25 * std::sin(std::numbers::pi * t);
    p.save();
    // hoja is the top left corner of the 10 x 13 sheet. Moving the origin to its centre makes the
    // sheet turn about itself, and the restore below is needed so that the bin is drawn in image
    // coordinates.
    p.translate(hoja + QPointF(5, 6.5));
    p.rotate(giro);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-5, -6.5, 10, 13));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (double y : {-3.5, -0.5, 2.5})
        p.drawLine(QPointF(-3, y), QPointF(3, y));
    p.restore();
    // The bin is drawn last: the sheet falls behind its front.
    DibujarPapelera(p);
}

struct TDefinicion {
    // A reference to the constant in the header, not a copy; that constant must outlive the table.
    const QString &nombre;
    QSize tamano;
    int fotogramas;
    int intervalo; // milliseconds per frame
    TDibujo dibujo;
};

// Returns a pointer into a static table, valid for the rest of the program and not to be deleted,
// or nullptr for an unknown name. Callers must test it.
const TDefinicion *Definicion(const QString &nombre)
{
    static const TDefinicion kDefiniciones[] = {
        {AnimacionBuscando, QSize(16, 16), 8, 90, DibujarBuscando},
        {AnimacionOptimizando, QSize(32, 32), 10, 120, DibujarOptimizando},
        {AnimacionBorrarFichero, QSize(96, 40), 12, 80, DibujarBorrarFichero},
    };
    for (const TDefinicion &d : kDefiniciones)
        if (d.nombre == nombre)
            return &d;
    return nullptr;
}

} // namespace

TAnimacion::TAnimacion(QWidget *parent) : QWidget(parent), timer_(new QTimer(this))
{
    // Clicks pass through to whatever lies under the animation.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(timer_, &QTimer::timeout, this, &TAnimacion::Avanzar);
}

TAnimacion::TAnimacion(const QString &nombre, QWidget *parent) : TAnimacion(parent)
{
    setNombre(nombre);
}

TAnimacion::~TAnimacion() = default;

QStringList TAnimacion::Nombres()
{
    return {AnimacionBuscando, AnimacionOptimizando, AnimacionBorrarFichero};
}

int TAnimacion::FotogramasDe(const QString &nombre)
{
    const TDefinicion *d = Definicion(nombre);
    return d ? d->fotogramas : 0;
}

QSize TAnimacion::TamanoDe(const QString &nombre)
{
    const TDefinicion *d = Definicion(nombre);
    return d ? d->tamano : QSize();
}

QImage TAnimacion::Imagen(const QString &nombre, int fotograma)
{
    const TDefinicion *d = Definicion(nombre);
    if (!d || fotograma < 0 || fotograma >= d->fotogramas)
        return {};
    QImage imagen(d->tamano, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn with
    // transparency.
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    d->dibujo(p, fotograma, d->fotogramas);
    return imagen;
}

// An unknown name is accepted: it leaves no frames, a size of 0 x 0 and an idle timer.
void TAnimacion::setNombre(const QString &nombre)
{
    timer_->stop();
    nombre_ = nombre;
    fotogramas_.clear();
    for (int i = 0; i < FotogramasDe(nombre); ++i)
        fotogramas_.append(Imagen(nombre, i));
    const TDefinicion *d = Definicion(nombre);
    timer_->setInterval(d ? d->intervalo : 100);
    setFixedSize(d ? d->tamano : QSize(0, 0));
    // The index must go back to 0, since the old one may lie beyond the frames of the new
    // animation.
    MostrarFotograma(0);
}

int TAnimacion::Intervalo() const { return timer_->interval(); }

void TAnimacion::Iniciar()
{
    if (fotogramas_.isEmpty())
        return;
    timer_->start();
}

void TAnimacion::Detener()
{
    timer_->stop();
    MostrarFotograma(0);
}

void TAnimacion::DetenerEnUltimo()
{
    timer_->stop();
    // With no animation this passes -1, which MostrarFotograma raises to 0.
    MostrarFotograma(Fotogramas() - 1);
}

bool TAnimacion::Activa() const { return timer_->isActive(); }

void TAnimacion::Avanzar()
{
    // The test also prevents a remainder by zero, as Avanzar can be called from outside with no
    // frames loaded.
    if (!fotogramas_.isEmpty())
        MostrarFotograma((fotograma_ + 1) % Fotogramas());
}

QSize TAnimacion::sizeHint() const { return TamanoDe(nombre_); }

void TAnimacion::MostrarFotograma(int fotograma)
{
    // Only the lower bound is enforced here; paintEvent ignores an index past the end.
    fotograma_ = std::max(0, fotograma);
    update();
}

void TAnimacion::paintEvent(QPaintEvent *)
{
    if (fotograma_ >= Fotogramas())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), fotogramas_[fotograma_]);
}
