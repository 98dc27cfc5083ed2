// The deletion of a range of documents on a busy shop's five years (bench/documentos/tienda.h):
// a month of income invoices (about 4,200, each with its lines, their stock put back, and its
// three instalment rows) deleted as "Borrar un rango de documentos" does, a hundred documents to
// a group of writes, with the engine's syncs on. Beside it SQLite doing the same writes as a
// careful program would, in transactions of the same size (WAL, synchronous=FULL: durable at each
// commit, as each group is): the year 2024's invoices, lines and instalments and the articles'
// stock copied into it, each transaction taking the range's next hundred documents, their lines
// read for the stock and deleted, their instalments and headers deleted, the stock put back in
// article-code order. Each iteration deletes the next month of 2024.
//
//   bench_borblo [--escala=F] [--carpeta=DIR]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/estado.h"
#include "documents/tiposdocumento.h"
#include "listings/borblo.h"

#include "platform/db/table.h"

#include <QCoreApplication>
#include <QMap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

TTamanoTienda gTamano;
QString gSqlite;
constexpr int kPorGrupo = TBorradoRango::DocumentosPorGrupo;

// The number part of the bounds of month m (0..11) of 2024, as the dialog takes them.
int PorAno() { return (gTamano.facturas + 4) / 5; }
QString Limite(int f) { return QStringLiteral("24%1").arg(f, 5, 10, QLatin1Char('0')); }
QString Desde(int mes) { return Limite(PorAno() * mes / 12 + 1); }
QString Hasta(int mes) { return Limite(PorAno() * (mes + 1) / 12); }

int gMesMotor = 0, gMesSQLite = 0;

void BM_BorrarMes(benchmark::State &state)
{
    for (auto _ : state) {
        TRangoDocumentos r;
        r.Tipo = tdIngresos;
        r.Serie = QStringLiteral("   ");
        r.Desde = Desde(gMesMotor);
        r.Hasta = Hasta(gMesMotor);
        ++gMesMotor;
        const int n = BorrarRango(r);
        state.counters["documents"] = n;
        if (n < PorAno() / 13)
            state.SkipWithError("the month had fewer invoices than expected");
    }
}

void BM_BorrarMes_SQLite(benchmark::State &state)
{
    benchsql::Database db(gSqlite, benchsql::Mode::WalFull);
    benchsql::Statement cabeceras(
        db, "SELECT numero FROM cabecera WHERE numero BETWEEN ? AND ? ORDER BY numero LIMIT ?");
    benchsql::Statement lineas(db, "SELECT codigo, cantidad FROM lineas WHERE rfalin >= ? AND"
                                   " rfalin < ? AND valestock = 1");
    benchsql::Statement borrarLineas(db, "DELETE FROM lineas WHERE rfalin >= ? AND rfalin < ?");
    benchsql::Statement borrarPlazos(db, "DELETE FROM plazos WHERE referencia = ?");
    benchsql::Statement borrarCabecera(db, "DELETE FROM cabecera WHERE numero = ?");
    benchsql::Statement stock(db, "UPDATE articulo SET stock = stock + ? WHERE codigo = ?");
    for (auto _ : state) {
        const QByteArray desde = ("   " + Desde(gMesSQLite)).toUtf8();
        const QByteArray hasta = ("   " + Hasta(gMesSQLite)).toUtf8();
        ++gMesSQLite;
        int total = 0;
        for (;;) {
            db.exec("BEGIN");
            QList<QByteArray> numeros;
            cabeceras.bind(1, desde).bind(2, hasta).bind(3, kPorGrupo);
            while (cabeceras.step())
                numeros.append(cabeceras.columnText(0).toByteArray());
            cabeceras.reset();
            if (numeros.isEmpty()) {
                db.exec("COMMIT");
                break;
            }
            QMap<QByteArray, double> movimientos; // by article code: its order
            for (const QByteArray &numero : numeros) {
                const QByteArray prefijo = ("F" + numero).leftJustified(11, ' ');
                const QByteArray fin = prefijo + '~';
                lineas.bind(1, prefijo).bind(2, fin);
                while (lineas.step())
                    movimientos[lineas.columnText(0).toByteArray()] += lineas.columnDouble(1);
                lineas.reset();
                borrarLineas.bind(1, prefijo).bind(2, fin).run();
                borrarPlazos.bind(1, ("F" + numero).left(11)).run();
                borrarCabecera.bind(1, numero).run();
            }
            for (auto it = movimientos.cbegin(); it != movimientos.cend(); ++it)
                stock.bind(1, it.value()).bind(2, it.key()).run();
            db.exec("COMMIT");
            total += int(numeros.size());
        }
        state.counters["documents"] = total;
    }
}

