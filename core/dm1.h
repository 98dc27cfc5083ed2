// The data module DM1: the program-wide table cursors that other units borrow, and the creation of
// the current activity's document tables.
//
// TDM1 is created once at start-up and lives until the program ends. It owns the stock tables
// (articles, sizes and colours, batches), the print tables that the document printers position on
// the document being printed (header, lines, instalments, customer or supplier, company) and seven
// work tables that listings and bulk tools point at whatever table they need. Each borrower sets
// the folder (usually DirDatos) and, where the table is not fixed, the file name, index and
// filter, opens, and closes again when done; the module keeps no data of its own. Everything runs
// on the GUI thread.
//
// The lines print table computes IMPORTE, TALLA and COLOR for every line. The size, colour and
// batch routines it needs belong to the size, colour and batch units: they reach this module
// through TEnlaceTallasLotes, which those units fill in. A company without sizes, colours or
// batches needs none of them.
//
// Stock: the movements of document lines (SalidaStock, EntradaStock and their cancelling) keep
// ARTICULO.STOCK and the article's size-and-colour rows (TALLASYC) or batch rows (TRAZABIL) in
// step, so that an article's STOCK is always the sum of its rows. Each movement is whole: it joins
// the group of writes the caller holds on the company folder (a document stores its header, lines
// and stock in one) or makes one of its own, so a failure, a cancelled wait or a killed process
// leaves no half-moved stock. Every writer of stock takes the article's row before its TALLASYC or
// TRAZABIL rows, so a caller that takes a document's articles in code order never waits on
// another workstation that does the same.
#pragma once

#include "core/comun.h"
#include "core/decimal.h"

#include "platform/db/table.h"

#include <QDate>
#include <QMetaObject>
#include <QString>

#include <functional>

class TRBase;
class THintStringGrid;

// The size, colour and batch routines the data module calls (EnlaceTallasLotes,
// core/camposclave.h); tests may put others in their place.
struct TEnlaceTallasLotes {
    // The size-and-colour key made exactly 25 characters (article 14, size 4, colour 7).
    std::function<QString(const QString &clave)> AjustarCTC;
    // The name of a 7-character colour code from the company's colour list; empty when unknown.
    std::function<QString(const QString &codigo)> NombreColor;
    // Add CTC, or LOTE and CADUCIDAD, to a lines table and fill them. The table comes closed, with
    // its folder and file name set; it may be left open.
    std::function<void(db::Table &lineas)> AgregarCampoCTC;
    std::function<void(db::Table &lineas)> AgregarCamposLote;
};

// One document line as the stock movements read it: the fields of a CONTENI record or of an
// equivalent one. Numbers are exact (read from the fields' texts).
struct TLineaStock {
    QString Codigo; // CODIGO, the article
    TDecimal Cantidad; // CANTIDAD
    bool ValeStock = false; // VALESTOCK: the line counts for stock
    QString CTC; // the size and colour of the line (sizes or colours in use)
    QString Lote; // LOTE and CADUCIDAD (batches in use)
    QDate Caducidad;
    // PRECIO as the field's text gives it ("12,1": its written decimals matter), DESCUENTO
    // (percent), EURO (the line's currency) and IVA (the line's rate, percent), for the price
    // update.
    QString Precio;
    TDecimal Descuento;
    bool Euro = true;
    TDecimal IVA;
};

// The line of the current record of a lines table: fields it lacks (CTC, LOTE, CADUCIDAD) read as
// empty, blank numbers as 0. REQUIRES: the table is open on a record.
TLineaStock LeerLineaStock(const db::Table &lineas);

class TDM1 {
public:
    // Names and indexes of the fixed tables, the calculated fields of TablaCon, and Enlace filled
    // with the routines of core/camposclave.h and core/tallasycolores.h; nothing is opened.
    // With a widget application, MostrarAyudaTeclado follows every move of the focus.
    TDM1();
    ~TDM1();
    TDM1(const TDM1 &) = delete;
    TDM1 &operator=(const TDM1 &) = delete;

    // ---- Stock tables (fixed file names, in the company folder) ----
    db::Table TablaEntSal; // ARTICULO.DBF by CODIGO: stock movements and article lookups
    db::Table TablaTyC; // TALLASYC.dbf by CTC
    db::Table TablaTrz; // TRAZABIL.DBF by CODIGO

