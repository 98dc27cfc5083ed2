// Colour swatches: the small square that shows an article's colour code, plain or patterned, in
// lists, combo boxes and grid cells.
//
// Rectangles are given as (left, top, right, bottom) with right and bottom
// excluded, and drawn pixel for pixel: a rectangle outline covers left..right-1 and
// top..bottom-1. Every routine leaves the painter's pen and brush as it found them.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

// A rectangle from its left, top, right and bottom (right and bottom excluded).
inline QRect RectanguloLTRB(int izquierda, int arriba, int derecha, int abajo)
{
    return QRect(QPoint(izquierda, arriba), QPoint(derecha - 1, abajo - 1));
}

// The swatch of a colour code filling the rectangle, with a black border: one colour; stripes of
// the second colour over the first (1 horizontal, 2 vertical, 3 both: checks); a motif of the first
// colour over the second with a dot in the first colour's complement (4). The generic colour
// "#######" is white with a silver X; a blank code draws nothing.
void DibujarColor(QPainter &p, const QRect &r, const QString &codigo);

// One owner-drawn list entry: the rectangle filled with the painter's brush, the text in the
// painter's pen colour h + 2 pixels from the left (h the rectangle's height), vertically centred,
// clipped to the rectangle, and the code's swatch in the square at its left unless the code is
// blank. The caller sets brush and pen for the selected or normal state.
void DibujarTextoColor(QPainter &p, const QRect &r, const QString &codigo, const QString &texto);

// The parts of DibujarColor, in the current pen and brush: a silver X three pixels thick from
// corner to corner, horizontal and vertical stripes (three to the height or width, 0.6 of each
// step thick; nothing in a rectangle smaller than 3 pixels), and the motif of two crossed
// ellipses with a centre dot in ColorComplementario of the code's first three digits.
void DibujarAspa(QPainter &p, const QRect &r);
void DibujarListasHorizontales(QPainter &p, const QRect &r);
void DibujarListasVerticales(QPainter &p, const QRect &r);
void DibujarEstampado(QPainter &p, const QRect &r, const QString &codigo);
