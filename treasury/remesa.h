// Bank remittance files: the selected receipts written as a file for the company's bank.
//
// Three published Spanish formats: SEPA direct debit (Cuaderno 19.14, core scheme, 600-character
// records), AEB Cuaderno 19 (domiciled receipts) and AEB Cuaderno 58 (advances on commercial
// credits), both with 162-character records. Every record ends with CR LF. SEPA files are ASCII;
// AEB files are in the DOS code page 850, as those formats expect.
//
// The writers take the remittance data and the selected receipts as plain values, and reach the
// customers and the income invoices through an OrigenRemesa, so the receipts window can feed them
// and tests can hand them fakes. Every receipt is checked before anything is written; the file is
// written under a temporary name and takes its final name only when complete, so a refused
// receipt leaves no file (and an older file of the same name untouched). Marking the instalments
// paid is the caller's job, and only after a writer returned true.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Formats of a remittance file, as numbered in the remittance dialog.
enum FormatoRemesa { RemesaSEPA1914 = 0, RemesaAEB19 = 1, RemesaAEB58 = 2 };

// The parameters confirmed in the remittance dialog.
struct DatosRemesa {
    int formato = RemesaSEPA1914;
    QString presentador; // presenter name, up to 40 characters
    QString ordenante; // ordering party (the creditor name in SEPA), up to 40
    QString nif; // the company's NIF: digits and capital letters, at most 9
    QString sufijo = QStringLiteral("000"); // three digits ("Sufijo en recibos")
    QString iban; // the collection account, spaced: "ESkk BBBB OOOO DDNN NNNN NNNN"
    QDate fecha; // collection date (SEPA) or presentation date (AEB)
    QString fichero; // full path of the file to write
    QString codigoProvincia; // AEB 58: province code (01..52) followed by "0000000"
    QString cpPoblacion; // AEB 58: the company's "CP y Población" text
    QString tidRecibos =
        QStringLiteral("0"); // "TID en recibos": "0" writes the SEPA debtor id type "0"
};

// One row of the selected receipts.
struct ReciboRemesa {
    QDate vencimiento; // due date
    QString nombre; // customer fiscal name (NOMBREF)
    QString concepto;
    QString importe; // amount as shown, e.g. "1.234,56 Euros"
    QString
        enlacePlazo; // invoice NUMERO blank-filled to 10 + PLAZOS record number; empty when typed by hand
    QString cif; // typed by hand: the tax id of the chosen customer (tells namesakes apart)
};

// What the writers read of a customer (CLIENTE).
struct ClienteRemesa {
    QString codigo; // CODIGO
    QString cif; // CIF
    QString ccc; // CCC: spaced IBAN
    QString bic; // BIC
};

// What the writers read of an income invoice (INGRESO + activity digit).
struct FacturaRemesa {
    QString numero; // NUMERO
    QDate fecha; // FECHA
    QString cif; // CIF
    QString ccc; // CCC: spaced IBAN
    QString bic; // BIC
    QString direccionF; // DIRECCIONF
    QString ciudadF; // CIUDADF ("CP y Población")
};

// Where the writers find customers and invoices; the receipts window supplies the tables.
class OrigenRemesa {
public:
    virtual ~OrigenRemesa() = default;
    // Every customer whose NOMBREF equals the name exactly, in index order.
    virtual QList<ClienteRemesa> clientesPorNombreFiscal(const QString &nombreFiscal) = 0;
    // The invoice of that NUMERO (10 characters), or nothing.
    virtual std::optional<FacturaRemesa> factura(const QString &numero) = 0;
};

// Writes the SEPA 19.14 file `datos.fichero` with one debit per receipt, in order. True when the
// whole file was written; false with the Spanish reason in `error` (nothing written) when the data,
// a receipt or the file system refuses. Refused before anything is written, among others: an
// empty list, an instalment listed twice, a collection account or a debtor IBAN whose check
// digits are wrong ("El cliente "X" tiene un IBAN erróneo.", "La factura N tiene un IBAN
// erróneo."), and a debtor BIC that is not 8 or 11 characters of the BIC form ("... tiene un BIC
// erróneo.").
bool EscribirFicheroSEPA(const DatosRemesa &datos, const QList<ReciboRemesa> &recibos,
                         OrigenRemesa &origen, QString &error);

// The same for AEB: Cuaderno 58 when `cuaderno58`, else Cuaderno 19. The debtor account is the
// CCC of a Spanish IBAN; the IBAN must be right, its CCC control digits among its checks. The BIC
// is not used.
bool EscribirFicheroAEB(bool cuaderno58, const DatosRemesa &datos,
                        const QList<ReciboRemesa> &recibos, OrigenRemesa &origen, QString &error);

// The files' bytes without writing them, with the same checks and refusals: what the writers
// above write. The remittance run of the receipts window (treasury/recibos.h) writes them itself,
// so that the file takes its name only once its instalments are marked.
bool ComponerFicheroSEPA(const DatosRemesa &datos, const QList<ReciboRemesa> &recibos,
                         OrigenRemesa &origen, QByteArray &contenido, QString &error);
bool ComponerFicheroAEB(bool cuaderno58, const DatosRemesa &datos,
                        const QList<ReciboRemesa> &recibos, OrigenRemesa &origen,
                        QByteArray &contenido, QString &error);

// The two check digits of the SEPA creditor identifier of a NIF (ISO 7064 MOD 97-10 over the
// NIF's digits and capital letters followed by "ES00"). The business code takes no part.
QString IdentificadorAcreedor(const QString &nif);

// The SEPA message identifier: "PRE" + the clock's time as yyyymmddhhnnsszzz + "00" + the NIF.
QString IdentificadorMensaje(const QString &nif);

// The ordering party's address parts for AEB 58: the province code (first two characters of
// `codigoProvincia`) and the town of `cpPoblacion` after its leading postcode. False, with the
// message in `error`, when the town is missing or the province code is not 01..52.
bool LocalidadOrdenante(const QString &codigoProvincia, const QString &cpPoblacion,
                        QString &provincia, QString &localidad, QString &error);

// Splits an invoice's CIUDADF into postcode and town for AEB 58: true when it begins with exactly
// five digits whose first two are a province 01..52, followed (after blanks) by a town.
bool DomicilioLibrado(const QString &ciudadF, QString &codigoPostal, QString &poblacion);