    // ---- Print tables ----
    // The activity's CONTENI by RFALIN (file name set by the user). Besides the file's own fields
    // (with or without CTC, LOTE and CADUCIDAD: the view is the file's, so any lines table opens)
    // the calculated IMPORTE (floating), TALLA and COLOR (text, 20) of TablaConCalcFields.
    db::Table TablaCon;
    db::Table TablaDoc; // a document header table by NUMERO (file name set by the user)
    db::Table TablaPla; // the activity's PLAZOS by REFERENCIA (file name set by the user)
    db::Table TablaCP; // customers or suppliers by NOMBREF (file name set by the user)
    db::Table TablaEmp; // EMPRESA.DBF by CODIGO

    // ---- Work tables: no folder, table or index until their user sets them ----
    db::Table Tabla1, Tabla2, Tabla3, Tabla4, Tabla5, Tabla6, Tabla7;

    // The size, colour and batch routines; see TEnlaceTallasLotes.
    TEnlaceTallasLotes Enlace;

    // Refreshes the articles browse window when it is open; installed by that window, called by
    // CerrarArticulos after each run of movements.
    std::function<void()> RefrescarArticulos;

    // ---- Opening and closing the stock tables ----
    // Each opens its table on DirDatos (a table already open there stays as it is). Throws as
    // db::Table::open; AbrirArticulos then leaves none of its tables open, unless an outer
    // AbrirArticulos still holds them (those stay open).

    // TablaEntSal; with the flag also TablaTyC while UsarTallasOColores and TablaTrz while
    // UsarTrazabilidad. The flag is remembered for CerrarArticulos. Opens nest: a window that
    // stores document after document (the till) holds the tables open across its stores, and
    // each store's own open and close inside that hold opens and closes nothing.
    void AbrirArticulos(bool ConTallasYLotes);
    void AbrirTallasYColores();
    void AbrirTrazabilidad();
    // Ends one AbrirArticulos. At the outermost one, closes TablaEntSal and, when any of the
    // nested opens had the flag, TablaTyC (while UsarTallasOColores) and TablaTrz (while
    // UsarTrazabilidad). Calls RefrescarArticulos at every one (the stock may have moved). Never
    // throws.
    void CerrarArticulos();

    // ---- Stock movements of document lines ----
    // REQUIRES: AbrirArticulos(true) (the movements use the three stock tables as they are open).
    //
    // A movement, unless Forzar, does nothing for a line whose VALESTOCK is false, and nothing for
    // a line whose article does not exist. Otherwise, under the article row's lock (waited for:
    // EditarConEspera), STOCK changes by the quantity and, with sizes or colours, so does the
    // line's combination row (CODIGO padded to 14 with the size and colour of the line's CTC);
    // with batches, the article's row of the line's batch. A line whose combination or batch has
    // no row moves the article's plain row (blank size and colour, or blank batch) when it has
    // one, and otherwise a new row for its key (a new batch is put in its expiry place:
    // InsertarLote; a blank batch on an article kept by batches is the generic batch); an article
    // with no rows at all keeps its stock in STOCK alone. So STOCK stays the sum of the rows.
    //
    // The writes join the group this process holds on the company folder, or make a group of
    // their own that commits at the end. Any failure (an engine error, a wait the user cancelled:
    // db::EngineError RecordLocked, a figure beyond reckoning: EQuantoria) leaves the tables'
    // cursors in browse state and propagates; the group then rolls back (the caller's, when
    // joined, is the caller's to end).

    // Takes the line's quantity out of stock.
    void SalidaStock(const TLineaStock &Linea, bool Forzar);
    void SalidaStock(const db::Table &Lineas, bool Forzar)
    {
        SalidaStock(LeerLineaStock(Lineas), Forzar);
    }
    // Puts the line's quantity into stock; with ModificarPrecios, and a line of positive quantity
    // and price, also sets the article's COMPRA to the line's net price in euros (taking its VAT
    // out or putting it in when the document's choice IvaIncluido differs from the article's
    // IVAINCL) and each VENTAi whose MARGENi is not 0 to COMPRA plus that margin, rounded to the
    // decimals written in the line's price (in pesetas: in the article's COMPRA), at least 2.
    void EntradaStock(const TLineaStock &Linea, bool ModificarPrecios, bool IvaIncluido,
                      bool Forzar);
    void EntradaStock(const db::Table &Lineas, bool ModificarPrecios, bool IvaIncluido, bool Forzar)
    {
        EntradaStock(LeerLineaStock(Lineas), ModificarPrecios, IvaIncluido, Forzar);
    }
    // Undo a stored line's movement before it is replaced or deleted: EntradaStock without prices
    // and SalidaStock, neither forced (a line that did not count for stock moves nothing).
    void AnularSalidaStock(const TLineaStock &Linea) { EntradaStock(Linea, false, false, false); }
    void AnularSalidaStock(const db::Table &Lineas) { AnularSalidaStock(LeerLineaStock(Lineas)); }
    void AnularEntradaStock(const TLineaStock &Linea) { SalidaStock(Linea, false); }
    void AnularEntradaStock(const db::Table &Lineas) { AnularEntradaStock(LeerLineaStock(Lineas)); }

