// Holding a table for a maintenance operation: nobody else may have it open meanwhile.
//
// The operations that rewrite a table (pack, reindex, empty, restructure, rename, delete) take the
// table through an ExclusiveUse for their whole run: it refuses with FileInUse (10243) when a
// cursor of this process or another process has the table open, and keeps every other opener out
// until it is released, so no post of another workstation can be lost meanwhile.
#pragma once

#include <QString>

#include <memory>

namespace db {

class TableFile;

class ExclusiveUse {
public:
    // Opens the table file at path for exclusive use. Throws FileInUse, TableNotFound,
    // FileNoAccess, TableCorrupt, UnsupportedField.
    explicit ExclusiveUse(const QString &path);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse &) = delete;
    ExclusiveUse &operator=(const ExclusiveUse &) = delete;

    // The held file, for the engine's maintenance operations.
    TableFile &file() { return *file_; }
    const QString &path() const { return path_; }

private:
    QString path_;
    std::shared_ptr<TableFile> file_;
};

} // namespace db
