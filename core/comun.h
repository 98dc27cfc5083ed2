// Unit Comun: the calculations on documents that the editors, receipts, settlements and listings
// share.
//
// The total of a document header in any currency, the price of an article put into a document
// line, the due date of an instalment from a payment term and the customer's payment days, the
// quantities of a lines grid summed per article key, and the toggling of the invoiced mark. Figures
// are computed exactly (core/decimal.h) and rounded per currency by RedondearImporte's rule; a
// figure beyond 24 integer digits throws EQuantoria (TextoCifraExcesiva).
//
// Everything runs on the GUI thread.
#pragma once

#include "core/basico.h"
#include "core/decimal.h"
#include "core/estado.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace db {
class Table;
}

// ---- Document totals ----

// What TotalDocumento adds up: the amount to pay (bases, VAT and surcharge less the withholding),
// the same without deducting the withholding, or the bases alone.
enum TModoTotal : int { mtAPagar = 0, mtSinRetencion = 1, mtBases = 2 };

// The tax figures of a document header as stored: per VAT group its base, VAT rate and surcharge
// rate (percent), the withheld amount and the currency flag EURO.
struct TCabeceraImportes {
    std::array<double, 3> Base{};
    std::array<double, 3> IVA{};
    std::array<double, 3> RE{};
    double Retenido = 0;
    bool Euro = true;
    // A counter-sale ticket: never a surcharge, never a withholding.
    bool Mostrador = false;
};

// The total of the figures in the currency: each base converted when the header's currency
// differs (ConvertirMoneda, then rounded in the target currency), plus for each group whose
// converted base is not 0 and unless the mode is mtBases, its VAT and (except on a ticket) its
// surcharge, each R(rate × base / 100) in the target currency; mtAPagar subtracts the converted
// withheld amount (never on a ticket, for which mtAPagar is mtSinRetencion). moNinguna counts as
// pesetas with whole units.
double TotalCabecera(const TCabeceraImportes &cabecera, TModoTotal modo, TMoneda moneda);

// The figures of the current record of a document header table (INGRESO, ALBARAN, PRESUPU,
// MOSTRAD, GASTOS, PEDIDOS + digit): fields the table lacks (a ticket has no RE nor RETENIDO) and
// blank fields count as 0. The table is a ticket table when its file name begins with "mos" in
// any letter case. REQUIRES: the table is open.
TCabeceraImportes LeerCabeceraImportes(const db::Table &tabla);

// TotalCabecera of the current record of a document header table.
double TotalDocumento(const db::Table &tabla, TModoTotal modo, TMoneda moneda);

// TotalDocumento in the document's own currency (EURO true: euros, false: pesetas).
double TotalEnMonedaDocumento(const db::Table &tabla, TModoTotal modo);

// ---- Prices ----

// The price of an article as it goes into a line of a document, as the grid text: the article
// price written in euros without thousands separators (2 to 5 decimals, d of them); divided by
// (1 + rate / 100) when the article includes VAT and the document does not, multiplied when the
// other way round (an exempt document counts as one without VAT; a rate of 0 changes nothing);
// times 166,386 with two decimals fewer for a document in pesetas; when either step applied, the
// exact result rounded once to d decimals, half away from zero, and written in euros again (so
// at least two decimals show). 12,10 with VAT into a document without VAT at 21 % gives "10,00";
// 10 euros into pesetas gives "1664,00". Taking the VAT out at a rate of -100 throws EQuantoria
// (a division by zero).
QString ConvertirPrecio(bool articuloConIVA, bool documentoConIVA, bool documentoExento,
                        bool documentoEnEuros, double tipoIVA, double precioArticulo);

// ---- Payment terms and due dates ----

// Moves the first run of digits of the text into `numero`: the characters before it and the run
// leave the text. With no digit in the text both end empty.
void ExtraerNumero(QString &texto, QString &numero);

// The payment days of a customer's text (DIASPAGO): up to five numbers from 1 to 31 in the order
// written, read with ExtraerNumero whatever separates them; other numbers are skipped.
QList<int> LeerDiasPago(const QString &diasPago);

// The due date of an instalment: the date moved by the term (a multiple of 30 days, 0 included,
// moves whole months, keeping the day or taking the last day of a shorter month; any other term
// moves days), then to the first payment day in the order written that is not below its day of
// the month or is 29 or more (none: the first of the list). A payment day of 29 or more gives the
// last day of that month, one below the day gives that day of the next month (December goes to
// January), any other that day of the same month. No payment day: the moved date.
// 10/03 with term 30 and days "5,20" gives 20/04; 15/02/2024 with term 0 and day 30 gives
// 29/02/2024. REQUIRES: a valid date.
QDate CalcularVencimiento(const QDate &fecha, int plazoDias, const QString &diasPago);

// ---- Lines grid ----

// The data rows of a lines grid as texts: element r is the grid's row r + 1, its element c the
// cell of column c (column 0 the row marker, 1 the article code); missing cells read as empty.
using TFilasTexto = QList<QStringList>;

inline QString CeldaDe(const TFilasTexto &filas, qsizetype fila, int columna)
{
    if (fila < 0 || fila >= filas.size() || columna < 0 || columna >= filas[fila].size())
        return QString();
    return filas[fila][columna];
}

// The key TotalizarArticulos sums a row under, from its cells: the code as it is when neither
// sizes and colours nor batches are in use; with sizes or colours the CTC of the code, the size
// column ColTallaLote and the colour column ColColorCaducidad (ComponerCTC); with batches the code
// blank-padded to 14, the batch blank-padded to 10 and the expiry text blank-padded to 10. The
// key is cut to 34 characters.
QString ClaveArticuloFila(const TFilasTexto &filas, qsizetype fila);

// Empties TotalesArticulo (core/estado.h) and fills it with one element per article key of the
// rows whose code (column 1) is not blank, in order of first appearance, each with the sum of its
// quantities (TextoAReal of column ColCantidad). Returns TotalesArticulo.
const QList<TTotalArticulo> &TotalizarArticulos(const TFilasTexto &filas);

// ---- Invoiced mark ----

// Toggles FACTURADO of the current record and posts it; an empty view is left alone. A record
// that another workstation is changing is waited for (EditarConEspera); a cancelled wait throws
// db::EngineError RecordLocked, and then nothing is changed. The post joins the group of writes
// this process holds on the table's folder, so it lands or rolls back with the caller's other
// writes; without one it is a group of its own. When the post fails the record is left (the
// change cancelled, its lock released) and the failure propagates.
void InvertirFacturado(db::Table &tabla);
