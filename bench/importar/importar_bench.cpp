// The import of 100,000 customers into an empty table, the same file again over them (replace
// mode: every record found and rewritten), and 100,000 articles into an empty table, each as one
// run of TImportador with the engine's syncs on. Beside each, SQLite doing the same work as a
// careful program would: the same file split and converted by the same functions, one
// transaction, prepared statements, the same indexes, WAL with synchronous=FULL (durable at the
// commit, as the import's group of writes is). Each run reports its peak memory (peak_MB, the
// process's resident peak during the run). The run ends with the ratios (ours / SQLite).
//
// With QUANTORIA_DB_NOSYNC set the engine never syncs, and SQLite then runs with synchronous=OFF,
// so the two still compare at equal durability (none). The full customers table of the replace
// run is built untimed by a copy of this program with the engine's syncs skipped (--fixture).
//
//   bench_importar [--registros N]     the comparisons on N lines (100,000 unless told; Google
//                                      Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "core/estado.h"
#include "masters/estructuras.h"
#include "masters/importador.h"

#include "platform/db/catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Registros = 100000;

bool SinSyncs() { return qEnvironmentVariableIsSet("QUANTORIA_DB_NOSYNC"); }

benchsql::Mode ModoSQLite() { return SinSyncs() ? benchsql::Mode::Off : benchsql::Mode::WalFull; }

const char *const Palabras[] = {"Peña", "Álamo", "Muñoz", "Cigüeña", "Ruiz", "León", "Soto", "Gil"};

QString Palabra(int i) { return QString::fromUtf8(Palabras[i % 8]); }

// Customers: name, address, town, tax id, telephone, e-mail; a UTF-8 file as a spreadsheet
// writes it.
QString FicheroClientes()
{
    QString t;
    for (int i = 0; i < Registros; ++i)
        t += QStringLiteral("%1 %2 %3 SL;\"C/ %4, %5\";%6 %7;B%8;9%9;c%5@correo.es\r\n")
                 .arg(Palabra(i), Palabra(i / 8), QString::number(i))
                 .arg(Palabra(i / 64))
                 .arg(i % 300)
                 .arg(28000 + i % 900)
                 .arg(Palabra(i / 3))
                 .arg(i, 8, 10, QLatin1Char('0'))
                 .arg(i, 8, 10, QLatin1Char('0'));
    return t;
}

// Articles: code, description, family, purchase price, sale price, VAT rate.
QString FicheroArticulos()
{
    QString t;
    static const char *const Tipos[] = {"21", "10", "4", "0"};
    for (int i = 0; i < Registros; ++i)
        t += QStringLiteral("A%1;%2 %3 de %4 mm;F%5;%6.%7;%8,%9;%10\n")
                 .arg(i, 8, 10, QLatin1Char('0'))
                 .arg(Palabra(i), Palabra(i / 8))
                 .arg(i % 97)
                 .arg(i % 40)
                 .arg(i % 1000)
                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                 .arg(i % 2000)
                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                 .arg(QString::fromLatin1(Tipos[i % 4]));
    return t;
}

QStringList Asignaciones(int tipo, const QList<std::pair<int, QString>> &cambios)
{
    QStringList a;
    for (const TCampoDestino &c : CamposDestino(tipo))
        a.append(c.Inicial);
    for (const auto &[entrada, texto] : cambios)
        a[entrada] = texto;
    return a;
}

QStringList AsignacionesClientes()
{
    return Asignaciones(tiClientes, {{0, QStringLiteral("=0")},
                                     {1, QStringLiteral("=1")},
                                     {2, QStringLiteral("=2")},
                                     {6, QStringLiteral("=3")},
                                     {12, QStringLiteral("=4")},
                                     {15, QStringLiteral("=5")}});
}

QStringList AsignacionesArticulos()
{
    return Asignaciones(tiArticulos, {{0, QStringLiteral("=0")},
                                      {1, QStringLiteral("=1")},
                                      {2, QStringLiteral("=2")},
                                      {5, QStringLiteral("=3")},
                                      {7, QStringLiteral("=4")},
                                      {16, QStringLiteral("=5")}});
}

struct Datos {
    QTemporaryDir dir;
    QString clientes = FicheroClientes();
    QString articulos = FicheroArticulos();
    QString llenos; // a company folder whose CLIENTE holds the 100,000 customers
    Datos()
    {
        DirRed = dir.path() + u'/';
        llenos = dir.path() + QStringLiteral("/llenos/");
        QProcess fijo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUANTORIA_DB_NOSYNC"), QStringLiteral("1"));
        fijo.setProcessEnvironment(env);
        fijo.setProcessChannelMode(QProcess::ForwardedChannels);
        fijo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--fixture"), llenos, QStringLiteral("--registros"),
                    QString::number(Registros)});
        if (!fijo.waitForFinished(-1) || fijo.exitStatus() != QProcess::NormalExit ||
            fijo.exitCode() != 0) {
            std::fprintf(stderr, "the fixture could not be built\n");
            std::abort();
        }
    }
};

