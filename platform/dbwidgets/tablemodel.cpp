/*
 * Serves a grid from a second, read-only cursor and keeps what it read as formatted text in pages,
 * so painting a cached row touches no file. Three levels of update exist: rebuild() reopens the
 * reader and resets the model, refresh() recounts and drops the pages, and refreshWritten() tries
 * to insert appended rows alone before falling back on refresh(). Write notices, timer ticks and
 * moves of the window's cursor choose between them. The row count changes only inside Qt's
 * matching begin and end calls, and updateCurrent() must follow each change because it checks the
 * current row against that count.
 */
#include "platform/dbwidgets/tablemodel.h"

#include "platform/db/error.h"
#include "platform/dbwidgets/datasource.h"

#include <QBrush>

#include <algorithm>
#include <utility>

namespace db {

namespace {

// The mark of the current row in the indicator column.
const QString kIndicator = QStringLiteral("\u25B6");

} // namespace

// The timer is only prepared here. rebuild() starts it once the reader is open, so a model without
// a table never ticks.
TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent)
{
    timer_.setInterval(2000);
    connect(&timer_, &QTimer::timeout, this, [this] { revalidate(); });
}

// The table is not owned and may outlive the model, so it must stop calling it before the members
// go.
TableModel::~TableModel()
{
    if (table_)
        table_->removeListener(this);
    closeReader();
}

void TableModel::setTable(Table *table)
{
    if (table == table_)
        return;
    if (table_)
        table_->removeListener(this);
    table_ = table;
    if (table_)
        table_->addListener(this);
    rebuild();
}

void TableModel::setFieldNames(const QStringList &names)
{
    columns_ = names;
    rebuild();
}

