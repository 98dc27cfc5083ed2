// A company folder with the document tables of activity 1 (INGRESO1, GASTOS1, MOSTRAD1,
// BIENES1) written directly, for the settlements' tests.
#pragma once

#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/estructuras.h"

#include <QDate>
#include <QString>

#include <array>

namespace pruebas {

// One document: date, three VAT groups (base, rate, surcharge rate) and the rest.
struct Documento {
    QDate fecha;
    // The three arrays go by the same index, and groups left unset are stored as zeros.
    std::array<double, 3> base{}, iva{}, re{};
    bool euro = true;
    int deducible = 0; // expenses
    bool facturado = false; // tickets
    double retenido = 0; // expenses and income invoices
    int epigrafe = 0; // expenses
    QString nombre; // expenses
};

// Creates the tables in the global DirDatos and appends to them there, so a data root must be set
// before one of these is constructed.
class Empresa {
public:
    Empresa()
    {
        // The activity digit must agree with the final 1 in the table names used by the methods
        // below.
        const QChar d = u'1';
        for (const db::TableLayout &l :
             {EstructuraINGRESO(), EstructuraGASTOS(), EstructuraMOSTRAD(), EstructuraBIENES()})
            db::createTable(DirDatos, EstructuraDeActividad(l, d));
    }

    void Ingreso(const Documento &d) { Escribir(QStringLiteral("INGRESO1"), d, true); }
    void Gasto(const Documento &d) { Escribir(QStringLiteral("GASTOS1"), d, true); }
    // Tickets are written without the surcharge fields, so any value in d.re is dropped.
    void Tique(const Documento &d) { Escribir(QStringLiteral("MOSTRAD1"), d, false); }
    // Doesn't go through Escribir, because a good has a single base and rate. The schedule text
    // stays empty unless linea is given.
    void Bien(const QDate &comienzo, double base, double iva, bool euro = true,
              const QString &linea = QString())
    {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QStringLiteral("BIENES1"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("FCOMIENZO")).setAsDate(comienzo);
        t.fieldByName(QStringLiteral("BASE")).setAsFloat(base);
        t.fieldByName(QStringLiteral("IVA")).setAsFloat(iva);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
        t.fieldByName(QStringLiteral("LINEA")).setAsString(linea);
        t.post();
    }

private:
    // One writer serves three tables. Fields that only some of them have are set only where they
    // exist, so a value meant for a missing field is dropped without an error.
    static void Escribir(const QString &tabla, const Documento &d, bool conRecargo)
    {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(tabla);
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(d.fecha);
        // Index 0 goes to BASE1, IVA1 and RE1.
        for (int i = 0; i < 3; ++i) {
            t.fieldByName(QStringLiteral("BASE%1").arg(i + 1)).setAsFloat(d.base[i]);
            t.fieldByName(QStringLiteral("IVA%1").arg(i + 1)).setAsFloat(d.iva[i]);
            if (conRecargo)
                t.fieldByName(QStringLiteral("RE%1").arg(i + 1)).setAsFloat(d.re[i]);
        }
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(d.euro);
        if (t.fieldExists(QStringLiteral("DEDUCIBLE")))
            t.fieldByName(QStringLiteral("DEDUCIBLE")).setAsInteger(d.deducible);
        // NOMBREF is not tested by itself: a table with EPIGRAFE is taken to have it too.
        if (t.fieldExists(QStringLiteral("EPIGRAFE"))) {
            t.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(d.epigrafe);
            t.fieldByName(QStringLiteral("NOMBREF")).setAsString(d.nombre);
        }
        if (t.fieldExists(QStringLiteral("RETENIDO")))
            t.fieldByName(QStringLiteral("RETENIDO")).setAsFloat(d.retenido);
        if (t.fieldExists(QStringLiteral("FACTURADO")))
            t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(d.facturado);
        t.post();
    }
};

// A document of one group.
inline Documento Doc(const QDate &fecha, double base, double iva, double re = 0)
{
    Documento d;
    d.fecha = fecha;
    d.base[0] = base;
    d.iva[0] = iva;
    d.re[0] = re;
    return d;
}

} // namespace pruebas
