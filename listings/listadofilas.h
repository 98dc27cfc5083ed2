// Unit ListadoFilas: TListadoFilas, the pattern every listing of the listings subsystem follows.
//
// A listing reads its rows one at a time from the company's tables while the report lays its
// pages out (the preview shows page 1 at once and lays the rest from its event loop), so no
// listing holds its records in memory. What every listing shares lives here, once:
//  - the work tables: cursors the listing opens in PrepararDatos through AbrirTabla, owned by the
//    report and closed after the run, when the preview closes, when a run fails, and when the
//    report is freed, whichever comes first;
//  - the running totals: exact decimal sums (TDecimal) of the amounts printed so far, a row's
//    amounts counted only once the row is placed on its page, so each page footer shows the sum
//    of the rows above it to the cent ("Acumulado");
//  - the shading ("Líneas resaltadas"): light grey (F0F0F0) and white alternately, every page and
//    the published page starting grey; in HTML a grey row carries " ID=g" (ClaseFila);
//  - the conditions text's mark-up (Resaltado, Citado) and the HTML cells of disabled labels.
// Preparar may run twice on one report (printing from the preview prepares again): each run
// starts the listing afresh, so a second run gives the same pages.
//
// A listing overrides PrepararDatos (open, filter, position; false when nothing qualifies),
// SiguienteFila (fill the detail labels with the next row, its amounts through SumarFila),
// EscribirPie (the footer labels from Acumulado) and the HTML rows. GUI thread only.
#pragma once

#include "core/comun.h"
#include "core/decimal.h"
#include "output/listado.h"

#include <array>
#include <memory>
#include <vector>

namespace db {
class Field;
class Table;
} // namespace db

// The tax figures of the current record of a document header table, with the fields looked up
// once per table instead of by name on every record (TotalDocumento's way), for listings that
// total thousands of documents. Fields the table lacks and blank fields count as 0, as for
// TotalDocumento; a ticket table is one whose file name begins with "mos".
// REQUIRES: the table stays open, with the same fields, while the reader is used.
class TLectorImportes {
public:
    explicit TLectorImportes(const db::Table &tabla);
    TCabeceraImportes Leer() const;
    // TotalCabecera of the current record, as TotalDocumento gives it, held exactly.
    TDecimal Total(TModoTotal modo, TMoneda moneda) const;

private:
    std::array<const db::Field *, 3> base_{}, iva_{}, re_{};
    const db::Field *retenido_ = nullptr, *euro_ = nullptr;
    bool mostrador_ = false;
};

class TListadoFilas : public TListadoAct {
public:
    TListadoFilas();
    ~TListadoFilas() override;

    // Alternate the rows' background (the dialog's "Líneas resaltadas").
    bool LineasResaltadas = false;

    // The base's (clears the totals), then closes the work tables left by an earlier run,
    // restarts the shading and the totals and calls PrepararDatos. Failures of PrepararDatos
    // pass on with the work tables closed.
    bool Preparar() override;

    // The running total i (1..4): the exact sum of the amounts of the rows placed so far.
    const TDecimal &Acumulado(int i) const { return acumulados_.at(i); }
    // Number of rows placed so far in this run.
    int FilasListadas() const { return filas_; }
    // Work tables currently open (0 once the run has ended).
    int TablasAbiertas() const { return int(tablas_.size()); }

    // The conditions text's mark-up: the text highlighted ("\" around it, a "\" inside doubled);
    // highlighted and between double quotes.
    static QString Resaltado(const QString &texto);
    static QString Citado(const QString &texto);
    // The caption of a label, or an empty text when the label is disabled (its HTML cell).
    static QString Texto(const TQRLabel *etiqueta);

protected:
    // Opens the listing's data and stands on the first row; false when nothing qualifies.
    virtual bool PrepararDatos() = 0;
    // Fills the detail labels with the next row and returns true; false when no row is left.
    virtual bool SiguienteFila() = 0;
    // Writes the footer labels (from Acumulado).
    virtual void EscribirPie() {}

    // Adds an amount of the row being filled to running total i (1..4); it is counted when the
    // row is placed on its page (or written into the HTML page).
    void SumarFila(int i, const TDecimal &importe);

    // Opens a cursor on a table of the folder, read-only, on the tag; owned by the report until
    // the run ends. Throws db::EngineError as Table::open does.
    db::Table &AbrirTabla(const QString &carpeta, const QString &nombre, const QString &indice);
    void CerrarTablas();

    // " ID=g" when the row just filled is grey, else an empty text.
    QString ClaseFila() const;

    // A 9-point Arial label of the band (alineacion 0 left, 1 right).
    static TQRLabel *Etiqueta(report::Band *banda, QRectF rect, const QString &texto = {},
                              int alineacion = 0);

private:
    void ColocarFila();
    void Sombrear(bool gris);

    std::vector<std::unique_ptr<db::Table>> tablas_;
    std::array<TDecimal, 5> acumulados_{};
    std::array<TDecimal, 5> pendientes_{}; // the amounts of the row filled, not yet placed
    int filas_ = 0;
    int pagina_ = 0; // the page of the last row placed
    bool gris_ = false; // the last row placed was grey
};
