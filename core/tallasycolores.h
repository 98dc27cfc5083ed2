// Size, colour and batch keys: the text forms of an article's size code, colour code and batch,
// and the 25-character key CTC of a size-and-colour combination (the key of TALLASYC and of the
// lines' CTC field).
//
// A size code is 4 characters, blank-padded; "####" is the generic size. A colour code is 7: a
// pattern digit 0-4 and six hexadecimal digits; "#######" is the generic colour and seven blanks
// mean no colour. CTC is the article code blank-padded to 14, the size and the colour. A batch is
// up to 10 capitals with its expiry date; "AA-0000" expiring 01/01/1000 is the generic batch that
// holds the stock of an article from before its batches were kept. None of these routines fails.
#pragma once

#include <QString>

// The generic size and the generic colour.
inline const QString TallaGenerica = QStringLiteral("####");
inline const QString ColorGenerico = QStringLiteral("#######");
// The generic batch and its expiry text.
inline const QString LoteGenerico = QStringLiteral("AA-0000");
inline const QString CaducidadGenerica = QStringLiteral("01/01/1000");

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

// The name of a colour code (its first 7 characters) in the company's colour list ListaColores:
// "(Genérico)" for "#######"; otherwise the rest of the first entry whose first 7 characters are
// the code exactly; empty when there is none.
QString NombreColor(const QString &codigo);

// NombreColor, or the code in parentheses when the colour has no name ("(0FF0000)").
QString NombreOCodigoColor(const QString &codigo);

// The code that follows, to propose the next size, colour or batch code: from the last character
// leftwards, '0'-'8' and 'A'-'Y' step to the next character and stop; '9' becomes '0' and 'Z'
// becomes 'A' and the carry goes on; any other character is left and the carry goes on. The length
// never changes ("A9" gives "B0", "AZ9" gives "BA0", "99" gives "00", "1-9" gives "2-0").
QString SiguienteCodigoAlfanumerico(const QString &codigo);
