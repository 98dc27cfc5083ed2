// Renumbering a year's expense invoices of one series in date order, window-free.
//
// Every expense of the year and series (GASTOS + DigitoActividad) gets, in the order of its FECHA
// tag, the numbers from the initial one on; its lines (CONTENI, RFALIN), its instalments (PLAZOS,
// REFERENCIA and the number in CONCEPTO) and the capital goods that name it as their source
// invoice (BIENES, FACTURA) follow. The four tables are opened exclusively for the whole run and
// every change is one group of writes: an overlap with another year's number, a too-short initial
// number, an error, a full disk or a killed process leave every row under its old number.
#pragma once

#include <QString>

enum class FinOrdenarGastos {
    Ordenado, // renumbered (also when every number stayed as it was)
    SinGastos, // no expense of the series in the year
    Solapamiento, // a needed number is held by an expense of another year
    Corto, // the initial number's digits run out before the last expense
    EnUso, // a table could not be opened exclusively
    Error, // the engine failed while reading or writing; nothing was changed
};

struct ResultadoOrdenarGastos {
    FinOrdenarGastos fin = FinOrdenarGastos::Error;
    int gastos = 0; // expenses renumbered
    QString mensaje; // what the user is told; empty when renumbered
};

// The year a user types: 0..80 are 2000..2080, 81..99 are 1981..1999, others as they are.
int AnoDeOrdenar(int valor);

// Renumbers the expenses of `ano` in `serie` (made three characters) from `inicial` (1 to 7
// digits) in DirDatos for the current activity. Never throws.
ResultadoOrdenarGastos OrdenarGastos(int ano, const QString &serie, const QString &inicial);

// Test hook: called with 1 once the tables are open and read, with 2 after the writes are made
// and before they are committed (a test kills the process there).
void FijarEtapaOrdenarGastos(void (*etapa)(int));
