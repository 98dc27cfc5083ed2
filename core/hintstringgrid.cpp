/*
 * Keeps a table of texts in celdas_, one string list per row with the titles included, and shows
 * it through Qt's table view. The model and the delegate hold no cells: they ask the grid, adding
 * the fixed row and column to turn view indexes into grid coordinates. Changes of shape pass
 * through Cambiar or CambiarFilas, which save the open editor, announce the change and put the
 * current cell back within range; changes of text pass through setCells. Painting and hints both
 * take their text from TextoCelda, so formatting by column kind never touches what is stored.
 */
#include "core/hintstringgrid.h"

#include "core/barraestado.h"
#include "core/controleshint.h"
#include "core/estado.h"
#include "core/series.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Width in pixels of a column nobody has sized: the first ones, those setColCount adds and the one
// InsertarColumna puts after the last.
constexpr int kAnchoColumna = 64;

// The row titles: with the fixed column shown their width is fixed, and the view asks their size
// only for that width, so the titles of every row are not measured after each change of rows.
class TCabeceraFilas : public QHeaderView {
public:
    explicit TCabeceraFilas(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the view's own row titles.
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override
    {
        // Minimum and maximum are equal once AplicarAnchos has called setFixedWidth; that is the
        // sign that the width is known and nothing needs measuring.
        if (minimumWidth() == maximumWidth())
            return {maximumWidth(), defaultSectionSize()};
        return QHeaderView::sizeHint();
    }
};

// The column titles. Their size depends on the titles, never on the cells below them: a cell
// changed leaves the size measured (Qt's header forgets it at any change of the model's data, and
// the next layout, after each row added or taken, measured every title again). Without sections
// highlighted a title looks the same whichever cell is current or selected: moving about the
// grid does not draw the titles again.
class TCabeceraColumnas : public QHeaderView {
public:
    explicit TCabeceraColumnas(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // As the view's own column titles.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles) override
    {
        // A section sized to its contents follows its cells.
        for (int s = 0; s < count(); ++s)
            if (sectionResizeMode(s) == QHeaderView::ResizeToContents) {
                // One section sized to its contents is enough: the base class handles the whole
                // change, so it is called once and the search ends.
                QHeaderView::dataChanged(topLeft, bottomRight, roles);
                return;
            }
    }
    void currentChanged(const QModelIndex &current, const QModelIndex &old) override
    {
        // The grid's constructor turns highlighting off after this header is made, so in this grid
        // the call stops here unless someone turns it on again.
        if (highlightSections())
            QHeaderView::currentChanged(current, old);
    }
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override
    {
        if (highlightSections())
            QHeaderView::selectionChanged(selected, deselected);
    }
};

} // namespace

// The cells as a Qt model: the data cells are the model's, the fixed row and column its headers.
class TModeloCeldas : public QAbstractTableModel {
public:
    explicit TModeloCeldas(THintStringGrid *rejilla) : QAbstractTableModel(rejilla), g_(rejilla) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A table has no rows below a cell, so a valid parent has none. The fixed row is left out
        // of the count because the view shows it as a header.
        return parent.isValid() ? 0 : g_->RowCount() - g_->FixedRows();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : g_->ColCount() - g_->FixedCols();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        // With one fixed row and one fixed column, view index (0, 0) is grid cell (1, 1); without
        // them both coordinates are the same.
        const int col = index.column() + g_->FixedCols();
        const int row = index.row() + g_->FixedRows();
        // The editor gets the stored text, not the formatted one, so what is saved after an edit
        // carries none of the signs added for display.
        if (role == Qt::EditRole)
            return g_->Cells(col, row);
        // The view asks for many roles per cell; the others leave before TextoCelda, which may
        // have to convert and format a number.
        if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::TextAlignmentRole)
            return QVariant();
        QString texto;
        TColor color = 0;
        bool derecha = false;
        g_->TextoCelda(col, row, texto, color, derecha);
        if (role == Qt::DisplayRole)
            return texto;
        // A colour of 0 means none: the empty answer lets the delegate paint with the palette's
        // own text colour.
        if (role == Qt::ForegroundRole)
            return color ? QVariant(QBrush(QColorDe(color, g_->palette()))) : QVariant();
        return int((derecha ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // No dataChanged is emitted here because setCells, reached through SetEditText, already
        // does it when the text differs.
        g_->SetEditText(index.column() + g_->FixedCols(), index.row() + g_->FixedRows(),
                        value.toString());
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DecorationRole) {
            // The image is asked for by the grid coordinates of the title cell: row 0 for a column
            // title, column 0 for a row title. Without the fixed row or column there is no such
            // cell, and the handler is not asked.
            const QPixmap imagen =
                orientation == Qt::Horizontal
                    ? (g_->FixedRows() ? g_->ImagenTitulo(section + g_->FixedCols(), 0) : QPixmap())
                    : (g_->FixedCols() ? g_->ImagenTitulo(0, section + g_->FixedRows())
                                       : QPixmap());
            return imagen.isNull() ? QVariant() : QVariant(imagen);
        }
        if (role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (orientation == Qt::Horizontal)
            return g_->FixedRows() ? g_->Cells(section + g_->FixedCols(), 0) : QString();
        return g_->FixedCols() ? g_->Cells(0, section + g_->FixedRows()) : QString();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // A refused cell has no flags at all, so it can be neither selected nor edited; the mouse
        // handlers of the grid recognise it by the missing enabled flag.
        if (!g_->PuedeSeleccionar(index.column() + g_->FixedCols(), index.row() + g_->FixedRows()))
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (g_->Editable())
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Qt's begin and end calls are protected in the model; these wrappers let the grid bracket its
    // own changes. Each start needs its end, with the cells changed in between.
    void Empezar() { beginResetModel(); }
    void Terminar() { endResetModel(); }
    // Grid rows `primera`..`ultima` (fixed ones counted) come or go.
    void EmpezarFilas(bool insertar, int primera, int ultima)
    {
        // Call it before celdas_ changes, and TerminarFilas with the same `insertar` afterwards.
        // With one fixed row, a row added to a grid of 5 is grid row 5 and is announced as view
        // row 4.
        if (insertar)
            beginInsertRows(QModelIndex(), primera - g_->FixedRows(), ultima - g_->FixedRows());
        else
            beginRemoveRows(QModelIndex(), primera - g_->FixedRows(), ultima - g_->FixedRows());
    }
    void TerminarFilas(bool insertar)
    {
        if (insertar)
            endInsertRows();
        else
            endRemoveRows();
    }
    void Cambiada(int col, int row)
    {
        // A title cell is not a cell of the model, so its change is announced as header data. The
        // corner, in the fixed row and the fixed column at once, belongs to neither header and
        // announces nothing.
        if (row < g_->FixedRows() || col < g_->FixedCols()) {
            if (row < g_->FixedRows() && col >= g_->FixedCols())
                emit headerDataChanged(Qt::Horizontal, col - g_->FixedCols(),
                                       col - g_->FixedCols());
            else if (col < g_->FixedCols() && row >= g_->FixedRows())
                emit headerDataChanged(Qt::Vertical, row - g_->FixedRows(), row - g_->FixedRows());
            return;
        }
        const QModelIndex i = index(row - g_->FixedRows(), col - g_->FixedCols());
        emit dataChanged(i, i);
    }
    void Todas()
    {
        // Used when the texts stay but their look changes: a column's kind, the currency, or the
        // passage to or from a single row. Without rows or columns there is no first or last index
        // to name.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

private:
    THintStringGrid *g_;
};

// The grid's editors: made, filled and read by the grid, and the keys the grid wants first.
class TDelegadoCeldas : public QStyledItemDelegate {
public:
    explicit TDelegadoCeldas(THintStringGrid *rejilla) : QStyledItemDelegate(rejilla), g_(rejilla)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The grid may supply its own widget; nullptr leaves the choice to Qt's delegate, which
        // makes a line edit for a text.
        QWidget *editor = g_->CrearEditor(parent, index.column() + g_->FixedCols(),
                                          index.row() + g_->FixedRows());
        if (!editor)
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        // However the editing began, the editor is made here, so this is where the grid learns of
        // it. EditorMode, OcultarEditor and the hints depend on this pointer until destroyEditor
        // clears it.
        g_->editor_ = editor;
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        g_->PonerEnEditor(editor, index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // An editor closed without a change writes nothing, so textoEditado is not emitted for a
        // cell that was merely opened.
        const QString texto = g_->LeerDeEditor(editor);
        if (texto != index.data(Qt::EditRole).toString())
            model->setData(index, texto, Qt::EditRole);
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // Only the editor the grid remembers is forgotten; if another has been opened meanwhile,
        // its pointer stays.
        if (g_->editor_ == editor)
            g_->editor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The handler gets grid coordinates and answers whether it has drawn the cell; false
        // leaves the normal drawing to follow. The painter is saved and restored around it so that
        // its pens, fonts or clipping do not reach that drawing or the next cells.
        if (g_->onDrawCell_) {
            const bool actual = index == g_->currentIndex() && g_->hasFocus();
            painter->save();
            const bool hecho = g_->onDrawCell_(*painter, index.column() + g_->FixedCols(),
                                               index.row() + g_->FixedRows(), option.rect, actual);
            painter->restore();
            if (hecho)
                return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
    // The editor is closed by the grid: commit (when asked) and close, as the view's own keys do.
    void Cerrar(QWidget *editor, bool guardar)
    {
        // The order matters: commitData makes the view call setModelData while the editor still
        // exists, and closeEditor then leads to destroyEditor, which clears the grid's pointer.
        if (guardar)
            emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // TeclaEditor sees each key press before Qt's delegate, which would take Tab, Enter and
        // Escape for itself. Returning true consumes the key.
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress &&
            g_->TeclaEditor(editor, static_cast<QKeyEvent *>(event)))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    THintStringGrid *g_;
};

THintStringGrid::THintStringGrid(QWidget *parent)
        : QTableView(parent), modelo_(new TModeloCeldas(this))
{
    // Cells, widths and kinds are filled before setModel: the view asks the model for its size at
    // once, and the model answers from the grid.
    celdas_ = QList<QStringList>(5, QStringList(colCount_));
    anchos_ = QList<int>(colCount_, kAnchoColumna);
    TiposColumna = QList<quint8>(colCount_, 0);
    setHorizontalHeader(new TCabeceraColumnas(this));
    setVerticalHeader(new TCabeceraFilas(this));
    setModel(modelo_);
    setItemDelegate(new TDelegadoCeldas(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves the focus on to the next control instead of going from cell to cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    // Hints follow the pointer with no button pressed, and without tracking Qt sends moves only
    // during a press.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // All rows share one height, taken from the font: a font 14 pixels high gives rows of 20. The
    // row titles' size hint uses it too.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Undoes what the header's constructor set, and so makes its currentChanged and
    // selectionChanged do nothing.
    horizontalHeader()->setHighlightSections(false);
    AplicarAnchos();
}

THintStringGrid::~THintStringGrid()
{
    // The hint is shared with other controls, so it is hidden only while it belongs to this grid;
    // left alone it would outlive the viewport it was shown for.
    if (ControlSugerencia() == viewport())
        OcultarSugerenciaCelda();
}

QModelIndex THintStringGrid::Indice(int col, int row) const
{
    // Takes column then row, while Qt's index takes row then column. A fixed cell gives a negative
    // number and therefore an invalid index.
    return modelo_->index(row - fixedRows_, col - fixedCols_);
}

void THintStringGrid::AplicarAnchos()
{
    // anchos_ is the record of the widths, the fixed column included, and the headers only a copy:
    // a model reset builds the header's sections anew, so Cambiar calls this after every one. Grid
    // column c is section c - fixedCols_.
    horizontalHeader()->setVisible(fixedRows_ == 1);
    verticalHeader()->setVisible(fixedCols_ == 1);
    for (int c = fixedCols_; c < colCount_; ++c)
        horizontalHeader()->resizeSection(c - fixedCols_, anchos_[c]);
    if (fixedCols_ == 1)
        verticalHeader()->setFixedWidth(anchos_[0]);
}

void THintStringGrid::Cambiar(const std::function<void()> &cambio)
{
    // The editor is saved first, while its index still names the cell being edited; after the
    // change the text could land in another cell or be lost.
    OcultarEditor();
    // Read before the reset, which clears the current index.
    const int col = Col();
    const int row = Row();
    modelo_->Empezar();
    cambio();
    modelo_->Terminar();
    AplicarAnchos();
    // The old position is kept where it still exists, otherwise the nearest one: with the current
    // cell in row 4 of 5 and one row deleted, it goes to row 3. This needs at least one data row
    // and one data column, which the changes of size in this class preserve.
    const int c = qBound(fixedCols_, col, colCount_ - 1);
    const int r = qBound(fixedRows_, row, RowCount() - 1);
    setCurrentIndex(Indice(c, r));
}

void THintStringGrid::CambiarFilas(bool insertar, int primera, int ultima,
                                   const std::function<void()> &cambio)
{
    OcultarEditor();
    const int col = Col();
    const int row = Row();
    // Taken before the change to compare with the count after it. Going from 1 row to 2 turns on
    // the formatting in TextoCelda, so the row already there must be drawn again too.
    const bool unaFila = RowCount() <= 1;
    // No current cell or selection while the rows change, as after a reset, and nothing told of
    // it: the current cell is set again below and told once.
    selectionModel()->reset();
    modelo_->EmpezarFilas(insertar, primera, ultima);
    cambio();
    modelo_->TerminarFilas(insertar);
    // A grid of one row shows its texts unformatted.
    if (unaFila != (RowCount() <= 1))
        modelo_->Todas();
    const int c = qBound(fixedCols_, col, colCount_ - 1);
    const int r = qBound(fixedRows_, row, RowCount() - 1);
    setCurrentIndex(Indice(c, r));
}

// ---- Size and cells ----

void THintStringGrid::setColCount(int n)
{
    // At least one column must remain beside the fixed one; asking for 0 with a fixed column gives
    // 2.
    n = qMax(n, fixedCols_ + 1);
    if (n == colCount_)
        return;
    Cambiar([&] {
        for (QStringList &fila : celdas_) {
            while (fila.size() < n)
                fila.append(QString());
            fila.resize(n);
        }
        anchos_.resize(n, kAnchoColumna);
        for (int c = colCount_; c < n; ++c)
            anchos_[c] = kAnchoColumna;
        TiposColumna.resize(n, 0);
        for (int c = colCount_; c < n; ++c)
            TiposColumna[c] = 0;
        // Set last, since the loops above start at the old count to give the new columns their
        // default width and kind 0.
        colCount_ = n;
    });
}

void THintStringGrid::setRowCount(int n)
{
    n = qMax(n, fixedRows_ + 1);
    const int antes = RowCount();
    if (n == antes)
        return;
    // Only rows come or go: the view lays out and draws those, its column titles untouched.
    if (n > antes)
        CambiarFilas(true, antes, n - 1, [&] {
            while (celdas_.size() < n)
                celdas_.append(QStringList(colCount_));
        });
    else
        CambiarFilas(false, n, antes - 1, [&] { celdas_.resize(n); });
}

void THintStringGrid::setFixedCols(int n)
{
    n = qBound(0, n, 1);
    if (n == fixedCols_)
        return;
    // The grid grows first, in a change of its own, so that a data column remains once column 0
    // becomes a title. Doing it inside the lambda below would nest one model reset in another.
    if (colCount_ <= n)
        setColCount(n + 1);
    Cambiar([&] { fixedCols_ = n; });
}

void THintStringGrid::setFixedRows(int n)
{
    n = qBound(0, n, 1);
    if (n == fixedRows_)
        return;
    if (RowCount() <= n)
        setRowCount(n + 1);
    Cambiar([&] { fixedRows_ = n; });
}

QString THintStringGrid::Cells(int col, int row) const
{
    // Outside the grid the answer is an empty text, not an error, and setCells likewise ignores
    // such a write.
    if (row < 0 || row >= celdas_.size() || col < 0 || col >= colCount_)
        return QString();
    return celdas_[row][col];
}

void THintStringGrid::setCells(int col, int row, const QString &texto)
{
    if (row < 0 || row >= celdas_.size() || col < 0 || col >= colCount_)
        return;
    // An equal text tells the view nothing, so filling the grid again with the same data draws
    // nothing.
    if (celdas_[row][col] == texto)
        return;
    celdas_[row][col] = texto;
    modelo_->Cambiada(col, row);
}

QStringList THintStringGrid::Rows(int row) const
{
    // A row outside the grid comes back as a full row of empty texts, so callers can index it by
    // column.
    return row >= 0 && row < celdas_.size() ? celdas_[row] : QStringList(colCount_);
}

int THintStringGrid::ColWidths(int col) const
{
    return col >= 0 && col < colCount_ ? anchos_[col] : 0;
}

void THintStringGrid::setColWidths(int col, int ancho)
{
    if (col < 0 || col >= colCount_)
        return;
    anchos_[col] = ancho;
    AplicarAnchos();
}

void THintStringGrid::setTipoColumna(int col, quint8 tipo)
{
    if (col < 0 || col >= TiposColumna.size())
        return;
    TiposColumna[col] = tipo;
    // The stored texts have not changed, but alignment, colour and format depend on the kind.
    modelo_->Todas();
}

// ---- Current cell and selection ----

int THintStringGrid::Col() const
{
    const QModelIndex i = currentIndex();
    // Without a current cell the first data column is the answer, so callers always get a usable
    // position; Row does the same.
    return i.isValid() ? i.column() + fixedCols_ : fixedCols_;
}

int THintStringGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + fixedRows_ : fixedRows_;
}

void THintStringGrid::setCol(int col)
{
    if (col >= fixedCols_ && col < colCount_)
        setCurrentIndex(Indice(col, Row()));
}

void THintStringGrid::setRow(int row)
{
    if (row >= fixedRows_ && row < RowCount())
        setCurrentIndex(Indice(Col(), row));
}

TGridRect THintStringGrid::Selection() const
{
    const QItemSelection seleccion = selectionModel()->selection();
    // With nothing selected the current cell counts as a selection of one, which is why
    // BorrarSeleccion then deletes its row.
    if (seleccion.isEmpty())
        return {Col(), Row(), Col(), Row()};
    // Starts inside out, so the first range replaces all four sides. Several ranges end as the one
    // rectangle that encloses them.
    TGridRect r{INT_MAX, INT_MAX, -1, -1};
    for (const QItemSelectionRange &rango : seleccion) {
        r.Left = qMin(r.Left, rango.left() + fixedCols_);
        r.Top = qMin(r.Top, rango.top() + fixedRows_);
        r.Right = qMax(r.Right, rango.right() + fixedCols_);
        r.Bottom = qMax(r.Bottom, rango.bottom() + fixedRows_);
    }
    return r;
}

void THintStringGrid::setSelection(const TGridRect &rectangulo)
{
    const int l = qBound(fixedCols_, rectangulo.Left, colCount_ - 1);
    const int r = qBound(fixedCols_, rectangulo.Right, colCount_ - 1);
    const int t = qBound(fixedRows_, rectangulo.Top, RowCount() - 1);
    const int b = qBound(fixedRows_, rectangulo.Bottom, RowCount() - 1);
    // NoUpdate moves the current cell without touching the selection, which the next call sets
    // whole. The corners may come reversed: {3, 4, 1, 2} makes column 3, row 4 current and selects
    // columns 1 to 3 of rows 2 to 4.
    selectionModel()->setCurrentIndex(Indice(l, t), QItemSelectionModel::NoUpdate);
    selectionModel()->select(
        QItemSelection(Indice(qMin(l, r), qMin(t, b)), Indice(qMax(l, r), qMax(t, b))),
        QItemSelectionModel::ClearAndSelect);
}

// ---- Editing ----

void THintStringGrid::setEditable(bool on)
{
    editable_ = on;
    // The triggers decide which clicks and keys open an editor; the model's flags ask Editable()
    // as well, and Qt needs both to agree.
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

bool THintStringGrid::EditorMode() const { return editor_ != nullptr; }

void THintStringGrid::CerrarEditor(QWidget *editor, bool guardar)
{
    if (!editor)
        return;
    // The cast holds only while the delegate set in the constructor is in place; a grid given
    // another delegate must not reach this line.
    static_cast<TDelegadoCeldas *>(itemDelegate())->Cerrar(editor, guardar);
}

// Hiding saves: a click elsewhere or a change of rows keeps what was typed. With no editor open,
// CerrarEditor does nothing.
void THintStringGrid::OcultarEditor() { CerrarEditor(editor_, true); }

void THintStringGrid::MostrarEditor()
{
    if (editable_ && currentIndex().isValid())
        edit(currentIndex());
}

void THintStringGrid::SetEditText(int col, int row, const QString &texto)
{
    // The signal goes out even if the text was equal. A plain setCells does not emit it, so a
    // listener can tell an edit from a filling by code.
    setCells(col, row, texto);
    emit textoEditado(col, row, texto);
}

QWidget *THintStringGrid::CrearEditor(QWidget *, int, int) { return nullptr; }

void THintStringGrid::PonerEnEditor(QWidget *editor, const QString &texto)
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(texto);
        edit->selectAll(); // a key that opens the editor replaces the text
    }
}

QString THintStringGrid::LeerDeEditor(QWidget *editor) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    // Any widget other than a line edit reads as an empty text, which setModelData would store
    // over the cell's own. A CrearEditor that makes another kind of widget needs a matching way to
    // fill and read it.
    return edit ? edit->text() : QString();
}

bool THintStringGrid::TeclaEditor(QWidget *, QKeyEvent *) { return false; }

// ---- Display ----

TBarraDeEstado *THintStringGrid::Barra() const
{
    // Searched for again until found, since the grid may be asked before it is in its form. The
    // connection is made once, when the bar is found, and redraws the cells because amounts and
    // their colours depend on the currency.
    if (!barra_) {
        QWidget *forma = FormaDe(const_cast<THintStringGrid *>(this));
        barra_ =
            forma ? forma->findChild<TBarraDeEstado *>(QStringLiteral("BarraDeEstado1")) : nullptr;
        if (barra_)
            connect(barra_, &TBarraDeEstado::cambiaMoneda, this, [this] { modelo_->Todas(); });
    }
    return barra_;
}

TMoneda THintStringGrid::MonedaActual() const
{
    TBarraDeEstado *barra = Barra();
    return barra ? barra->MonedaActual() : moNinguna;
}

void THintStringGrid::TextoCelda(int col, int row, QString &texto, TColor &color,
                                 bool &derecha) const
{
    texto = Cells(col, row);
    color = 0;
    derecha = false;
    const int tipo = col >= 0 && col < TiposColumna.size() ? TiposColumna[col] : 0;
    TMoneda moneda = moNinguna;
    // Alignment and colour are settled first and apply to empty cells too; the text is changed
    // only in the second switch.
    switch (tipo) {
    case 1:
    case 3:
        derecha = true;
        break;
    case 2:
    case 10:
        derecha = true;
        moneda = MonedaActual();
        color = ColoresMonedaCelda[moneda];
        break;
    default:
        break;
    }
    // Titles, empty cells and the texts of a one-row grid are shown as stored.
    if (row < fixedRows_ || col < fixedCols_ || texto.isEmpty() || RowCount() <= 1)
        return;
    // Converted only by the kinds that call it, so codes and series are never read as numbers.
    const auto valor = [&] { return TextoAReal(texto); };
    switch (tipo) {
    case 1:
        texto = FormatoImporte(moNinguna, valor());
        break;
    case 2:
        texto = FormatoNumero(moneda, valor());
        break;
    case 3:
        texto = FormatoImporte(moNinguna, valor()) + u'%';
        break;
    case 7:
        if (texto != QLatin1String("<Auto>"))
            texto = PuntearCodigo(texto);
        break;
    case 10:
        // The mark <Auto> is not a number and is shown as it is.
        if (texto != QLatin1String("<Auto>"))
            texto = FormatoImporte(moneda, valor());
        break;
    case 21:
        // Only the shown text is replaced: Cells and the editor still give ####.
        if (texto == QLatin1String("####"))
            texto = QStringLiteral("(Genérica)");
        break;
    case 24:
        texto = QuitarSerie(texto);
        break;
    default:
        break;
    }
}

void THintStringGrid::setShowCellHint(bool on)
{
    showCellHint_ = on;
    if (!on)
        OlvidarSugerencia();
}

void THintStringGrid::OlvidarSugerencia()
{
    if (SugerenciaOcultable())
        OcultarSugerenciaCelda();
    // Forgotten even when the hint cannot be hidden now: -1 matches no cell, so the next hover
    // shows its hint afresh.
    filaSugerencia_ = columnaSugerencia_ = -1;
}

void THintStringGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Finds the bar as the grid appears, so a change of currency redraws the cells even if none
    // has asked for the currency yet.
    Barra();
}

void THintStringGrid::setOnDrawCell(TSGDrawCellEvent evento)
{
    onDrawCell_ = std::move(evento);
    viewport()->update();
}

void THintStringGrid::setOnTitleImage(TSGTitleImageEvent evento)
{
    onTitleImage_ = std::move(evento);
    // An empty header has no last section, and a range from 0 to -1 must not be announced.
    if (modelo_->columnCount() > 0)
        emit modelo_->headerDataChanged(Qt::Horizontal, 0, modelo_->columnCount() - 1);
    if (modelo_->rowCount() > 0)
        emit modelo_->headerDataChanged(Qt::Vertical, 0, modelo_->rowCount() - 1);
}

QPixmap THintStringGrid::ImagenTitulo(int col, int row) const
{
    return onTitleImage_ ? onTitleImage_(col, row) : QPixmap();
}

void THintStringGrid::mousePressEvent(QMouseEvent *event)
{
    // Done before looking at the cell, so a click on a refused cell also saves and closes the
    // editor.
    OcultarEditor();
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid() && !(i.flags() & Qt::ItemIsEnabled)) {
        event->accept(); // a refused cell: nothing changes
        return;
    }
    QTableView::mousePressEvent(event);
}

void THintStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid() && !(i.flags() & Qt::ItemIsEnabled)) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void THintStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    // No hint pops up over a window the user is not working in.
    if (showCellHint_ && window()->isActiveWindow())
        SugerenciaDeCelda(event->position().toPoint());
}

