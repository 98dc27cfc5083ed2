// Layouts of the data-root tables (companies, network locks, bank directory) and the small helpers
// with which every subsystem declares the layouts of the tables it owns.
//
// A layout is declared once, here or in its owning subsystem's estructuras.h; the installer writes
// the empty templates from these declarations and the engine creates tables from them. A
// per-activity table is declared once by its base name ("CONTENI") and instantiated with the
// activity digit through EstructuraDeActividad.
#pragma once

#include "platform/db/layout.h"

#include <QChar>

// Field and tag builders for the declarations. Widths are those of the dBASE field descriptor.
db::FieldDef CampoC(const char *nombre, int ancho); // character
db::FieldDef CampoN(const char *nombre, int ancho, int decimales = 0); // numeric
db::FieldDef CampoD(const char *nombre); // date, width 8
db::FieldDef CampoL(const char *nombre); // logical, width 1
// A tag of the production index; expression in the key-expression form of db::IndexDef.
db::IndexDef Etiqueta(const char *nombre, const char *expresion, bool unica = false,
                      bool descendente = false);

// The layout of a per-activity table for the activity digit '1'..'3': the base layout with the
// digit appended to its name ("CONTENI" and '2' give "CONTENI2"). Fields and tags are unchanged.
// REQUIRES: digito is '1', '2' or '3'.
db::TableLayout EstructuraDeActividad(const db::TableLayout &base, QChar digito);

// Width of the password fields (EMPRESA.CLAVE, AGENTE.CLAVE): room for a salted slow-hash text.
inline constexpr int AnchoClave = 100;

// EMPRESA.DBF: the companies, one row per company, key CODIGO (the company folder's name).
const db::TableLayout &EstructuraEMPRESA();

// RED.DBF: one row per company table ever locked; its record lock is the network lock of that
// table. Created by the program when missing, so it has no template.
const db::TableLayout &EstructuraRED();

// NRBE.DBF: the directory of Spanish bank codes with their BIC and name; shipped full.
const db::TableLayout &EstructuraNRBE();
