// SQLite as the benchmarks use it: every call checked, as a careful program would make them.
//
// Each benchmark compares the table engine with SQLite doing the same work on the same data and
// disk. These wrappers keep that side honest and short: every return code is checked (a failure
// prints SQLite's message and aborts the run, so no benchmark ever times an error), statements
// are prepared once and reset between uses, and the durability of each connection is named by one
// of the modes below, so a ratio always says what it compares against.
//
//   benchsql::Database db(path, benchsql::Mode::WalFull);
//   benchsql::Statement insert(db, "INSERT INTO t VALUES (?, ?)");
//   db.exec("BEGIN");
//   insert.bind(1, code).bind(2, amount).run();
//   db.exec("COMMIT");
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sqlite3.h>

namespace benchsql {

// How a connection writes. WalFull and RollbackFull are durable at every commit (a power cut
// loses no committed transaction), as the engine's groups are; WalNormal syncs only at
// checkpoints (a power cut may lose the last commits); Off never syncs.
enum class Mode { Off, WalNormal, WalFull, RollbackFull };

// The pragmas of a mode ("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;").
const char *pragmas(Mode mode);
// A short name for reports: "WAL, synchronous=FULL".
const char *describe(Mode mode);

class Database {
public:
    // Opens (creating when missing) the database at path, sets the mode's pragmas and a busy
    // timeout of 30 s (other processes writing the same file are waited for). Aborts on failure.
    Database(const QString &path, Mode mode);
    // Opens without running any statement (for timing an open as a program makes it). Aborts on
    // failure.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs one or more statements that return no rows needed. Aborts on failure.
    void exec(const char *sql);
    void exec(const QByteArray &sql) { exec(sql.constData()); }
    sqlite3 *handle() const { return db_; }
    // Aborts with SQLite's message unless rc is one of the success codes.
    void check(int rc, const char *what) const;

private:
    sqlite3 *db_ = nullptr;
};

class Statement {
public:
    Statement(Database &db, const char *sql);
    Statement(Database &db, const QByteArray &sql) : Statement(db, sql.constData()) {}
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters from 1. Text is copied by SQLite (the caller's bytes may go at once).
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, double value);
    Statement &bind(int index, QByteArrayView utf8);
    Statement &bind(int index, const QByteArray &utf8) { return bind(index, QByteArrayView(utf8)); }
    Statement &bind(int index, const QString &text)
    {
        return bind(index, QByteArrayView(text.toUtf8()));
    }

    // One step: true with a row to read, false when done. Aborts on any error.
    bool step();
    // Steps to the end (a statement that returns no rows), then resets. Aborts on error.
    void run();
    // Ready for the next use; the bindings stay until bound again.
    void reset();

    int columnInt(int column) const { return sqlite3_column_int(st_, column); }
    qint64 columnInt64(int column) const { return sqlite3_column_int64(st_, column); }
    double columnDouble(int column) const { return sqlite3_column_double(st_, column); }
    // The column's text as UTF-8 bytes, valid until the next step or reset.
    QByteArrayView columnText(int column) const;

private:
    Database &db_;
    sqlite3_stmt *st_ = nullptr;
};

} // namespace benchsql