bool THintStringGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        OlvidarSugerencia();
    return QTableView::viewportEvent(event);
}

void THintStringGrid::SugerenciaDeCelda(const QPoint &punto)
{
    const QModelIndex i = indexAt(punto);
    // The cell being edited gets no hint, which would cover the editor.
    if (!i.isValid() || (editor_ && i == currentIndex())) {
        OlvidarSugerencia();
        return;
    }
    const int col = i.column() + fixedCols_;
    const int row = i.row() + fixedRows_;
    const QRect r = visualRect(i);
    const auto mostrar = [&](const QString &texto, bool derecha, TColor color) {
        // Called at every move of the pointer: the same text for the same cell, still showing on
        // this grid, is left alone. The text is compared too because OnCellHint may give another
        // one.
        if (row == filaSugerencia_ && col == columnaSugerencia_ && TextoSugerencia() == texto &&
            ControlSugerencia() == viewport())
            return;
        MostrarSugerenciaCelda(viewport(), r, derecha, texto, color);
        filaSugerencia_ = row;
        columnaSugerencia_ = col;
    };
    QString texto;
    TColor color = 0;
    bool derecha = false;
    bool forzada = false;
    // With this setting off `texto` stays empty and OnCellHint is not asked, so only the currency
    // hint below remains possible.
    if (SugerenciasLargo) {
        TextoCelda(col, row, texto, color, derecha);
        if (onCellHint_) {
            const QString antes = texto;
            onCellHint_(this, col, texto);
            forzada = texto != antes;
        }
    }
    // The 2 pixels are a margin: in a column 64 wide a text of 62 gives a hint and one of 61 does
    // not. A text changed by the handler shows at any width; one it emptied falls through to the
    // currency hint.
    if (!texto.isEmpty() && (fontMetrics().horizontalAdvance(texto) + 2 >= r.width() || forzada)) {
        mostrar(texto, derecha, cellHintColor_);
        return;
    }
    const int tipo = col < TiposColumna.size() ? TiposColumna[col] : 0;
    if (SugerenciasMoneda && (tipo == 2 || tipo == 10)) {
        // The stored text, whether SugerenciasLargo prepared the shown one or not.
        const TMoneda moneda = MonedaActual();
        const double valor = TextoAReal(Cells(col, row));
        // Zero is the same in either currency, and without a current currency there is nothing to
        // convert from.
        if (valor != 0 && moneda != moNinguna) {
            mostrar(FormatoImporteContravalor(moneda, valor), true, ColoresMonedaFondo[moneda]);
            return;
        }
    }
    OlvidarSugerencia();
}

