// The error the production-index layer throws: an engine code and a Spanish text.
//
// Codes are those the system's callers test: 8961 for a damaged index (bad header, bad block,
// keys out of order), 8965 for an index that no longer matches its table.
#pragma once

#include <QString>
#include <stdexcept>

namespace db {

class IndexError : public std::runtime_error {
public:
    enum Code : int { Damaged = 8961, OutOfDate = 8965, BadExpression = 9997, Io = 12034 };

    IndexError(int code, const QString &text)
        : std::runtime_error(text.toStdString()), code_(code), text_(text) {}

    int code() const noexcept { return code_; }
    const QString &text() const noexcept { return text_; }

private:
    int code_;
    QString text_;
};

} // namespace db