// The full customers table, imported into an empty one (the engine's syncs skipped).
int ConstruirLlenos(const QString &carpeta)
{
    QDir().mkpath(carpeta);
    DirRed = carpeta;
    DirDatos = carpeta;
    db::createTable(carpeta, EstructuraCLIENTE());
    const TResultadoImportacion r =
        TImportador(tiClientes, FicheroClientes(), u';', AsignacionesClientes(), true).Importar();
    return r.Importados == Registros ? 0 : 1;
}

Datos &datos()
{
    static Datos d;
    return d;
}

// A company folder of its own for one run: empty tables, or a copy of the full customers.
QString Carpeta(QTemporaryDir &dir, bool conClientes)
{
    const QString carpeta = dir.path() + u'/';
    if (conClientes) {
        for (const char *f : {"CLIENTE.DBF", "CLIENTE.MDX"})
            QFile::copy(datos().llenos + QString::fromLatin1(f), carpeta + QString::fromLatin1(f));
    } else {
        db::createTable(carpeta, EstructuraCLIENTE());
    }
    db::createTable(carpeta, EstructuraARTICULO());
    return carpeta;
}

void Importar(benchmark::State &state, int tipo, bool conClientes)
{
    const QString &texto = tipo == tiClientes ? datos().clientes : datos().articulos;
    const QStringList asignaciones =
        tipo == tiClientes ? AsignacionesClientes() : AsignacionesArticulos();
    long pico = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(datos().dir.path() + QStringLiteral("/run-XXXXXX"));
        DirDatos = Carpeta(dir, conClientes);
        benchreport::resetPeak();
        state.ResumeTiming();
        const TResultadoImportacion r =
            TImportador(tipo, texto, u';', asignaciones, true).Importar();
        state.PauseTiming();
        pico = std::max(pico, benchreport::peakKb());
        if (r.Importados != Registros || r.ErroresTotales != 0) {
            std::fprintf(stderr, "import: %d imported, %d bad lines\n", r.Importados,
                         r.ErroresTotales);
            std::abort();
        }
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(pico) / 1024.0;
}

