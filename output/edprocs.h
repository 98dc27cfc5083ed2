// Helpers of the format engine and its report controls: rotated text and printer command strings.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

// Draws one line of text turned by the angle in degrees, counter-clockwise as a font's
// escapement, in the painter's font, clipped to the rectangle from (left, top) to (right, bottom).
// The line is centred on the rectangle's centre whatever the angle: its middle along the run and
// the middle of its height (ascent plus descent) fall on that point. The background is not
// painted. The painter's state (clip, transform, brush) is as before on return.
void TextoGirado(QPainter &canvas, const QRect &rectangulo, int angulo, const QString &texto);
