// A company folder for form 347: the expense and income tables of activity 1 and the supplier and
// customer files, with helpers that write one invoice or one master record.
#pragma once

#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/estructuras.h"

#include <QDate>
#include <QString>

#include <array>

namespace pruebas347 {

// One invoice as a test spells it. base, iva and re are parallel: the same index in the three
// arrays is one line of the invoice. The value-initialised arrays leave unused slots at zero, so
// Escribir can write all three groups without checks. epigrafe reaches only the expense table,
// direccion and ciudad only the income table.
struct Factura {
    QDate fecha;
    QString nombre;
    std::array<double, 3> base{}, iva{}, re{};
    bool euro = true;
    int epigrafe = 0; // expenses
    double retenido = 0;
    QString cif;
    QString direccion, ciudad; // income invoices
};

// Fills only the first of the three slots: F(fecha, "X", 100, 21) gives base {100, 0, 0} and iva
// {21, 0, 0}. Everything else keeps its default, so a test sets cif, retenido or the address on
// the returned copy.
inline Factura F(const QDate &fecha, const QString &nombre, double base, double iva = 0,
                 double re = 0)
{
    Factura f;
    f.fecha = fecha;
    f.nombre = nombre;
    f.base[0] = base;
    f.iva[0] = iva;
    f.re[0] = re;
    return f;
}

class Empresa347 {
public:
    // DirDatos must already point at the test's folder. The invoice tables are created here but
    // opened only by the first Gasto or Ingreso.
    Empresa347()
    {
        // Both layouts are made for activity '1'; Gasto and Ingreso open the tables by the literal
        // names GASTOS1 and INGRESO1, so the activity and those names must change together.
        for (const db::TableLayout &l : {EstructuraINGRESO(), EstructuraGASTOS()})
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
        db::createTable(DirDatos, EstructuraCLIENTE());
        db::createTable(DirDatos, EstructuraPROVEEDO());
    }

    void Gasto(const Factura &f) { Escribir(Abierta(gastos_, "GASTOS1"), f, true); }
    void Ingreso(const Factura &f) { Escribir(Abierta(ingresos_, "INGRESO1"), f, false); }
    // Lets the tables go (before a table is removed by a test).
    void Cerrar()
    {
        // Not final: Abierta asks isOpen on each write, so a later Gasto or Ingreso opens its
        // table again.
        gastos_.close();
        ingresos_.close();
    }
    void Proveedor(const QString &codigo, const QString &nombre, const QString &direccion,
                   const QString &ciudad)
    {
        Maestro(QStringLiteral("PROVEEDO"), codigo, nombre, direccion, ciudad);
    }
    void Cliente(const QString &codigo, const QString &nombre, const QString &direccion,
                 const QString &ciudad)
    {
        Maestro(QStringLiteral("CLIENTE"), codigo, nombre, direccion, ciudad);
    }

private:
    // Uses a table of its own for each record, so Cerrar has nothing to do with the master files.
    static void Maestro(const QString &tabla, const QString &codigo, const QString &nombre,
                        const QString &direccion, const QString &ciudad)
    {
        db::Table t;
        t.open(DirDatos, tabla);
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(nombre);
        t.fieldByName(QStringLiteral("DIRECCIONF")).setAsString(direccion);
        t.fieldByName(QStringLiteral("CIUDADF")).setAsString(ciudad);
        t.post();
    }
    static db::Table &Abierta(db::Table &t, const char *nombre)
    {
        if (!t.isOpen())
            t.open(DirDatos, QString::fromLatin1(nombre));
        return t;
    }
    static void Escribir(db::Table &t, const Factura &f, bool gasto)
    {
        t.append();
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(f.fecha);
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(f.nombre);
        t.fieldByName(QStringLiteral("CIF")).setAsString(f.cif);
        // Array index 0 goes to BASE1, IVA1 and RE1, index 2 to BASE3, IVA3 and RE3. Unused slots
        // are written as 0 rather than left unset.
        for (int i = 0; i < 3; ++i) {
            t.fieldByName(QStringLiteral("BASE%1").arg(i + 1)).setAsFloat(f.base[size_t(i)]);
            t.fieldByName(QStringLiteral("IVA%1").arg(i + 1)).setAsFloat(f.iva[size_t(i)]);
            t.fieldByName(QStringLiteral("RE%1").arg(i + 1)).setAsFloat(f.re[size_t(i)]);
        }
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(f.euro);
        t.fieldByName(QStringLiteral("RETENIDO")).setAsFloat(f.retenido);
        // The two tables differ in these fields, so the flag must match the table passed in t.
        if (gasto) {
            t.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(f.epigrafe);
        } else {
            t.fieldByName(QStringLiteral("DIRECCIONF")).setAsString(f.direccion);
            t.fieldByName(QStringLiteral("CIUDADF")).setAsString(f.ciudad);
        }
        t.post();
    }

    db::Table gastos_, ingresos_;
};

} // namespace pruebas347
