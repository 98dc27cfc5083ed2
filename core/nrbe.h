// The directory of Spanish bank codes shipped with the program: every credit institution's
// four-digit code (NRBE), its BIC and its name. The data root's NRBE.DBF is written from it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct EntidadBancaria {
    QString nrbe; // four digits
    QString bic; // eleven characters
    QString nombre; // the registered name
};

// The shipped directory in code order. The data is part of the program, so it is always there.
const QList<EntidadBancaria> &DirectorioBancario();

// Reads a directory text (UTF-8 lines "NRBE;BIC11;NOMBRE", "#" comments, the first other line
// naming the fields). Returns nothing and sets *error to the line at fault when a row has not a
// four-digit code, an eleven-character BIC or a name, or repeats a code.
std::optional<QList<EntidadBancaria>> LeerDirectorioBancario(const QByteArray &texto,
                                                             QString *error = nullptr);
