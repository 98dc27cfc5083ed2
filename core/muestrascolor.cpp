#include "core/muestrascolor.h"

#include "core/basico.h"
#include "core/colores.h"
#include "core/tallasycolores.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

QColor Color(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Rectangle and ellipse: outline in the pen, inside in the brush, right and
// bottom excluded.
void Rectangulo(QPainter &p, int l, int t, int r, int b)
{
    if (r - l < 1 || b - t < 1)
        return;
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void Elipse(QPainter &p, int l, int t, int r, int b)
{
    if (r - l < 1 || b - t < 1)
        return;
    p.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

void Lapiz(QPainter &p, TColor color)
{
    QPen lapiz(Color(color));
    lapiz.setWidth(1);
    lapiz.setStyle(Qt::SolidLine);
    p.setPen(lapiz);
}

void Relleno(QPainter &p, TColor color) { p.setBrush(QBrush(Color(color), Qt::SolidPattern)); }

} // namespace

void DibujarAspa(QPainter &p, const QRect &r)
{
    const int l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    if (rr - l < 2 || b - t < 2)
        return;
    for (int d = -1; d <= 1; ++d) {
        p.drawLine(QPoint(l + std::max(d, 0), t + std::max(-d, 0)),
                   QPoint(rr - 1 - std::max(-d, 0), b - 1 - std::max(d, 0)));
        p.drawLine(QPoint(l + std::max(d, 0), b - 1 - std::max(-d, 0)),
                   QPoint(rr - 1 - std::max(-d, 0), t + std::max(d, 0)));
    }
}

void DibujarListasHorizontales(QPainter &p, const QRect &r)
{
    const int l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    const int h = b - t - 1;
    const int paso = h / 3;
    if (paso <= 0) // too small for stripes: without this bound the loop would never end
        return;
    const int grueso = int(RedondearEntero(paso * 0.6));
    const int hueco = paso - grueso;
    for (int y = t + 1 + ((h % 3) + hueco) / 2; y < b; y += paso)
        Rectangulo(p, l + 1, y, rr - 1, std::min(b - 1, y + grueso));
}

void DibujarListasVerticales(QPainter &p, const QRect &r)
{
    const int l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    const int w = rr - l - 1;
    const int paso = w / 3;
    if (paso <= 0)
        return;
    const int grueso = int(RedondearEntero(paso * 0.6));
    const int hueco = paso - grueso;
    for (int x = l + 1 + ((w % 3) + hueco) / 2; x < rr; x += paso)
        Rectangulo(p, x, t + 1, std::min(rr - 1, x + grueso), b - 1);
}

void DibujarEstampado(QPainter &p, const QRect &r, const QString &codigo)
{
    const int l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    const int h = b - t - 1;
    int d = int(RedondearEntero(h * 0.3));
    const int m = int(RedondearEntero(h * 0.1));
    if ((d % 2 != 0) != (h % 2 != 0))
        ++d;
    int o = (h - d) / 2;
    Elipse(p, l + o, t + 1 + m, l + o + d, b - 1 - m);
    Elipse(p, l + 1 + m, t + o, rr - 1 - m, t + o + d);
    const TColor complemento = ColorComplementario(NormalizarColor(codigo).mid(1, 3));
    Relleno(p, complemento);
    Lapiz(p, complemento);
    if (d <= 3) {
        d = 5;
        --o;
    }
    Elipse(p, l + o + 1, t + o + 1, l + o + d - 1, t + o + d - 1);
}

void DibujarColor(QPainter &p, const QRect &r, const QString &codigo)
{
    p.save();
    const QString normal = NormalizarColor(codigo);
    int patron = 0;
    TColor primero = 0, segundo = 0;
    DecodificarColor(normal, patron, primero, segundo);
    const int l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    switch (patron) {
    case 0:
        Relleno(p, primero);
        Lapiz(p, clBlack);
        Rectangulo(p, l, t, rr, b);
        if (normal == ColorGenerico) {
            Lapiz(p, clSilver);
            DibujarAspa(p, RectanguloLTRB(l + 1, t + 1, rr - 1, b - 1));
        }
        break;
    case 1:
    case 2:
    case 3:
        Relleno(p, primero);
        Lapiz(p, clBlack);
        Rectangulo(p, l, t, rr, b);
        Relleno(p, segundo);
        Lapiz(p, segundo);
        if (patron != 2)
            DibujarListasHorizontales(p, r);
        if (patron != 1)
            DibujarListasVerticales(p, r);
        break;
    case 4:
        Relleno(p, segundo);
        Lapiz(p, clBlack);
        Rectangulo(p, l, t, rr, b);
        Relleno(p, primero);
        Lapiz(p, primero);
        DibujarEstampado(p, r, normal);
        break;
    default: // a blank code
        break;
    }
    p.restore();
}

void DibujarTextoColor(QPainter &p, const QRect &r, const QString &codigo, const QString &texto)
{
    const int h = r.height();
    p.save();
    p.fillRect(r, p.brush());
    p.setClipRect(r);
    const QFontMetrics fm(p.font());
    const int y = r.top() + (h - fm.height()) / 2 + 1;
    p.drawText(QPoint(r.left() + h + 2, y + fm.ascent()), texto);
    p.restore();
    if (codigo.trimmed().size() > 0)
        DibujarColor(p,
                     RectanguloLTRB(r.left() + 1, r.top() + 1, r.left() + h - 1, r.top() + h - 1),
                     codigo);
}
