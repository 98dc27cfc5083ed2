// A busy year of documents in the company folder of the test (activity 1), and its settlements
// computed apart from the program by a script over python3-dbfread with exact decimals.
#pragma once

#include "core/basico.h"
#include "core/estado.h"
#include "platform/db/table.h"

#include <QDate>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <random>

#include <gtest/gtest.h>

namespace pruebas {

// A year of documents drawn from a fixed seed: several rates (the 2012 change inside the third
// quarter), surcharges, exempt bases, pesetas, every deductible kind, invoiced and pending
// tickets, withholdings under every heading and capital goods.
inline void AnoConcurrido(int ano, unsigned semilla)
{
    // A given seed makes a run repeatable on one standard library, but the distribution may map
    // the numbers differently on another. Expected figures therefore come from Independiente,
    // which reads the tables written here, and not from constants.
    std::mt19937 azar(semilla);
    // Both ends are included. Each call advances the generator, so adding, removing or reordering
    // a draw changes every document after it.
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    const QDate enero(ano, 1, 1);
    const int dias = enero.daysInYear();
    // A document dated in September 2012 takes the earlier rates about one time in four. The short
    // circuit means that other dates use up no draw here.
    auto tipos = [&](const QDate &f) -> QList<double> {
        if (ano <= 2008)
            return {16, 7, 4, 0};
        // Invoices of July and August may still carry the old rates.
        if (f < QDate(2012, 9, 1) || (f < QDate(2012, 10, 1) && entre(0, 3) == 0))
            return {18, 8, 4, 0};
        return {21, 10, 4, 0};
    };
    // Exact comparison works because the rates are the same literals that tipos hands out. A rate
    // of 0, or one not listed, has no surcharge.
    auto recargo = [](double iva) {
        if (iva == 16 || iva == 18)
            return 4.0;
        if (iva == 7 || iva == 8)
            return 1.0;
        if (iva == 4)
            return 0.5;
        if (iva == 21)
            return 5.2;
        if (iva == 10)
            return 1.4;
        return 0.0;
    };
    // "Ana" and "ANA", and the two spellings of "Gestoría Pérez", differ only in case, the second
    // pair with accented letters too. The same name therefore reaches the tables in several forms.
    const QStringList nombres = {
        "Ana",    "ANA",       "Luis",   "Gestoría Pérez", "gestoría pérez",
        "Casero", "Papelería", "Perito", "Asesor",         "Arrendador"};
    for (const char *nombre : {"INGRESO1", "GASTOS1", "MOSTRAD1"}) {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QString::fromLatin1(nombre));
        t.open();
        const bool gasto = QLatin1String(nombre) == QLatin1String("GASTOS1");
        const bool tique = QLatin1String(nombre) == QLatin1String("MOSTRAD1");
        const int numero = gasto ? 900 : tique ? 600 : 1500;
        for (int n = 0; n < numero; ++n) {
            // The last offset is one less than the number of days, so a date never spills into the
            // next year.
            const QDate fecha = enero.addDays(entre(0, dias - 1));
            // About one document in twenty is in pesetas, whatever the year.
            const bool euro = entre(0, 19) != 0;
            const bool conRecargo = !tique && entre(0, 9) == 0;
            t.append();
            t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
            const QList<double> ts = tipos(fecha);
            // One to three of the numbered groups are filled; the fields of the others are left
            // untouched.
            const int grupos = entre(1, 3);
            for (int i = 0; i < grupos; ++i) {
                // Euros get cents, from 0.01 to 5,000.00, while pesetas are whole amounts, up to
                // 100,000.
                const double base = euro ? entre(1, 500000) / 100.0 : entre(1, 100000);
                const double iva = ts[entre(0, int(ts.size()) - 1)];
                t.fieldByName(QStringLiteral("BASE%1").arg(i + 1)).setAsFloat(base);
                t.fieldByName(QStringLiteral("IVA%1").arg(i + 1)).setAsFloat(iva);
                if (conRecargo)
                    t.fieldByName(QStringLiteral("RE%1").arg(i + 1)).setAsFloat(recargo(iva));
            }
            if (gasto) {
                t.fieldByName(QStringLiteral("DEDUCIBLE")).setAsInteger(entre(0, 2));
                const int epigrafe = entre(0, 9);
                t.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(epigrafe);
                // The withholding is 15 % of the first base alone, even when the document has
                // more. The base is read back before the record is posted, and the result is
                // rounded to the document's own currency; about a third have none.
                const double base1 = t.fieldByName(QStringLiteral("BASE1")).asFloat();
                t.fieldByName(QStringLiteral("RETENIDO"))
                    .setAsFloat(entre(0, 2) == 0
                                    ? 0
                                    : RedondearImporte(euro ? moEuros : moPesetas, base1 * 0.15));
                t.fieldByName(QStringLiteral("NOMBREF"))
                    .setAsString(nombres[entre(0, int(nombres.size()) - 1)]);
            }
            if (tique)
                t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(entre(0, 2) == 0);
            t.post();
        }
    }
    db::Table b;
    b.setDatabaseName(DirDatos);
    b.setTableName(QStringLiteral("BIENES1"));
    b.open();
    // Starts range from 30 days before the year to its last day, so some goods are already in use
    // on 1 January. About a quarter carry no VAT.
    for (int n = 0; n < 20; ++n) {
        b.append();
        b.fieldByName(QStringLiteral("FCOMIENZO")).setAsDate(enero.addDays(entre(-30, dias - 1)));
        b.fieldByName(QStringLiteral("BASE")).setAsFloat(entre(100, 5000000) / 100.0);
        b.fieldByName(QStringLiteral("IVA")).setAsFloat(entre(0, 3) == 0 ? 0 : 16);
        b.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        b.post();
    }
}

// The independent figures of the year: JSON by period (see the script), amounts in cents.
inline QJsonObject Independiente(int ano, const QString &anterior)
{
    // Tables must be posted before this call, because another process reads them from the folder.
    // The last argument is handed to the script as it stands.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/treasury/liquidacion_independiente.py"),
             QDir::cleanPath(DirDatos), QString::number(ano), anterior});
    // Allows two minutes. These checks do not end the test, so after a failed or late script the
    // caller still gets an object, empty if the output is not valid JSON.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace pruebas