// ---- Row and column operations ----

void THintStringGrid::InsertarFila(int row)
{
    if (row < 0 || row > RowCount())
        return;
    // The new row is a copy of the one it pushes down: inserting at 1 in A, B gives A, B, B. After
    // the last row it is empty.
    Cambiar(
        [&] { celdas_.insert(row, row < celdas_.size() ? celdas_[row] : QStringList(colCount_)); });
}

void THintStringGrid::InsertarColumna(int col)
{
    if (col < 0 || col > colCount_)
        return;
    Cambiar([&] {
        // Inside the grid the column at `col` is duplicated with its title, width and kind; after
        // the last, the new one is empty, with default width and kind 0.
        const bool dentro = col < colCount_;
        for (QStringList &fila : celdas_)
            fila.insert(col, dentro ? fila[col] : QString());
        anchos_.insert(col, dentro ? anchos_[col] : kAnchoColumna);
        TiposColumna.insert(col, dentro ? TiposColumna[col] : quint8(0));
        ++colCount_;
    });
}

void THintStringGrid::BorrarFila(int row)
{
    if (row < fixedRows_ || row >= RowCount())
        return;
    Cambiar([&] {
        // The rows below move up one, titles included, and the leftover last row is dropped. If it
        // is the only data row it stays, emptied but with its row title, so the grid never falls
        // below one.
        const int ultima = int(celdas_.size()) - 1;
        for (int r = row; r < ultima; ++r)
            celdas_[r] = celdas_[r + 1];
        for (int c = fixedCols_; c < colCount_; ++c)
            celdas_[ultima][c].clear();
        if (ultima - fixedRows_ + 1 > 1)
            celdas_.removeLast();
    });
}

