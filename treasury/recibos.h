// Unit ListRec, without a window: the collections desk's searches, payment marks and remittance
// runs over the current activity's instalments (PLAZOS) and income invoices (INGRESO).
//
// A receipt row (ReciboRemesa) stands for an instalment through its EnlacePlazo: the invoice
// NUMERO blank-filled to ten characters followed by the decimal record number of its PLAZOS row.
// A record number alone may point elsewhere once the document's instalments were rewritten or the
// table packed, so every write first checks that the record is still the one listed: REFERENCIA
// "F" + the number, the due date, the concept and the amount, not deleted.
//
// Payment marks: an instalment paid by a remittance or a printed receipt gets TIPO "X" and its
// invoice's PENDIENTE drops by its IMPORTE; the undo reverses exactly that. Each run is one group
// of writes (db::WriteGroup) on the company folder, taking its records with the suite's record
// wait (EditarConEspera) in one order, instalments by record number and then invoices by number,
// so two workstations never wait on each other for ever.
//
// A remittance run (CrearRemesa) writes the file and marks its instalments together: the file is
// written whole under a temporary name beside its final one, the marks are committed, and only
// then does the file take its name. A note in the workstation's folder (DirLocal) follows the run,
// so that a run cut between the commit and the rename is settled the next time the desk is shown
// (ResolverRemesaInterrumpida): the file is kept when its marks were committed, else removed.
//
// Everything runs on the GUI thread; the record waits may show their notice.
#pragma once

#include "treasury/remesa.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Table;
}

// The EnlacePlazo of an instalment: NUMERO blank-filled to ten + the record number.
QString EnlacePlazo(const QString &numero, quint32 registro);
// The invoice NUMERO (ten characters) and the record number of an EnlacePlazo; 0 for a receipt
// typed by hand (empty entry) or a damaged one.
QString NumeroDeEnlace(const QString &enlace);
quint32 RegistroDeEnlace(const QString &enlace);

// The amount of an instalment in euros: as stored when EURO is true, else the pesetas converted
// and rounded to cents.
double EnEuros(double importe, bool euro);

// The four texts of a row as the grids show them: due date dd/mm/yy, name, concept, amount
// formatted in euros.
QStringList TextosRecibo(const ReciboRemesa &recibo);

// What a search found.
struct ResultadoBusqueda {
    QList<ReciboRemesa> filas; // in the walk's order
    // "La factura nº N no se encuentra" for every instalment whose invoice is missing.
    QStringList facturasPerdidas;
    // Some instalment was left out for a missing IBAN or BIC.
    bool ignorados = false;
    // PLAZOS still lacks its FECHA tag (another workstation held it when the activity was made
    // ready): the search read the whole table.
    bool sinIndiceFecha = false;
};

// The pending instalments of income invoices ("F", empty TIPO) due on or before `limite`, in
// due-date order (record order among equal dates), read on PLAZOS' FECHA tag when the limit
// leaves out most of the table, else in record order. With `ignorarSinCuenta` an invoice without
// CCC or BIC gives no rows (ignorados). Without the FECHA tag the search still runs, and says so
// (sinIndiceFecha). Throws what the engine throws.
ResultadoBusqueda BuscarVencidos(const QDate &limite, bool ignorarSinCuenta);
// What the desk says when the search ran without the FECHA tag.
inline const QString TextoSinIndiceFecha = QStringLiteral(
    "La tabla de plazos aún no tiene su índice por fecha, que se añade al abrir la empresa "
    "cuando ningún otro puesto la está usando; la búsqueda ha tenido que leerla entera.\r"
    "Cuando los demás puestos cierren la empresa, vuelva a abrirla aquí.");

// The pending instalments of the invoices whose NOMBREF is exactly `nombreFiscal`, invoice by
// invoice in NOMBREF order. With `ignorarSinCuenta` an invoice without CCC or BIC gives no rows,
// and counts as ignored when it still owes something (PENDIENTE not 0).
ResultadoBusqueda BuscarDeCliente(const QString &nombreFiscal, bool ignorarSinCuenta);

// Marks the linked instalments of the rows paid, in one group: each must still be the one listed
// and pending, and its invoice must exist; each invoice's PENDIENTE drops by the sum of its marked
// instalments. Rows typed by hand are passed over. Throws EQuantoria naming the first instalment
// that is not as listed (nothing is written then), db::EngineError RecordLocked for a cancelled
// wait, and what the engine throws; on any throw nothing of the run is stored. Returns how many
// instalments were marked.
int MarcarPagados(const QList<ReciboRemesa> &recibos);

// The marks of printed receipts, in one group as MarcarPagados, but what cannot be marked is
// passed over instead of refusing the run: an instalment no longer pending (already paid) without
// a word, one changed or gone since the search, or whose invoice is gone, with its description in
// `omitidos`. Returns how many were marked; throws as MarcarPagados for locks and the engine.
int MarcarImpresos(const QList<ReciboRemesa> &recibos, QStringList &omitidos);

// The undo of the marks, in one group: every listed instalment that is still the one listed and
// "X" gets an empty TIPO and its invoice (when found) its PENDIENTE raised by the IMPORTE. Others
// and typed rows are passed over. Returns how many were reopened; throws as MarcarPagados.
int DeshacerPagados(const QList<ReciboRemesa> &recibos);

// The writers' look-ups over the company's CLIENTE (NOMBREF) and the activity's INGRESO (NUMERO),
// opened read-only for the run's life.
class OrigenRemesaTablas : public OrigenRemesa {
public:
    OrigenRemesaTablas();
    ~OrigenRemesaTablas() override;
    QList<ClienteRemesa> clientesPorNombreFiscal(const QString &nombreFiscal) override;
    std::optional<FacturaRemesa> factura(const QString &numero) override;

private:
    std::unique_ptr<db::Table> clientes_;
    std::unique_ptr<db::Table> facturas_;
    struct Campos;
    std::unique_ptr<Campos> campos_; // the fields read, looked up once
};

// Builds the remittance file of `datos.formato` for the rows (the writers' refusals, a SEPA
// collection date before today among them), writes it under a temporary name, marks the linked
// instalments paid in one group and then gives the file its name, replacing one there (the
// dialog asked). True when everything is done. False with the Spanish reason in `error` when
// anything refuses or fails: then no new file is there, an older one of that name is unchanged
// and nothing is marked (a failure past the group's commit point is the exception: the marks are
// stored and the file takes its name all the same).
bool CrearRemesa(const DatosRemesa &datos, const QList<ReciboRemesa> &recibos, OrigenRemesa &origen,
                 QString &error);

// Settles a remittance run of this workstation cut between its commit and its rename: keeps the
// file (gives it its name) when all its instalments are marked, else removes it. Returns the
// message for the user, empty when there was nothing to settle.
QString ResolverRemesaInterrumpida();

// Test seam: called at each stage of CrearRemesa (1 note written, 2 file written under its
// temporary name, 3 marks committed, 4 file renamed), so a test can end the process there.
using TEtapaRemesa = std::function<void(int etapa)>;
TEtapaRemesa FijarEtapaRemesa(TEtapaRemesa etapa);