    // Adds a batch row (Lote, Caducidad, Cantidad) to the article's rows in TRAZABIL in expiry
    // order: it takes the place of the first row that expires strictly later, each later row moving
    // one place down, the last into a new row (rows of equal expiry keep their order; a null expiry
    // counts as 01/01/1000). Rows that move are waited for (EditarConEspera). Returns false, doing
    // nothing, for a blank code, an article without rows or one whose first row has no batch (not
    // kept by batches). Writes in the caller's group when there is one. REQUIRES: TablaTrz open;
    // the caller holds the article row (the movements do), so no other writer moves these rows.
    bool InsertarLote(const QString &Codigo, const QString &Lote, const QDate &Caducidad,
                      const TDecimal &Cantidad);

    // ---- Stock warning before a sales document is stored ----

    // With AvisoExistencias, asks for every line of the grid whose quantity is above the stock
    // available to it whether to go on. The rows are the lines grid's data rows (TFilasTexto:
    // column 1 the code, the quantity, size-or-batch and colour-or-expiry columns at ColCantidad,
    // ColTallaLote and ColColorCaducidad). Each line is compared alone with the stock of its unit:
    // its size-and-colour row (sizes or colours in use), its batch row (batches) or its article;
    // a unit without a row passes. Available is the stored stock plus, when Modificando, the
    // quantity the stored document already took out of that unit (TotalesArticulo, filled by
    // TotalizarArticulos when the document was loaded). Returns true at the first "No" (the
    // caller does not store the document), with *filaRechazada, when given, the index of that row;
    // false otherwise, also without the option (then no table is opened). The table it opens is
    // closed on every path, also when a question or a lookup throws.
    bool ComprobarExistencias(const TFilasTexto &Rejilla, bool Modificando,
                              qsizetype *filaRechazada = nullptr);
    // The same check on the document's lines grid itself (its data rows from row 1, its columns
    // as ColumnasTYC lays them out). At a "No" the grid's current cell becomes that line's
    // quantity (ColCantidad), every tab page that holds the grid is shown and the grid takes the
    // focus, so the user corrects the line at once.
    bool ComprobarExistencias(THintStringGrid &Rejilla, bool Modificando);

    // Creates the current activity's missing tables (INGRESO, ALBARAN, PRESUPU, MOSTRAD, GASTOS,
    // PEDIDOS, CONTENI, PLAZOS, BIENES + DigitoActividad) in DirDatos from their templates, each
    // after the empty-database alert unless SinAviso. A CONTENI just created, for any activity,
    // gets CTC (sizes or colours in use) or LOTE and CADUCIDAD (batches in use) through Enlace;
    // so the company options (Empresa.ini) must be read before, not after.
    // Returns whether the last one, the capital goods, was created. Throws as CrearTablaSiFalta,
    // and std::logic_error when sizes, colours or batches are in use and Enlace lacks the routine.
    bool PrepararTablasActividad(bool SinAviso);

    // Fills IMPORTE, TALLA and COLOR of the current line of a lines table that declares them: a
    // comment line clears them; otherwise IMPORTE is the line's amount after its discount rounded
    // in the line's currency; TALLA and COLOR are the size (trimmed, blank for the generic "####")
    // and the colour's name (blank for the generic "#######") of the line's CTC while sizes or
    // colours are in use, the batch and its expiry date while batches are, and blank otherwise.
    // Installed as TablaCon's calculation callback.
    void TablaConCalcFields(db::Table &tabla);

