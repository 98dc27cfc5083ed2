// Tables read back by an independent reader, python3-dbfread (Debian's, seen by /usr/bin/python3):
// what the store wrote is checked as any other program would read it.
#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace dbfread {

// A table's field names and live records, in record order, as dbfread gives them: texts without
// trailing blanks, numbers, booleans, dates as "dd/mm/yyyy", null as a JSON null. The file name
// is found in any letter case, without extension; no file: no fields and no records.
struct Tabla {
    QStringList campos;
    QJsonArray filas;
};

inline Tabla LeerTabla(const QString &carpeta, const QString &tabla)
{
    Tabla leida;
    QString fichero;
    for (const QString &f : QDir(carpeta).entryList(QDir::Files))
        if (f.compare(tabla + QStringLiteral(".dbf"), Qt::CaseInsensitive) == 0)
            fichero = f;
    if (fichero.isEmpty())
        return leida;
    static const char *kGuion = R"(
import sys, json, datetime, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')
def valor(v):
    if isinstance(v, datetime.date):
        return v.strftime('%d/%m/%Y')
    return v
print(json.dumps({'campos': t.field_names,
                  'filas': [{k: valor(v) for k, v in r.items()} for r in t]}))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(kGuion), carpeta + u'/' + fichero});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QJsonValue &c : o.value(QStringLiteral("campos")).toArray())
        leida.campos << c.toString();
    leida.filas = o.value(QStringLiteral("filas")).toArray();
    return leida;
}

// The live records of a table that must exist.
inline QJsonArray Leer(const QString &carpeta, const QString &tabla)
{
    const Tabla leida = LeerTabla(carpeta, tabla);
    EXPECT_FALSE(leida.campos.isEmpty()) << tabla.toStdString() << " is missing";
    return leida.filas;
}

} // namespace dbfread
