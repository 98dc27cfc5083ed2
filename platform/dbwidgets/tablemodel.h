// A Qt table model over the view of a table cursor: the rows a data grid shows.
//
// TableModel shows the records of a db::Table (the window's cursor) in the order and under the
// filter of that cursor, one row per record and one column per field. It reads through a cursor
// of its own on the same table (same folder, file, tag and text filter; ranges, record filters
// and calculated fields of the window's cursor are not mirrored), a page of rows at a time and
// only the pages a view asks for, finding a page by its position (Table::setSeqNo): a grid on a
// table of any size opens and scrolls at once. The row of the window's cursor follows it
// (currentRow, currentRowChanged), and a row chosen in the grid moves it (setCurrentRow).
//
// Freshness: the writes of this process (any cursor) are heard through the table file's
// observers and refresh the rows from the next turn of the event loop, or at once when the
// window's cursor reports a change; another workstation's writes are seen by revalidate(), which
// a timer calls (every refreshInterval ms) and a window calls when it is activated. A refresh
// keeps the rows the view shows in place: rows past the new count go, new rows come at the end,
// and every row is read again when next shown. When all this process wrote since the last
// refresh were a few appends (a document stored at a till), only their rows are inserted where
// the view's order puts them: the count is not taken again, and the rows before them keep what
// was read of them.
//
// Failures: a record that cannot be read shows empty cells; the failure goes once to the bound
// controls' reporter (platform/dbwidgets/datasource.h) from the event loop, never from a paint.
// Everything runs on the GUI thread.
#pragma once

#include "platform/db/recordwatch.h"
#include "platform/db/table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace db {

class TableModel : public QAbstractTableModel, private TableListener {
    Q_OBJECT
public:
    // How a cell shows its field: the text, its colour (invalid: the view's) and its alignment.
    struct CellText {
        QString text;
        QColor color;
        bool rightAligned = false;
    };
    // Fills the cell of a field on the record it stands on (the model's own cursor). Without one
    // a cell shows Field::displayText, numbers aligned right.
    using CellFormatter = std::function<void(Field &field, CellText &cell)>;

    static constexpr int kPageRows = 64;

    explicit TableModel(QObject *parent = nullptr);
    ~TableModel() override;

    // The window's cursor (not owned); nullptr shows nothing. Its view is read again whenever its
    // folder, file, tag or filter changed (seen at its next move).
    void setTable(Table *table);
    Table *table() const { return table_; }
    // The fields shown, in order; empty: every field of the table.
    void setFieldNames(const QStringList &names);
    QStringList fieldNames() const { return columns_; }
    // The title of a column (the field's name unless set).
    void setColumnTitle(int column, const QString &title);
    // The colour of a column's title (invalid: the header's own).
    void setColumnTitleColor(int column, const QColor &color);
    void setCellFormatter(CellFormatter formatter);
    // The cursor the rows are read through, standing on no particular record between calls.
    Table &reader() { return reader_; }

    // --- Rows and the window's cursor -----------------------------------------------------------
    // The row of the window's cursor's record; -1 without one (closed, empty, inserting).
    int currentRow() const { return current_; }
    // Makes the row's record the window's cursor's current one (posting a change as any move
    // does); false when the row is past the end. Throws what the move throws.
    bool setCurrentRow(int row);
    // The record number of a row (read with its page); 0 past the end or when it cannot be read.
    quint32 recNoAt(int row);
    // Puts the model's cursor on the row's record and returns it, for reading any field of the
    // row; nullptr when the row has no record any more.
    Table *recordAt(int row);
    // The field shown in a column; empty out of range.
    QString fieldNameAt(int column) const;

    // --- Freshness ------------------------------------------------------------------------------
    // Compares the table with what another workstation may have written (one header read) and
    // refreshes the rows when it changed. A table another process holds for writing is tried
    // again at the next call.
    void revalidate();
    // Reads the row count again and forgets every page (see the header).
    void refresh();
    // Milliseconds between revalidations; 0 stops the timer. 2000 by default.
    void setRefreshInterval(int ms);

    // --- QAbstractTableModel --------------------------------------------------------------------
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The window's cursor stands on another row (-1: none).
    void currentRowChanged(int row);
    // The rows were read again after a change of the table or of the view.
    void refreshed();

private:
    struct Row {
        quint32 recNo = 0;
        std::vector<CellText> cells;
    };
    struct Page {
        int number = 0;
        std::vector<Row> rows;
    };

    // TableListener: the window's cursor.
    void fieldChanged(Field &field) override;
    void recordChanged(Table &table) override;
    void tableDestroyed(Table &table) override;
    // Every write of this process to the table's file, through any cursor (record 0: the table
    // changed as a whole).
    void written(quint32 recNo, bool appended);
    // The refresh after this process's writes: the appended records' rows alone when nothing
    // else was written, else refresh().
    void refreshWritten();
    // Inserts the rows of the records appended (those in the view); false, with nothing
    // changed, when their places cannot be told.
    bool insertAppended(const std::vector<quint32> &appended);

    // Opens the reader on the window's cursor's view (closing the old one); resets the model.
    void rebuild();
    void closeReader();
    bool viewChanged() const;
    const Row *rowAt(int row) const;
    Page &loadPage(int number) const;
    void fillRow(Row &row) const;
    void updateCurrent();
    void scheduleRefresh();
    void failed(std::exception_ptr failure) const;

    Table *table_ = nullptr;
    mutable Table reader_;
    std::unique_ptr<RecordWatch> watch_; // while the reader is open
    QStringList columns_; // as asked for (empty: all)
    QStringList shown_; // the fields shown now
    QHash<int, QString> titles_;
    QHash<int, QColor> titleColors_;
    CellFormatter formatter_;

    // The view the reader mirrors.
    struct ViewDef {
        bool open = false;
        QString folder, name, tag, filter;
        bool filtered = false;
        friend bool operator==(const ViewDef &, const ViewDef &) = default;
    };
    ViewDef view_;
    ViewDef viewOf(const Table &t) const;

    int rows_ = 0;
    int current_ = -1;
    Table::ChangeStamp stamp_; // the file's when the rows were counted
    bool dirty_ = false; // this process wrote since the rows were counted
    std::vector<quint32> appended_; // the records it appended meanwhile, when all it wrote
    bool otherWrites_ = false; // it wrote anything else (or too many appends)
    static constexpr size_t kAppendsKept = 32;
    // The record whose row the last insertion placed, and that row, until the next write.
    std::pair<quint32, int> placed_;
    // The record of the last current row and its row, kept through the insertions of appended
    // rows (a row inserted before it moves it down) until the rows are read again: the window's
    // cursor back on it needs no count of the keys before it.
    std::pair<quint32, int> known_;
    bool refreshQueued_ = false;
    mutable bool reporting_ = false;
    mutable std::list<Page> pages_; // most recently used first
    static constexpr size_t kPagesKept = 64;
    QTimer timer_;
};

} // namespace db
