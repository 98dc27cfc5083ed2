// Engine errors: the one exception type of the table engine, with its numeric codes.
//
// Every failure of platform/db (a missing or damaged table, a locked record, a value that does not
// fit its field, a failed read or write) is thrown as db::EngineError carrying one of the engine's
// codes below and a Spanish text that message boxes quote. Callers test code() where they have a policy (wait on a
// locked record, rebuild a damaged index); everything else reports message().
#pragma once

#include <QString>

#include <stdexcept>

namespace db {

// Engine codes. They are stable: the suite tests some of them (locks, index damage) and shows every
// one to the user and to support. Each kind of failure has its own range (positioning from 8700,
// damaged files from 8960, input and output from 9216, invalid requests from 9984, ...).
namespace ErrorCode {
// Positioning
inline constexpr int RecordDeleted = 8708; // the record was deleted by another user or cursor
inline constexpr int NoCurrentRecord = 8709; // the cursor has no current record
inline constexpr int RecordNotFound = 8710; // record number or bookmark that is not in the view
// Damaged files
inline constexpr int IndexHeaderCorrupt = 8961; // production index header damaged
inline constexpr int TableCorrupt = 8962; // table header, descriptors or record area damaged
inline constexpr int IndexCorrupt = 8965; // production index damaged
// Input and output
inline constexpr int ReadError = 9217; // a read of the file failed
inline constexpr int WriteError = 9218; // a write or flush failed (full disk, I/O error)
inline constexpr int FileNoAccess = 9221; // the file exists but cannot be opened or created
// Integrity
inline constexpr int KeyViolation = 9729; // a unique key would be repeated
// Invalid requests
inline constexpr int ValueOutOfRange =
    9985; // a value does not fit its field or is not valid for it
inline constexpr int InvalidParameter = 9986; // a bad layout, field definition or argument
inline constexpr int InvalidFileName = 9987; // a table name that is empty or not a plain file name
inline constexpr int TableNotFound = 9988; // no table of that name in the folder
inline constexpr int TableExists = 9989; // creating a table whose file is already there
inline constexpr int FieldNotFound = 9990; // no field of that name in the table
inline constexpr int UnsupportedField = 9991; // a field type this engine does not handle
inline constexpr int NotInEditMode = 9992; // writing a field or posting outside edit/insert
inline constexpr int TableClosed = 9993; // the operation needs an open table
inline constexpr int TableOpen = 9994; // the operation needs a closed table
inline constexpr int TableReadOnly = 9995; // writing through a cursor or file opened read-only
inline constexpr int NoSuchIndex = 9997; // the index tag does not exist
// Sharing
inline constexpr int RecordLocked = 10241; // another user or cursor holds the record's lock
inline constexpr int FileInUse = 10243; // the table is open elsewhere (exclusive use)
inline constexpr int UnsafeFileSystem =
    10245; // the folder is on a file system that cannot keep shared tables safe (SMB, FUSE)
// Compatibility
inline constexpr int IndexOutOfDate = 12034; // the production index does not match the table
} // namespace ErrorCode

class EngineError : public std::runtime_error {
public:
    EngineError(int code, const QString &message);

    int code() const noexcept { return code_; }
    // The Spanish text for the user.
    const QString &message() const noexcept { return message_; }

private:
    int code_;
    QString message_;
};

} // namespace db
