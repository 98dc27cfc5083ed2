// Unit ComunDoc: the routines every document editor shares (sales documents, tickets, expenses and
// orders) and that the conversions and browses call.
//
// This part holds what tells the document kinds apart, and the instalments: the rows of an
// instalments grid as texts, their order, the amount still owed, the schedule built from the
// payment terms (CalcularPlazos), the conversion of a column of amounts to the other currency, and
// the store of the rows in PLAZOS, which the unit that stores document lines provides
// (TAlmacenPlazos).
//
// Instalment amounts are computed exactly in cents (whole pesetas): each is R(remaining ÷
// instalments left) and the last one takes what remains, so they always add up to the amount owed.
//
// Window-free; the instalments grid sits on these rows.
#pragma once

#include "core/basico.h"
#include "core/comun.h"

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

// ---- Document kinds ----

// What tells the kinds apart in their totals and instalments, by the document kinds of the series
// (0 income invoices, 1 delivery notes, 2 quotes, 3 counter sales, 4 expenses, 5 orders): the
// letter of their line and instalment keys, the word of the fourth-VAT-rate message, the word of
// their instalment concepts (none for tickets) and their entry in FormatosPlazos (-1: none).
struct TClaseDocumento {
    QChar Letra;
    QString NombreTipo;
    QString PalabraPlazos;
    int FormatoPlazos;
};
// REQUIRES: 0 <= tipoDocumento <= 5.
const TClaseDocumento &ClaseDocumento(int tipoDocumento);

// ---- Instalment rows ----

// One row of an instalments grid, as its four cells hold it: the mark (PLAZOS.TIPO), the due date
// "dd/mm/yyyy", the concept (at most 30 characters) and the amount as typed or shown.
struct TFilaPlazo {
    QString Marca, Fecha, Concepto, Importe;
    friend bool operator==(const TFilaPlazo &, const TFilaPlazo &) = default;
};
using TFilasPlazos = QList<TFilaPlazo>;

// The marks: the document's own row (its amount is minus the total), paid, created paid; a blank
// mark is a pending instalment.
inline const QString MarcaDocumento = QStringLiteral("1");
inline const QString MarcaPagado = QStringLiteral("X");
inline const QString MarcaCreadoPagado = QStringLiteral("A");

// The mark of a row without blanks ("" for a pending row).
inline QString MarcaDe(const TFilaPlazo &fila) { return fila.Marca.trimmed(); }

// At most this many instalments; a longer term than this many days counts as 0.
inline constexpr int MaximoPlazos = 25;
inline constexpr int MaximoDiasPlazo = 5000;

// Sorts the rows by due date, the document's own row first among equal dates: passes over
// neighbouring rows exchange two rows when the upper date is later, or when the dates are equal
// and only the lower row is the document's own; a pair whose dates cannot be read stays as it is.
// When `seguida` is given, the row at that index is followed to its new index.
void OrdenarPlazos(TFilasPlazos &filas, qsizetype *seguida = nullptr);

// The amount still owed: minus the sum of the amounts of the rows with a mark ("1", "X", "A"),
// rounded to the currency; rows with a blank mark or a blank amount count for nothing. With the
// own row at minus the total it is the total less what was paid.
double AdeudadoDeFilas(const TFilasPlazos &filas, TMoneda moneda);

// The error "La línea referente al importe del documento no admite cambios." (the document's own
// row cannot be changed).
void AvisoLineaImporte();

// ---- Payment terms ----

// The instalment terms of a payment-terms text (FORMAPAGO), in days, and the error to show (empty
// when none). Runs of digits are read left to right, at most 25, a number above 5000 counting as
// 0. A text containing "mes" in any letter case counts months: one number n gives n instalments at
// 30, 60, … 30·n days (above 25: the error "El número máximo de plazos o meses es 25." and 25
// instalments); more than one number gives the error "Si especifica el aplazamiento en meses, sólo
// puede utilizar una cifra." and one instalment at 0 days. No number, or 0 months: one instalment
// at 0 days. "30/60/90 días" gives 30, 60 and 90.
struct TTerminosPago {
    QList<int> Plazos;
    QString Error;
};
TTerminosPago LeerTerminosPago(const QString &formaPago);

