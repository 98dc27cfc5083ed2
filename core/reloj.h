// The program's clock: today's date and the current time as every unit of the suite sees them.
//
// Numbering, default periods, file identifiers and due dates read the time only through here, so
// that tests can fix it. Without a fixed time it is the system clock.
#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// The current local date and time (the fixed one while a test has fixed it).
QDateTime Ahora();

// Today's date: the date of Ahora().
QDate Hoy();

// Fixes the clock at the given moment until LiberarReloj(); for tests.
void FijarReloj(const QDateTime &momento);

// Returns the clock to the system time.
void LiberarReloj();

// The moment the clock is fixed at; empty while it follows the system clock.
std::optional<QDateTime> MomentoFijado();

// Fixes the clock for the lifetime of the object and frees it again at the end of the scope.
class RelojFijo {
public:
    explicit RelojFijo(const QDateTime &momento) { FijarReloj(momento); }
    ~RelojFijo() { LiberarReloj(); }
    RelojFijo(const RelojFijo &) = delete;
    RelojFijo &operator=(const RelojFijo &) = delete;
};
