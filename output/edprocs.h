// Helpers of the format engine and its report controls: rotated text and printer command strings.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

class QPainter;

// Draws one line of text turned by the angle in degrees, counter-clockwise as a font's
// escapement, in the painter's font, clipped to the rectangle from (left, top) to (right, bottom).
// The line is centred on the rectangle's centre whatever the angle: its middle along the run and
// the middle of its height (ascent plus descent) fall on that point. The background is not
// painted. The painter's state (clip, transform, brush) is as before on return.
void TextoGirado(QPainter &canvas, const QRect &rectangulo, int angulo, const QString &texto);

// The bytes of a printer command string as format files and settings hold it (decimal codes and
// quoted text joined by "+", e.g. 27+'p'+0+25+250); true also for the empty string. Bytes beyond
// `longitudMaxima` are dropped (text formats keep 20). On a malformed string an error box names
// the fault and quotes the string ("Faltan comillas", "Comando sin terminar", "Comando no válido",
// "Número superior a 255"), `bytes` is emptied and the result is false.
bool LeerComando(const QString &comando, QByteArray &bytes, int longitudMaxima);
