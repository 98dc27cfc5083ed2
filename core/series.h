// Unit basico: the texts of codes and document series.
//
// A document number (NUMERO, ten characters) is its series (three characters, blank-padded; the
// blank series is the general one) followed by seven digits. Codes and numbers count up as texts
// of digits; series count through blank, 0-9 and A-Z in each position.
#pragma once

#include <QString>

// The text counted up by one from the right: a digit 0-8 is raised and the count stops, a 9
// becomes 0 and the count carries to the left, any other character is passed over. When the carry
// leaves the text the range is exhausted and the result is empty: "0099" gives "0100", "A09" gives
// "A10", "9999" and "A9" give "".
QString IncrementarCodigo(const QString &texto);

// The document number without its first three characters (the series).
QString QuitarSerie(const QString &numero);

// The series' first three characters trimmed; "General" for the blank series.
QString NombreSerie(const QString &serie);

// The trimmed series, "/" and the number part ("A  0000123" gives "A/0000123"); the number part
// alone for the blank series.
QString NumeroConSerie(const QString &numero);

// The series as a series may be held: capitals A-Z (lower-case a-z are raised), digits and blanks
// only, cut and blank-padded to three characters. Anything else (quotes, asterisks) is dropped.
QString SerieValida(const QString &serie);

// The next series in the order blank, 0-9, A-Z of each position, carrying to the left: "A Z" gives
// "A0 ", "   " gives "  0"; "ZZZ" stays "ZZZ". The series is cut to three characters first.
QString SiguienteSerie(const QString &serie);
