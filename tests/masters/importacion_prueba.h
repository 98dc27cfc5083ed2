// Helpers of the import tests: the master tables of a test company, their rows as text, and the
// assignments a user would make for a file's columns.
#pragma once

#include "core/ficheros.h"
#include "masters/importacion.h"

#include "platform/db/table.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace importacion {

inline void CrearTablas()
{
    for (const char *t : {"ARTICULO", "CLIENTE", "PROVEEDO"})
        CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
}

// The initial assignments of a kind with the given entries assigned ({entry, text}).
inline QStringList Asignaciones(int tipo, const QList<std::pair<int, QString>> &cambios)
{
    QStringList a;
    for (const TCampoDestino &c : CamposDestino(tipo))
        a.append(c.Inicial);
    for (const auto &[entrada, texto] : cambios)
        a[entrada] = texto;
    return a;
}

// A stored record: the table's file, key tag and values by field name.
inline void Registro(const QString &tabla, const QList<std::pair<const char *, QString>> &valores)
{
    db::Table t;
    t.open(DirDatos, tabla);
    t.append();
    for (const auto &[campo, valor] : valores)
        t.fieldByName(QString::fromLatin1(campo)).setAsString(valor);
    t.post();
}

// The rows of a table in the order of a tag, each the listed fields joined by "|".
inline QStringList Filas(const QString &tabla, const QString &etiqueta, const QStringList &campos)
{
    db::Table t;
    t.open(DirDatos, tabla, etiqueta, db::Table::Access::ReadOnly);
    QStringList filas;
    for (t.first(); !t.eof(); t.next()) {
        QStringList v;
        for (const QString &c : campos)
            v.append(t.fieldByName(c).asString());
        filas.append(v.join(u'|'));
    }
    return filas;
}

inline QStringList ProblemasIndices(const QString &tabla)
{
    db::Table t;
    t.open(DirDatos, tabla);
    return t.checkIndexes();
}

inline void Escribir(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace importacion
