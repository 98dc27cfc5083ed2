// Unit basico: the numbering of new keys and of document series.
//
// A document number (NUMERO, ten characters) is its series (three characters, blank-padded; the
// blank series is the general one) followed by seven digits. A document browse shows one series
// at a time through the table filter NUMERO = 'SSS*'. The first number of an empty series is the
// current year's last two digits, zeros and "1"; later numbers continue from the last one, also in
// a new year. Master codes count up from zeros and "1".
#pragma once

#include "core/errores.h"
#include "core/series.h"

#include <QString>

#include <stdexcept>

class QComboBox;

namespace db {
class Table;
}

// ---- Counting ----

// The key for a new record of the table: the table goes to its last record on its current index
// and filter; an empty view gives the first key (with a series: the filter's series, the clock's
// two-digit year, zeros and "1"; without: zeros and "1", as wide as the first field), otherwise the
// last key counted up (with a series only its part after the three series characters). The key
// field is the table's first field. When the count is exhausted the user is told (MostrarError)
// and ESerieAgotada is thrown, so that nothing is stored with an empty key; the caller only stops
// what it was doing. Throws std::logic_error as SerieDeFiltro for a table with a series but no
// series filter. REQUIRES: an open table.
QString SiguienteCodigo(db::Table &tabla, bool conSerie);

// The number range of a series (or the codes of a table) is used up; the message has been shown.
class ESerieAgotada : public EQuantoria {
public:
    explicit ESerieAgotada(const QString &mensaje) : EQuantoria(mensaje) { marcarMostrado(); }
};

// ---- Series filters ----

// The three characters after the first "'" of the table's filter. Throws std::logic_error with
// "Table %s is not filtered" for a table without a filter, "Table %s has bad filter" when fewer
// than three characters follow (programming errors).
QString SerieDeFiltro(const db::Table &tabla);

// Shows one series: filter NUMERO = 'SSS*' with the series made valid (SerieValida), filtering on.
// A quote or other character that a series cannot hold never reaches the filter text.
void FiltrarSerie(db::Table &tabla, const QString &serie);

// The destination takes the source's filter text and filtering switch, each only when different.
void CopiarFiltro(const db::Table &origen, db::Table &destino);

// The combo holds the series (its first three characters) as its only item, selected.
void MostrarSerieEnCombo(QComboBox *combo, const QString &serie);
