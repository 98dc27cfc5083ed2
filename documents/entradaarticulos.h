// The entry of articles into a document's lines grid, window-free: finding the article of a typed
// code, description, supplier reference or scanned bar code; its price for the tariff and the
// document's VAT inclusion, exemption and currency; its VAT, discount, default batch or size and
// colour; repeated scans adding up; re-pricing; suggestions while typing; the keys the lines grid
// accepts; the order of Ctrl+O; and the scanner timing.
//
// The routines work on the grid's rows as texts (TFilasTexto, core/comun.h, with the column
// numbers of core/estado.h), so the sales editors, the ticket editor and the purchase grid share
// them; the window moves its cells to and from the rows and acts on the answers (beep, next cell,
// message). The price follows a policy (TPoliticaVenta): the sale price of a tariff; a purchase
// grid gives its own.
//
// Tables: TEntradaArticulos opens ARTICULO, TALLASYC and TRAZABIL of DirDatos read-only when it
// first needs them and keeps them open until Cerrar (or its end), so a long run of scans reads
// each only once; errors of the engine propagate. GUI thread only.
#pragma once

#include "documents/lineasdoc.h"
#include "documents/servicioslineas.h"

#include "core/comun.h"

#include <QChar>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace db {
class Table;
} // namespace db

// ---- The article of a line ----

// What a line takes from ARTICULO.
struct TArticuloLinea {
    QString Codigo;
    QString Descripcion;
    std::array<double, 3> Venta{}; // VENTA1..VENTA3
    int IVA = 0; // index into TiposIVA
    bool IVAIncluido = false; // IVAINCL
    double Descuento = 0; // DESCUENTO
    bool SinDescuento = false; // SINDTO
    double Compra = 0; // COMPRA, the purchase price
};

// What the price and VAT of a line follow. A sale takes the price of its tariff. A purchase
// (expense or order, `Compra`) takes the article's purchase price whatever the tariff, keeps the
// line's own discount (suppliers give no customer or article discount here), proposes its own
// batch (LoteCompra) and types batch and expiry instead of choosing them from a list.
struct TPoliticaVenta {
    int Tarifa = 0; // 0-2: VENTA1, VENTA2, VENTA3
    bool IVAIncluido = false; // the document's prices include VAT
    bool Exento = false;
    bool EnEuros = true;
    bool Compra = false; // an expense or an order to a supplier
    bool Pedido = false; // an order to a supplier (with Compra)
    // The price text of the article for this document (ConvertirPrecio of the tariff's price, or
    // of COMPRA for a purchase).
    QString Precio(const TArticuloLinea &articulo) const;
    // The VAT cell: "0" for an exempt document, else the article's rate (FormatoCantidad).
    QString IVA(const TArticuloLinea &articulo) const;
};

// The answer of an article entry.
struct TEntradaLinea {
    bool Encontrado = false;
    // The code came from a reader and was not found: the error beep.
    bool Pitido = false;
    // A scan added up on another row (that row's index) or opened a new row below.
    qsizetype FilaAcumulada = -1;
    bool FilaNueva = false;
    // Where the cursor goes; Fila -1: it stays.
    TCeldaRejilla Siguiente;
};

class TEntradaArticulos {
public:
    TEntradaArticulos();
    ~TEntradaArticulos();
    TEntradaArticulos(const TEntradaArticulos &) = delete;
    TEntradaArticulos &operator=(const TEntradaArticulos &) = delete;

    // The size-colour bar-code patterns: the company's (FormatosCB) unless replaced; empty:
    // scanned codes are plain articles.
    TDescomponerCB DescomponerCB;
    // Fills row `fila` (existing, emptied first by the caller) with the defaults of a new line
    // (the editor's LineaNormal: quantity 1, the customer's discount...). Required by scans.
    std::function<void(TFilasTexto &filas, qsizetype fila)> LineaNormal;

    // Closes the tables (they open again when needed).
    void Cerrar();

    // The lookup chain for a cell's text: column 2 seeks DESCRIPCIO exactly; column 1 seeks
    // CODIGO exactly, then the scanned-code rules on CODIGO (BuscarCodigoBarras with the
    // decoder, which may give a size and colour), then RFAPROV exactly, then the scanned-code
    // rules on RFAPROV. True with the article (and the scan's size and colour) when found.
    bool BuscarArticulo(const QString &texto, int columna, TArticuloLinea &articulo, QString &talla,
                        QString &color);
    // The article of a code (CODIGO exactly); false when none.
    bool ArticuloDeCodigo(const QString &codigo, TArticuloLinea &articulo);

