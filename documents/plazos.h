// The instalments of the document being edited: the state and the operations that the sales
// editor and the purchase editor share around their instalments grid.
//
// TPlazosDocumento keeps the grid's rows (TFilaPlazo: mark, due date, concept, amount), whether
// the grid is enabled, the paid mark ("P&agado" and "Pagad&o", always equal), the amount still
// owed (which becomes PENDIENTE) and the total the schedule was last built for. It rebuilds the
// schedule from the payment terms when the date, terms, payment days or total change, toggles
// paid marks, and turns the document paid and unpaid as the company option "Borrar plazos"
// (BorrarPlazos) says. The editor hands in its inputs (currency, FORMAPAGO, DIASPAGO, NUMERO, the
// date text) before each call and shows the rows, the owed amount and the enabled state after.
//
// Owed amount: total less the rows marked paid ("X") or created paid ("A"); 0 while the grid is
// disabled. Messages and questions go through the message boxes (core/mensajes.h).
//
// Window-free: a grid controller shows Filas() and writes typed cells back into it.
#pragma once

#include "documents/comundoc.h"

#include <QString>

class TPlazosDocumento {
public:
    // For a document kind with instalments: 0 income invoices, 1 delivery notes, 2 quotes,
    // 4 expenses, 5 orders. The store is needed only by RecuperaPlazos, GuardarPlazos and
    // BorrarPlazos; it stays the caller's.
    explicit TPlazosDocumento(int tipoDocumento, TAlmacenPlazos *almacen = nullptr);

    // ---- The editor's inputs, read at each operation ----
    TMoneda Moneda = moEuros; // the status bar's currency
    QString FormaPago; // "A&plazamiento"
    QString DiasPago; // "Día&s de pago"
    QString Numero; // NUMERO
    QString Fecha; // "&Fecha" as typed
    // Whether the editor is on screen: while it is not, the schedule is not rebuilt.
    bool FormularioVisible = true;
    // The calendar and calculator a click on the date or amount title opens over the current cell.
    TSelectoresCelda Selectores;

    // ---- State ----
    const TFilasPlazos &Filas() const { return filas_; }
    // The rows for the grid to write typed cells into.
    TFilasPlazos &Filas() { return filas_; }
    // The grid is enabled; "&Recalcular plazos" follows it.
    bool Habilitado() const { return habilitado_; }
    bool Pagado() const { return pagado_; }
    double Adeudado() const { return adeudado_; }
    // "Total adeudado:" shows this.
    QString TextoAdeudado() const { return FormatoImporte(Moneda, adeudado_); }
    // The total the schedule was last built for.
    double Total() const { return total_; }
    // The current cell: a data row (from 0) and a column (0 the mark, 1 date, 2 concept,
    // 3 amount).
    qsizetype FilaActual() const { return fila_; }
    int ColumnaActual() const { return columna_; }
    void FijarCelda(qsizetype fila, int columna);

    // Sets the state as the editor opens a document, running nothing: the paid mark, the owed
    // amount (PENDIENTE, or 0/1 for a new document) and whether the grid is enabled. The kept
    // total goes back to 0 so that the first computation of the totals builds the schedule.
    void Iniciar(bool pagado, double adeudado, bool habilitado);

    // ---- Operations ----

    // The totals gave this total: when it differs from the kept one (exactly), keeps it and
    // rebuilds the schedule (CalcPlazos). True when it differed.
    bool NuevoTotal(double total);

    // Rebuilds the schedule (CalcularPlazos) with the inputs, the kept total, the paid mark and
    // the kind's instalment text; while the editor is not on screen or the grid is disabled only
    // the owed amount is recomputed. The current cell goes to the first row, date column.
    void CalcPlazos();

    // The owed amount: 0 while the grid is disabled; otherwise the rows are sorted and the owed
    // amount taken from them (AdeudadoDeFilas).
    double CalcAdeudado();

    // Sorts the rows (OrdenarPlazos) while the grid is enabled.
    void OrdenaPlazos();

    // Toggles the paid mark of a row (a click on its mark column, Ctrl+P). The document's own row
    // refuses (AvisoLineaImporte). Otherwise the mark becomes "X" when blank and blank otherwise,
    // and the owed amount is recomputed. Still owing: the document is not paid. Owing nothing:
    // the document becomes paid (InhabilitaPlazos) when "Borrar plazos" is off or the user answers
    // yes to "Ahora el total adeudado es cero.\r\rEl documento quedará marcado como pagado y los
    // asientos que reflejan los pagos se borrarán."; on no the row's mark is cleared again.
    void ConmutaPago(qsizetype fila);

    // The user ticked or unticked "P&agado" ("Pagad&o"): InhabilitaPlazos or HabilitaPlazos.
    void CambiarPagado(bool pagado);

    // The document became paid. "Borrar plazos" on: every row goes and the grid is disabled.
    // Off: when the rows (the own row included) do not add up to 0, the information "La suma de
    // los plazos no coincide con el total.\rSerán recalculados prescindiendo de los actuales." and
    // the schedule is rebuilt without them; then every pending row becomes "A"; the grid stays
    // enabled. The owed amount is 0.
    void InhabilitaPlazos();

    // The document is no longer paid: the grid is enabled and, while the editor is on screen, the
    // schedule is rebuilt (after removing every row when "Borrar plazos" is off).
    void HabilitaPlazos();

    // Loads the stored instalments of the document (letter and Numero) when the editor is shown
    // (`alMostrar`) or refreshed. Stored rows are taken as stored and the grid enabled. None
    // stored: when not showing, or for a pasted document, the owed amount becomes 1 when not paid
    // and 0 when paid; when showing a stored document the rows are emptied; then, unless nothing
    // is owed with "Borrar plazos" on, the schedule is built. Finally sorted and the owed amount
    // recomputed. Throws what the store throws. REQUIRES: a store.
    void RecuperaPlazos(bool alMostrar, bool pegado);

    // The row emptied: blank mark, today's date, empty concept and amount.
    void VaciaPlazo(qsizetype fila);

    // A new empty row (VaciaPlazo) before the row (at the end when beyond the last); the rows
    // sorted; the current cell to the first row with empty concept and amount.
    void InsertarPlazo(qsizetype fila);

    // Leaving the date cell of a row: the date normalised ("Fecha errónea" for one that does not
    // exist), an empty or wrong one becomes today; then the owed amount is recomputed.
    void SalirDeFecha(qsizetype fila);

    // A click on a column title: on the document's own row the date and amount titles refuse
    // (AvisoLineaImporte); otherwise the date title opens the calendar and the amount title the
    // calculator over the current cell. Other titles do nothing.
    void PulsarTitulo(int columna);

    // The display currency changed: the amounts of the rows marked "X" are converted and rounded
    // to it, and the schedule is rebuilt around them for the total in the new currency.
    void CambiarMoneda(TMoneda nueva, double nuevoTotal);

    // Stores the rows as the document's instalments (GuardarPlazosDocumento with the currency,
    // Numero, the number the document had when editing began and the kind's letter).
    // REQUIRES: a store.
    void GuardarPlazos(const QString &numeroAnterior);
    // Deletes the stored instalments of the document. REQUIRES: a store.
    void BorrarPlazos();

private:
    TDatosPlazos Datos() const;
    TAlmacenPlazos &Almacen() const;

    TClaseDocumento clase_;
    TAlmacenPlazos *almacen_;
    TFilasPlazos filas_;
    bool habilitado_ = true;
    bool pagado_ = false;
    double adeudado_ = 0;
    double total_ = 0;
    qsizetype fila_ = 0;
    int columna_ = 1;
};
