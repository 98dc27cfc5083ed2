// Unit Listados: what the listings subsystem registers with the main menu and the browses.
#pragma once

// "ListDoc1" (and the document browses' "Listado..."), "ListFPago1", "LiqAge1", "LiqVen1", "EstCon1",
// "CliPro1" (and the customers' and suppliers' browses' "Listado..."), "TrzLot1", "CadLot1",
// "Tarifas1", "Existencias1", "Inventario1" (and the articles browse's "Listado..."), "EstArt1"
// (and the articles browse's "Estadística..."), "EstCli1", "Beneficio1" (and the invoices' and
// expenses' "Estadística..."), "BorBlo1", "AsgCom1", "AgeRut1", "StockACero1", "ModPre1".
void RegistrarListados();