// Titles are kept by column position, not by field name, and survive rebuild(): after
// setFieldNames() reorders the fields, a title stays at its position.
void TableModel::setColumnTitle(int column, const QString &title)
{
    titles_.insert(column, title);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TableModel::setColumnTitleColor(int column, const QColor &color)
{
    if (color.isValid())
        titleColors_.insert(column, color);
    else
        titleColors_.remove(column);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TableModel::setCellFormatter(CellFormatter formatter)
{
    formatter_ = std::move(formatter);
    // Pages hold the formatter's output, not field values, so a new formatter shows only once they
    // are dropped.
    pages_.clear();
    if (rows_ > 0 && !shown_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(shown_.size()) - 1));
}

void TableModel::setRefreshInterval(int ms)
{
    timer_.setInterval(ms);
    if (ms <= 0)
        timer_.stop();
    else if (reader_.isOpen())
        timer_.start();
}

QString TableModel::fieldNameAt(int column) const
{
    return column >= 0 && column < shown_.size() ? shown_[column] : QString();
}

// A closed cursor gives the default ViewDef, so closed and absent tables compare equal and no name
// or filter is asked of a closed table.
TableModel::ViewDef TableModel::viewOf(const Table &t) const
{
    ViewDef v;
    v.open = t.isOpen();
    if (!v.open)
        return v;
    v.folder = t.databaseName();
    v.name = t.tableName();
    v.tag = t.indexName();
    v.filter = t.filter();
    v.filtered = t.filtered();
    return v;
}

bool TableModel::viewChanged() const { return (table_ ? viewOf(*table_) : ViewDef()) != view_; }

// The watch was built on the reader, so it is dropped before the reader closes.
void TableModel::closeReader()
{
    timer_.stop();
    watch_.reset();
    reader_.close();
}

// All that was remembered of the old view goes before the new one is opened. When opening fails
// the model ends up empty but still consistent, and the failure is reported later. view_ keeps the
// definition that failed, so moves of the window's cursor do not try it again until the view
// itself changes.
void TableModel::rebuild()
{
    beginResetModel();
    closeReader();
    pages_.clear();
    rows_ = 0;
    shown_.clear();
    dirty_ = false;
    placed_ = {};
    known_ = {};
    appended_.clear();
    otherWrites_ = false;
    view_ = table_ ? viewOf(*table_) : ViewDef();
    if (view_.open) {
        try {
            reader_.setCodePage(table_->codePage());
            reader_.setFilter(view_.filter);
            reader_.setFiltered(view_.filtered);
            reader_.open(view_.folder, view_.name, view_.tag, Table::Access::ReadOnly);
            watch_ = std::make_unique<RecordWatch>(
                reader_, [this](quint32 recNo, bool appended) { written(recNo, appended); });
            if (columns_.isEmpty()) {
                for (int i = 0; i < reader_.fieldCount(); ++i)
                    shown_ << reader_.field(i).name();
            } else {
                // The names are not checked here: one the table lacks keeps its column, and
                // fillRow() leaves its cells empty.
                shown_ = columns_;
            }
            rows_ = int(reader_.recordCount());
            stamp_ = reader_.changeStamp();
            if (timer_.interval() > 0)
                timer_.start();
        } catch (...) {
            closeReader();
            rows_ = 0;
            failed(std::current_exception());
        }
    }
    endResetModel();
    // After a reset the old row number means nothing. Starting from -1 makes updateCurrent()
    // announce the new view's row even when its number happens to be the same.
    current_ = -1;
    updateCurrent();
    emit refreshed();
}

// The count is read before the model is touched, so a failure leaves the old rows on show and
// stamp_ as it was, for a later revalidate() to compare again. Otherwise only the difference is
// signalled: from 100 rows to 97, rows 97 to 99 are removed; from 100 to 103, rows 100 to 102 are
// inserted.
void TableModel::refresh()
{
    dirty_ = false;
    placed_ = {};
    known_ = {};
    appended_.clear();
    otherWrites_ = false;
    if (!reader_.isOpen())
        return;
    int rows = 0;
    try {
        rows = int(reader_.recordCount());
        stamp_ = reader_.changeStamp();
    } catch (...) {
        failed(std::current_exception());
        return;
    }
    // Dropped before the row signals, since a view may call data() while it handles them.
    pages_.clear();
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows_ > 0 && !shown_.isEmpty()) {
        emit dataChanged(index(0, 0), index(rows_ - 1, int(shown_.size()) - 1));
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
    updateCurrent();
    emit refreshed();
}

// The notes are taken over and cleared first, so a write that arrives while rows are being placed
// is noted afresh and not lost. In the test below otherWrites_ comes last because it may be set
// during insertAppended().
void TableModel::refreshWritten()
{
    std::vector<quint32> appended;
    appended.swap(appended_);
    const bool others = std::exchange(otherWrites_, false);
    dirty_ = false;
    // Another process's writes seen while the rows were placed make it all be read again.
    if (others || appended.empty() || !reader_.isOpen() || !insertAppended(appended) ||
        otherWrites_) {
        refresh();
        return;
    }
    updateCurrent();
    emit refreshed();
}

// Works in two phases: all places are found and checked first, then the model changes. Every
// return of false comes before the first beginInsertRows(), which lets the caller fall back on
// refresh().
bool TableModel::insertAppended(const std::vector<quint32> &appended)
{
    std::vector<std::pair<int, quint32>> places; // (row, record)
    try {
        // Records outside the view are weeded out first, because the place of a last row depends
        // on how many will be inserted in all.
        std::vector<quint32> shown;
        for (quint32 recNo : appended) {
            try {
                reader_.setRecNo(recNo);
                shown.push_back(recNo);
            } catch (const EngineError &e) {
                if (e.code() != ErrorCode::RecordNotFound)
                    throw;
                // Outside the view, or deleted since.
            }
        }
        for (quint32 recNo : shown) {
            reader_.setRecNo(recNo);
            // A document stored at the end of its numbering is the view's last row: one step
            // tells it, where its position would count the keys before it.
            reader_.next();
            if (reader_.eof()) {
                // Places are final rows, counted with all the new ones in. With 100 rows and 3
                // shown records, the last one goes to row 102; a record at position 41 goes to row
                // 40.
                places.emplace_back(rows_ + int(shown.size()) - 1, recNo);
            } else {
                reader_.setRecNo(recNo);
                places.emplace_back(int(reader_.seqNo()) - 1, recNo);
            }
        }
    } catch (...) {
        return false; // refresh() reads it all and reports what fails
    }
    // Ascending order makes each final place right at its turn, as the new rows above it are
    // already in. The limit grows with them: with 10 rows, places 4 and 11 pass, since there are
    // 11 rows when the second is inserted.
    std::sort(places.begin(), places.end());
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].first < 0 || places[i].first > rows_ + int(i))
            return false;
    for (const auto &[place, recNo] : places) {
        beginInsertRows(QModelIndex(), place, place);
        ++rows_;
        // A row inserted at or above the known one pushes it down: known row 5 becomes 6 when the
        // place is 5 or less.
        if (known_.first != 0 && place <= known_.second)
            ++known_.second;
        // A row after the last one read of the last page joins that page; otherwise the pages
        // from the new row on hold rows that moved down.
        const bool atEnd = place == rows_ - 1;
        auto last = std::find_if(pages_.begin(), pages_.end(), [place = place](const Page &p) {
            return p.number == place / kPageRows;
        });
        bool read = false;
        // The page must hold exactly the rows before the new one. For place 130 that is page 2
        // with two rows, 128 and 129; a page cut short by a failed read does not match and is
        // dropped below.
        if (atEnd && last != pages_.end() && last->rows.size() == size_t(place % kPageRows)) {
            try {
                reader_.setRecNo(recNo);
                Row row;
                fillRow(row);
                last->rows.push_back(std::move(row));
                read = true;
            } catch (...) {
                // read with its page when shown
            }
        }
        // A page stays only if it ends before the new row. For place 130, pages 0 and 1 end at
        // rows 63 and 127 and stay, while page 2 and later ones go.
        if (!read)
            pages_.remove_if(
                [place = place](const Page &p) { return (p.number + 1) * kPageRows > place; });
        endInsertRows();
    }
    if (!places.empty())
        placed_ = {places.back().second, places.back().first};
    // Takes these writes into the stamp, so the next revalidate() does not mistake them for a
    // further change.
    stamp_ = reader_.changeStamp();
    return true;
}

