// THintDBGrid: the data grid of every browse window, with cell hints.
//
// The grid shows the view of its data source's table (db::TableModel, platform/dbwidgets): a
// grid on a table of any size opens and scrolls at once. Its current row is the table's current
// record, both ways: a move of the table moves the grid, a row chosen in the grid (click, arrow
// keys) moves the table. Each field may carry a display kind (setTipoCampo, TextoCampo of
// core/controleshint.h) by which its cells are drawn and its hints written. The mouse wheel
// moves the table one record per notch.
//
// Hints (with ShowCellHint): a cell whose text does not fit shows it whole (with the setting
// SugerenciasLargo), an amount of kind 2 or 20 that is not 0 shows its value in the other
// currency (with SugerenciasMoneda). OnCellHint may change the text of a cell's hint (a changed
// text shows even when it fits). The rows are read again when the pointer comes back after
// leaving the grid, and when its window is activated.
//
// Dragging: a press of the left button and a move (past the platform's drag distance) drag the
// current record; a TDragEdit (core/controleshint.h) takes a field of it. A double click drags
// nothing.
//
// Rows appended to the table (a document stored while its browse is open) are laid out without
// painting the rows above them again: only the new rows and those they pushed down are drawn, in
// the grid and in its row titles.
// Everything runs on the GUI thread.
#pragma once

#include "core/colores.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/tablemodel.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTableView>

#include <functional>

class QMimeData;

class THintDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit THintDBGrid(QWidget *parent = nullptr);
    ~THintDBGrid() override;

    // The grid shows the table of the data source (the one it has when given).
    void setDataSource(db::DataSource *fuente);
    db::DataSource *DataSource() const { return fuente_; }
    // The grid's table: the data source's; nullptr without one.
    db::Table *Tabla() const;
    db::TableModel *Modelo() const { return modelo_; }

    // The fields shown as columns, in order (empty: every field), and a column's title.
    void setCampos(const QStringList &campos);
    void setTituloColumna(int columna, const QString &titulo);

    // The display kind of a field (its "Tag"), by name in any letter case; 0: its display text.
    void setTipoCampo(const QString &campo, int tipo);
    int TipoCampo(const QString &campo) const;

    bool ShowCellHint() const { return showCellHint_; }
    // Turning it off hides the hint.
    void setShowCellHint(bool on);
    TColor CellHintColor() const { return cellHintColor_; }
    void setCellHintColor(TColor color) { cellHintColor_ = color; }
    // May change the hint text of a cell of the field.
    using TCellHintEvent =
        std::function<void(THintDBGrid *rejilla, const QString &campo, QString &texto)>;
    void setOnCellHint(TCellHintEvent evento) { onCellHint_ = std::move(evento); }

    // What a drag of the grid's current record carries, and the grid a drag came from (nullptr
    // when the data are not a record of a live grid).
    QMimeData *DatosArrastre() const;
    static THintDBGrid *OrigenArrastre(const QMimeData *datos);
    // The pointer shown while a record is dragged over a place that takes it (the browse-window
    // unit registers its own); none: the platform's.
    static void FijarCursorSoltar(const QPixmap &cursor);

    // After rows inserted alone, lays out and draws only the rows from the first new one on.
    void doItemsLayout() override;

protected:
    // Drags the current record (QDrag); a test replaces it to watch the drag start.
    virtual void ArrastrarRegistro();

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SugerenciaDeCelda(const QPoint &punto);
    void OlvidarSugerencia();
    void SeguirFila(int fila);
    bool AjustarBarraVertical();
    void Formatear(db::Field &campo, db::TableModel::CellText &celda) const;

    db::TableModel *modelo_;
    QPointer<db::DataSource> fuente_;
    QHash<QString, int> tipos_; // by upper-case field name
    bool showCellHint_ = true;
    TColor cellHintColor_ = clInfoBk;
    TCellHintEvent onCellHint_;
    int filaSugerencia_ = -1;
    int columnaSugerencia_ = -1;
    bool releer_ = false; // the pointer left: the rows are read again at the next hover
    bool arrastrePendiente_ = false;
    QPoint puntoPulsacion_;
    bool siguiendo_ = false; // the grid is following the table: no move back
    int ruedaResto_ = 0; // wheel turn short of a notch
    // The first row inserted since the last layout (-1: none), and whether anything else since
    // then asks for the whole grid to be drawn again.
    int primeraInsertada_ = -1;
    bool redibujarTodo_ = false;
    quint64 identidad_;
};
