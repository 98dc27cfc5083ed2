// THintStringGrid: the editable grid of texts of the program (document lines and instalments, an
// article's stock break-down, the import mapping, settlement figures), with a display kind per
// column, cell hints, and the row and column operations every grid window uses.
//
// Cells are addressed column first, Cells(column, row), with the fixed
// (title) row and column counted in; a grid has at most one fixed row, shown as the column titles,
// and one fixed column, shown as the row titles. Column kinds (TiposColumna, one per column; new
// columns get 0) change only how a cell is shown (TextoCelda), never what it holds:
//   1  number with thousands separators, up to 3 decimals, right
//   2  number in the window's currency (the status bar BarraDeEstado1 of the grid's window), in
//      that currency's cell colour, right
//   3  as 1 followed by "%", right
//   7  a code with dots (PuntearCodigo); "<Auto>" stays
//   10 amount with the currency's short name, coloured as 2; "<Auto>" stays
//   21 the generic size "####" shown as "(Genérica)"
//   24 a document number without its series
//   any other: the text as stored, left.
// Only data cells holding text in a grid of more than one row are reformatted (kinds 2 and 10
// always give their colour). Kinds 2 and 10 follow the window's currency switch.
//
// Editing (setEditable): typing, F2 or a double click opens the cell's editor; Enter or Tab
// stores its text (textoEditado), Escape drops it; a mouse press elsewhere stores it first.
//
// Hints (with ShowCellHint and the window active): a cell whose shown text does not fit shows it
// whole (SugerenciasLargo); a cell of kind 2 or 10 holding an amount that is not 0 shows it in the
// other currency (SugerenciasMoneda, read from the stored text whatever SugerenciasLargo says);
// the cell being edited shows none.
//
// Owner drawing and cell choice, for grids whose cells are not plain texts (setOnDrawCell,
// setOnSelectCell): a drawing routine paints a data cell instead of the grid, and cells the choice
// routine refuses are never current, selected or edited (the arrow keys pass over them, the mouse
// does nothing on them). Everything runs on the GUI thread.
#pragma once

#include "core/basico.h"
#include "core/colores.h"
#include "core/serviciosventanas.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>

class QPainter;
class TBarraDeEstado;
class TModeloCeldas;

// A rectangle of cells, from the left column and top row to the right column and bottom row,
// each included.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TGridRect &, const TGridRect &) = default;
};

class THintStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit THintStringGrid(QWidget *parent = nullptr);
    ~THintStringGrid() override;

    // ---- Size and cells ----
    // Counts include the fixed row and column. A row count is at least the fixed rows plus one.
    int ColCount() const { return colCount_; }
    void setColCount(int n);
    int RowCount() const { return int(celdas_.size()); }
    void setRowCount(int n);
    // 0 or 1 each.
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    // A cell's text; empty outside the grid. Setting one outside the grid does nothing.
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &texto);
    // The texts of a row (ColCount of them).
    QStringList Rows(int row) const;
    int ColWidths(int col) const;
    void setColWidths(int col, int ancho);

    // The display kind of each column; its length follows ColCount.
    QList<quint8> TiposColumna;
    // Sets a column's kind and shows the column again.
    void setTipoColumna(int col, quint8 tipo);

    // ---- Current cell and selection (data cells only) ----
    int Col() const;
    int Row() const;
    // Moves the current cell (a row or column outside the data cells is ignored).
    void setCol(int col);
    void setRow(int row);
    TGridRect Selection() const;
    void setSelection(const TGridRect &rectangulo);

    // ---- Editing ----
    // The cells may be typed into.
    bool Editable() const { return editable_; }
    void setEditable(bool on);
    // True while a cell's editor is open.
    bool EditorMode() const;
    // Stores the editor's text in its cell and closes it; nothing when no editor is open.
    void OcultarEditor();
    // Opens the editor of the current cell (an editable grid).
    void MostrarEditor();

    // ---- Display and hints ----
    // The shown text of a cell, its colour (0: none) and alignment, by the column's kind.
    void TextoCelda(int col, int row, QString &texto, TColor &color, bool &derecha) const;
    // The currency of kinds 2 and 10: the window's status bar's (moNinguna without one).
    TMoneda MonedaActual() const;

    bool ShowCellHint() const { return showCellHint_; }
    void setShowCellHint(bool on);
    TColor CellHintColor() const { return cellHintColor_; }
    void setCellHintColor(TColor color) { cellHintColor_ = color; }
    // May change the hint text of a cell of the column.
    using TSGCellHintEvent = std::function<void(THintStringGrid *rejilla, int col, QString &texto)>;
    void setOnCellHint(TSGCellHintEvent evento) { onCellHint_ = std::move(evento); }

    // ---- Owner drawing and cell choice ----
    // Paints a data cell (a spanned cell once, with the whole span's rectangle) instead of the
    // grid; `actual` is true for the current cell of a grid that has the focus. Returns false to
    // let the grid paint it. Set once, before the grid is shown.
    using TSGDrawCellEvent =
        std::function<bool(QPainter &p, int col, int row, const QRect &rect, bool actual)>;
    void setOnDrawCell(TSGDrawCellEvent evento);
    // The image drawn at the left of a title cell: the fixed row's (row 0) or the fixed column's
    // (col 0), in grid numbers; a null pixmap draws none. Asked each time the title is drawn.
    using TSGTitleImageEvent = std::function<QPixmap(int col, int row)>;
    void setOnTitleImage(TSGTitleImageEvent evento);
    QPixmap ImagenTitulo(int col, int row) const;
    // Whether a data cell may become current, be selected or edited. Set it before moving the
    // current cell; a refused cell stays refused until the answer changes with the grid's size.
    using TSGSelectCellEvent = std::function<bool(int col, int row)>;
    void setOnSelectCell(TSGSelectCellEvent evento) { onSelectCell_ = std::move(evento); }
    bool PuedeSeleccionar(int col, int row) const
    {
        return !onSelectCell_ || onSelectCell_(col, row);
    }

    // ---- Row and column operations ----
    // Nothing when row > RowCount; otherwise a row more, every row from `row` down one place lower
    // (row itself keeps its texts until the caller writes it).
    void InsertarFila(int row);
    // The same for columns, moving widths and kinds.
    void InsertarColumna(int col);
    // A data row only: the rows below move up, the last row is emptied, and the row count drops by
    // one unless one data row is left.
    void BorrarFila(int row);
    // A data column only: the same, moving widths and kinds.
    void BorrarColumna(int col);
    // Empties the data cells of a row or column; nothing past the end.
    void VaciarFila(int row);
    void VaciarColumna(int col);
    // One empty data row.
    void Vaciar();
    void SeleccionarTodo();
    void SeleccionarPrimeraFila();
    void SeleccionarUltimaFila();
    // Deletes the selected rows: the rows below move up; when every data row was selected the grid
    // is emptied (Vaciar).
    void BorrarSeleccion();

