// A company folder for form 390: the income, expense, capital-goods and ticket tables of activity
// 1, with helpers that write one record of each.
#pragma once

#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/estructuras.h"

#include <QDate>
#include <QString>

#include <array>

namespace pruebas390 {

// Up to three lines, each with its base and its two percentages; iva and re hold rates, not
// amounts. The braces zero the lines a test does not fill.
struct Documento {
    QDate fecha;
    std::array<double, 3> base{}, iva{}, re{};
    bool euro = true;
    int deducible = 0; // expenses
    bool facturado = false; // tickets
};

// Fills only the first line. The flags keep their defaults, so a test that needs another value
// changes the returned copy before writing it.
inline Documento D(const QDate &fecha, double base, double iva = 0, double re = 0)
{
    Documento d;
    d.fecha = fecha;
    d.base[0] = base;
    d.iva[0] = iva;
    d.re[0] = re;
    return d;
}

// Each table is opened at its first record and stays open until Cerrar, which a test calls before
// it lets the computation read the folder.
class Empresa390 {
public:
    // Creates the files in DirDatos, so the test root has to be in place first. The suffix 1 gives
    // the names the writers below open.
    Empresa390()
    {
        for (const db::TableLayout &l :
             {EstructuraINGRESO(), EstructuraGASTOS(), EstructuraMOSTRAD(), EstructuraBIENES()})
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
    }
    ~Empresa390() { Cerrar(); }

    void Ingreso(const Documento &d) { Escribir(Abierta(ingresos_, "INGRESO1"), d, 0); }
    void Gasto(const Documento &d) { Escribir(Abierta(gastos_, "GASTOS1"), d, 1); }
    void Tique(const Documento &d) { Escribir(Abierta(tiques_, "MOSTRAD1"), d, 2); }
    // Capital goods have a single base and rate, and their date goes to FCOMIENZO instead of
    // FECHA.
    void Bien(const QDate &fecha, double base, double iva, bool euro = true)
    {
        db::Table &t = Abierta(bienes_, "BIENES1");
        t.append();
        t.fieldByName(QStringLiteral("FCOMIENZO")).setAsDate(fecha);
        t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QStringLiteral("MAQUINA"));
        t.fieldByName(QStringLiteral("BASE")).setAsFloat(base);
        t.fieldByName(QStringLiteral("IVA")).setAsFloat(iva);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
        t.post();
    }
    // Harmless when repeated, because tables that are not open are skipped; the destructor relies
    // on that after an explicit call.
    void Cerrar()
    {
        for (db::Table *t : {&ingresos_, &gastos_, &tiques_, &bienes_})
            if (t->isOpen())
                t->close();
    }

private:
    static db::Table &Abierta(db::Table &t, const char *nombre)
    {
        if (!t.isOpen())
            t.open(DirDatos, QString::fromLatin1(nombre));
        return t;
    }
    // clase: 0 income, 1 expense, 2 ticket.
    static void Escribir(db::Table &t, const Documento &d, int clase)
    {
        t.append();
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(d.fecha);
        for (int i = 0; i < 3; ++i) {
            t.fieldByName(QStringLiteral("BASE%1").arg(i + 1)).setAsFloat(d.base[size_t(i)]);
            t.fieldByName(QStringLiteral("IVA%1").arg(i + 1)).setAsFloat(d.iva[size_t(i)]);
            // No surcharge is written for tickets, so a re given to Tique is dropped.
            if (clase != 2)
                t.fieldByName(QStringLiteral("RE%1").arg(i + 1)).setAsFloat(d.re[size_t(i)]);
        }
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(d.euro);
        if (clase == 1)
            t.fieldByName(QStringLiteral("DEDUCIBLE")).setAsFloat(d.deducible);
        if (clase == 2)
            t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(d.facturado);
        t.post();
    }

    db::Table ingresos_, gastos_, tiques_, bienes_;
};

} // namespace pruebas390
