// Tables read back by an independent reader, python3-dbfread (Debian's, seen by /usr/bin/python3):
// what the store wrote is checked as any other program would read it.
#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace dbfread {

// The live records of the table (file name in any letter case, without extension) in record
// order, as dbfread gives them: texts without trailing blanks, numbers, booleans, dates as
// "dd/mm/yyyy", null as a JSON null.
inline QJsonArray Leer(const QString &carpeta, const QString &tabla)
{
    const QStringList todos = QDir(carpeta).entryList(QDir::Files);
    QString fichero;
    for (const QString &f : todos)
        if (f.compare(tabla + QStringLiteral(".dbf"), Qt::CaseInsensitive) == 0)
            fichero = f;
    EXPECT_FALSE(fichero.isEmpty()) << tabla.toStdString();
    static const char *kGuion = R"(
import sys, json, datetime, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')
def valor(v):
    if isinstance(v, datetime.date):
        return v.strftime('%d/%m/%Y')
    return v
print(json.dumps([{k: valor(v) for k, v in r.items()} for r in t]))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(kGuion), carpeta + u'/' + fichero});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

} // namespace dbfread
