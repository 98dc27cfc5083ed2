// Layout of the format-correspondence table of a company folder.
#pragma once

#include "platform/db/layout.h"

// CORRESPO.DBF: one row per printed format that has its own format for the e-mailed copy: NORMAL
// the printed format's file name, DORIZEV the e-mailed one's (no folders). No production index.
const db::TableLayout &EstructuraCORRESPO();

// Makes the layout above known by its table's name (RegistrarEstructura, core/estructuras.h).
void RegistrarEstructurasSalida();
