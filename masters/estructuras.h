// Layouts of the master files of a company folder: articles, customers, suppliers, agents and
// sellers, and the stock break-down tables of articles by size and colour or by batch.
//
// Declared once here; the installer writes their empty templates into the data root and a
// company's missing master tables are copied from those templates.
#pragma once

#include "platform/db/layout.h"

// ARTICULO.DBF: articles, key CODIGO (14, upper case, never filled with zeros).
const db::TableLayout &EstructuraARTICULO();

// CLIENTE.DBF: customers, key CODIGO (6 digits, zero-filled); fiscal twins NOMBREF, DIRECCIONF,
// CIUDADF; documents find a customer through the tag NOMBREF.
const db::TableLayout &EstructuraCLIENTE();

// PROVEEDO.DBF: suppliers, laid out like customers up to the contact fields, then their own
// commercial data (expense heading, withholding, exemption, payment terms).
const db::TableLayout &EstructuraPROVEEDO();

// AGENTE.DBF: agents and counter sellers, key CODIGO (3 digits); documents store NOMBRE.
const db::TableLayout &EstructuraAGENTE();

// TALLASYC.DBF: stock per size-and-colour key CTC; present while sizes or colours are in use.
const db::TableLayout &EstructuraTALLASYC();

// TRAZABIL.DBF: stock per article and batch with its expiry; present while batches are in use.
const db::TableLayout &EstructuraTRAZABIL();

// Makes the layouts above known by their table names (RegistrarEstructura, core/estructuras.h).
void RegistrarEstructurasMaestros();
