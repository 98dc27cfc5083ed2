// Unit ComunDoc: the store of a document's lines with the stock they move, and of its
// instalments; the checks of a lines grid before a document is stored.
//
// The routines work on the grids' rows as texts (TFilasTexto, core/comun.h: element r is data row
// r + 1, column 1 the article code, 2 the description, the quantity, price, discount and VAT at
// ColCantidad, ColPrecio, ColDescuento and ColIVA, the size or batch at ColTallaLote and the
// colour or expiry at ColColorCaducidad; TFilasPlazos, documents/comundoc.h), so they run without
// a window.
//
// Writes: each routine that writes joins the group of writes this process holds on the tables'
// folder (the editor's store or delete opens one through TGrabacionDocumento, so the header, the
// lines, their stock and the instalments land together) or, called alone, makes its own and
// commits it at its end. An engine error, a lock wait the user cancelled (db::EngineError
// RecordLocked), a full disk or a killed process therefore leaves lines, stock and instalments as
// they were. Stock moves are made after the lines are written, taken in article-code order, so
// two workstations storing documents that share articles never wait on each other for ever.
//
// Tables: the table given is the caller's cursor; each routine points it at CONTENI or PLAZOS +
// DigitoActividad in DirDatos on its tag, opens it and closes it before returning, on every path.
// A cursor the caller keeps open there on that tag, unfiltered and with no range (see
// AbrirLineasDocumento), is used as it stands and left open.
// Stock goes through DM1 (core/dm1.h), which must exist.
#pragma once

#include "documents/comundoc.h"

#include "core/comun.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Table;
} // namespace db

// ---- Grid helpers ----

// True when every cell from column 1 of the last row is blank (also for no rows).
bool UltimaFilaVacia(const TFilasTexto &filas);

// When `forzar` is set or there is more than one row, and the row's price cell is blank (a comment
// row): the quantity, discount and VAT cells emptied; with sizes in use the size cell becomes four
// blanks, with colours the colour cell seven blanks; with batches the batch and expiry cells are
// emptied. Cells a short row lacks are added.
void NormalizarLineaComentario(TFilasTexto &filas, qsizetype fila, bool forzar);

// A cell of a grid: its data row (from 0) and column.
struct TCeldaRejilla {
    qsizetype Fila = -1;
    int Columna = -1;
    friend bool operator==(const TCeldaRejilla &, const TCeldaRejilla &) = default;
};

// Checks every row before a document is stored. Trailing empty rows are dropped while more than
// one row is left. A row with a price needs its quantity, discount and VAT; a row with
// quantity, price, discount and VAT needs its description; any other row is accepted and
// normalised as a comment row when it has no price (NormalizarLineaComentario, forced). At the
// first fault: the error box, *celda (when given) the faulty cell, false; the rows after it are
// not checked. The window then shows the cell, its first page and focuses the grid.
bool ValidarLineas(TFilasTexto &filas, TCeldaRejilla *celda = nullptr);

// While batches are in use: checks the batch and expiry of every row with an article code
// against the article's rows in TRAZABIL (opened through DM1 and closed again unless it was open).
// An article without rows is not checked; one whose first row has a blank batch was registered
// without batches and may not have a batch or expiry; one with batches needs both, and a batch it
// holds must carry its stored expiry (the cell is corrected to it, and that is a fault so the user
// sees it); a batch it does not hold is a fault only on a sale being inserted (`compra` false,
// `insertando` true). Faults as ValidarLineas, at the batch or expiry cell.
bool ComprobarLotes(TFilasTexto &filas, bool compra, bool insertando,
                    TCeldaRejilla *celda = nullptr);

// ---- Lines ----

// Opens the caller's cursor on the activity's lines table by RFALIN for a run of stores (a till
// storing ticket after ticket), so that each GuardarLineasDocumento uses it as it stands instead of
// opening and closing a view of its own; nothing when it is open so already. The caller closes
// it. Throws as db::Table::open.
void AbrirLineasDocumento(db::Table &lineas);

// Stores the rows as the lines of document `letra` + `numeroNuevo`, line i under counter i:
// the stored line of `numeroAnterior` at that counter is overwritten (its stock undone first) or a
// line appended; RFALIN, FECHA = `fecha`, CODIGO, CONCEPTO, the four numbers as their cells' texts
// (an empty cell leaves the field null), VALESTOCK = `valeStock` (always false for quotes),
// COMENTARIO = the price cell is blank, EURO = `enEuros`, and CTC (sizes or colours in use:
// ComponerCTC of the code, size and colour cells) or LOTE and CADUCIDAD (batches in use). The
// lines the document had beyond the rows, or under its old number, are undone and deleted; with
// `escribirLineas` false every stored line is. Then the stock: the undone lines' moves reversed
// and each new line's moved (entries D and G through EntradaStock with "Modificar compra" and
// `preciosIvaIncluido`, others through SalidaStock). Throws what the engine and the stock moves
// throw (see the head of this file); EQuantoria beyond 9999 lines.
void GuardarLineasDocumento(db::Table &lineas, const TFilasTexto &filas, bool enEuros,
                            const QDate &fecha, const QString &numeroNuevo,
                            const QString &numeroAnterior, QChar letra, bool valeStock,
                            bool escribirLineas, bool preciosIvaIncluido);

