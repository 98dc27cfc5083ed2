// Shared steps of the remittance writers: checks of the dialog data, the look-ups of each receipt
// and the fixed-width record builder. Used only by the writers.
#pragma once

#include "treasury/remesa.h"

#include <QByteArray>
#include <QString>

namespace remesainterno {

// A receipt with everything its records need.
struct ReciboPreparado {
    int indice = 0; // 0-based row of the grid
    const ReciboRemesa *recibo = nullptr;
    ClienteRemesa cliente;
    std::optional<FacturaRemesa> factura; // set for a receipt linked to an invoice
    qint64 centimos = 0;
    QString ccc; // debtor account as stored (spaced IBAN)
    QString bic;
};

// Checks what every format needs of the dialog data (the collection account with its check
// digits among them); `nif` gets the NIF's digits and capital letters.
bool ValidarDatos(const DatosRemesa &datos, QString &nif, QString &error);

// The look-ups of one receipt, in order: its amount (positive, at most `digitosImporte` digits of
// cents), its invoice when linked, its customer by fiscal name (the tax id tells namesakes apart),
// and the debtor account: the invoice's for a linked receipt, the customer's for a typed one.
bool PrepararRecibo(int indice, const ReciboRemesa &recibo, OrigenRemesa &origen,
                    int digitosImporte, ReciboPreparado &preparado, QString &error);

// Checks what every format needs of the list of receipts as a whole: at least one receipt, and
// no instalment twice (the same EnlacePlazo), which the bank would debit twice.
bool ValidarRecibos(const QList<ReciboRemesa> &recibos, QString &error);

// Who a message about a receipt's account names: "El cliente "X"" for a typed receipt, "La
// factura N" for a linked one (the account is the invoice's).
QString SujetoDelRecibo(const ReciboPreparado &preparado);

// "El cliente "X" carece de IBAN/BIC." for a typed receipt, "La factura N carece de IBAN/BIC." for a linked one.
QString MensajeSinCuenta(const ReciboPreparado &preparado);

// The same subjects followed by " tiene un IBAN erróneo." and " tiene un BIC erróneo.".
QString MensajeIBANErroneo(const ReciboPreparado &preparado);
QString MensajeBICErroneo(const ReciboPreparado &preparado);

// The amount in cents zero-filled to `ancho` digits; false when it needs more.
bool Importe(qint64 centimos, int ancho, QString &campo);

// Checks that a total fits `ancho` digits, with the message naming the total.
bool TotalCabe(qint64 total, int ancho, QString &error);

// Writes the file under a temporary name and gives it its name only when complete.
bool GuardarFichero(const QString &ruta, const QByteArray &contenido, QString &error);

// The two halves of GuardarFichero, for a caller that has more to do between them.
// EscribirTemporal writes the bytes whole (synced to the disk) to `temporal`, a new file beside
// `ruta`; false with the reason in `error`, leaving no file. DarNombre renames it to `ruta`,
// replacing a file there, and syncs the folder; false with the reason when it cannot.
bool EscribirTemporal(const QString &ruta, const QString &temporal, const QByteArray &contenido,
                      QString &error);
bool DarNombre(const QString &temporal, const QString &ruta, QString &error);
// A name for the temporary file of `ruta`, beside it and unused.
QString NombreTemporal(const QString &ruta);

// A fixed-width record built field by field; a field never overflows its width.
class Registro {
public:
    explicit Registro(int longitud) : longitud_(longitud) {}
    // Text cut or blank-filled to the width.
    Registro &texto(const QString &valor, int ancho);
    // Number zero-filled on the left; cut on the left when longer (callers check amounts first).
    Registro &numero(const QString &digitos, int ancho);
    Registro &blancos(int ancho);
    // The record, blank-filled to its length, with CR LF.
    QString terminar() const;

private:
    int longitud_;
    QString texto_;
};

} // namespace remesainterno
