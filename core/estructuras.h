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
#include <QString>

#include <optional>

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

// ---- The declared layouts by table file ----
// The owners of the company tables make their layouts known here once at start-up (masters,
// documents, treasury and output each with its RegistrarEstructuras... function), so that what
// looks after any table (the index repair, core/reparacion.h) finds the tags it is declared with
// from the table's file name alone. The data-root tables of this file are known without it.

// How a declared layout names the tables made from it.
enum class TNombreTabla {
    Propio, // its own name ("CLIENTE.DBF")
    DeActividad, // its name and the activity digit ("CONTENI2.DBF")
    DeCuenta, // "_" and a bank account's name ("_Caja.DBF")
};

// Makes the layout known under its name (replacing one known before). GUI thread, at start-up.
void RegistrarEstructura(const db::TableLayout &estructura,
                         TNombreTabla nombre = TNombreTabla::Propio);

// The layout declared for the table file (any letter case, with or without a folder and ".DBF"),
// named as that table; nullopt when nothing declares it.
std::optional<db::TableLayout> EstructuraDeclarada(const QString &fichero);

// For tests: every layout registered forgotten (the data-root tables stay known).
void OlvidarEstructuras();
