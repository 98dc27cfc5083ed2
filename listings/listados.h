// Unit Listados: what the listings subsystem registers with the main menu and the browses.
#pragma once

// "ListDoc1" (and the document browses' "Listado..."), "ListFPago1", "LiqAge1", "LiqVen1",
// "BorBlo1", "AsgCom1", "AgeRut1", "StockACero1", "ModPre1".
void RegistrarListados();
