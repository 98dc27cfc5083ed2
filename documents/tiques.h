// Unit Tiques: what the till does with a counter-sale ticket, without a window.
//
// A ticket (MOSTRAD + activity digit, lines in CONTENI under the letter M) has no party, no
// surcharge, no withholding and no instalments; it always moves stock (VALESTOCK true). Storing
// one is one group of writes under the ticket table's network lock (TGrabacionDocumento,
// documents/lineasdoc.h): the header's post (renumbered when another workstation took its number
// meanwhile), its lines under the stored number and their stock, then the commit. Deleting is one
// group too: the lines deleted with their stock put back, or kept as sales under the key "S"
// (ConservarVenta), then the header. A killed process, a full disk or a cancelled lock wait
// leaves the ticket whole or absent and the stock as the stored lines say.
//
// The totals are those of TCalculoTotales (documents/totales.h) with the ticket's options; the
// refusals come before any write. The change is computed on the amounts' decimal values.
#pragma once

#include "documents/totales.h"

#include "core/basico.h"
#include "core/comun.h"

#include <QDate>
#include <QString>

namespace db {
class Table;
}
class TEdTable;

// The options of a ticket's totals: VAT-inclusive prices, the header discount and the company's
// "Ajustar tiques".
TOpcionesTotales OpcionesTique(TMoneda moneda, double descuento, bool ivaIncluido,
                               bool ajustarTiques);

// Why a ticket cannot be stored ("" when it can): a line of a fourth VAT rate; pesetas on or
// after 01/01/2002; with `impedir3000` a total above 3.000,00 euros (converted from pesetas).
enum class TRechazoTique { Ninguno, CuartoIVA, Pesetas, Mas3000 };
TRechazoTique ComprobarTique(const TTotalesDocumento &totales, TMoneda moneda, const QDate &fecha,
                             bool impedir3000);
QString TextoRechazoTique(TRechazoTique rechazo, const TTotalesDocumento &totales);

// A ticket as the till stores it.
struct TTique {
    QString Numero; // the proposed NUMERO (series and number)
    QDate Fecha;
    TFilasTexto Filas;
    TMoneda Moneda = moEuros;
    double Descuento = 0;
    bool IVAIncluido = false;
    bool Exento = false;
    QString Agente, FormaPago;
};

// Stores the ticket on `cabecera` (open on the ticket table by NUMERO): a new one when
// `anterior` is empty, else the stored ticket `anterior` (its lines moved to the new number).
// The totals into the header (bases and rates), the header's post, the lines and their stock, in
// one group. Returns the number stored (another one when the proposed number was taken). Throws
// EQuantoria for a refused ticket (nothing written) and what the engine throws (all rolled back).
QString GuardarTique(TEdTable &cabecera, const TTique &tique, const QString &anterior,
                     bool impedir3000, bool ajustarTiques);

// Keeps the lines of ticket `numero` as sales without a document: each gets the key "S", its
// price net of the header discount and, with VAT-inclusive prices, of its VAT; the stock moved
// stays. Joins or makes the group of writes as the lines routines do.
void ConservarVenta(db::Table &lineas, const QString &numero, bool ivaIncluido, double descuento);

// Deletes ticket `numero` (one group under the network lock): with `conservar` its lines kept
// (ConservarVenta with the ticket's IVAINCL and DESCUENTO), otherwise deleted with their stock
// put back; then the header. `cabecera` is open on the ticket table by NUMERO. False when the
// ticket is not there.
bool BorrarTique(db::Table &cabecera, const QString &numero, bool conservar);

// The change for a tendered amount: tendered − total, to the currency's decimals; Cubre while it
// is not negative (equal amounts give 0).
struct TCambio {
    double Cambio = 0;
    bool Cubre = false;
};
TCambio CalcularCambio(TMoneda moneda, double total, double entregado);
