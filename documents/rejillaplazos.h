// The instalments grid of a document editor: binds a THintStringGrid (a title row, the mark as
// the title column, then due date, concept and amount) to the document's TPlazosDocumento.
//
// The grid shows the rows of the state (Mostrar, after every operation) and writes each typed
// cell back into them. What the user does in it:
// - Moving the current cell: the grid's "Tag" becomes 28 in the concept column and 628 elsewhere
//   (the key help of the status bar); leaving the date column normalises the date of the row left
//   (an empty or wrong one becomes today, SalirDeFecha), otherwise the owed amount is recomputed.
// - Mouse: a click on a row's mark toggles its paid mark (ConmutaPago); a click on a column title
//   is PulsarTitulo (calendar or calculator, refused on the document's own row). Neither selects.
// - Keys: Ctrl+P toggles the current row's paid mark. On the document's own row ("1") every
//   editing key but Tab gives AvisoLineaImporte and is dropped, and no editor opens there.
//   Elsewhere Ctrl+C, Backspace, Enter, Ctrl+V, Ctrl+X and Ctrl+Z pass; Ctrl+Enter opens the
//   calendar (date column) or the calculator (amount column) over the cell; Ctrl+Backspace deletes
//   the current row (the only row is emptied instead); Insert opens an empty row (InsertarPlazo).
//   Date column: "H" or "h" writes today's date (Hoy()), other characters than "-", ".", "/" and
//   digits are dropped. Amount column: "-" on a non-empty text adds or removes its leading minus,
//   "." types the decimal ",", a second "," is refused, other characters than "-", digits and ","
//   are dropped. While a cell's editor is open with nothing selected, a text at its longest
//   (date 10, concept 30, amount 14) takes no more characters. Refused keys are dropped silently.
// - Leaving the grid (the focus goes outside it): the current date cell is normalised and the
//   owed amount recomputed.
// The editor shows the owed amount and the enabled state after calling `cambiado`.
//
// GUI thread only. The grid and the state stay the caller's and must outlive the controller.
#pragma once

#include "documents/plazos.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QModelIndex;
class THintStringGrid;

class TRejillaPlazos : public QObject {
    Q_OBJECT
public:
    // Lays the grid out (four columns, one title row and column, the amount column of kind 2),
    // makes it editable and shows the state's rows.
    TRejillaPlazos(THintStringGrid *rejilla, TPlazosDocumento *plazos, QObject *parent = nullptr);

    // The grid shows the state's rows (one empty row when there are none), its current cell and
    // whether it is enabled. Call after changing the state from outside.
    void Mostrar();

    // The focus left the grid: the current date cell is normalised, the owed amount recomputed.
    void SalirDeRejilla();

    // Called after every change the grid made to the state (the owed amount may have changed).
    std::function<void()> cambiado;

    static constexpr int LongitudFecha = 10;
    static constexpr int LongitudConcepto = 30;
    static constexpr int LongitudImporte = 14;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void CeldaEditada(int col, int row, const QString &texto);
    void CeldaCambiada(const QModelIndex &actual, const QModelIndex &anterior);
    // A key on the grid (editor null) or on the cell's editor: true when it is consumed.
    bool Tecla(QKeyEvent *tecla, QLineEdit *editor);
    bool TeclaFilaDocumento(const QKeyEvent *tecla) const;
    void Escribir(int col, int row, const QString &texto, QLineEdit *editor);
    void BorrarFilaActual();
    void Avisar();
    // The data row (from 0) of a grid row.
    qsizetype Fila(int row) const { return row - 1; }
    bool EsFilaDocumento(int row) const;

    QPointer<THintStringGrid> rejilla_;
    TPlazosDocumento *plazos_;
    bool mostrando_ = false;
};