signals:
    // The editor stored a text in a cell.
    void textoEditado(int col, int row, const QString &texto);

protected:
    friend class TModeloCeldas;
    friend class TDelegadoCeldas;

    // Stores a text typed into a cell and tells textoEditado.
    virtual void SetEditText(int col, int row, const QString &texto);
    // The editor of a cell; nullptr: a line edit. Derived grids give their own.
    virtual QWidget *CrearEditor(QWidget *padre, int col, int row);
    // Fills an editor from its cell, and reads what it holds; for a line edit, its text.
    virtual void PonerEnEditor(QWidget *editor, const QString &texto);
    virtual QString LeerDeEditor(QWidget *editor) const;
    // A key on an open editor before the editor sees it: true when it is consumed.
    virtual bool TeclaEditor(QWidget *editor, QKeyEvent *tecla);
    // The editor open now, if any.
    QWidget *EditorAbierto() const { return editor_; }
    // Closes the editor, storing its text first when guardar.
    void CerrarEditor(QWidget *editor, bool guardar);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // Grid and model coordinates.
    QModelIndex Indice(int col, int row) const;

private:
    // A change of anything: the view is reset. The current cell stays where it was, within the
    // grid.
    void Cambiar(const std::function<void()> &cambio);
    // Rows `primera`..`ultima` inserted (they are there after `cambio`) or removed (they are gone
    // after it), nothing else changed: the view is told of those rows alone. The current cell as
    // after Cambiar.
    void CambiarFilas(bool insertar, int primera, int ultima, const std::function<void()> &cambio);
    void SugerenciaDeCelda(const QPoint &punto);
    void OlvidarSugerencia();
    TBarraDeEstado *Barra() const;
    void AplicarAnchos();

    TModeloCeldas *modelo_;
    QList<QStringList> celdas_; // [row][col], fixed ones included
    QList<int> anchos_;
    int colCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    bool editable_ = false;
    bool showCellHint_ = true;
    TColor cellHintColor_ = clInfoBk;
    TSGCellHintEvent onCellHint_;
    TSGDrawCellEvent onDrawCell_;
    TSGTitleImageEvent onTitleImage_;
    TSGSelectCellEvent onSelectCell_;
    int filaSugerencia_ = -1;
    int columnaSugerencia_ = -1;
    QPointer<QWidget> editor_;
    mutable QPointer<TBarraDeEstado> barra_;
    mutable bool barraBuscada_ = false;
};

// Moves the texts of row (column) `desde` to `hasta`, the rows (columns) between one place toward
// `desde`; nothing unless both are data rows (columns) and differ. Widths and kinds stay.
void MoverFila(THintStringGrid &rejilla, int desde, int hasta);
void MoverColumna(THintStringGrid &rejilla, int desde, int hasta);
