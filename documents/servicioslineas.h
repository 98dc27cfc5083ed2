// Unit Comun, the lines-grid services and document lookups: the article of a scanned bar code,
// the description of an article code, the word wrap of the description column, the e-mail address
// of a document's customer or supplier, and the search of a text inside the lines and
// instalments of documents for the search dialog of the document browses.
//
// Window-free: the routines work on tables and on the rows of a lines grid as texts (TFilasTexto,
// core/comun.h). GUI thread only (they read the process state, core/estado.h).
#pragma once

#include "core/comun.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

namespace db {
class Table;
} // namespace db

// ---- Scanned codes ----

// What the company's size-colour bar-code patterns read from a scanned code: the article code,
// its size (4 characters) and its colour (7).
struct TCodigoTallaColor {
    QString Articulo;
    QString Talla;
    QString Color;
};

// Decodes a scanned code with the company's bar-code patterns: true, with the article, size and
// colour filled, when a pattern reads it. Empty: no patterns (codes are plain articles).
using TDescomponerCB = std::function<bool(const QString &leido, TCodigoTallaColor &resultado)>;

// The article of a scanned code on the articles table (open, on its current tag):
// 1. A code of 12 or 13 characters, all digits, loses its last one (the check digit, not
//    verified) and then its leading zeros; what is left (when anything is) is sought on the
//    current tag. Found: size and colour emptied, true. "0000000012345" seeks "1234".
// 2. Not found, sizes or colours in use and a decoder given: the decoder reads the code as
//    scanned; when it answers, its article is sought by the CODIGO tag (the table is left on that
//    tag) and, found, size and colour are the decoder's and the result true.
// 3. Otherwise false; the table's position is then undefined.
bool BuscarCodigoBarras(db::Table &articulos, const QString &leido, QString &talla, QString &color,
                        const TDescomponerCB &descomponer = {});

// The description of an article by a key search of the code on the table's current tag (CODIGO):
// its DESCRIPCIO trimmed, and when longer than `maximo` its first maximo − 3 characters followed
// by "..."; "*** Artículo desconocido ***" when the code is not found.
QString DescripcionArticulo(db::Table &articulos, const QString &codigo, int maximo);

// ---- Description word wrap ----

// The in-place editor of the description cell: its text and caret position.
struct TEditorDescripcion {
    QString Texto;
    int Cursor = 0;
};

// Word wrap of a full description cell of row `fila` while typing `caracter` (the company option
// PermitirConcatenar on, nothing selected). The character goes in at the caret; the part after the
// last blank of the new text moves to the next row and the cell (and editor) keeps the part
// before it, the caret one place further. When the caret was in the moved part, *filaCursor
// becomes the next row and the editor's caret its place inside the moved part (the caller then
// edits that row's description); otherwise *filaCursor stays `fila`. Handing a text to a row: a
// row whose other cells are all blank gets the text, a blank and its old description (trailing
// blanks removed), and what then passes `maximo` is handed on from its last blank at or before
// position maximo + 1; any other row, or no row, gets a new row inserted before it holding only
// the text. False, changing nothing (the character is lost, the caller beeps), when the new text
// has no blank.
bool PartirDescripcion(TFilasTexto &filas, qsizetype fila, int maximo, QChar caracter,
                       TEditorDescripcion &editor, qsizetype *filaCursor = nullptr);

// ---- The e-mail address of a document ----

// The address of the customer (kinds 0 invoices, 1 delivery notes, 2 quotes: "cliente.dbf") or
// supplier (3 orders: "proveedo.dbf") of document `numero` of the kind ("ingreso", "albaran",
// "presupu", "pedidos" + DigitoActividad in DirDatos): the document's NOMBREF (into
// `nombreFiscal`, cut to `longitud`), then DORIZEV of the party of that fiscal name. When several
// parties share the fiscal name, only the one with the document's CIF is taken; when that leaves
// none or several, the address is empty (a document is never mailed to a namesake). Empty as well
// when the document or the party is not found. Throws EQuantoria for a kind outside 0-3 and what
// the engine throws when a table cannot be read.
QString DorizevDestinatario(int tipo, const QString &numero, QString &nombreFiscal,
                            int longitud = 40);

// The same search, also naming the party's record it picked (its record number in "cliente.dbf"
// or "proveedo.dbf"; 0 when none was picked, and then no address is stored in any record).
struct TDestinatarioDorizev {
    QString Direccion;
    QString NombreFiscal;
    quint32 Registro = 0;
};
TDestinatarioDorizev LocalizarDestinatarioDorizev(int tipo, const QString &numero,
                                                  int longitud = 40);

// ---- Search inside documents ----

// The search dialog's extra match of a document browse: the lines of document `letra` + number
// and, with `plazos`, its instalments. The protocol of the dialog: "INI" opens CONTENI (and
// PLAZOS) + DigitoActividad of DirDatos, "FIN" closes them (so does the destructor), both
// answering false; any other key is a document number: its lines (RFALIN = letter + number
// blank-padded to 10, so number 25 never reaches the lines of 250) test CODIGO, CONCEPTO,
// CANTIDAD, PRECIO, DESCUENTO and IVA, and CTC while sizes or colours are in use or LOTE and
// CADUCIDAD while batches are; when no line matched, its instalments (REFERENCIA = letter +
// number) test FECHA, CONCEPTO and IMPORTE. A field's text (dates as dd/mm/yyyy, numbers without
// thousands separators) is folded with NormalizarBusqueda and matches when it contains the folded
// text, or with wildcards when CoincideComodin accepts it against the pattern. Throws
// db::EngineError when a table cannot be opened or read.
class TBuscarEnContenido {
public:
    TBuscarEnContenido(QChar letra, bool plazos);
    ~TBuscarEnContenido();
    void Iniciar();
    void Terminar();
    bool Coincide(const QString &numero, const QString &texto, const QString &patron, bool comodin);
    bool operator()(const QString &clave, const QString &texto, const QString &patron,
                    bool comodin);

private:
    QChar letra_;
    bool plazos_;
    std::unique_ptr<db::Table> lineas_;
    std::unique_ptr<db::Table> tablaPlazos_;
};
