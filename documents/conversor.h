// Units ConversorAPD and ConversorVentas without their windows: the runs that turn documents into
// other documents. Delivery notes into income invoices, quotes into income invoices or delivery
// notes, orders to suppliers into expenses (ConvertirDocumentos), and the day's counter-sale
// tickets into one income invoice (FacturarTiques).
//
// A run holds the network lock of the destination header table from its start to its end, so that
// the numbers it takes (SiguienteCodigo on the destination series) stay free until stored. Each
// destination document is one group of writes: its header, lines and instalments, its sources'
// FACTURADO and the VALESTOCK its sources' lines hand over, and every stock move (through DM1, in
// article-code order). A source is marked only once its record is held, and it is tested for
// FACTURADO then: two workstations converting the same document convert it once. A missing source,
// a fourth VAT rate, an engine error, a cancelled wait or a process killed halfway leave that
// destination absent and its sources unmarked with their stock unmoved; destinations finished
// before stay. Sources of one destination are held in number order and articles in code order, so
// two runs sharing documents or articles never wait on each other for ever.
//
// Messages and printing never happen inside a group: they go through the callbacks after the
// group has ended.
//
// Tables: DirDatos, the current activity's headers, CONTENI and PLAZOS. Stock goes through DM1
// (core/dm1.h), which must exist. Window-free; GUI thread.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// ---- Pending lines of a destination ----

// One line waiting to be written into the destination document. Price in the destination's
// currency (converted, not rounded).
struct TLinMem {
    QString Codigo; // empty for a separator
    QString Concepto;
    // With sizes and colours: the line's CTC; with batches: code padded to 14, batch padded to 10
    // and expiry "dd/mm/yyyy"; otherwise empty.
    QString Clave;
    double Cantidad = 0;
    double Precio = 0;
    double Descuento = 0;
    double IVA = 0;
    bool Comentario = false;
};
using TLineasPendientes = QList<TLinMem>;

// Adds a line to the pending list. Without `resumir` at the end. With it a comment is dropped and
// the list is kept ordered by key (Clave while sizes, colours or batches are in use, else Codigo,
// ordinal): the line's quantity goes to the first entry of equal key whose concept is equal
// ignoring case and whose price, discount and rate are exactly equal, or the line is inserted after
// the entries of its key.
void AnadirLineaPendiente(TLineasPendientes &lista, const TLinMem &linea, bool resumir);

// ---- Listing the documents still to convert ----

struct TCriteriosConversion {
    QString Serie; // the three characters of the series
    QDate Desde, Hasta; // invalid: open end
    bool UnaParte = false; // only the party named in Parte (folded, first 50 characters)
    QString Parte;
    bool SoloPagados = false; // only documents whose PENDIENTE is 0
};

struct TDocumentoDisponible {
    QString Numero; // NUMERO, series included
    QString Fecha; // "dd/mm/yyyy"
    QString Nombre; // NOMBREF; empty for tickets
    QString Importe; // the total in the document's currency, FormatoNumero
};

// The documents of kind `tipo` (1 delivery notes, 2 quotes, 3 counter sales, 5 orders) of the
// series and date range not yet invoiced, in date order: for tickets the amount without
// withholding, otherwise the amount to pay. Throws db::EngineError when the table cannot be read.
QList<TDocumentoDisponible> DocumentosDisponibles(int tipo, const TCriteriosConversion &criterios);

// ---- Conversions ----

// A row of the selection: the source's number and the party name it was listed with.
struct TFilaConversion {
    QString Numero;
    QString Nombre;
};

struct TConversion {
    int TipoOrigen = 1; // 1 delivery notes, 2 quotes, 5 orders
    int TipoDestino = 0; // 0 invoices (from notes or quotes), 1 delivery notes (from quotes),
        // 4 expenses (from orders)
    QString Serie; // the series that numbers the destinations
    QDate Fecha; // the conversion date; invalid: today (Hoy)
    // A message for the user; called between groups only.
    std::function<void(const QString &texto)> Aviso;
    // Called with each destination's NUMERO once it is stored (printing); a failure it throws is
    // shown through Aviso's caller, never undoing the document.
    std::function<void(const QString &numero)> Imprimir;
};

struct TResultadoConversion {
    QStringList Destinos; // NUMERO of every document written, in order
    QStringList Convertidos; // NUMERO of every source marked
    QString UltimoOrigen; // the last source read (browse positioning)
    bool Interrumpida = false; // stopped at a missing source
};

// The texts of the Parts' messages.
QString TextoNoEncontrado(const QString &numero);
QString TextoYaFacturado(const QString &numero, bool tiques);

// The conversion of the selection rows, top to bottom: one destination per run of consecutive
// rows of equal party name (exact) whose VAT inclusion, exemption, header discount, surcharge and
// withholding equal those of the run's first source; a source that differs starts a new
// destination. A source already invoiced is skipped (Aviso); a missing one stops the run there
// (Aviso), the destination being built not written. A destination whose lines need a fourth VAT
// rate is not written (Aviso "Tres IVAS son el máximo por documento."); the run goes on. Throws
// what the engine throws (db::EngineError RecordLocked when a wait was cancelled) after rolling
// back the destination being written: documents finished before stay, and the result so far is
// lost to the caller only in that case.
TResultadoConversion ConvertirDocumentos(const TConversion &conversion,
                                         const QList<TFilaConversion> &filas);

// The tickets (NUMERO of MOSTRAD) gathered into one invoice of the series: one line "Ventas del
// día" per VAT rate with the tickets' bases (pesetas converted and rounded to euros), no
// instalments, no stock moved, FECHAOPERA the latest ticket date. An invoiced ticket is skipped, a
// ticket needing a fourth rate is left out whole (both with Aviso); a missing ticket stops the run
// and writes no invoice. Returns the invoice's NUMERO in Destinos (nothing when no ticket was
// marked). Throws as ConvertirDocumentos.
TResultadoConversion FacturarTiques(const QString &serie, const QStringList &numeros,
                                    const QDate &fecha,
                                    const std::function<void(const QString &)> &aviso,
                                    const std::function<void(const QString &)> &imprimir);

// After a run: the series announced for the source and destination kinds (EnviarSerie), every
// open view of the tables touched closed and reopened (ReabrirVistasTabla) and the open browse
// windows of the two kinds placed on the last document written and the last source read (through
// the hook the windows install). Never throws.
void AnunciarConversion(int tipoOrigen, int tipoDestino, const QString &serie,
                        const TResultadoConversion &resultado);

// Places the open browse of a document kind on a NUMERO; installed by the browse windows' unit.
using TPosicionarVentana = std::function<void(int tipo, const QString &numero)>;
TPosicionarVentana FijarPosicionarVentana(TPosicionarVentana posicionar);
