// Unit basico: dates and their texts.
//
// Date texts always use "dd/mm/yyyy", whatever the machine's settings. "Today" is the program
// clock's (core/reloj.h), so tests can fix it.
#pragma once

#include <QDate>
#include <QString>

// Bounds of open-ended date ranges: 01/01/1000 and 31/12/9999.
QDate FechaMinima();
QDate FechaMaxima();

// The current year as 4 characters, and the default period of listing dialogs:
// "01/01/" and "31/12/" followed by it.
QString AnoActual();
QString PeriodoDesde();
QString PeriodoHasta();

// The date as "dd/mm/yyyy" (an invalid date gives an empty text).
QString FechaATexto(const QDate &fecha);

// The date of a "dd/mm/yyyy" text; an invalid date when the text is not one.
QDate TextoAFecha(const QString &texto);

// A typed date made "dd/mm/yyyy": up to three groups of digits give day, month and year, the
// missing parts coming from today (or from `anoPorOmision` for the year when not 0); a year of one
// or two digits is 19xx from 90 on and 20xx below. An empty text when the text holds no digit or
// the date does not exist; in the latter case, with `avisar`, "Fecha errónea" is shown.
QString NormalizarFecha(const QString &texto, bool avisar, int anoPorOmision = 0);

// Reads an optional typed date: a blank text takes `textoPorOmision` as it stands, any other is
// normalised without warning. False when that gives no date; otherwise the date and true.
bool LeerFechaOpcional(QDate &fecha, const QString &texto, const QString &textoPorOmision,
                       int anoPorOmision = 0);

// Days of the month (29 for February of a leap year) and of the year.
int DiasDelMes(int ano, int mes);
int DiasDelAno(int ano);

// Month and year of a date.
inline int MesDe(const QDate &fecha) { return fecha.month(); }
inline int AnoDe(const QDate &fecha) { return fecha.year(); }

// The days of an interval counting both ends (the order of the dates does not matter).
qint64 DiasEntre(const QDate &fecha1, const QDate &fecha2);

// desde <= valor <= hasta, for dates and amounts alike.
template <typename T>
bool EnIntervalo(const T &valor, const T &desde, const T &hasta)
{
    return desde <= valor && valor <= hasta;
}