// The stored lines of the document as grid rows (the columns of the process's grid): code,
// description, and for a comment line empty numbers, size "    " and colour "       " when in
// use, empty batch and expiry; for another line the numbers' texts and the size and colour of its
// CTC, or its batch and expiry. True when the document has lines; otherwise `filas` is untouched.
bool CargarLineasDocumento(db::Table &lineas, TFilasTexto &filas, QChar letra,
                           const QString &numero);

// Undoes the stock of every line of the document and deletes the lines.
void BorrarLineasDocumento(db::Table &lineas, QChar letra, const QString &numero);
// Deletes the lines of several documents of the letter in one group (the caller's, or one of its
// own). With `conStock` their stock is undone once all of them are gone, every article in code
// order across the documents, so a group of many documents never waits for ever on a workstation
// that takes articles in that order too; without it no stock moves (quotes).
void BorrarLineasDocumentos(db::Table &lineas, QChar letra, const QStringList &numeros,
                            bool conStock);

// Sets VALESTOCK of every line of the document to `valor`, undoing the stock of the lines that had
// it and moving it again (without price update) when `valor` is true.
void CambiarValeStock(db::Table &lineas, QChar letra, const QString &numero, bool valor);

// ---- Instalments ----

// The document's rows in index order (the order they were written).
TFilasPlazos CargarPlazosDocumento(db::Table &plazos, QChar letra, const QString &numero);

// Stores the rows as the document's instalments. Same number: the stored rows are overwritten in
// their order by the rows in grid order, rows appended when none are left and the stored rows
// left over deleted, so the stored order is the grid order. Changed number: each row takes the
// first row still under the old reference (or a new one) and the new reference; the rows left
// under the old one are deleted. TIPO, FECHA, CONCEPTO, IMPORTE from the four cells (IMPORTE as
// its text), EURO = `enEuros`.
void GuardarPlazosDocumento(db::Table &plazos, const TFilasPlazos &filas, bool enEuros,
                            const QString &numeroNuevo, const QString &numeroAnterior, QChar letra);

// Deletes every instalment row of the document.
void BorrarPlazosDocumento(db::Table &plazos, QChar letra, const QString &numero);
// The same for several documents of the letter, in one group.
void BorrarPlazosDocumentos(db::Table &plazos, QChar letra, const QStringList &numeros);

// The instalments store the editors' TPlazosDocumento uses, on a cursor of the caller's.
class TAlmacenPlazosTabla final : public TAlmacenPlazos {
public:
    explicit TAlmacenPlazosTabla(db::Table &plazos) : plazos_(plazos) {}
    TFilasPlazos CargarPlazosDocumento(QChar letra, const QString &numero) override;
    void GuardarPlazosDocumento(const TFilasPlazos &filas, bool enEuros, const QString &numeroNuevo,
                                const QString &numeroAnterior, QChar letra) override;
    void BorrarPlazosDocumento(QChar letra, const QString &numero) override;

private:
    db::Table &plazos_;
};

// ---- Storing or deleting a whole document ----

// Holds what storing or deleting one document needs from its header's post to its end: the
// header table's network lock (so no other workstation takes the number of a document still
// being stored) and the group of writes on the header's folder. Post the header (through
// TEdTable's check), store or delete the lines and instalments, then Confirmar(). Leaving without
// Confirmar rolls everything back; the lock is released on every path, after the group ended.
class TGrabacionDocumento {
public:
    // Takes the lock (BloquearEnRed, waiting) and begins the group, or joins the one this
    // process holds on the folder (then it is that group's owner's to commit). REQUIRES: the
    // header table open. Throws as BloquearEnRed and db::WriteGroup.
    explicit TGrabacionDocumento(const db::Table &cabecera);
    ~TGrabacionDocumento();
    TGrabacionDocumento(const TGrabacionDocumento &) = delete;
    TGrabacionDocumento &operator=(const TGrabacionDocumento &) = delete;

    // Commits the group and releases the lock. Throws as db::WriteGroup::commit (all rolled
    // back then, the lock released).
    void Confirmar();

private:
    struct Grupo;
    std::unique_ptr<Grupo> grupo_;
    bool bloqueado_ = false;
};
