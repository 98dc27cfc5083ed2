// A bank account of 100,000 movements over a busy shop's five years (bench/documentos/tienda.h),
// the way the "Bancos" menu reads it: the balance at the last day (every movement read on the
// FECHA tag, converted and summed to the cent), a year's statement with its running balance, and
// the statement listing's first page shown in the preview window (target: under 200 ms); beside
// SQLite summing the same movements (as whole cents, one indexed query). The balance is checked
// against the generator's own sum, to the cent.
//
//   bench_bancos [--escala=F] [--carpeta=DIR] [--movimientos=N]   (Google Benchmark flags accepted)
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "bench/documentos/tienda.h"

#include "core/estado.h"
#include "output/qrstandardpreview.h"
#include "treasury/cuentas.h"
#include "treasury/lextractos.h"
#include "treasury/saldos.h"

#include "platform/db/table.h"
#include "platform/report/preview.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QString kCuenta = QStringLiteral("Banco Principal");
const QDate kUltimoDia(2025, 12, 31);
qint64 gEsperado = 0; // cents at the last day, as the generator summed them
std::unique_ptr<benchsql::Database> gSql;

void BM_SaldoUltimoDia(benchmark::State &estado)
{
    for (auto _ : estado) {
        TCalculoSaldo s(FicheroCuenta(kCuenta), kUltimoDia, moEuros);
        s.Completar();
        if (std::llround(s.Saldo() * 100) != gEsperado)
            estado.SkipWithError("the balance is not the generator's to the cent");
    }
}
BENCHMARK(BM_SaldoUltimoDia)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SaldoUltimoDia_SQLite(benchmark::State &estado)
{
    benchsql::Statement suma(*gSql, "SELECT SUM(centimos) FROM movimientos WHERE fecha <= ?");
    for (auto _ : estado) {
        suma.bind(1, QStringLiteral("20251231"));
        qint64 total = 0;
        while (suma.step())
            total = suma.columnInt64(0);
        suma.reset();
        if (total != gEsperado)
            estado.SkipWithError("SQLite's sum differs");
    }
}
BENCHMARK(BM_SaldoUltimoDia_SQLite)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ExtractoDeUnAno(benchmark::State &estado)
{
    qsizetype filas = 0;
    for (auto _ : estado) {
        TCalculoExtracto e(FicheroCuenta(kCuenta), QDate(2025, 1, 1), kUltimoDia, moEuros);
        e.Completar();
        filas = e.Lineas().size();
        if (std::llround(e.SaldoFinal() * 100) != gEsperado)
            estado.SkipWithError("the final balance is not the generator's to the cent");
    }
    estado.counters["filas"] = double(filas);
}
BENCHMARK(BM_ExtractoDeUnAno)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ExtractoPrimeraPaginaEnVista(benchmark::State &estado)
{
    double ms = 0;
    QElapsedTimer reloj;
    const report::PreviewWindow anterior = report::setPreviewWindow([&](report::Report &r) {
        TQRStandardPreview v(r);
        v.resize(900, 700);
        v.show();
        QCoreApplication::processEvents();
        ms = double(reloj.nsecsElapsed()) / 1e6;
    });
    for (auto _ : estado) {
        reloj.start();
        TLExtracto l(FicheroCuenta(kCuenta), QDate(2025, 1, 1), kUltimoDia, true, moEuros);
        l.Ejecutar(true);
        estado.SetIterationTime(ms / 1000.0);
    }
    report::setPreviewWindow(anterior);
}
BENCHMARK(BM_ExtractoPrimeraPaginaEnVista)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same movements in SQLite, amounts as whole cents already converted, dates as yyyymmdd,
// with an index on the date (WAL, synchronous=FULL).
void CargarSQLite(const QString &ruta)
{
    gSql = std::make_unique<benchsql::Database>(ruta, benchsql::Mode::WalFull);
    benchsql::Database &s = *gSql;
    s.exec("CREATE TABLE movimientos(fecha TEXT, concepto TEXT, centimos INTEGER);"
           "CREATE INDEX movimientos_fecha ON movimientos(fecha);");
    s.exec("BEGIN");
    benchsql::Statement ins(s, "INSERT INTO movimientos VALUES (?, ?, ?)");
    db::Table t;
    t.open(DirDatos, FicheroCuenta(kCuenta), {}, db::Table::Access::ReadOnly);
    for (; !t.eof(); t.next())
        ins.bind(
               1,
               t.fieldByName(QStringLiteral("FECHA")).asDate().toString(QStringLiteral("yyyyMMdd")))
            .bind(2, t.fieldByName(QStringLiteral("CONCEPTO")).asString().trimmed())
            .bind(3, UnidadesEnMoneda(t.fieldByName(QStringLiteral("IMPORTE")).asFloat(),
                                      t.fieldByName(QStringLiteral("EURO")).asBoolean(), moEuros))
            .run();
    s.exec("COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int movimientos = 100000;
    std::vector<char *> resto;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--movimientos=", 14) == 0)
            movimientos = std::atoi(argv[i] + 14);
        else
            resto.push_back(argv[i]);
    }
    BenchDeTienda bench(int(resto.size()), resto.data());
    QElapsedTimer reloj;
    reloj.start();
    gEsperado = GenerarCuentaBanco(kCuenta, movimientos);
    std::printf("Account of %d movements generated in %.1f s; balance %.2f\n", movimientos,
                reloj.elapsed() / 1000.0, double(gEsperado) / 100);
    CargarSQLite(bench.temporal() + QStringLiteral("/bancos.sqlite"));
    bench.run([](const benchreport::RatioReporter &informe) {
        informe.printRatio("Balance at the last day of 100,000 movements (engine / SQLite)",
                           "BM_SaldoUltimoDia", "BM_SaldoUltimoDia_SQLite",
                           "the engine converts and rounds each movement as it reads it");
    });
    gSql.reset();
    return 0;
}
