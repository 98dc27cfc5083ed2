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
#pragma once

#include "platform/db/table.h"

#include <QString>

#include <functional>

// The size, colour and batch routines the data module calls, filled in by their units.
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

class TDM1 {
public:
    // Names and indexes of the fixed tables, the calculated fields of TablaCon; nothing is opened.
    TDM1();
    TDM1(const TDM1 &) = delete;
    TDM1 &operator=(const TDM1 &) = delete;

    // ---- Stock tables (fixed file names, in the company folder) ----
    db::Table TablaEntSal; // ARTICULO.DBF by CODIGO: stock movements and article lookups
    db::Table TablaTyC;    // TALLASYC.dbf by CTC
    db::Table TablaTrz;    // TRAZABIL.DBF by CODIGO

    // ---- Print tables ----
    // The activity's CONTENI by RFALIN (file name set by the user). Besides the file's own fields
    // (with or without CTC, LOTE and CADUCIDAD: the view is the file's, so any lines table opens)
    // the calculated IMPORTE (floating), TALLA and COLOR (text, 20) of TablaConCalcFields.
    db::Table TablaCon;
    db::Table TablaDoc; // a document header table by NUMERO (file name set by the user)
    db::Table TablaPla; // the activity's PLAZOS by REFERENCIA (file name set by the user)
    db::Table TablaCP;  // customers or suppliers by NOMBREF (file name set by the user)
    db::Table TablaEmp; // EMPRESA.DBF by CODIGO

    // ---- Work tables: no folder, table or index until their user sets them ----
    db::Table Tabla1, Tabla2, Tabla3, Tabla4, Tabla5, Tabla6, Tabla7;

    // The size, colour and batch routines; see TEnlaceTallasLotes.
    TEnlaceTallasLotes Enlace;

    // Creates the current activity's missing tables (INGRESO, ALBARAN, PRESUPU, MOSTRAD, GASTOS,
    // PEDIDOS, CONTENI, PLAZOS, BIENES + DigitoActividad) in DirDatos from their templates, each
    // after the empty-database alert unless SinAviso. A CONTENI just created for activity 2 or 3
    // gets CTC (sizes or colours in use) or LOTE and CADUCIDAD (batches in use) through Enlace.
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
