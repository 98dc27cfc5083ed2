// Size, colour and batch keys: the text forms of an article's size code, colour code and batch,
// and the 25-character key CTC of a size-and-colour combination (the key of TALLASYC and of the
// lines' CTC field).
//
// A size code is 4 characters, blank-padded; "####" is the generic size. A colour code is 7: a
// pattern digit 0-4 and six hexadecimal digits; "#######" is the generic colour and seven blanks
// mean no colour. CTC is the article code blank-padded to 14, the size and the colour. A batch is
// up to 10 capitals with its expiry date. None of these routines fails.
#pragma once

#include <QString>

// The generic size and the generic colour.
inline const QString TallaGenerica = QStringLiteral("####");
inline const QString ColorGenerico = QStringLiteral("#######");

// The text blank-padded or cut to exactly 4 characters.
QString AjustarTalla(const QString &texto);

// The text blank-padded or cut to exactly 25 characters.
QString AjustarCTC(const QString &texto);

// A colour code made exactly 7 characters from its first 7: "#######" and seven blanks stay as
// they are; otherwise every character is upper-cased, a pattern digit outside 0-4 becomes '0',
// each of the other six that is not 0-9 or A-F becomes '0', and missing positions count as
// invalid ('5abc12x' gives '0ABC120'; a 5-character code ends in "00").
QString NormalizarColor(const QString &codigo);

// The CTC of an article line from its cells, as every unit that stores or looks up a line builds
// it: the size cell made 4 characters when sizes are in use, else "####"; the colour cell fitted
// to 7 and normalised when colours are in use, else "#######"; a blank size makes the colour
// blank and a blank colour makes the size blank. Reads UsarTallas and UsarColores.
QString ComponerCTC(const QString &codigo, const QString &talla, const QString &color);
