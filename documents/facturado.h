// Unit Facturado: "Conmutar facturado" of a delivery note, a quote or an order to a supplier,
// without a window.
//
// A delivery note marked invoiced no longer holds its articles out of stock (the invoice made from
// it does), so switching its mark also switches the stock its lines move. An order holds its
// articles in stock only while it is received and not invoiced (then the expense made from it
// carries them), so its lines follow RECIBIDO and the new mark together. Mark and stock are one
// group of writes: the document is taken with the record wait of the suite (EditarConEspera) and
// its marks read as the workstation that last stored it left them, its lines' stock moved in
// article-code order (CambiarValeStock), and nothing lands unless all of it does. A failed write,
// a cancelled wait or a process killed halfway leaves FACTURADO, VALESTOCK and every stock figure
// as they were. Quotes move no stock: only their mark switches.
#pragma once

#include <QString>

namespace db {
class Table;
} // namespace db

// Switches FACTURADO of the header table's current record (kind 1 delivery notes, 2 quotes or 5
// orders) and sets VALESTOCK of its lines: for a delivery note to the opposite of the new mark,
// for an order to RECIBIDO and not the new mark (both as held by the switch), through
// `lineas` (a cursor of the caller's, pointed at the activity's CONTENI and closed again). Joins
// the group of writes this process holds on the folder, or makes its own and commits it. An empty
// view is left alone. Throws db::EngineError RecordLocked when the user cancelled the wait for a
// note another workstation holds, and what the engine and the stock moves throw; then nothing of
// the switch is written and the header's cursor shows the stored record again.
void ConmutarFacturado(db::Table &cabecera, int tipo, db::Table &lineas);
