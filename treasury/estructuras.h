// Layouts of the treasury tables of a company folder: the capital goods of an activity and the
// bank-account book.
#pragma once

#include "platform/db/layout.h"

// BIENES: capital goods of one activity (per-activity, base name), one row per good; tags
// FCOMIENZO, DESCRIPCIO and FACTURA (the source expense invoice, the first field).
const db::TableLayout &EstructuraBIENES();

// BANCOS: the layout of every bank-account table ("_" + account name) and of the staging table
// BANCOS.DBF from which new accounts are made; tag FECHA.
const db::TableLayout &EstructuraBANCOS();

// Makes the layouts above known by their tables' names: BIENES of each activity, BANCOS of every
// account (RegistrarEstructura, core/estructuras.h).
void RegistrarEstructurasTesoreria();
