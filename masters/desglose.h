// The stock break-down of an article by size, colour or batch, as the article editor keeps it: the
// cells of its break-down grid, loaded from TALLASYC or TRAZABIL (or from the clipboard lines of
// an article being pasted), totalled into the article's STOCK and STOCKMIN, and stored back with
// the article. Window-free: the editor's grid shows these cells and calls these operations.
//
// Modes, from the company's options: 1 sizes, 2 colours, 3 sizes and colours, 4 batches (0: no
// break-down). Grid layouts (cells addressed as column, row):
//   1  two fixed rows: row 0 a size code over each pair of columns, row 2 its stock and minimum;
//   2  the same per colour: row 0 the colour code and, beside it, its name;
//   3  column 0 fixed, sizes down it from row 2, a pair of columns per colour as in mode 2;
//   4  column 0 fixed (titles), one column per batch: row 0 batch, row 1 expiry, row 2 stock.
// Sizes and colours stay in ascending order of their codes, batches in ascending expiry.
//
// Stock rows. An article without break-down keeps one plain row (blank size and colour, or blank
// batch) holding its whole STOCK. Storing replaces the article's rows by the grid's (or by the
// plain row) in one group of writes with the article's own post, so a failure or a killed process
// leaves the rows and the article as they were; the rows always add up to the STOCK stored. The
// editor holds the article row (EditarConEspera) from the load to the store, so a sale on another
// workstation waits for the store instead of being overwritten by the grid's figures.
//
// Everything runs on the GUI thread; the data module's TablaTyC and TablaTrz are opened and closed
// by each operation that reads or writes them.
#pragma once

#include "masters/rejilladesglose.h"

#include "platform/db/table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDM1;

class TDesgloseArticulo {
public:
    // The editor's article table (ARTICULO, opened on DirDatos) and the data module whose stock
    // tables are used.
    TDesgloseArticulo(db::Table &articulo, TDM1 &dm);

    // The mode of the company's options now: sizes 1 + colours 2 + batches 4.
    static int ModoSegunOpciones();
    // Takes the mode of the options (each time the editor is shown).
    void Preparar() { modo_ = ModoSegunOpciones(); }
    int Modo() const { return modo_; }
    // The data module whose stock tables are used.
    TDM1 &DM() const { return dm_; }

    TRejillaDesglose Rejilla;
    // The code of the stored article being edited, as it was when loaded: its rows follow the
    // article to the code it is stored with. Blank for a new article (also a pasted one), whose
    // code has no rows of its own.
    QString CodigoRecordado;
    // While an article is pasted from the articles browse: its break-down comes from this text (the
    // record's clipboard lines, LineasPortapapeles) instead of the tables.
    bool Pegando = false;
    QString TextoPegado;

    // The break-down in use for this article (the check box). Ticking it drives STOCK (and, in
    // modes 1 to 3, STOCKMIN) from the grid and totals it at once; unticking leaves them to be
    // typed.
    bool Marcado() const { return marcado_; }
    void Marcar(bool marcado);
    bool StockEditable() const { return stockEditable_; }
    bool StockMinEditable() const { return stockMinEditable_; }

    // Loads the grid for the article's current CODIGO (or the pasted text), in the current mode.
    // Rows of one cell are added together. A stored article without rows (or a pasted one without
    // break-down lines) loads as its plain row holding its STOCK, not ticked; a new article with
    // none shows the generic size, colour or batch, ticked. Throws db::EngineError when a table
    // cannot be read.
    void CargarDesglose();

    // STOCK := the stock cells' sum; in modes 1 to 3 STOCKMIN := the minimum cells' sum (each cell
    // read leniently and rounded to the stock fields' three decimals). Only while ticked and while
    // the article is in edit or insert state.
    void TotalizarDesglose();

    // Mode 4, ticked: a blank batch ("Lote vacío.") or a batch written twice ("Lote duplicado.",
    // on the later column) is shown as an error, its column becomes current, and the result is
    // true (the editor stays open). False otherwise.
    bool HayLoteIncorrecto();