    // The entry of the code (column 1) or description (2) cell of row `fila` (ArticuloEnLinea):
    // - blank cell: with batches in use and column 1, the batch and expiry cells emptied;
    // - not found: with batches in use the batch and expiry cells emptied; a reader's code in
    //   column 1 (`lector`) beeps; the text stays as typed;
    // - found: code, description, price (policy), VAT (policy); with batches in use the batch
    //   and expiry of the article's first TRAZABIL row, replaced by the first in stored (expiry)
    //   order with STOCK above 0 that is not the pending mark "***PDTE"; otherwise, sizes or
    //   colours in use, the scan's size and colour (each only while in use) or the article's
    //   first TALLASYC combination; the discount "0" for SINDTO, the article's DESCUENTO when not
    //   0, else the row's own. A purchase takes its batch from LoteCompra and keeps the row's
    //   discount and goes on to the batch when one was proposed. Then the next cell: a reader's scan adds up (AcumularLinea), else
    //   the quantity with batches, else the size or colour column when the line got one, else the
    //   quantity.
    TEntradaLinea ArticuloEnLinea(TFilasTexto &filas, qsizetype fila, int columna,
                                  const TPoliticaVenta &politica, bool lector);

    // Every row with a price whose code is an article gets the policy's price (comment rows and
    // rows of unknown codes keep theirs).
    void RecalcularPrecios(TFilasTexto &filas, const TPoliticaVenta &politica);
    // Exempt: every row's VAT "0"; not exempt: every row whose code is an article its rate.
    void CambiarExento(TFilasTexto &filas, const TPoliticaVenta &politica);

    // The suggestion for the text typed in the code (1) or description (2) cell: empty for two
    // characters or fewer. Compared folded (NormalizarBusqueda) on the typed length: the browse's
    // current value (`ventana`, null when the browse is closed) when it begins with the text and
    // differs from it; otherwise the nearest key of ARTICULO on the column's tag when it begins
    // with the text, differs from it and is the only key that does.
    QString Sugerencia(int columna, const QString &tecleado, const QString *ventana);

    // The batch a purchase line proposes for an article with TRAZABIL rows: on an order, when the
    // article's first row has a batch, the pending mark "***PDTE" expiring "01/01/1000" (the
    // batch is given on receipt); otherwise the batch and expiry of its last row in stored order.
    // Without rows both cells are emptied.
    void LoteCompra(TFilasTexto &filas, qsizetype fila, const QString &codigo, bool pedido);

private:
    db::Table &Lotes();
    db::Table &Articulos();
    void LoteInicial(TFilasTexto &filas, qsizetype fila, const QString &codigo);
    bool TallaInicial(const QString &codigo, QString &talla, QString &color);
    void Leer(TArticuloLinea &articulo);

    std::unique_ptr<db::Table> articulos_;
    std::unique_ptr<db::Table> tallas_;
    std::unique_ptr<db::Table> lotes_;
};

// Scanner mode after a scanned article went into row `fila`: the first other row with the same
// code (and, with sizes or batches in use, the same size or batch, with colours or batches the
// same colour or expiry) gets one more of quantity, and row `fila` is emptied and filled by
// `lineaNormal`, the cursor at its code; without such a row a new row is inserted below, filled by
// `lineaNormal`, the cursor at its code.
TEntradaLinea AcumularLinea(TFilasTexto &filas, qsizetype fila,
                            const std::function<void(TFilasTexto &, qsizetype)> &lineaNormal);

// Ctrl+O: when at least one row has a price, every row without one goes and the rows are sorted
// by code (character order, stable); true then. False, changing nothing, otherwise.
bool OrdenarPorCodigo(TFilasTexto &filas);

// A list's entry chosen in row `fila`, column `columna` (FijarTextoCelda of the list columns):
// sizes in use, size column: "(Genérica)" becomes "####"; colours in use, colour column: its last
// seven characters (the code after the name); batches in use, batch column: the text before " ("
// and the ten characters after "(" go into batch and expiry (no "(": both emptied); the same
// for such an entry taken in the expiry column, whose list is the batches'. Other cells take the
// text as it is.
void FijarTextoLista(TFilasTexto &filas, qsizetype fila, int columna, const QString &texto);

