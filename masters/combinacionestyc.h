// Saved combinations of sizes and colours: named sets an article's sizes and colours are taken
// from, kept in the company's Empresa.ini, section "Combinaciones de tallas y colores", key = the
// name, value = "((sizes),(colours))" with the comma texts of the two lists.
//
// A combination is saved or deleted at once, on whichever workstation, unlike the rest of
// Empresa.ini which only the server writes. Each write reads the file afresh under its lock,
// changes only its own key and replaces the file by rename (text::IniFile::updateFile), and the
// server's writes of the company settings do the same: two workstations writing at once never lose
// each other's change. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace combinaciones {

inline const QString Seccion = QStringLiteral("Combinaciones de tallas y colores");

// The stored value of two lists: "((%s),(%s))".
QString Texto(const QStringList &tallas, const QStringList &colores);
// The lists of a stored value: the sizes between "((" and "),(", the colours between "),(" and
// the closing "))". False, with both lists empty, for a value without "),(".
bool Leer(const QString &valor, QStringList &tallas, QStringList &colores);

// The names of the company's combinations, in file order.
QStringList Nombres();
// The stored value of a combination; empty when there is none.
QString Valor(const QString &nombre);
// Writes (or overwrites) / deletes one combination in Empresa.ini at once. Throws EQuantoria with
// a Spanish message naming the file when it cannot be read or written; the file is then unchanged.
void Guardar(const QString &nombre, const QStringList &tallas, const QStringList &colores);
void Eliminar(const QString &nombre);

} // namespace combinaciones
