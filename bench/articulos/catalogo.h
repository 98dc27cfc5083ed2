// The catalogue of the articles benchmarks: `n` articles (50,000 unless told) with codes in a
// scattered order, descriptions of several words, forty families and prices with the decimals a
// shop writes, the same on every run.
#pragma once

#include "core/estado.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QString>

namespace catalogo {

inline const char *const Nombres[] = {"Tornillo", "Tuerca", "Arandela", "Bisagra",  "Cerrojo",
                                      "Manilla",  "Taco",   "Clavo",    "Escuadra", "Pletina",
                                      "Cadena",   "Muelle", "Grapa",    "Remache",  "Abrazadera"};
inline const char *const Materiales[] = {"acero", "latón", "inox", "zinc", "nylon", "cobre"};

// The article of a number.
inline QString Codigo(int i, int n)
{
    return QStringLiteral("A%1").arg((i * 7919) % n, 7, 10, QChar(u'0'));
}
inline QString Descripcion(int i)
{
    return QStringLiteral("%1 %2 %3x%4 ref %5")
        .arg(QString::fromUtf8(Nombres[i % 15]), QString::fromUtf8(Materiales[(i / 15) % 6]))
        .arg(3 + i % 12)
        .arg(10 + (i / 7) % 90)
        .arg(i);
}
inline QString Familia(int i) { return QStringLiteral("F%1").arg(i % 40); }
inline double Compra(int i) { return 1 + i % 500 / 7.0; }
inline double Venta1(int i) { return Compra(i) * 1.25; }
inline double Stock(int i) { return i % 37; }

// Writes the catalogue into ARTICULO of DirDatos (which must exist), in one group of writes.
inline void Llenar(int n)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    db::WriteGroup grupo = db::joinOrBeginGroup(t);
    for (int i = 0; i < n; ++i) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(Codigo(i, n));
        t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(Descripcion(i));
        t.fieldByName(QStringLiteral("FAMILIA")).setAsString(Familia(i));
        t.fieldByName(QStringLiteral("COMPRA")).setAsFloat(Compra(i));
        t.fieldByName(QStringLiteral("MARGEN1")).setAsFloat(25);
        t.fieldByName(QStringLiteral("VENTA1")).setAsFloat(Venta1(i));
        t.fieldByName(QStringLiteral("IVA")).setAsInteger(3);
        t.fieldByName(QStringLiteral("STOCK")).setAsFloat(Stock(i));
        t.post();
    }
    if (grupo.isActive())
        grupo.commit();
}

} // namespace catalogo