void THintStringGrid::BorrarColumna(int col)
{
    if (col < fixedCols_ || col >= colCount_)
        return;
    Cambiar([&] {
        // As BorrarFila, by columns: widths and kinds shift along with the texts. The only data
        // column is kept with its column title, width and kind, and just its cells are emptied.
        const int ultima = colCount_ - 1;
        for (QStringList &fila : celdas_)
            for (int c = col; c < ultima; ++c)
                fila[c] = fila[c + 1];
        for (int c = col; c < ultima; ++c) {
            anchos_[c] = anchos_[c + 1];
            TiposColumna[c] = TiposColumna[c + 1];
        }
        for (int r = fixedRows_; r < celdas_.size(); ++r)
            celdas_[r][ultima].clear();
        if (ultima - fixedCols_ + 1 > 1) {
            for (QStringList &fila : celdas_)
                fila.removeLast();
            anchos_.removeLast();
            TiposColumna.removeLast();
            --colCount_;
        }
    });
}

void THintStringGrid::VaciarFila(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // The row's title stays. Each cell goes through setCells, so the view hears only of those that
    // had text.
    for (int c = fixedCols_; c < colCount_; ++c)
        setCells(c, row, QString());
}

void THintStringGrid::VaciarColumna(int col)
{
    if (col < 0 || col >= colCount_)
        return;
    for (int r = fixedRows_; r < RowCount(); ++r)
        setCells(col, r, QString());
}

