// The stock break-down grid of the article editor: binds a THintStringGrid (the editor's GridTyC)
// to the article's TDesgloseArticulo (masters/desglose.h), which holds the cells and does the work.
//
// The grid shows the break-down's cells as they are (Mostrar, after every operation) and hands each
// typed cell back to it (EscribirCelda, which totals STOCK and STOCKMIN). Its title rows and
// columns are cells of the grid drawn raised, never current, selected or edited:
//   modes 1-3  rows 0 and 1: row 0 spans each pair of columns (a size, or a colour's swatch and
//              name), row 1 reads "Existencias" over stock columns and "Mínimo" over minimum
//              columns; mode 3 also column 0, the sizes ("####" as "(Genérica)"), under a corner
//              with a diagonal, "Colores" above it and "Tallas" below. Data cells: stock white,
//              minimum pale red, figures as quantities, right-aligned.
//   mode 4     column 0, the titles "Lote", "Caducidad", "Existencias". A batch column is white
//              unless it expired before today: pale blue without stock, pale red with stock.
// The current cell of the focused grid is drawn in the highlight colours. Column width 60 (modes
// 1-3) or 100 (mode 4).
//
// Keys on a data cell (on the grid, or on the cell's editor):
// - Ctrl+Backspace closes the cell's editor (in mode 4 it first removes the current batch,
//   EliminarLote); Backspace, Tab, Enter, Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z pass; Escape with the
//   editor open closes it keeping what was typed.
// - Numbers (every data cell in modes 1-3, the stock row in mode 4): "-" on a cell holding text
//   adds or removes its leading minus; "." types the decimal ","; a second "," is refused with a
//   beep; other characters than digits, "-" and "," are refused, as are other Ctrl letters.
// - Expiry (mode 4, row 1): Ctrl+Enter opens the calendar under the cell (from the cell's date, or
//   today for an empty cell) and the cell takes the date chosen; "H" or "h" writes today's date;
//   characters below "-" or above "9" are refused. With the editor open, Up and Down move its
//   date a day, Ctrl+Up and Ctrl+Down a month (a text that is no date becomes today's date).
// - Batch (mode 4, row 0): letters are upper-cased; blank, "*", "-", "/" to "9" and "A" to "Z" are
//   taken, others refused.
// - With the editor open, an expiry or batch of 10 characters takes no more (unless some of it is
//   selected).
// - Mode 4: Insert adds a batch (NuevoLote). Ctrl+Enter outside the expiry row does nothing.
// Refused keys are dropped.
//
// Key help (the grid's "Tag", shown in the status bar at once): 37 in modes 1-3; in mode 4
// (AyudaCeldaLote) 44 without the cell's editor, with it 25 on the batch row, 627 on the expiry
// row and 37 on the stock row.
//
// GUI thread only. The grid and the break-down stay the caller's and must outlive the controller.
#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QModelIndex;
class QPainter;
class TDesgloseArticulo;
class THintStringGrid;

class TRejillaTyC : public QObject {
    Q_OBJECT
public:
    // Makes the grid editable, one cell at a time, drawn and chosen by this controller. Nothing is
    // loaded: call Cargar.
    TRejillaTyC(THintStringGrid *rejilla, TDesgloseArticulo *desglose, QObject *parent = nullptr);
    // Gives the grid its own drawing and cell choice back.
    ~TRejillaTyC() override;

    // Loads the break-down of the article the editor holds (CargarDesglose, in the mode of the
    // company's options taken by the break-down's Preparar) and shows it. Throws db::EngineError
    // when a table cannot be read.
    void Cargar();

    // The grid shows the break-down's cells, laid out for its mode, with its current cell. Call
    // after changing the break-down from outside (Marcar, AplicarTallas, AplicarColores).
    void Mostrar();

    // Aceptar of the editor: what is being typed goes into the cell first; a blank or repeated
    // batch is shown as an error with its cell current and the focused grid, and the result is
    // false (nothing stored). Otherwise the article is stored with its break-down
    // (GrabarConDesglose, grabarArticulo being the editor's post) and the result is true. Failures
    // propagate as GrabarConDesglose's, the grid left as it was.
    bool Grabar(const std::function<void()> &grabarArticulo);

    // The batch buttons "Nuevo" and "Eliminar" (also Insert and Ctrl+Backspace on the grid): a new
    // batch at the end, or the current one removed; then the new or current column's batch cell
    // is current and the grid focused.
    void NuevoLote();
    void EliminarLote();

    // The grid's key help for the cell and editor now (see the header), shown in the status bar.
    void AyudaCeldaLote();

    // The text a cell is drawn with: titles, sizes ("####" as "(Genérica)"), colour names, figures
    // as quantities; for the corner of mode 3, "Colores" and "Tallas" joined by a line feed.
    QString TextoMostrado(int col, int row) const;

    // After every change the grid made to the break-down (STOCK and STOCKMIN may have changed).
    std::function<void()> cambiado;
    // The date picker of an expiry cell: starts at `fecha`, placed under `celda` (in the grid's
    // viewport coordinates); true with the date chosen. The calendar "Selección de una fecha"
    // unless replaced.
    std::function<bool(QDate &fecha, const QRect &celda)> ElegirFecha;

    static constexpr int LongitudLote = 10;
    static constexpr int LongitudCaducidad = 10;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool Dibujar(QPainter &p, int col, int row, const QRect &r, bool actual) const;
    bool PuedeSeleccionar(int col, int row) const;
    void CeldaEditada(int col, int row, const QString &texto);
    void CeldaCambiada(const QModelIndex &actual);
    // A key on the grid (editor null) or on the cell's editor: true when it is consumed.
    bool Tecla(QKeyEvent *tecla, QLineEdit *editor);
    bool TeclaLotes(QKeyEvent *tecla, QLineEdit *editor);
    // Writes a cell as the user would: into the open editor, or into the break-down.
    void Escribir(int col, int row, const QString &texto, QLineEdit *editor);
    void AbrirCalendario();
    void Avisar();
    int PrimeraColumna() const;
    int PrimeraFila() const;

    QPointer<THintStringGrid> rejilla_;
    TDesgloseArticulo *desglose_;
    bool mostrando_ = false;
    bool escribiendo_ = false; // a cell's text is going from its editor into the break-down
    // The layout the grid's spans and widths were last made for: mode, columns, rows.
    int modoMostrado_ = -1;
    int columnasMostradas_ = -1;
    int filasMostradas_ = -1;
};