// The view is compared first, as a reader on an outdated view is not worth checking.
void TableModel::revalidate()
{
    if (viewChanged()) {
        rebuild();
        return;
    }
    if (!reader_.isOpen())
        return;
    try {
        reader_.revalidate();
    } catch (const EngineError &e) {
        if (e.code() != ErrorCode::RecordLocked) // a writer of another workstation: next time
            failed(std::current_exception());
        return;
    }
    // Noted writes go before the stamp, giving plain appends the chance to be inserted alone
    // instead of forcing a full refresh.
    if (dirty_)
        refreshWritten();
    else if (stamp_ != reader_.changeStamp())
        refresh();
}

// Many writes in one turn of the event loop lead to one refresh. The flag falls before the work,
// so a write during it can queue another, and dirty_ is tested again because a cursor move may
// have refreshed already.
void TableModel::scheduleRefresh()
{
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        if (dirty_)
            refreshWritten();
    });
}

// One failure is reported at a time; those that come until the reporter returns are dropped, so
// repeated repaints of a bad row do not pile up messages.
void TableModel::failed(std::exception_ptr failure) const
{
    if (reporting_)
        return;
    reporting_ = true;
    // Never from inside a paint or a write: the reporter may show a message box.
    QTimer::singleShot(0, const_cast<TableModel *>(this), [this, failure] {
        reportControlError(failure);
        reporting_ = false;
    });
}

// --- The window's cursor ------------------------------------------------------------------------

void TableModel::fieldChanged(Field &) {}

void TableModel::recordChanged(Table &)
{
    if (viewChanged()) {
        rebuild();
        return;
    }
    // Brings rows_ up to date before the cursor's row is measured against it.
    if (dirty_)
        refreshWritten();
    updateCurrent();
}

void TableModel::tableDestroyed(Table &)
{
    // Cleared first, so that rebuild() does not touch the table being destroyed.
    table_ = nullptr;
    rebuild();
}

void TableModel::written(quint32 recNo, bool appended)
{
    // Inside the write: only noted here, read when the write is over.
    dirty_ = true;
    placed_ = {};
    const bool known = std::find(appended_.begin(), appended_.end(), recNo) != appended_.end();
    // A later change to a record appended since the last refresh still counts as part of its
    // append. Record 0, a change to an older record or an append beyond kAppendsKept calls for a
    // full refresh.
    if (recNo == 0 || (!appended && !known) || (appended && appended_.size() >= kAppendsKept)) {
        otherWrites_ = true;
        known_ = {};
    } else if (!known)
        appended_.push_back(recNo);
    scheduleRefresh();
}

void TableModel::updateCurrent()
{
    int row = -1;
    if (table_ && table_->isOpen() && table_->state() != Table::State::Insert &&
        table_->recNo() != 0 && reader_.isOpen()) {
        const quint32 recNo = table_->recNo();
        try {
            // The window's cursor on the record whose row was just inserted, or still on that of
            // the last current row: its row is known.
            if (placed_.first != 0 && recNo == placed_.first)
                row = placed_.second;
            else if (known_.first != 0 && recNo == known_.first)
                row = known_.second;
            else
                row = int(table_->seqNo()) - 1;
        } catch (...) {
            failed(std::current_exception());
            row = -1;
        }
        known_ = row >= 0 && row < rows_ ? std::pair<quint32, int>(recNo, row)
                                         : std::pair<quint32, int>();
        // The cursor's position can be ahead of the count: with 50 rows, position 52 gives row 51,
        // which is shown as row 49 and not remembered as known.
        if (row >= rows_)
            row = rows_ - 1;
    } else {
        known_ = {};
    }
    if (row == current_)
        return;
    const int old = current_;
    current_ = row;
    if (old >= 0 && old < rows_)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0)
        emit headerDataChanged(Qt::Vertical, row, row);
    emit currentRowChanged(row);
}

