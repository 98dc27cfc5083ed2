// Hearing this process's writes to a table's file record by record: for a grid over a big table
// that another cursor writes, so that it can insert the rows of records just appended instead of
// reading its whole view again (platform/dbwidgets/tablemodel.h).
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace db {

class Table;
class TableFile;

class RecordWatch {
public:
    // The record written and whether the write appended it (also a record appended inside a group
    // of writes). Record 0: the table changed as a whole (another process's writes were seen, or a
    // group of writes rolled back), and anything read of it must be read again.
    using Written = std::function<void(quint32 recNo, bool appended)>;

    // Calls written after every write this process makes to the table's file, through any cursor,
    // for its lifetime. It runs inside the write: it only notes it, and touches no table. Requires
    // an open table; the watch keeps the file's shared state alive, so it may outlive the cursor.
    RecordWatch(const Table &table, Written written);
    ~RecordWatch();
    RecordWatch(const RecordWatch &) = delete;
    RecordWatch &operator=(const RecordWatch &) = delete;

private:
    class Observer;
    std::shared_ptr<TableFile> file_;
    std::unique_ptr<Observer> observer_;
};

} // namespace db
