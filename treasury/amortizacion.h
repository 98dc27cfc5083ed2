// Unit Amortizacion: the yearly depreciation schedule of a capital good and its stored text.
//
// A good's schedule is a list of rows, one per year from the year it started to be used: the
// percentage of that year and the amount depreciated in it (in the good's currency, rounded).
// The table BIENES keeps it in the text field LINEA, in one of two forms:
//  - current: the first year in four digits, "#", then one group per run of consecutive years
//    with the same percentage and amount: count "/" percentage "/" amount "/"
//    ("2005#1/10/1234,56/8/10/2500/1/10/1265,44/");
//  - earlier (no "#"): per year, year "/" percentage "/" amount "/".
// Numbers are written with the decimal comma, without thousands separators, in their shortest
// form. LeerLinea reads both; EscribirLinea writes the current one. Every reader of the table
// (the goods' editor, the income-tax instalment, the goods' book, the tax forms) goes through
// these two functions.
//
// CalcularAmortizacion computes the schedule itself: straight line on the acquisition value,
// the first year prorated from the start of use, the disposal year prorated to the disposal
// date, the rounding remainder of each year carried into the next, and a row whose percentage
// is "100" taking everything left.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One year of a schedule.
struct TFilaAmortizacion {
    int Ano = 0;
    double Porcentaje = 0;
    double Cuota = 0;
    bool operator==(const TFilaAmortizacion &) const = default;
};

// The longest schedule text the table holds.
inline constexpr int LongitudMaximaLinea = 200;
// The message of a schedule that does not fit.
extern const QString TextoDemasiadasLineas;

// The rows of a stored schedule, one per year, in either form. A text that is empty or cannot be
// read as a schedule gives the rows read before the fault (none for an empty text).
QList<TFilaAmortizacion> LeerLinea(const QString &linea);
// The same rows, or nothing when the text is not wholly a schedule (a value that is not a
// number, a count below 1, a group cut short, more rows than a reader accepts): for the readers
// that must refuse a damaged schedule rather than use part of it. An empty text has no rows.
std::optional<QList<TFilaAmortizacion>> LeerLineaEstricta(const QString &linea);

// The percentage and the amount (ceiling) of one year of a stored schedule; nothing when the
// schedule has no row for that year.
std::optional<TFilaAmortizacion> AmortizacionDelAno(const QString &linea, int ano);

// The current form of the rows given (consecutive years from the first row's). Nothing when the
// text would be longer than LongitudMaximaLinea; an empty text for no rows.
std::optional<QString> EscribirLinea(const QList<TFilaAmortizacion> &filas);

// A number in the shortest decimal text with a decimal comma ("10", "12,5", "1234,56").
QString NumeroLinea(double valor);

// What the schedule is computed from.
struct TDatosAmortizacion {
    QDate Comienzo; // start of use; invalid: no schedule
    int Motivo = 0; // 0 total amortisation, 1 sale, 2 other reason
    QDate Baja; // disposal date (reasons 1 and 2); invalid or before Comienzo: no schedule
    double Valor = 0; // the value to depreciate, in Moneda
    TMoneda Moneda = moEuros;
    // The percentages already in the grid, one per row from the first year: an empty text is
    // taken as "10", "100" takes everything left in its year. Rows past the list take the
    // previous row's percentage when above 0, else 10.
    QStringList Porcentajes;
};

// A computed schedule.
struct TCalendarioAmortizacion {
    bool Valido = false; // false: no schedule (no start, or no usable disposal date)
    QList<TFilaAmortizacion> Filas; // at most 101 rows
    QStringList Porcentajes; // the percentage texts of the rows, as the grid keeps them
    double Pendiente = 0; // value not depreciated at the disposal (0 without disposal)
};

// The most rows a schedule computes (one more than the hundred years it covers).
inline constexpr int FilasMaximasAmortizacion = 101;

TCalendarioAmortizacion CalcularAmortizacion(const TDatosAmortizacion &datos);

// The variation of wealth at the disposal: sale value less the value pending (reason 1), minus
// the value pending (reason 2), 0 (reason 0).
double VariacionPatrimonial(int motivo, double venta, double pendiente, TMoneda moneda);

// The value a good depreciates: its base, plus its VAT (rounded) for a company under the
// equivalence surcharge, which cannot recover it.
double ValorAmortizable(double base, double iva, bool recargo, TMoneda moneda);
