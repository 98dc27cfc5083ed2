// The busy year of the settlements' tests made ready for the VAT books: every document numbered
// in one of two series, parties named, and the books computed apart by a script over
// python3-dbfread with exact decimals.
#pragma once

#include "core/estado.h"
#include "platform/db/table.h"
#include "tests/treasury/ano_concurrido.h"

#include <QDate>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace pruebas {

// Numbers every document of activity 1 in series "A" or "B" (alternately within each table) and
// gives the income invoices a party and the expenses their supplier's invoice number.
inline void NumerarLibros()
{
    for (const char *nombre : {"INGRESO1", "GASTOS1", "MOSTRAD1"}) {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QString::fromLatin1(nombre));
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n) {
            t.edit();
            const QString serie = n % 2 ? QStringLiteral("B  ") : QStringLiteral("A  ");
            t.fieldByName(QStringLiteral("NUMERO"))
                .setAsString(serie + QStringLiteral("%1").arg(n / 2 + 1, 7, 10, QLatin1Char('0')));
            if (t.fieldExists(QStringLiteral("CIF")))
                t.fieldByName(QStringLiteral("CIF"))
                    .setAsString(QStringLiteral("B%1").arg(10000000 + n % 37));
            if (QLatin1String(nombre) == QLatin1String("INGRESO1"))
                t.fieldByName(QStringLiteral("NOMBREF"))
                    .setAsString(QStringLiteral("Cliente %1").arg(n % 37));
            if (t.fieldExists(QStringLiteral("NUMFACTURA")))
                t.fieldByName(QStringLiteral("NUMFACTURA"))
                    .setAsString(QStringLiteral("P-%1").arg(n));
            t.post();
        }
        t.close();
    }
}

// The independent book: see the script for its arguments. Dates invalid are "-".
inline QJsonObject LibroIndependiente(int libro, const QString &serie, const QDate &desde,
                                      const QDate &hasta, const QDate &acumular, bool euros,
                                      int epigrafe = -1, bool empresaRE = false)
{
    auto f = [](const QDate &d) {
        return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("-");
    };
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/treasury/libros_independiente.py"),
             QDir::cleanPath(DirDatos), QString::number(libro), serie, f(desde), f(hasta),
             f(acumular), euros ? QStringLiteral("E") : QStringLiteral("P"),
             QString::number(epigrafe), empresaRE ? QStringLiteral("1") : QStringLiteral("0")});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace pruebas