// The year 2024 of the shop's invoices and the articles' stock, copied into SQLite.
void CargarSQLite(const QString &ruta)
{
    benchsql::Database db(ruta, benchsql::Mode::WalFull);
    db.exec("CREATE TABLE cabecera (numero TEXT PRIMARY KEY, fecha TEXT, nombref TEXT,"
            " base1 REAL, pendiente REAL)");
    db.exec("CREATE TABLE lineas (rfalin TEXT PRIMARY KEY, fecha TEXT, codigo TEXT,"
            " concepto TEXT, cantidad REAL, precio REAL, valestock INTEGER)");
    db.exec("CREATE TABLE plazos (id INTEGER PRIMARY KEY, referencia TEXT, tipo TEXT,"
            " fecha TEXT, concepto TEXT, importe REAL)");
    db.exec("CREATE INDEX plazos_referencia ON plazos (referencia)");
    db.exec("CREATE TABLE articulo (codigo TEXT PRIMARY KEY, stock REAL)");
    db.exec("BEGIN");
    auto texto = [](const db::Table &t, const char *campo) {
        return t.fieldByName(QString::fromLatin1(campo)).asString();
    };
    auto numero = [](const db::Table &t, const char *campo) {
        return t.fieldByName(QString::fromLatin1(campo)).asFloat();
    };
    {
        benchsql::Statement i(db, "INSERT INTO articulo VALUES (?, ?)");
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO"), {}, db::Table::Access::ReadOnly);
        for (t.first(); !t.eof(); t.next())
            i.bind(1, texto(t, "CODIGO").trimmed()).bind(2, numero(t, "STOCK")).run();
    }
    {
        benchsql::Statement i(db, "INSERT INTO cabecera VALUES (?, ?, ?, ?, ?)");
        db::Table t;
        t.open(DirDatos, TablaCabecera(tdIngresos), QStringLiteral("NUMERO"),
               db::Table::Access::ReadOnly);
        for (t.findNearest({QStringLiteral("   24")});
             !t.eof() && texto(t, "NUMERO").startsWith(QLatin1String("   24")); t.next())
            i.bind(1, texto(t, "NUMERO"))
                .bind(2, texto(t, "FECHA"))
                .bind(3, texto(t, "NOMBREF"))
                .bind(4, numero(t, "BASE1"))
                .bind(5, numero(t, "PENDIENTE"))
                .run();
    }
    {
        benchsql::Statement i(db, "INSERT INTO lineas VALUES (?, ?, ?, ?, ?, ?, ?)");
        db::Table t;
        t.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"), db::Table::Access::ReadOnly);
        const db::Field &vale = t.fieldByName(QStringLiteral("VALESTOCK"));
        for (t.findNearest({QStringLiteral("F   24")});
             !t.eof() && texto(t, "RFALIN").startsWith(QLatin1String("F   24")); t.next())
            i.bind(1, texto(t, "RFALIN"))
                .bind(2, texto(t, "FECHA"))
                .bind(3, texto(t, "CODIGO").trimmed())
                .bind(4, texto(t, "CONCEPTO"))
                .bind(5, numero(t, "CANTIDAD"))
                .bind(6, numero(t, "PRECIO"))
                .bind(7, int(vale.asBoolean()))
                .run();
    }
    {
        benchsql::Statement i(
            db,
            "INSERT INTO plazos (referencia, tipo, fecha, concepto, importe) VALUES (?,?,?,?,?)");
        db::Table t;
        t.open(DirDatos, TablaPlazos(), QStringLiteral("REFERENCIA"), db::Table::Access::ReadOnly);
        for (t.findNearest({QStringLiteral("F   24")});
             !t.eof() && texto(t, "REFERENCIA").startsWith(QLatin1String("F   24")); t.next())
            i.bind(1, texto(t, "REFERENCIA").trimmed())
                .bind(2, texto(t, "TIPO"))
                .bind(3, texto(t, "FECHA"))
                .bind(4, texto(t, "CONCEPTO"))
                .bind(5, numero(t, "IMPORTE"))
                .run();
    }
    db.exec("COMMIT");
}

BENCHMARK(BM_BorrarMes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BorrarMes_SQLite)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchDeTienda bench(argc, argv);
    gTamano = bench.tamano();
    gSqlite = bench.temporal() + QStringLiteral("/borblo.sqlite");
    CargarSQLite(gSqlite);
    bench.run([](const benchreport::RatioReporter &informe) {
        informe.printRatio("A month of invoices deleted, 100 documents a group (engine / SQLite)",
                           "BM_BorrarMes", "BM_BorrarMes_SQLite",
                           "stock put back in article-code order, syncs on both sides");
    });
    return 0;
}
