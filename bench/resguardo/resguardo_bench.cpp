// A busy shop's five years (bench/documentos/tienda.h) backed up to a folder and restored, beside
// what a careful user would do by hand: cp -a of the company folder (and, for a restore over the
// company, rm -rf of its folder and cp -a of the backup), and tar + gzip of it. Every side ends
// with its files forced to the disk (ours flushes every file once all are written, then the
// folders; the others run sync on what they wrote). The restore includes its checks (count,
// marker, every size and CRC-32) and the removal of the company's previous folder. The run ends
// with the ratios.
//
//   bench_resguardo [--escala=F]   (default 1: the whole five years; Google Benchmark flags too)
#include "backup/copia.h"
#include "bench/comun/bench_report.h"
#include "bench/documentos/tienda.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString gRaiz, gEmpresa, gDestino;

void Shell(benchmark::State &state, const QString &orden)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), orden});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        state.SkipWithError(qPrintable(QStringLiteral("falló: ") + orden));
}

void Borrar(const QString &ruta)
{
    QDir(ruta).removeRecursively();
    QFile::remove(ruta);
}

void BM_Resguardo_Hacer(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Borrar(gDestino);
        state.ResumeTiming();
        resguardo::Copia c;
        c.carpetaEmpresa = gEmpresa;
        c.codigo = QStringLiteral("00001");
        c.destino = gDestino;
        const resguardo::Resultado r = resguardo::HacerCopiaEnCarpeta(c);
        if (!r.ok())
            state.SkipWithError(qPrintable(r.mensaje));
    }
}

void BM_Resguardo_Restaurar(benchmark::State &state)
{
    for (auto _ : state) {
        resguardo::Restauracion r;
        r.raizDatos = gRaiz;
        r.codigo = QStringLiteral("00001");
        r.origen = gDestino;
        const resguardo::Resultado res = resguardo::RestaurarCopia(r);
        if (!res.ok())
            state.SkipWithError(qPrintable(res.mensaje));
    }
}

void BM_CpA(benchmark::State &state)
{
    const QString destino = gDestino + QStringLiteral(".cp");
    for (auto _ : state) {
        state.PauseTiming();
        Borrar(destino);
        state.ResumeTiming();
        Shell(state, QStringLiteral("cp -a '%1' '%2' && sync '%2' '%2'/*").arg(gEmpresa, destino));
    }
    Borrar(destino);
}

// A restore by hand over the company: its folder removed, the backup copied in its place.
void BM_RmCpA(benchmark::State &state)
{
    const QString copia = gDestino + QStringLiteral(".cp");
    const QString destino = gDestino + QStringLiteral(".empresa");
    for (auto _ : state) {
        state.PauseTiming();
        Borrar(copia);
        Borrar(destino);
        Shell(state, QStringLiteral("cp -a '%1' '%2' && cp -a '%1' '%3' && sync")
                         .arg(gEmpresa, copia, destino));
        state.ResumeTiming();
        Shell(state, QStringLiteral("rm -rf '%2' && cp -a '%1' '%2' && sync '%2' '%2'/*")
                         .arg(copia, destino));
    }
    Borrar(copia);
    Borrar(destino);
}

void BM_TarGzip(benchmark::State &state)
{
    const QString destino = gDestino + QStringLiteral(".tgz");
    for (auto _ : state) {
        state.PauseTiming();
        Borrar(destino);
        state.ResumeTiming();
        Shell(state, QStringLiteral("tar czf '%2' -C '%1' . && sync '%2'").arg(gEmpresa, destino));
    }
    Borrar(destino);
}

} // namespace

BENCHMARK(BM_Resguardo_Hacer)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_Resguardo_Restaurar)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CpA)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RmCpA)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_TarGzip)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double escala = 1.0;
    int resto = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--escala=", 9) == 0)
            escala = std::atof(argv[i] + 9);
        else
            argv[resto++] = argv[i];
    }
    argc = resto;
    QTemporaryDir tmp;
    gRaiz = tmp.path() + QStringLiteral("/Datos");
    const TTamanoTienda t = GenerarTienda(gRaiz, escala);
    gEmpresa = gRaiz + QStringLiteral("/00001");
    gDestino = tmp.path() + QStringLiteral("/copia");
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(gEmpresa).entryInfoList(QDir::Files | QDir::Hidden))
        bytes += f.size();
    std::printf("Tienda: %d facturas, %d líneas; carpeta de la empresa: %.1f MB\n", t.facturas,
                t.lineas, bytes / 1e6);

    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    std::printf("\nRatios (below 1 is faster):\n");
    informe.printRatio("Copia a una carpeta / cp -a", "BM_Resguardo_Hacer", "BM_CpA",
                       "(goal: at most 1.5)");
    informe.printRatio("Restauración comprobada / cp -a", "BM_Resguardo_Restaurar", "BM_CpA",
                       "(goal: at most 1.5)");
    informe.printRatio("Restauración comprobada / rm -rf + cp -a", "BM_Resguardo_Restaurar",
                       "BM_RmCpA", "(the company's previous folder removed by both)");
    informe.printRatio("Copia a una carpeta / tar + gzip", "BM_Resguardo_Hacer", "BM_TarGzip",
                       "(goal: under 0.5)");
    benchmark::Shutdown();
    return 0;
}
