// The customers window on a table of 20,000 customers: opening it until its grid has painted its
// first rows, and the search by name as the user types a name letter by letter (each keystroke a
// nearest-key search on the name tag and the grid following). Beside each, SQLite as a careful
// program would do the same: opening the database and reading the first screenful in code order,
// and one prepared "WHERE NOMBRE >= ? ORDER BY NOMBRE LIMIT 1" per keystroke, on an index of the
// names. Both only read, so durability plays no part. The run ends with the ratios
// (ours / SQLite).
//
//   bench_maestros [--registros N]     N customers (20,000 unless told; Google Benchmark flags
//                                      accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/empresa_bench.h"
#include "bench/comun/sqlite_bench.h"
#include "core/controleshint.h"
#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"
#include "masters/clientes.h"
#include "masters/estructuras.h"

#include "platform/db/catalog.h"
#include "platform/db/writegroup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

int Registros = 20000;

const char *const Palabras[] = {"Peña", "Álamo", "Muñoz", "Cigüeña", "Ruiz", "León", "Soto", "Gil"};

QString Nombre(int i)
{
    const int n = int((qint64(i) * 7919) % Registros);
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(Palabras[n % 8]), QString::fromUtf8(Palabras[(n / 8) % 8]))
        .arg(n);
}

QString Codigo(int i) { return QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')); }

// The names typed in the search, letter by letter.
const QStringList &Buscados()
{
    static const QStringList buscados = [] {
        QStringList b;
        for (int i = 0; i < 16; ++i)
            b << Nombre(i * 997 % Registros).toLower();
        return b;
    }();
    return buscados;
}

struct Datos {
    QTemporaryDir carpeta;
    QString sqlite;
};

Datos &datos()
{
    static Datos *d = [] {
        auto *d = new Datos;
        PrepararEmpresaDeBench(d->carpeta.path());
        db::createTable(DirDatos, EstructuraCLIENTE());
        {
            db::Table t;
            t.open(DirDatos, QStringLiteral("CLIENTE"));
            db::WriteGroup grupo = db::joinOrBeginGroup(t);
            for (int i = 0; i < Registros; ++i) {
                t.append();
                t.fieldByName(QStringLiteral("CODIGO")).setAsString(Codigo(i));
                t.fieldByName(QStringLiteral("NOMBRE")).setAsString(Nombre(i));
                t.fieldByName(QStringLiteral("NOMBREF")).setAsString(Nombre(i));
                t.fieldByName(QStringLiteral("CIUDAD"))
                    .setAsString(QStringLiteral("50001 Zaragoza"));
                t.post();
            }
            grupo.commit();
        }
        d->sqlite = d->carpeta.path() + QStringLiteral("/clientes.db");
        benchsql::Database s(d->sqlite, benchsql::Mode::WalFull);
        s.exec("CREATE TABLE cliente (codigo TEXT, nombre TEXT, nombref TEXT, ciudad TEXT);"
               "CREATE INDEX cliente_codigo ON cliente(codigo);"
               "CREATE INDEX cliente_nombre ON cliente(nombre COLLATE NOCASE);"
               "CREATE INDEX cliente_nombref ON cliente(nombref);");
        s.exec("BEGIN");
        benchsql::Statement ins(s, "INSERT INTO cliente VALUES (?1, ?2, ?3, ?4)");
        for (int i = 0; i < Registros; ++i)
            ins.bind(1, Codigo(i))
                .bind(2, Nombre(i))
                .bind(3, Nombre(i))
                .bind(4, QStringLiteral("50001 Zaragoza"))
                .run();
        s.exec("COMMIT");
        return d;
    }();
    return *d;
}

TVQN &Principal()
{
    static TVQN *vqn = [] {
        auto *v = new TVQN;
        v->setEnabled(true);
        v->show();
        return v;
    }();
    return *vqn;
}

void BM_AbrirClientes(benchmark::State &estado)
{
    datos();
    Principal();
    for (auto _ : estado) {
        auto *v = new TVClientes(&Principal());
        v->Mostrar();
        v->DBGrid1->repaint(); // the first screenful read and drawn
        benchmark::DoNotOptimize(v->Tabla.recNo());
        estado.PauseTiming();
        delete v;
        QCoreApplication::processEvents();
        estado.ResumeTiming();
    }
}
BENCHMARK(BM_AbrirClientes)->Unit(benchmark::kMillisecond);

void BM_AbrirClientes_SQLite(benchmark::State &estado)
{
    for (auto _ : estado) {
        benchsql::Database s(datos().sqlite);
        benchsql::Statement pagina(s, "SELECT codigo, nombre, nombref, ciudad FROM cliente "
                                      "ORDER BY codigo LIMIT 30");
        int filas = 0;
        while (pagina.step())
            filas += int(pagina.columnText(1).size() > 0);
        benchmark::DoNotOptimize(filas);
    }
}
BENCHMARK(BM_AbrirClientes_SQLite)->Unit(benchmark::kMillisecond);

void BM_BuscarTecleando(benchmark::State &estado)
{
    datos();
    auto *v = new TVClientes(&Principal());
    v->Mostrar();
    v->EntrarEdit(2);
    qint64 teclas = 0;
    for (auto _ : estado) {
        for (const QString &nombre : Buscados()) {
            for (int n = 1; n <= nombre.size(); ++n) {
                v->Edit2->setText(nombre.left(n));
                v->BuscarIncremental(2);
                v->DBGrid1->repaint();
                ++teclas;
            }
        }
    }
    estado.counters["teclas/s"] = benchmark::Counter(double(teclas), benchmark::Counter::kIsRate);
    delete v;
}
BENCHMARK(BM_BuscarTecleando)->Unit(benchmark::kMillisecond);

void BM_BuscarTecleando_SQLite(benchmark::State &estado)
{
    benchsql::Database s(datos().sqlite);
    benchsql::Statement buscar(s, "SELECT codigo, nombre, nombref, ciudad FROM cliente WHERE "
                                  "nombre >= ?1 COLLATE NOCASE ORDER BY nombre COLLATE NOCASE "
                                  "LIMIT 30");
    qint64 teclas = 0;
    for (auto _ : estado) {
        for (const QString &nombre : Buscados()) {
            for (int n = 1; n <= nombre.size(); ++n) {
                buscar.bind(1, nombre.left(n));
                int filas = 0;
                while (buscar.step())
                    ++filas;
                buscar.reset();
                benchmark::DoNotOptimize(filas);
                ++teclas;
            }
        }
    }
    estado.counters["teclas/s"] = benchmark::Counter(double(teclas), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuscarTecleando_SQLite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    Registros = benchreport::takeIntOption(argc, argv, "--registros", Registros);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("%d customers; both only read\n", Registros);
    datos(); // the tables are made before any timing
    benchreport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (ours / SQLite, below 1 is faster):\n");
    reporter.printRatio("Opening the window, first screenful", "BM_AbrirClientes",
                        "BM_AbrirClientes_SQLite", "(ours builds and draws the window too)");
    reporter.printRatio("Finding by name, per word typed", "BM_BuscarTecleando",
                        "BM_BuscarTecleando_SQLite", "(ours draws the grid at each key too)");
    benchmark::Shutdown();
    return 0;
}
