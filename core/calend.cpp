#include "core/calend.h"

#include "core/fechas.h"
#include "core/reloj.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Weekday 1 Sunday .. 7 Saturday.
int DiaSemanaDomingo(const QDate &fecha) { return fecha.dayOfWeek() % 7 + 1; }

} // namespace

TCalend::TCalend(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    fecha_ = Hoy();
    Maquetar();
}

int TCalend::Parte(int indice) const
{
    switch (indice) {
    case 1:
        return fecha_.year();
    case 2:
        return fecha_.month();
    case 3:
        return fecha_.day();
    default:
        return -1;
    }
}

void TCalend::FijarParte(int indice, int valor)
{
    if (valor < 1 || indice < 1 || indice > 3)
        return;
    int ano = fecha_.year(), mes = fecha_.month(), dia = fecha_.day();
    if (indice == 2 && valor > 12)
        return;
    if (indice == 3 && valor > DiasMesCalendario())
        return;
    if (Parte(indice) == valor)
        return;
    (indice == 1 ? ano : indice == 2 ? mes : dia) = valor;
    // A day the new month lacks (31 in April, 29 February in a common year) is its last.
    dia = std::min(dia, DiasDelMes(ano, mes));
    usarHoy_ = false;
    CambiarFecha(QDate(ano, mes, dia), indice != 3);
}

void TCalend::CambiarFecha(const QDate &fecha, bool maquetar)
{
    fecha_ = fecha;
    if (maquetar) {
        Maquetar();
    } else {
        const int posicion = fecha_.day() - desplazamiento_;
        celda_ = QPoint(posicion % 7, posicion / 7 + 1);
        update();
    }
    emit OnChange();
}

void TCalend::FijarFechaCalendario(const QDate &fecha)
{
    if (!fecha.isValid())
        return;
    CambiarFecha(fecha, true);
}

void TCalend::MesAnterior() { CambiarFecha(fecha_.addMonths(-1), true); }

void TCalend::MesSiguiente() { CambiarFecha(fecha_.addMonths(1), true); }

void TCalend::AnoAnterior()
{
    QDate f = fecha_;
    if (f.month() == 2 && f.day() == 29)
        f = f.addDays(-1);
    CambiarFecha(f.addYears(-1), true);
}

void TCalend::AnoSiguiente()
{
    QDate f = fecha_;
    if (f.month() == 2 && f.day() == 29)
        f = f.addDays(-1);
    CambiarFecha(f.addYears(1), true);
}

int TCalend::DiasMesCalendario() const { return fecha_.daysInMonth(); }

void TCalend::setStartOfWeek(int dia)
{
    if (dia < 0 || dia > 6 || dia == inicioSemana_)
        return;
    inicioSemana_ = dia;
    Maquetar();
}

void TCalend::setUseCurrentDate(bool usar)
{
    usarHoy_ = usar;
    if (usar) {
        fecha_ = Hoy();
        Maquetar();
    }
}

void TCalend::setOnDiaResaltado(TDiaResaltadoEvent evento)
{
    resaltado_ = std::move(evento);
    update();
}

void TCalend::Maquetar()
{
    const int a =
        (DiaSemanaDomingo(QDate(fecha_.year(), fecha_.month(), 1)) - inicioSemana_ + 7) % 7;
    // Day 1 always stands in the first week row: a month beginning on the day before the
    // first column's weekday gets it in that row's last column.
    desplazamiento_ = a == 0 ? -5 : 2 - a;
    const int posicion = fecha_.day() - desplazamiento_;
    celda_ = QPoint(posicion % 7, posicion / 7 + 1);
    update();
}

int TCalend::DiaDeCelda(int columna, int fila) const
{
    if (columna < 0 || columna > 6 || fila < 1 || fila > 6)
        return 0;
    const int dia = columna + desplazamiento_ + 7 * fila - 7;
    return dia < 1 || dia > DiasMesCalendario() ? 0 : dia;
}

QString TCalend::TextoDiaCelda(int columna, int fila) const
{
    if (fila == 0)
        return QString(QStringLiteral("DLMXJVS").at((columna + inicioSemana_) % 7));
    const int dia = DiaDeCelda(columna, fila);
    return dia ? QString::number(dia) : QString();
}

bool TCalend::SeleccionarCelda(int columna, int fila)
{
    if (soloLectura_)
        return false;
    const int dia = DiaDeCelda(columna, fila);
    if (!dia)
        return false;
    setDay(dia);
    return true;
}

QRect TCalend::RectanguloCelda(int columna, int fila) const
{
    const int ancho = width() / 7, alto = height() / 7;
    return QRect(columna * ancho, fila * alto, ancho, alto);
}

QPoint TCalend::CeldaEn(const QPoint &punto) const
{
    const int ancho = std::max(1, width() / 7), alto = std::max(1, height() / 7);
    const int c = punto.x() / ancho, f = punto.y() / alto;
    if (punto.x() < 0 || punto.y() < 0 || c > 6 || f > 6)
        return QPoint(-1, -1);
    return QPoint(c, f);
}

bool TCalend::CeldaResaltada(int columna, int fila) const
{
    if (!resaltado_)
        return false;
    const int dia = DiaDeCelda(columna, fila);
    if (!dia)
        return false;
    return resaltado_(const_cast<TCalend *>(this), QDate(fecha_.year(), fecha_.month(), dia));
}

QSize TCalend::sizeHint() const
{
    const int lado = fontMetrics().horizontalAdvance(QStringLiteral("000")) + 4;
    return QSize(lado * 7, (fontMetrics().height() + 4) * 7);
}

void TCalend::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    // With highlighted days the others lose the bold of the font.
    QFont normal = font();
    if (resaltado_)
        normal.setBold(false);
    QFont negrita = normal;
    negrita.setBold(true);
    for (int f = 0; f < 7; ++f) {
        for (int c = 0; c < 7; ++c) {
            const QRect r = RectanguloCelda(c, f);
            QColor tinta = palette().color(QPalette::Text);
            if (f == 0) {
                p.fillRect(r, palette().button());
                tinta = palette().color(QPalette::ButtonText);
            } else if (QPoint(c, f) == celda_) {
                p.fillRect(r, palette().highlight());
                tinta = palette().color(QPalette::HighlightedText);
            } else if ((inicioSemana_ + c) % 7 == 0) {
                p.fillRect(r, Qt::red);
                tinta = Qt::white;
            }
            p.setFont(f > 0 && CeldaResaltada(c, f) ? negrita : normal);
            p.setPen(tinta);
            p.drawText(r, Qt::AlignCenter, TextoDiaCelda(c, f));
        }
    }
}

void TCalend::mousePressEvent(QMouseEvent *event)
{
    const QPoint celda = CeldaEn(event->position().toPoint());
    if (celda.x() >= 0)
        SeleccionarCelda(celda.x(), celda.y());
    QWidget::mousePressEvent(event);
}

void TCalend::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit dobleClic();
    QWidget::mouseDoubleClickEvent(event);
}

void TCalend::keyPressEvent(QKeyEvent *event)
{
    QPoint destino = celda_;
    switch (event->key()) {
    case Qt::Key_Left:
        destino.rx() -= 1;
        break;
    case Qt::Key_Right:
        destino.rx() += 1;
        break;
    case Qt::Key_Up:
        destino.ry() -= 1;
        break;
    case Qt::Key_Down:
        destino.ry() += 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    SeleccionarCelda(destino.x(), destino.y());
}
