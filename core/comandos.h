// Unit Comun: the command texts of point-of-sale devices.
//
// A cash drawer, ticket printer or customer display is driven by short byte sequences. The user
// reads and types them as a command text: printable characters between single quotes, every other
// byte as its decimal number, the parts joined by "+" (27+'p'+0+25+250). Characters inside quotes
// are bytes of Windows-1252. A quote byte (39) can only be written as its number.
#pragma once

#include <QByteArray>
#include <QString>

// The command text of a byte sequence (empty for no bytes).
QString CodificarComando(const QByteArray &bytes);

// The bytes of a command text without showing anything: an empty result when the text is valid
// (also when empty), otherwise the first error ("Faltan comillas", "Comando sin terminar",
// "Comando no válido", "Número superior a 255") with `bytes` emptied. Bytes beyond
// `longitudMaxima` are dropped. DecodificarComando below and the format engine's
// reader report the error each in their own words.
QString LeerBytesComando(const QString &texto, QByteArray &bytes, int longitudMaxima = 255);

// The bytes of a command text; true when the text is valid, also when empty. Bytes beyond
// `longitudMaxima` are dropped. On a syntax error the first error is shown with MostrarError
// ("Faltan comillas.", "Comando sin terminar.", "Comando no válido.", "Número superior a 255.",
// each followed by a line on the help), `bytes` is emptied and the result is false.
bool DecodificarComando(const QString &texto, QByteArray &bytes, int longitudMaxima = 255);
