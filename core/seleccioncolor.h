// What the colour picker (TVSelCol) works on, without its window: a principal and a secondary
// colour, the codes they give for each pattern, and the rule that keeps the two apart.
//
// Colours are 24-bit values 0x00BBGGRR. A plain code ('0') holds the principal in full; a
// patterned code ('1' to '4') keeps four bits per channel: digits 2-4 the high four bits of the
// secondary's blue, green and red, digits 5-7 those of the principal.
#pragma once

#include "core/tallasycolores.h"

#include <QString>

class TSeleccionColor {
public:
    // The hexadecimal digit of a channel byte reduced to four bits: its high digit, one more when
    // the low digit is 8 or more (0x98 gives 'A', 0x87 '8'); 'F' stays 'F' (0xF8 gives 'F').
    static QChar RedondearDigito(int byte);
    // The three digits of a colour reduced to four bits per channel, blue first.
    static QString DigitosReducidos(TColor color);
    // The six digits of a patterned code: the secondary's three, then the principal's.
    static QString TextoPatron(TColor principal, TColor secundario);

    // Loads a code (its first 7 characters): plain, the principal is its colour and the secondary
    // black when that is white, else white; patterned, each colour from its digits as the high
    // four bits of its channels. Then the colours are kept apart (SepararColores) silently.
    void Iniciar(const QString &codigo);
    // When the principal and the secondary reduce to the same digits, the secondary becomes the
    // complement of those digits (ColorComplementario); true when it did (the window then tells
    // the user, when the user chose the colour).
    bool SepararColores();
    // The principal and the secondary change places.
    void Intercambiar();

    // The code of a pattern ('0' to '4') with the colours as they are: '0' followed by the
    // principal's six digits, or the pattern followed by TextoPatron.
    QString CodigoDePatron(QChar patron) const;
    // The smallest colour value from 1 up that is neither the principal nor the secondary: the
    // outline of the swatches.
    TColor ColorContorno() const;

    QString Codigo; // the loaded or chosen code
    TColor ColorPrincipal = 0; // 0x00BBGGRR
    TColor ColorSecundario = 0xFFFFFF;
};