void THintStringGrid::Vaciar()
{
    // Down to the smallest grid allowed, one data row, which is then emptied; the column titles
    // remain.
    setRowCount(fixedRows_ + 1);
    VaciarFila(fixedRows_);
}

void THintStringGrid::SeleccionarTodo()
{
    setSelection({fixedCols_, fixedRows_, colCount_ - 1, RowCount() - 1});
}

void THintStringGrid::SeleccionarPrimeraFila()
{
    setSelection({fixedCols_, fixedRows_, colCount_ - 1, fixedRows_});
}

void THintStringGrid::SeleccionarUltimaFila()
{
    setSelection({fixedCols_, RowCount() - 1, colCount_ - 1, RowCount() - 1});
}

void THintStringGrid::BorrarSeleccion()
{
    const TGridRect s = Selection();
    const int arriba = qMax(s.Top, fixedRows_);
    const int abajo = qMin(s.Bottom, RowCount() - 1);
    if (abajo < arriba)
        return;
    // Whole rows go, whichever columns are selected. When that means every data row, Vaciar leaves
    // an empty one, since removing them all would break the minimum the grid keeps.
    if (arriba == fixedRows_ && abajo == RowCount() - 1) {
        Vaciar();
        return;
    }
    Cambiar([&] { celdas_.remove(arriba, abajo - arriba + 1); });
}

