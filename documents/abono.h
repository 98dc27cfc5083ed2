// Unit Abonar without its window: the rectifying invoice (credit note) of an income invoice.
//
// A credit note is a new invoice, normally in a series of its own ("Serie rectificativa"), whose
// bases and withholding are the credited invoice's negated (rates copied, nothing pending) and
// whose lines repeat the invoice's lines with their quantities negated, so that their goods come
// back into stock (and into their size, colour or batch). Under "Sin cabeceras" off a comment line
// "=== Factura rectificativa de la factura nº N ===" goes first. Nothing but that line links the
// two; the credited invoice is left as it is, unless the user asked to leave it paid.
//
// An invoice is credited once: a credit note that opens with the separator naming it, or (without
// a separator) a header that is its credit note's (the same NOMBREF and CIF, FECHAOPERA its FECHA,
// its bases negated), credits it in full, and a second one is refused. Invoices that no header
// tells apart (the same party, date and bases) are credited as many times as there are of them.
//
// The whole credit note is one group of writes: header, lines, the stock they return and the
// settling of the credited invoice commit together or not at all, also when the process is killed.
// The network lock of the invoice table is held from reading the credited invoice until the
// commit, so the number it takes stays free. Stock goes through DM1 (core/dm1.h), which must
// exist. Window-free; GUI thread.
#pragma once

#include <QDate>
#include <QString>

// What is known of an invoice before it is credited.
struct TFacturaAbonable {
    enum Estado { Valida, NoExiste, SinContenido, YaAbonada };
    Estado Situacion = NoExiste;
    QString Numero; // NUMERO: series and number, ten characters
    bool Pendiente = false; // PENDIENTE is not 0: the user is asked whether to leave it paid
    QString Abono; // YaAbonada: NUMERO of the credit note that credits it
    // The message for NoExiste, SinContenido and YaAbonada; empty for Valida.
    QString Mensaje;
};

// "La factura nº N no existe." and "La factura nº N carece de contenido.".
QString TextoFacturaNoExiste(const QString &numero);
QString TextoFacturaSinContenido(const QString &numero);
// "La factura nº N ya ha sido abonada con la factura rectificativa nº A.\r\rNo puede abonarse dos
// veces.".
QString TextoFacturaYaAbonada(const QString &numero, const QString &abono);
// "Se ha creado la factura rectificativa nº A.", said once a credit note is written.
QString TextoAbonoCreado(const QString &abono);
// "La factura original (N) no está pagada.\r¿Desea dejarla como pagada?".
QString TextoDejarPagada(const QString &numero);
// The question when the rectifying series equals the invoice's.
QString TextoMismaSerie();

// The invoice of the series (padded or cut to three) and the typed number, read in the current
// activity's INGRESO without locking anything; YaAbonada when a credit note credits it already.
// Throws db::EngineError when the tables cannot be read.
TFacturaAbonable LeerFacturaAbonable(const QString &serie, const QString &numero);

struct TAbono {
    QString Numero; // NUMERO of the credited invoice
    QString SerieRectificativa; // the series of the credit note (padded or cut to three)
    QDate Fecha; // the credit note's date; invalid: today (Hoy)
    // Leave the credited invoice paid: PENDIENTE 0 and its instalments as marking it paid in its
    // editor leaves them ("Borrar plazos" on: every row deleted; off: the pending rows become
    // "A", those received stay).
    bool DejarPagada = false;
    // With the comment line that names the credited invoice (not "Sin cabeceras").
    bool Separador = true;
};

struct TResultadoAbono {
    TFacturaAbonable::Estado Situacion = TFacturaAbonable::NoExiste;
    QString Numero; // NUMERO of the credit note written; empty when none
    QString Mensaje; // why none was written, or a failure after the commit point
};

// Writes the credit note. The invoice found missing, without lines or already credited once the
// lock is held gives that Situacion and its message, writing nothing. Throws what the engine throws
// (db::EngineError RecordLocked when a wait was cancelled), ESerieAgotada when the series is used
// up, after the group rolled back: nothing of the credit note stays.
TResultadoAbono AbonarFactura(const TAbono &abono);
