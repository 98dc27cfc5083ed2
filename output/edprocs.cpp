#include "output/edprocs.h"

#include "core/comandos.h"
#include "core/mensajes.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <numbers>

void TextoGirado(QPainter &canvas, const QRect &rectangulo, int angulo, const QString &texto)
{
    const QFontMetrics medidas = canvas.fontMetrics();
    const int alto = medidas.height();
    const double a = angulo * std::numbers::pi / 180.0;
    const QPoint centro = rectangulo.center();
    // The top centre of the line, moved from the centre half a line height "up" the turned
    // glyphs, so that the turned line sits centred on the rectangle.
    const QPoint referencia(centro.x() - int(std::nearbyint(std::sin(a) * alto / 2.0)),
                            centro.y() - int(std::nearbyint(std::cos(a) * alto / 2.0)));

    canvas.save();
    canvas.setClipRect(rectangulo, Qt::IntersectClip);
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.translate(referencia);
    canvas.rotate(
        -angulo); // the painter turns clockwise on screen, an escapement counter-clockwise
    canvas.drawText(QPointF(-medidas.horizontalAdvance(texto) / 2.0, medidas.ascent()), texto);
    canvas.restore();
}

bool LeerComando(const QString &comando, QByteArray &bytes, int longitudMaxima)
{
    const QString error = LeerBytesComando(comando, bytes, longitudMaxima);
    if (error.isEmpty())
        return true;
    MostrarErrorFmt(QStringLiteral("%s:\r      %s\r\rSe desharán los cambios."), {error, comando});
    return false;
}
