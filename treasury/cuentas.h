// Unit AbrirCta, without a window: the company's bank accounts and cash boxes as tables.
//
// Each account is a table of its own in the company folder, "_" + its name + ".DBF" with its
// production index ".MDX", in the layout of BANCOS (FECHA, CONCEPTO, signed IMPORTE, EURO; tag
// FECHA). The file keeps the name as typed ("_Caja.DBF"); every lookup ignores letter case, so
// "CAJA" and "Caja" are one account. Creating copies the BANCOS template under the new name
// (never renaming a shared staging table another workstation may be renaming too); deleting and
// renaming go through the engine, which holds the table for exclusive use, so an account open on
// another workstation is refused with "in use" (10243) and nothing changes.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Account names are at most this long.
inline constexpr int LongitudNombreCuenta = 100;

// The accounts of the company folder (DirDatos): every file "_*.DBF" in any letter case, each as
// its name between the leading "_" and the first ".", in name order ignoring case.
QStringList ListarCuentas();

// Whether the name edit takes the character: its search-folded form is a blank, a digit or a
// letter a to z (ñ, punctuation, "/" and "." are refused).
bool CaracterNombreCuenta(QChar c);
// Whether every character of the name is taken and the name is not blank; the rename answer
// passes through here, as typing does.
bool NombreCuentaValido(const QString &nombre);

// The table file name of an account, as the browse window opens it: "_" + name upper-cased +
// ".DBF" (the engine finds the file in any letter case).
QString FicheroCuenta(const QString &nombre);

// Creates the account: the BANCOS template copied as "_" + name + ".DBF" and ".MDX" with the name
// as typed, the index naming its table. Throws db::EngineError TableExists when an account of that
// name exists in any letter case (nothing changes), EQuantoria for a name that is not valid, and
// what CrearTablaSiFalta throws.
void CrearCuenta(const QString &nombre);

// Deletes the account's table and index. Throws db::EngineError FileInUse when it is open
// anywhere (nothing changes) and TableNotFound when there is none.
void BorrarCuenta(const QString &nombre);

// Renames the account, keeping the new name as typed. Throws EQuantoria for a new name that is
// not valid, db::EngineError TableExists when another account has that name in any letter case,
// FileInUse when the account is open anywhere; nothing changes then.
void RenombrarCuenta(const QString &anterior, const QString &nuevo);