// ---- The schedule ----

// What CalcularPlazos builds the schedule from.
struct TDatosPlazos {
    TMoneda Moneda = moEuros;
    QString FormaPago; // "A&plazamiento" (FORMAPAGO)
    QString DiasPago; // "Día&s de pago" (DIASPAGO)
    QString Numero; // NUMERO
    QString Fecha; // the document date as typed
    QString PalabraTipo; // "fra.", "alb.", "pre.", "ped."
    QString FormatoPlazo; // the kind's instalment text ("%1" instalment, "%2" number); empty: none
    double Total = 0;
};

// Rebuilds the schedule in the rows:
// 1. With a row marked "X" the warning "Hay plazos que no se eliminarán para recalcular los
//    vencimientos porque usted los marcó personalmente o porque se corresponden con recibos ya
//    realizados."; every row not marked "X" goes.
// 2. The terms of FormaPago (LeerTerminosPago, its error shown).
// 3. The own row: mark "1", the document date (normalised; today when blank or not a date),
//    "Importe " + kind word + " " + number with series, amount −total.
// 4. The owed amount from `calcAdeudado` (which may sort the rows); then for each term k of n,
//    while something remains: mark "A" when `creadosPagados`, else blank; due date
//    CalcularVencimiento(date, term k, DiasPago); the concept (the kind's text expanded with k and
//    the number, or "Plazo nº " + k + " " + kind word + " " + number, cut to 30); amount R(remaining
//    ÷ (n − k + 1)), 1 peseta or 0,01 euros (with the sign of the remaining amount) when that gives
//    0; the last instalment takes exactly what remains.
// 5. `calcAdeudado` once more.
void CalcularPlazos(const TDatosPlazos &datos, bool creadosPagados, TFilasPlazos &filas,
                    const std::function<double()> &calcAdeudado);

// ---- Currency of a column ----

// An amount text in the other currency: TextoAReal, times 166,386 towards pesetas or divided by it
// towards euros; rounded to the new currency when `redondear`, otherwise snapped to the integer
// when within 0,001 of it (AjustarEntero); written with FormatoNumeroSinMiles. 6,01012 euros give
// "1000" pesetas; 6,01 give "999,98".
QString ConvertirTextoMoneda(const QString &texto, TMoneda nuevaMoneda, bool redondear);

// Converts every non-empty cell of a column of a lines grid (prices) to the new currency, not
// rounded.
void ConvertirColumnaMoneda(TFilasTexto &filas, int columna, TMoneda nuevaMoneda);

// Converts, rounded, the amounts of the rows marked "X" (only those: the rest are rebuilt).
void ConvertirPlazosPagados(TFilasPlazos &filas, TMoneda nuevaMoneda);

// ---- The store of instalments ----

// The rows of a document in PLAZOS + activity digit (key REFERENCIA: letter and NUMERO), provided
// by the unit that stores document lines and instalments.
class TAlmacenPlazos {
public:
    virtual ~TAlmacenPlazos() = default;
    // The rows stored under the letter and number, in index order; none when there are none.
    virtual TFilasPlazos CargarPlazosDocumento(QChar letra, const QString &numero) = 0;
    // Stores the rows as the document's instalments (moving them from the old number when it
    // changed) and deletes the stored rows left over.
    virtual void GuardarPlazosDocumento(const TFilasPlazos &filas, bool enEuros,
                                        const QString &numeroNuevo, const QString &numeroAnterior,
                                        QChar letra) = 0;
    // Deletes every instalment row of the document.
    virtual void BorrarPlazosDocumento(QChar letra, const QString &numero) = 0;
};

// The pickers that open over a cell of a grid (the calendar and the calculator), provided by the
// grid services; the cell is given by its row among the data rows and its column.
using TSelectorEnCelda = std::function<void(qsizetype fila, int columna)>;
struct TSelectoresCelda {
    TSelectorEnCelda CalendarioEnCelda;
    TSelectorEnCelda CalculadoraEnCelda;
};