// Goes by record number first, because positions may have shifted since the page was read. Only a
// record that cannot be read or found falls back on the position, which counts from 1.
bool TableModel::setCurrentRow(int row)
{
    if (!table_ || !table_->isOpen() || row < 0 || row >= rows_)
        return false;
    const quint32 recNo = recNoAt(row);
    if (recNo != 0) {
        try {
            table_->setRecNo(recNo);
            return true;
        } catch (const EngineError &e) {
            if (e.code() != ErrorCode::RecordNotFound)
                throw;
        }
    }
    return table_->setSeqNo(quint32(row) + 1);
}

// --- Rows ---------------------------------------------------------------------------------------

void TableModel::fillRow(Row &row) const
{
    row.recNo = reader_.recNo();
    // One cell per shown column, filled or not, keeps cell indexes equal to column numbers.
    row.cells.assign(size_t(shown_.size()), CellText());
    for (qsizetype c = 0; c < shown_.size(); ++c) {
        Field *f = reader_.findField(shown_[c]);
        if (!f)
            continue;
        CellText &cell = row.cells[size_t(c)];
        try {
            if (formatter_) {
                formatter_(*f, cell);
            } else {
                cell.text = f->displayText();
                cell.rightAligned =
                    f->type() == FieldType::Numeric || f->type() == FieldType::Float;
            }
        } catch (...) {
            // A half-filled cell is blanked and the other fields are still read.
            cell = CellText();
            failed(std::current_exception());
        }
    }
}

// Positions count from 1, so page 2 starts at 129. A page that failed or came up short is cached
// too, which keeps each repaint from repeating the read.
TableModel::Page &TableModel::loadPage(int number) const
{
    Page page;
    page.number = number;
    try {
        if (reader_.setSeqNo(quint32(number) * kPageRows + 1)) {
            for (int i = 0; i < kPageRows; ++i) {
                Row row;
                fillRow(row);
                page.rows.push_back(std::move(row));
                reader_.next();
                if (reader_.eof())
                    break;
            }
        }
    } catch (...) {
        failed(std::current_exception());
    }
    pages_.push_front(std::move(page));
    if (pages_.size() > kPagesKept)
        pages_.pop_back();
    return pages_.front();
}

// A page that is hit moves to the front of the list, so loadPage() discards the least recently
// used one. The returned pointer holds only until the pages next change.
const TableModel::Row *TableModel::rowAt(int row) const
{
    if (row < 0 || row >= rows_ || !reader_.isOpen())
        return nullptr;
    const int number = row / kPageRows;
    auto it = pages_.begin();
    while (it != pages_.end() && it->number != number)
        ++it;
    Page *page = nullptr;
    if (it == pages_.end()) {
        page = &loadPage(number);
    } else {
        if (it != pages_.begin())
            pages_.splice(pages_.begin(), pages_, it);
        page = &pages_.front();
    }
    const size_t at = size_t(row % kPageRows);
    return at < page->rows.size() ? &page->rows[at] : nullptr;
}

quint32 TableModel::recNoAt(int row)
{
    const Row *r = rowAt(row);
    return r ? r->recNo : 0;
}

// The cursor returned is the one pages are loaded through, so it must be used before another row
// is asked for.
Table *TableModel::recordAt(int row)
{
    const quint32 recNo = recNoAt(row);
    if (recNo == 0)
        return nullptr;
    try {
        reader_.setRecNo(recNo);
        return &reader_;
    } catch (const EngineError &) {
        return nullptr; // gone since its page was read
    }
}

// --- QAbstractTableModel ------------------------------------------------------------------------

int TableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Other roles leave before rowAt(), so they never cause a page to be read.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole &&
        role != Qt::TextAlignmentRole)
        return QVariant();
    const Row *row = rowAt(index.row());
    if (!row || index.column() < 0 || size_t(index.column()) >= row->cells.size())
        return QVariant();
    const CellText &cell = row->cells[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell.text;
    case Qt::ForegroundRole:
        return cell.color.isValid() ? QVariant(QBrush(cell.color)) : QVariant();
    default:
        return int((cell.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::ForegroundRole && orientation == Qt::Horizontal) {
        const QColor color = titleColors_.value(section);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section == current_ ? kIndicator : QString();
    if (section < 0 || section >= shown_.size())
        return QVariant();
    return titles_.value(section, shown_[section]);
}

// Without the editable flag, views offer no editing in the cells.
Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace db