    // The batch columns sorted by expiry (stable).
    void OrdenarLotes();
    // The batch for a new or blanked column: "AA-0000" while the grid has at most one batch
    // column, else the code after the greatest batch of the other columns (ordinal comparison).
    QString SiguienteLote(int columnaExcluida) const;
    // "Nuevo" and "Eliminar" of the batch grid: a column at the end with the next batch, today's
    // expiry and no stock (it becomes current); or the current column removed (the only one is
    // reset to the generic batch instead). Both total the grid again.
    void NuevoLote();
    void EliminarLote();

    // A cell the user finished editing: in mode 4 a blank batch becomes SiguienteLote, another is
    // trimmed and upper-cased, an expiry is normalised ("Fecha errónea" shown for a bad one, which
    // becomes "01/01/1000" like an empty one); then the grid is totalled.
    void EscribirCelda(int columna, int fila, const QString &texto);

    // The grid's sizes (mode 1: row 0 of each pair; mode 3: column 0 from row 2) and colour codes
    // (row 0 of each pair), in grid order.
    QStringList EnviarTallas() const;
    QStringList EnviarColores() const;
    // Makes the grid's sizes or colours those of the list (an empty list: the generic one): items
    // not listed go with their cells, listed ones missing get empty cells in their place, and the
    // figures typed for the others stay. Then the first data cell becomes current and the grid is
    // totalled.
    void AplicarTallas(const QStringList &tallas);
    void AplicarColores(const QStringList &colores);

    // ---- Storing ----

    // Aceptar of the editor, after HayLoteIncorrecto: in mode 4, when expired batches without
    // stock are found beside the greatest batch, asks "Hay lotes caducados que no tienen
    // existencias.\r\r¿Desea eliminarlos?" and on Yes removes them (the greatest batch stays); the
    // batches are sorted and, while ticked, STOCK totalled. Then, in one group of writes (the
    // caller's, when this process holds one on the company folder): grabarArticulo (the editor's
    // post of the article, which may renumber a new code), then the rows of the code it was
    // stored with replace those of CodigoRecordado and any rows left under the final code. A
    // failure rolls the group back (the article's post too) and propagates; a wait the user
    // cancels throws db::EngineError RecordLocked.
    void GrabarConDesglose(const std::function<void()> &grabarArticulo);
    // Borrar of the editor: in one group, borrarArticulo (the editor's delete of the article), then
    // the article's rows. Failures as GrabarConDesglose.
    void BorrarConDesglose(const std::function<void()> &borrarArticulo);

    // The two steps on their own (inside a group the caller holds): the grid's rows (or the plain
    // row) under the article's current CODIGO, replacing the rows of CodigoRecordado and of that
    // code; and the deletion of every row of an article code.
    void GuardarDesglose();
    void BorrarDesglose(const QString &codigo);

private:
    void CargarTallasColores();
    void CargarLotes();
    void GuardarTallasColores();
    void GuardarLotes();
    void EliminarCaducados();
    // The place of a size or colour in the grid, made when missing (see the layouts above).
    int LugarColor(const QString &color);
    int LugarTalla(const QString &talla);
    void Aplicar(const QStringList &lista, bool tallas);

    db::Table &articulo_;
    TDM1 &dm_;
    int modo_ = 0;
    bool marcado_ = false;
    bool stockEditable_ = true;
    bool stockMinEditable_ = true;
};

// The clipboard lines of an article's break-down, written after the record's own lines when the
// articles browse copies it: per TALLASYC row "TYC<n>=<size and colour, 11>;<STOCK>;<STOCKMIN>",
// per TRAZABIL row "TRZ<n>=<CODIGO>;<LOTE>;<CADUCIDAD>;<STOCK>", n from 1, numbers as the
// fields' texts. Empty without sizes, colours or batches. Throws db::EngineError when the table
// cannot be read.
QStringList LineasPortapapeles(TDM1 &dm, const QString &codigo);
