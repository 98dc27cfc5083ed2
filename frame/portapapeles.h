// The text of records on the clipboard: how a browse window copies a record, pastes it back as a
// new one (in the same window, in another company, on another workstation) and carries the lines
// of a document with it.
//
// A record is a list of lines "NAME=value", separated by line breaks: "EURO=" first when the table
// has that field, then one line per copied field in field order. Document browses append one
// "CONTENIDO=" line per document line: its items (code, concept, size and colour or batch and
// expiry when in use, quantity, price, discount, VAT) each followed by the character of code 1.
// A comment line carries code and concept only. Lines are never cut: a long value arrives whole.
//
// Nothing here touches the clipboard or a window: the browse base (frame/tipofichero.h) moves the
// text and calls these. GUI thread only, as the tables it is given.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Table;
}

// The character that ends each item of a "CONTENIDO=" line.
inline constexpr QChar FinItemContenido = QChar(1);

// The lines of the table's current record: "EURO=..." first when the table has EURO, then
// "NAME=value" for every other field, in field order, for which copiable(name) is true. A value is
// the field's text (character fields without their trailing blanks). Throws what reading a damaged
// record throws.
QStringList LineasRegistro(const db::Table &tabla,
                           const std::function<bool(const QString &campo)> &copiable);

// The lines of a clipboard text: split at line breaks (CR LF, LF or CR), nothing cut.
QStringList LineasTexto(const QString &texto);

// Name and value of a line: the text before the first "=" and the rest. False for a line
// without "=".
bool PartirLinea(const QString &linea, QString &nombre, QString &valor);

// Writes the clipboard's lines into the table's record being appended (REQUIRES: the table in
// Insert state). For each line "NAME=value" naming a field of the table: the field's change handler
// is suspended while it is set (and given back, also on failure); the table's first field takes
// `clave` when it is not null (a new key) and the pasted value otherwise; every other field takes
// the value as text. Lines of names the table lacks (the "CONTENIDO=" lines among them) are
// ignored. alEuro, when given, hears the value of an EURO line after it was set. Throws the
// engine's conversion error (InvalidValue) for a value a field cannot take: the record stays in
// Insert state with what was set before it.
void PegarLineas(db::Table &tabla, const QStringList &lineas, const QString &clave,
                 const std::function<void(db::Table &tabla)> &alEuro = {});

// What a document line of the lines table (CONTENI) carries: the options in use decide the items.
struct TOpcionesContenido {
    bool Tallas = false; // sizes in use (with UsarTallasOColores)
    bool Colores = false; // colours in use (with UsarTallasOColores)
    bool Lotes = false; // batches in use
    // The size-and-colour key made 25 characters (DM1->Enlace.AjustarCTC); called only with
    // sizes or colours in use. Without one the key is padded or cut to 25.
    std::function<QString(const QString &)> AjustarCTC;
};
// The options of the company in use (UsarTallasOColores, UsarTallas, UsarColores,
// UsarTrazabilidad) and DM1's AjustarCTC.
TOpcionesContenido OpcionesContenido();

// The "CONTENIDO=" line of the lines table's current record. A comment line (COMENTARIO true)
// carries CODIGO and CONCEPTO only.
QString LineaContenido(const db::Table &lineas, const TOpcionesContenido &opciones);

// The lines of the document of that key from the lines table (CONTENI + DigitoActividad in the
// folder, index RFALIN): every record whose first eleven characters of RFALIN equal the key padded
// with blanks to eleven, in the tag's order. Throws db::EngineError when the table cannot be read.
QStringList LineasContenido(const QString &carpeta, const QString &tabla, const QString &clave,
                            const TOpcionesContenido &opciones);

// The items of every "CONTENIDO=" line of the text (exactly that name before the first "="),
// each cut at the characters of code 1: the pieces before each such character, in order.
QList<QStringList> ItemsContenido(const QString &texto);