void MoverFila(THintStringGrid &rejilla, int desde, int hasta)
{
    const int primera = rejilla.FixedRows();
    const int n = rejilla.RowCount();
    if (desde == hasta || desde < primera || hasta < primera || desde >= n || hasta >= n)
        return;
    // The moved row is saved because the first step overwrites it. From 1 to 3: row 1 takes row 2,
    // row 2 takes row 3, and row 3 the saved one. Row titles travel with their rows.
    const QStringList guardada = rejilla.Rows(desde);
    const int paso = desde < hasta ? 1 : -1;
    for (int r = desde; r != hasta; r += paso) {
        const QStringList siguiente = rejilla.Rows(r + paso);
        for (int c = 0; c < rejilla.ColCount(); ++c)
            rejilla.setCells(c, r, siguiente.value(c));
    }
    for (int c = 0; c < rejilla.ColCount(); ++c)
        rejilla.setCells(c, hasta, guardada.value(c));
}

void MoverColumna(THintStringGrid &rejilla, int desde, int hasta)
{
    const int primera = rejilla.FixedCols();
    const int n = rejilla.ColCount();
    if (desde == hasta || desde < primera || hasta < primera || desde >= n || hasta >= n)
        return;
    // The same rotation by columns, titles included. Only texts move: widths and kinds stay with
    // their positions.
    QStringList guardada;
    for (int r = 0; r < rejilla.RowCount(); ++r)
        guardada << rejilla.Cells(desde, r);
    const int paso = desde < hasta ? 1 : -1;
    for (int c = desde; c != hasta; c += paso)
        for (int r = 0; r < rejilla.RowCount(); ++r)
            rejilla.setCells(c, r, rejilla.Cells(c + paso, r));
    for (int r = 0; r < rejilla.RowCount(); ++r)
        rejilla.setCells(hasta, r, guardada.value(r));
}
