/*
 * Fills the activity 1 tables and a SQLite table with the same invoices and documents, so that
 * both sides can be queried over equal data. Income invoices already on disk are only copied
 * across; expenses, tickets and capital goods are drawn from one seeded generator and written to
 * both sides in the same pass. The order of the draws is therefore part of the result: moving or
 * adding one changes the rows after it.
 */
#include "bench/documentos/librosiva_bench.h"

#include "bench/comun/sqlite_bench.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "treasury/estructuras.h"

#include <QDate>

#include <random>

void CrecerLibrosIVA(benchsql::Database &sql, const TLibrosIVABench &opciones)
{
    // Both ends of entre are inclusive, so entre(0, 2) can index the three rates.
    std::mt19937 azar(opciones.semilla);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    for (const db::TableLayout &l : {EstructuraGASTOS(), EstructuraMOSTRAD(), EstructuraBIENES()})
        if (!db::tableExists(DirDatos, l.name + u'1'))
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
    // A plain CREATE TABLE, so docs must not exist yet; it also has to come before the INSERT is
    // prepared.
    sql.exec("CREATE TABLE docs (clase INTEGER, fecha TEXT, base REAL, iva REAL, "
             "deducible INTEGER, facturado INTEGER)");
    benchsql::Statement insertar(sql, "INSERT INTO docs VALUES (?, ?, ?, ?, ?, ?)");
    // One transaction for the whole load; otherwise SQLite would commit each row by itself.
    sql.exec("BEGIN");
    // The invoices the shop already has.
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"));
        for (t.first(); !t.eof(); t.next())
            insertar.bind(1, 0)
                .bind(2, t.fieldByName(QStringLiteral("FECHA")).asDate().toString(Qt::ISODate))
                .bind(3, t.fieldByName(QStringLiteral("BASE1")).asFloat())
                .bind(4, t.fieldByName(QStringLiteral("IVA1")).asFloat())
                .bind(5, 0)
                .bind(6, 0)
                .run();
    }
    const double tipos[] = {21, 10, 4};
    for (int clase : {1, 2, 3}) {
        const int porAno = clase == 1 ? 4000 : clase == 2 ? 10000 : opciones.bienesPorAno;
        // With no capital goods asked for, BIENES1 stays created but gets no rows. They come last,
        // so their number does not alter the other rows.
        if (porAno == 0)
            continue;
        db::Table t;
        t.open(DirDatos, clase == 1   ? QStringLiteral("GASTOS1")
                         : clase == 2 ? QStringLiteral("MOSTRAD1")
                                      : QStringLiteral("BIENES1"));
        // Five years inclusive: 2025 gives 2021 to 2025.
        for (int ano = opciones.anoFinal - 4; ano <= opciones.anoFinal; ++ano)
            for (int n = 0; n < porAno; ++n) {
                // At most 364 days after 1 January, so the date stays inside its year.
                const QDate fecha = QDate(ano, 1, 1).addDays(entre(0, 364));
                // Drawn in cents: 100 to 300000 becomes 1.00 to 3000.00.
                const double base = entre(100, 300000) / 100.0;
                const double iva = clase == 3 ? 21 : tipos[entre(0, 2)];
                const int deducible = clase == 1 ? entre(0, opciones.deducibleMaximo) : 0;
                // About one ticket in four; the && keeps other classes from using up a draw.
                const bool facturado = clase == 2 && entre(0, 3) == 0;
                t.append();
                t.fieldByName(clase == 3 ? QStringLiteral("FCOMIENZO") : QStringLiteral("FECHA"))
                    .setAsDate(fecha);
                t.fieldByName(clase == 3 ? QStringLiteral("BASE") : QStringLiteral("BASE1"))
                    .setAsFloat(base);
                t.fieldByName(clase == 3 ? QStringLiteral("IVA") : QStringLiteral("IVA1"))
                    .setAsFloat(iva);
                t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
                if (clase == 1)
                    t.fieldByName(QStringLiteral("DEDUCIBLE")).setAsInteger(deducible);
                else if (clase == 2)
                    t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(facturado);
                t.post();
                insertar.bind(1, clase)
                    .bind(2, fecha.toString(Qt::ISODate))
                    .bind(3, base)
                    .bind(4, iva)
                    .bind(5, deducible)
                    .bind(6, facturado ? 1 : 0)
                    .run();
            }
    }
    sql.exec("COMMIT");
    // Built after the load, which is cheaper than updating the index on each insert.
    sql.exec("CREATE INDEX docs_fecha ON docs (clase, fecha)");
}
