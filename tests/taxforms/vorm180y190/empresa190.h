// A company folder for forms 190 and 180: the expense table of activity 1 and the supplier file,
// with helpers that write one expense or one supplier.
#pragma once

#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/core/raiz_prueba.h"

#include <QDate>
#include <QString>

#include <array>

namespace pruebas190 {

// Writes rows for the tests of both forms straight into the tables under DirDatos. The constructor
// creates the two tables, G fills a Gasto that has a single base, and Anadir turns a Gasto into
// one posted record. The expense table stays open from the first Anadir until Cerrar, whereas
// Proveedor opens the supplier table anew on each call. Proveedor is static but still needs an
// Empresa190 built before it, since the constructor is what creates its table.
struct Gasto {
    QDate fecha;
    QString nombre;
    QString cif;
    std::array<double, 3> base{};
    int epigrafe = 0;
    double retencion = 0; // %
    double retenido = 0;
    // false marks the amounts as pesetas: a base of 100000 is then declared as 601.01 euros.
    bool euro = true;
};

inline Gasto G(const QDate &fecha, const QString &nombre, int epigrafe, double base,
               double retenido = 0, double retencion = 0)
{
    Gasto g;
    g.fecha = fecha;
    g.nombre = nombre;
    g.epigrafe = epigrafe;
    g.base[0] = base;
    g.retenido = retenido;
    g.retencion = retencion;
    return g;
}

class Empresa190 {
public:
    Empresa190()
    {
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraGASTOS(), u'1'));
        db::createTable(DirDatos, EstructuraPROVEEDO());
    }

    void Anadir(const Gasto &g)
    {
        if (!gastos_.isOpen())
            gastos_.open(DirDatos, QStringLiteral("GASTOS1"));
        gastos_.append();
        gastos_.fieldByName(QStringLiteral("FECHA")).setAsDate(g.fecha);
        gastos_.fieldByName(QStringLiteral("NOMBREF")).setAsString(g.nombre);
        gastos_.fieldByName(QStringLiteral("CIF")).setAsString(g.cif);
        // The fields count from 1 and the array from 0: base[0] goes to BASE1 and base[2] to
        // BASE3.
        for (int i = 0; i < 3; ++i)
            gastos_.fieldByName(QStringLiteral("BASE%1").arg(i + 1)).setAsFloat(g.base[size_t(i)]);
        gastos_.fieldByName(QStringLiteral("EURO")).setAsBoolean(g.euro);
        gastos_.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(g.epigrafe);
        gastos_.fieldByName(QStringLiteral("RETENCION")).setAsFloat(g.retencion);
        gastos_.fieldByName(QStringLiteral("RETENIDO")).setAsFloat(g.retenido);
        gastos_.post();
    }
    // To be called before a test removes the files of the expense table, which Anadir leaves open.
    void Cerrar() { gastos_.close(); }
    static void Proveedor(const QString &codigo, const QString &nombre, const QString &ciudad)
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("PROVEEDO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(nombre);
        t.fieldByName(QStringLiteral("CIUDADF")).setAsString(ciudad);
        t.post();
    }

private:
    db::Table gastos_;
};

} // namespace pruebas190