    // ---- Lookups of the quick lookup buttons (TRBase, core/rapidos.h) ----
    // Each works on the button's edit (CampoEdit), file (Archivo), returned field (Devuelve) and
    // tag (Indice), and gives the edit the focus first when it can take it. A value taken from a
    // record goes into the edit thus: a bound edit (platform/dbwidgets) gets it in its field,
    // through the field's set-text handler, and takes the record field named by Indice when its
    // field has an on-change handler, by Devuelve otherwise; a plain edit gets the field named by
    // Devuelve as its text, without its three-character series when the record comes from a
    // filtered table (a document browse showing one series).

    // The modal pick in the file's browse window (AbrirVentanaFichero), starting from the edit's
    // text (up to 255 characters) in the code band when Devuelve is "CODIGO" or "NUMERO" and in
    // the name band otherwise. True when the user chose a record and the edit got its value; the
    // edit's text is then selected. Without a registered window (always for the expense
    // concepts) the error "No se puede tener acceso a esta clase de ventana." is shown and the
    // result is false.
    bool BuscarEnFichero(TRBase *boton);
    // The current record of the file's browse window, which is opened behind the others when it
    // was not open: true when its Devuelve field is not blank and the edit got its value. No
    // window: as BuscarEnFichero.
    bool TomarDeFichero(TRBase *boton);
    // Checks the edit's text against the file (FicheroArchivo in DirDatos) by the tag Indice; an
    // empty text gives false at once. For agents, customers and suppliers a text of digits is
    // left-padded with "0" to the width of the field Indice (never cut). When Devuelve differs from Indice the
    // key is looked up and, found, the edit gets the record's value: true. When they are the same,
    // a padded text replaces the edit's, and only when the user changed the edit (TRBase::
    // Modificado) is the key looked up: found, the change mark is cleared and the result is true.
    // A code not found gives false and leaves the edit as it is. Throws db::EngineError when the
    // table or the tag cannot be opened; the table is closed on every path.
    bool ValidarCodigo(TRBase *boton);

    // The keyboard help of the focused control (TextoAyudaTeclado, core/ayudateclado.h) in the
    // first panel of the status bar BarraDeEstado1 of its form, when that form is visible and has
    // one; nothing changes without a focused control or such a bar.
    void MostrarAyudaTeclado();

private:
    void MoverStock(const TLineaStock &linea, int signo, bool modificarPrecios, bool ivaIncluido);
    void MoverTallaColor(const TLineaStock &linea, const TDecimal &cantidad);
    void MoverLote(const TLineaStock &linea, const TDecimal &cantidad);
    void ActualizarPrecios(const TLineaStock &linea, bool ivaIncluido);

    bool articulosConTallasYLotes_ = false;
    int articulosAbiertos_ = 0; // AbrirArticulos not yet ended by CerrarArticulos
    QMetaObject::Connection foco_;
};

// Opens the stock tables for a run of movements (AbrirArticulos) and closes them whatever way the
// run ends (CerrarArticulos).
class TArticulosAbiertos {
public:
    TArticulosAbiertos(TDM1 &dm, bool ConTallasYLotes) : dm_(dm)
    {
        dm_.AbrirArticulos(ConTallasYLotes);
    }
    ~TArticulosAbiertos() { dm_.CerrarArticulos(); }
    TArticulosAbiertos(const TArticulosAbiertos &) = delete;
    TArticulosAbiertos &operator=(const TArticulosAbiertos &) = delete;

private:
    TDM1 &dm_;
};

// The program's data module, created at start-up; null before.
extern TDM1 *DM1;

// Borrows one of the data module's shared work tables (Tabla1..Tabla7) for a routine: whatever way
// the routine ends, the table is closed again and gets back the folder, file name, tag, filter,
// filtering, access and hooks it had when borrowed, so no routine can leave it open, filtered or on
// another tag for the next borrower. Throws std::logic_error when the table is open (it is borrowed
// already: a programming error).
class TPrestamoTabla {
public:
    explicit TPrestamoTabla(db::Table &tabla);
    ~TPrestamoTabla();
    TPrestamoTabla(const TPrestamoTabla &) = delete;
    TPrestamoTabla &operator=(const TPrestamoTabla &) = delete;

    db::Table &operator*() const { return tabla_; }
    db::Table *operator->() const { return &tabla_; }

private:
    db::Table &tabla_;
    QString carpeta_, nombre_, indice_, filtro_;
    bool filtrado_, soloLectura_, exclusiva_;
};
