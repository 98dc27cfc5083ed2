#include "bench/comun/sqlite_bench.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace benchsql {

const char *pragmas(Mode mode)
{
    switch (mode) {
    case Mode::Off:
        return "PRAGMA synchronous=OFF;";
    case Mode::WalNormal:
        return "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
    case Mode::WalFull:
        return "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
    case Mode::RollbackFull:
        return "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
    }
    return "";
}

const char *describe(Mode mode)
{
    switch (mode) {
    case Mode::Off:
        return "synchronous=OFF";
    case Mode::WalNormal:
        return "WAL, synchronous=NORMAL";
    case Mode::WalFull:
        return "WAL, synchronous=FULL";
    case Mode::RollbackFull:
        return "rollback journal, synchronous=FULL";
    }
    return "";
}

Database::Database(const QString &path)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    check(rc, "open");
}

Database::Database(const QString &path, Mode mode) : Database(path)
{
    check(sqlite3_busy_timeout(db_, 30000), "busy_timeout");
    exec(pragmas(mode));
}

Database::~Database()
{
    // Every statement is finalized by its own destructor first; a close that fails here would
    // mean one was leaked.
    if (sqlite3_close(db_) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite close: %s\n", sqlite3_errmsg(db_));
        std::abort();
    }
}

void Database::check(int rc, const char *what) const
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    std::fprintf(stderr, "sqlite %s: %s (%d)\n", what,
                 db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), rc);
    std::abort();
}

void Database::exec(const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "sqlite exec \"%s\": %s (%d)\n", sql,
                     message ? message : sqlite3_errstr(rc), rc);
        std::abort();
    }
}

Statement::Statement(Database &db, const char *sql) : db_(db)
{
    db_.check(sqlite3_prepare_v2(db_.handle(), sql, -1, &st_, nullptr), sql);
}

Statement::~Statement()
{
    sqlite3_finalize(st_); // its code repeats the last step's, already checked
}

Statement &Statement::bind(int index, qint64 value)
{
    db_.check(sqlite3_bind_int64(st_, index, value), "bind");
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    db_.check(sqlite3_bind_double(st_, index, value), "bind");
    return *this;
}

Statement &Statement::bind(int index, QByteArrayView utf8)
{
    db_.check(sqlite3_bind_text(st_, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT),
              "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    db_.check(rc, sqlite3_sql(st_));
    return false;
}

void Statement::run()
{
    while (step()) {
    }
    reset();
}

void Statement::reset() { db_.check(sqlite3_reset(st_), "reset"); }

QByteArrayView Statement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st_, column));
    return QByteArrayView(text, sqlite3_column_bytes(st_, column));
}

} // namespace benchsql
