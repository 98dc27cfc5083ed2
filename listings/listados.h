// Unit Listados: what the listings subsystem registers with the main menu and the browses.
#pragma once

// "ListDoc1" (and the document browses' "Listado..."), "ListFPago1", "LiqAge1", "LiqVen1",
// "EstCli1", "Beneficio1" (and the invoices' and expenses' "Estadística...").
void RegistrarListados();
