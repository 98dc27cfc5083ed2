// Instalments paid or pending: the rows of the listing and the totals carried from before its
// period, window-free.
//
// PLAZOS + DigitoActividad is read on its FECHA tag; each row is joined with its document header
// (income invoices F, expense invoices G, delivery notes A) by NUMERO. A row of TIPO "1" is the
// document's own, carrying minus the document's total; "X" and "A" are paid, blank pending.
// Amounts are kept exact in the listing currency's smallest unit.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QList>
#include <QString>

struct TPeticionPlazos {
    bool pagados = true; // false: pending
    int tipo = 0; // 0 income invoices, 1 expense invoices, 2 delivery notes not invoiced
    QString numero; // one document: its NUMERO (series and number); empty: all
    QString parte; // one party: the fiscal name as typed; empty: all
    QDate desde, hasta; // invalid: open
    TMoneda moneda = moEuros;
    bool omitirPagados = true; // leave out documents with nothing pending (always for pending)
};

struct TFilaListPlazos {
    QDate fecha;
    QString factura; // NumeroConSerie of the document
    QString cliente; // the header's NOMBREF; empty when the header is missing
    QString concepto;
    bool documento = false; // the "1" row: amount under "Importe"; else under "Pagado"/"Pendiente"
    qint64 importe = 0; // smallest unit of the listing's currency
};

struct TPlazosListado {
    qint64 anteriorImporte = 0, anteriorPlazos = 0; // before the period
    QList<TFilaListPlazos> filas; // the period's, in date order
};

// The letter of REFERENCIA of a kind: F, G, A.
QChar LetraPlazos(int tipo);

// The rows and the carried totals. Throws db::EngineError when the tables cannot be read.
TPlazosListado LeerPlazos(const TPeticionPlazos &peticion);
