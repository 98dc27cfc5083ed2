// Bar codes of printed formats: EAN-13 and Code 39 drawn as black and white bars.
//
// A text becomes a pattern of modules ('1' bar, '0' space) and is drawn into a rectangle of a
// painter from its left edge, each module a whole number of painter units wide. No human-readable
// text is printed under the bars, and no quiet zone is added: the format leaves room for it.
#pragma once

#include <QChar>
#include <QRect>
#include <QString>

class QPainter;

// Symbology of a bar-code object of a format (stored as a byte in the format files).
enum TTipoCodigoBarras : unsigned char {
    cbEAN13 = 0,
    cbCode39 = 1,
    cbAutomatico =
        2, // Code 39 for texts that are not digits, or of fewer than 4 digits; else EAN-13
};

// The EAN-13 check digit of twelve digits ('0'..'9').
// Requires: digitos holds exactly twelve ASCII digits.
QChar DigitoControlEAN(const QString &digitos);

// The symbology a text is drawn in under the given kind: cbAutomatico resolves to cbEAN13 or
// cbCode39; the other kinds are returned unchanged.
TTipoCodigoBarras TipoEfectivo(const QString &texto, TTipoCodigoBarras tipo);

// The module pattern of the text ('1' bar, '0' space), or an empty text when the text cannot be
// encoded in that kind. EAN-13 takes 1 to 13 digits: fewer than 12 are padded with leading zeros,
// 12 get their check digit, 13 are drawn as they stand (the check digit is not verified).
// Code 39 takes the 43 characters of the symbology and '*', upper case only; no check character.
QString PatronCodigoBarras(const QString &texto, TTipoCodigoBarras tipo);

// Draws the bar code of the text into the rectangle from (left, top) to (right, bottom), both
// corners included, starting at the left edge; the width left over on the right is not touched.
// Draws nothing when the text cannot be encoded or the rectangle is narrower than one unit per
// module.
void DibujarCodigoBarras(const QString &texto, QPainter &canvas, const QRect &rectangulo,
                         TTipoCodigoBarras tipo);
