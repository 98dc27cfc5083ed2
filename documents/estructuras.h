// Layouts of the document tables of an activity: the six header tables, the shared lines table
// CONTENI and the shared instalments table PLAZOS.
//
// Each is declared once by its base name; the company holds one table per activity whose name
// ends in the activity digit (EstructuraDeActividad in core/estructuras.h gives that layout).
#pragma once

#include "platform/db/layout.h"

// Header tables, key NUMERO (series of three and number of seven), tags NUMERO and FECHA, and
// NOMBREF on those with a party (all but MOSTRAD).
const db::TableLayout &EstructuraINGRESO(); // income invoices
const db::TableLayout &EstructuraALBARAN(); // delivery notes
const db::TableLayout &EstructuraPRESUPU(); // quotes
const db::TableLayout &EstructuraMOSTRAD(); // counter-sale tickets
const db::TableLayout &EstructuraGASTOS(); // expense invoices
const db::TableLayout &EstructuraPEDIDOS(); // orders to suppliers

// The header table of a document kind: 0 INGRESO, 1 ALBARAN, 2 PRESUPU, 3 MOSTRAD, 4 GASTOS,
// 5 PEDIDOS. REQUIRES: 0 <= tipoDocumento <= 5.
const db::TableLayout &EstructuraCabecera(int tipoDocumento);

// CONTENI: the lines of every kind, key RFALIN (letter, NUMERO, four-digit line number). The
// template carries neither CTC nor LOTE and CADUCIDAD: they are added to a company's lines tables
// while sizes and colours or batches are in use.
const db::TableLayout &EstructuraCONTENI();

// PLAZOS: the instalments of every kind, key REFERENCIA (letter and NUMERO), duplicates kept in
// the order written.
const db::TableLayout &EstructuraPLAZOS();

// Makes the layouts above known by the names of their tables of each activity (RegistrarEstructura,
// core/estructuras.h).
void RegistrarEstructurasDocumentos();