// ---- Keys of the lines grid ----

// The longest text of a column (LongitudColumna): code and price 14, description 100, quantity
// 12, discount and VAT 5; in a purchase with batches in use the typed batch 20 and expiry 10; 0
// (no limit) for the others.
int LongitudColumna(int columna, bool compra = false);

// True for the columns edited with a drop-down list: size and colour, and batch and expiry in a
// sale (a purchase types them).
bool EsColumnaLista(int columna, bool compra = false);

enum class TAccionTecla {
    Pasar, // the key goes on (perhaps as Caracter)
    Anular, // dropped silently
    Rechazar, // refused with a beep
    AvisoExento, // the exemption message; the editor closes
    CambiarSigno, // a leading minus added or removed; the key dropped
    MostrarLista, // the cell's drop-down list
    Calculadora, // the calculator over the cell
    ElegirArticulo, // the articles browse
    Partir, // the description's word wrap (PartirDescripcion)
    Hoy, // today's date into the cell (the typed expiry of a purchase)
    Calendario, // the date picker over the cell (the typed expiry of a purchase)
};
struct TDecisionTecla {
    TAccionTecla Accion = TAccionTecla::Pasar;
    QChar Caracter;
};

// The key-press rules of the lines grid for character `tecla` (Tab 9, Backspace 8, Enter 13,
// Ctrl+Enter 10, Ctrl+Backspace 127, Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26) in column
// `columna`, whose text (the editor's while open) is `texto`:
// - exempt document, VAT column, any key but Tab and Ctrl+Backspace: AvisoExento;
// - Ctrl+C, Backspace, Enter, Ctrl+V, Ctrl+X, Ctrl+Z pass; Ctrl+Enter: MostrarLista in a list
//   column without the editor, Calculadora in quantity, price and discount, ElegirArticulo in
//   code and description, else dropped; Ctrl+Backspace dropped;
// - outside the list columns, with the editor open, nothing selected and the text at the
//   column's longest: refused, or in the description with PermitirConcatenar, Partir;
// - quantity, price, discount and VAT: "-" on a non-empty text CambiarSigno; "." passes as ",";
//   a second "," refused; only Tab, "-", digits and "," accepted;
// - code: the key upper-cased.
// In a purchase (`compra`) with batches in use the batch and expiry are typed: they have their
// longest texts as the other columns; the batch takes its key upper-cased and only blank, "*",
// "-", "/", digits and "A".."Z" (others refused); the expiry takes "-", ".", "/" and digits, and
// "H" or "h" is Hoy; Ctrl+Enter is Calendario in the expiry and dropped in the batch.
TDecisionTecla DecidirTeclaLineas(int columna, QChar tecla, const QString &texto,
                                  bool editorAbierto, bool haySeleccion, bool exento,
                                  bool compra = false);

// The typed expiry moved by the Up and Down keys of a purchase grid: `dias` days and `meses`
// months later (negative: earlier), as "dd/mm/yyyy"; empty when the text is not a valid date.
QString MoverFecha(const QString &texto, int dias, int meses);

// A typed batch or expiry of a purchase committed in row `fila` (batches in use): in the batch
// column a reader's code (`lector`) that LeerLoteCaducidad splits fills batch and expiry; any
// other text becomes its first 10 characters, trimmed and upper-cased. In the expiry column the
// text is normalised (NormalizarFecha, with its warning for a date that does not exist).
void FijarTextoLoteCompra(TFilasTexto &filas, qsizetype fila, int columna, const QString &texto,
                          bool lector);

// The text with a leading minus added or removed.
QString CambiarSigno(const QString &texto);

// The exemption message of the VAT column.
QString TextoAvisoExento();

// ---- Scanner timing ----

// MedirTecleo: called for every key typed into the lines grid, at the key event's time in
// milliseconds. In the code column (1), or the batch column while batches are in use, the count
// of fast keys becomes 0 when the time since the previous key is at least the reader's time per
// character (OpcionesDM.TiempoPorCaracterLector, in days) and grows by one otherwise, and the time
// is remembered; in any other column the count becomes 0. Returns the count.
int MedirTecleo(int columna, quint64 instanteMs);
// The count now; 2 or more when an article is entered means the code came from a reader.
int CuentaTecleo();
bool ModoLector();
void ReiniciarTecleo();