// The same in SQLite: the file split and converted by the import's own functions, looked up
// by the key (replace mode) and written with prepared statements in one transaction.
void ImportarSQLite(benchmark::State &state, int tipo, bool conClientes)
{
    const QString &texto = tipo == tiClientes ? datos().clientes : datos().articulos;
    long pico = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(datos().dir.path() + QStringLiteral("/sql-XXXXXX"));
        const QString ruta = dir.path() + QStringLiteral("/maestros.sqlite");
        {
            benchsql::Database db(ruta, ModoSQLite());
            db.exec("CREATE TABLE cliente (codigo TEXT, nombre TEXT, direccion TEXT, ciudad TEXT,"
                    " nombref TEXT, direccionf TEXT, ciudadf TEXT, cif TEXT, tarifa INTEGER,"
                    " descuento REAL, recargo INTEGER, retiene INTEGER, exento INTEGER,"
                    " telefono TEXT, fax TEXT, dorizev TEXT);"
                    "CREATE INDEX c_codigo ON cliente(codigo);"
                    "CREATE INDEX c_nombre ON cliente(nombre);"
                    "CREATE INDEX c_nombref ON cliente(nombref);"
                    "CREATE TABLE articulo (codigo TEXT, descripcio TEXT, familia TEXT,"
                    " compra REAL, venta1 REAL, iva INTEGER, descuento REAL, sindto INTEGER,"
                    " comision REAL, ivaincl INTEGER);"
                    "CREATE INDEX a_codigo ON articulo(codigo);"
                    "CREATE INDEX a_descripcio ON articulo(descripcio);"
                    "CREATE INDEX a_familia ON articulo(familia, codigo);");
            if (conClientes) {
                db.exec("BEGIN");
                benchsql::Statement ins(db, "INSERT INTO cliente (codigo, nombre) VALUES (?, ?)");
                TLectorLineas lector(texto);
                QStringView linea;
                while (lector.Siguiente(linea))
                    ins.bind(1, QStringLiteral("%1").arg(lector.Numero(), 6, 10, QLatin1Char('0')))
                        .bind(2, DividirLinea(linea, u';').value(0))
                        .run();
                db.exec("COMMIT");
            }
        }
        benchreport::resetPeak();
        state.ResumeTiming();
        {
            benchsql::Database db(ruta, ModoSQLite());
            db.exec("BEGIN");
            TLectorLineas lector(texto);
            QStringView linea;
            if (tipo == tiClientes) {
                benchsql::Statement buscar(db, "SELECT rowid FROM cliente WHERE nombre = ?");
                benchsql::Statement ultimo(db, "SELECT max(codigo) FROM cliente");
                benchsql::Statement cambiar(
                    db, "UPDATE cliente SET direccion = ?2, ciudad = ?3, nombref = ?4,"
                        " direccionf = ?5, ciudadf = ?6, cif = ?7, telefono = ?8, fax = ?9,"
                        " dorizev = ?10 WHERE rowid = ?1");
                benchsql::Statement nuevo(
                    db, "INSERT INTO cliente VALUES (?1, ?4, ?2, ?3, ?4, ?5, ?6, ?7, 1, 0, 0, 0,"
                        " 0, ?8, ?9, ?10)");
                while (lector.Siguiente(linea)) {
                    const QStringList f = DividirLinea(linea, u';');
                    buscar.bind(1, f.value(0));
                    const bool existe = buscar.step();
                    const qint64 fila = existe ? buscar.columnInt64(0) : 0;
                    buscar.reset();
                    benchsql::Statement &s = existe ? cambiar : nuevo;
                    if (existe) {
                        s.bind(1, fila);
                    } else {
                        ultimo.step();
                        const qint64 n = ultimo.columnText(0).toByteArray().toLongLong() + 1;
                        ultimo.reset();
                        s.bind(1, QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
                    }
                    s.bind(2, f.value(1)).bind(3, f.value(2)).bind(4, f.value(0));
                    s.bind(5, f.value(1)).bind(6, f.value(2)).bind(7, f.value(3));
                    s.bind(8, f.value(4)).bind(9, f.value(4)).bind(10, f.value(5)).run();
                }
            } else {
                benchsql::Statement buscar(db, "SELECT rowid FROM articulo WHERE codigo = ?");
                benchsql::Statement nuevo(db, "INSERT INTO articulo VALUES (?, ?, ?, ?, ?, ?, 0,"
                                              " 0, 0, 0)");
                while (lector.Siguiente(linea)) {
                    const QStringList f = DividirLinea(linea, u';');
                    const QString codigo = f.value(0).toUpper();
                    buscar.bind(1, codigo);
                    const bool existe = buscar.step();
                    buscar.reset();
                    if (existe)
                        continue;
                    nuevo.bind(1, codigo).bind(2, f.value(1)).bind(3, f.value(2));
                    nuevo.bind(4, ValorNumerico(f.value(3)).value_or(0));
                    nuevo.bind(5, ValorNumerico(f.value(4)).value_or(0));
                    nuevo.bind(6, IndiceIVA(ValorNumerico(f.value(5)).value_or(0)).value_or(0));
                    nuevo.run();
                }
            }
            db.exec("COMMIT");
        }
        state.PauseTiming();
        pico = std::max(pico, benchreport::peakKb());
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(pico) / 1024.0;
}

void BM_Clientes_Vacia(benchmark::State &state) { Importar(state, tiClientes, false); }
void BM_Clientes_Vacia_SQLite(benchmark::State &state) { ImportarSQLite(state, tiClientes, false); }
void BM_Clientes_Sustituir(benchmark::State &state) { Importar(state, tiClientes, true); }
void BM_Clientes_Sustituir_SQLite(benchmark::State &state)
{
    ImportarSQLite(state, tiClientes, true);
}
void BM_Articulos_Vacia(benchmark::State &state) { Importar(state, tiArticulos, false); }
void BM_Articulos_Vacia_SQLite(benchmark::State &state)
{
    ImportarSQLite(state, tiArticulos, false);
}

BENCHMARK(BM_Clientes_Vacia)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Clientes_Vacia_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Clientes_Sustituir)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Clientes_Sustituir_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Articulos_Vacia)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Articulos_Vacia_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    Registros = benchreport::takeIntOption(argc, argv, "--registros", Registros);
    if (argc == 3 && std::string(argv[1]) == "--fixture")
        return ConstruirLlenos(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("%d lines per import; engine syncs %s, SQLite %s\n", Registros,
                SinSyncs() ? "off" : "on", benchsql::describe(ModoSQLite()));
    datos(); // the files and the full customers table are made before any timing
    benchreport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (ours / SQLite, below 1 is faster):\n");
    reporter.printRatio("Customers into an empty table", "BM_Clientes_Vacia",
                        "BM_Clientes_Vacia_SQLite");
    reporter.printRatio("The same over them, replacing", "BM_Clientes_Sustituir",
                        "BM_Clientes_Sustituir_SQLite");
    reporter.printRatio("Articles into an empty table", "BM_Articulos_Vacia",
                        "BM_Articulos_Vacia_SQLite");
    benchmark::Shutdown();
    return 0;
}
