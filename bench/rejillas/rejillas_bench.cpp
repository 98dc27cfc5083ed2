// A browse grid (THintDBGrid) on a 100,000-record invoice table: opening it, jumping to its middle
// and scrolling to its end, in the order of a tag and in record order, offscreen; and the position
// calls underneath (Table::setSeqNo, seqNo) beside the walk they replace (moveBy), whose ratios
// the run prints at the end.
//
//   bench_rejillas          (Google Benchmark flags accepted)
//
// The "after a change" cases post one record before each measured step (outside the timing), so
// the tag's block counts and the grid's pages are worked out again, as after any write. The
// engine's syncs are skipped while the table is built, and matter to none of the reads measured.
#include "core/hintdbgrid.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kRecords = 100000;

// INGRESO1 with a tag on NUMERO; numbers appended in a scattered order, so the tag's order is not
// the record order.
struct Datos {
    QTemporaryDir dir;
    db::Table tabla;
    db::DataSource fuente;

    Datos()
    {
        db::TableLayout l;
        l.name = QStringLiteral("INGRESO1");
        l.fields = {{QStringLiteral("NUMERO"), db::FieldType::Character, 10, 0},
                    {QStringLiteral("FECHA"), db::FieldType::Date, 8, 0},
                    {QStringLiteral("NOMBREF"), db::FieldType::Character, 40, 0},
                    {QStringLiteral("TOTAL"), db::FieldType::Numeric, 12, 2},
                    {QStringLiteral("EURO"), db::FieldType::Logical, 1, 0}};
        db::createTable(dir.path(), l);
        tabla.setDatabaseName(dir.path());
        tabla.setTableName(l.name);
        tabla.open();
        std::printf("Creating %d records...\n", kRecords);
        for (int i = 0; i < kRecords; ++i) {
            const int n = int((qint64(i) * 7919) % kRecords) + 1;
            tabla.append();
            tabla.fieldByName(QStringLiteral("NUMERO"))
                .setAsString(QStringLiteral("A  %1").arg(n, 7, 10, QLatin1Char('0')));
            tabla.fieldByName(QStringLiteral("FECHA"))
                .setAsDate(QDate(2024, 1, 1).addDays(n % 700));
            tabla.fieldByName(QStringLiteral("NOMBREF"))
                .setAsString(QStringLiteral("Cliente número %1 de la comarca, S.L.").arg(n % 997));
            tabla.fieldByName(QStringLiteral("TOTAL")).setAsFloat(n * 1.37);
            tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            tabla.post();
        }
        tabla.addIndex({QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), false, false});
        fuente.setTable(&tabla);
    }

    void Orden(bool porEtiqueta)
    {
        tabla.setIndexName(porEtiqueta ? QStringLiteral("NUMERO") : QString());
        tabla.first();
    }

    // One record's number changed, as another window would: the tag changes, so its block
    // counts and the grid's pages are worked out again. The first record moves to the end and
    // back by turns.
    void Cambiar()
    {
        const bool etiqueta = !tabla.indexName().isEmpty();
        tabla.setIndexName(QString());
        tabla.setRecNo(1);
        tabla.edit();
        db::Field &numero = tabla.fieldByName(QStringLiteral("NUMERO"));
        numero.setAsString(numero.asString() == QLatin1String("B  0000001")
                               ? QStringLiteral("A  0000001")
                               : QStringLiteral("B  0000001"));
        tabla.post();
        Orden(etiqueta);
    }
};

Datos &datos()
{
    static Datos d;
    return d;
}

std::unique_ptr<THintDBGrid> AbrirRejilla()
{
    auto rejilla = std::make_unique<THintDBGrid>();
    rejilla->setDataSource(&datos().fuente);
    rejilla->setTipoCampo(QStringLiteral("TOTAL"), 2);
    rejilla->resize(800, 600);
    rejilla->show();
    (void)rejilla->grab(); // the first paint: every visible cell read
    return rejilla;
}

void Saltar(THintDBGrid &rejilla, int fila)
{
    rejilla.scrollTo(rejilla.model()->index(fila, 0), QAbstractItemView::PositionAtTop);
    (void)rejilla.grab();
}

void Final(THintDBGrid &rejilla)
{
    rejilla.scrollToBottom();
    (void)rejilla.grab();
}

// Opening the grid, jumping to the middle and scrolling to the end, each step timed together.
void Recorrido(benchmark::State &state, bool porEtiqueta, bool trasCambio)
{
    datos().Orden(porEtiqueta);
    for (auto _ : state) {
        if (trasCambio) {
            state.PauseTiming();
            datos().Cambiar();
            state.ResumeTiming();
        }
        std::unique_ptr<THintDBGrid> rejilla = AbrirRejilla();
        Saltar(*rejilla, kRecords / 2);
        Final(*rejilla);
        if (rejilla->model()->index(kRecords - 1, 0).data().toString().isEmpty())
            state.SkipWithError("the last row is empty");
        state.PauseTiming();
        rejilla.reset();
        state.ResumeTiming();
    }
}

void BM_Rejilla_Etiqueta(benchmark::State &state) { Recorrido(state, true, false); }
void BM_Rejilla_EtiquetaTrasCambio(benchmark::State &state) { Recorrido(state, true, true); }
void BM_Rejilla_OrdenFisico(benchmark::State &state) { Recorrido(state, false, false); }
void BM_Rejilla_OrdenFisicoTrasCambio(benchmark::State &state) { Recorrido(state, false, true); }

// The steps one by one, on a grid already open; pages read anew each time (refresh).
void BM_Paso_Abrir(benchmark::State &state)
{
    datos().Orden(true);
    for (auto _ : state) {
        std::unique_ptr<THintDBGrid> rejilla = AbrirRejilla();
        state.PauseTiming();
        rejilla.reset();
        state.ResumeTiming();
    }
}

void BM_Paso_SaltarAlMedio(benchmark::State &state)
{
    datos().Orden(true);
    std::unique_ptr<THintDBGrid> rejilla = AbrirRejilla();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rejilla->Modelo()->refresh();
        state.ResumeTiming();
        Saltar(*rejilla, kRecords / 2 + (i++ % 100) * 37);
    }
}

void BM_Paso_DesplazarAlFinal(benchmark::State &state)
{
    datos().Orden(true);
    std::unique_ptr<THintDBGrid> rejilla = AbrirRejilla();
    for (auto _ : state) {
        state.PauseTiming();
        Saltar(*rejilla, kRecords / 2);
        rejilla->Modelo()->refresh();
        state.ResumeTiming();
        Final(*rejilla);
    }
}

// --- The position calls, beside the walk they replace --------------------------------------------

void Posicion(benchmark::State &state, bool porEtiqueta, bool andando)
{
    datos().Orden(porEtiqueta);
    db::Table &t = datos().tabla;
    int i = 0;
    for (auto _ : state) {
        const int destino = kRecords / 2 + (i++ % 1000);
        if (andando) {
            t.first();
            t.moveBy(destino - 1);
        } else {
            t.setSeqNo(quint32(destino));
        }
        benchmark::DoNotOptimize(t.recNo());
    }
}

void BM_IrAPosicion_Etiqueta(benchmark::State &state) { Posicion(state, true, false); }
void BM_IrAPosicion_Etiqueta_MoveBy(benchmark::State &state) { Posicion(state, true, true); }
void BM_IrAPosicion_OrdenFisico(benchmark::State &state) { Posicion(state, false, false); }
void BM_IrAPosicion_OrdenFisico_MoveBy(benchmark::State &state) { Posicion(state, false, true); }

void BM_PosicionActual_Etiqueta(benchmark::State &state)
{
    datos().Orden(true);
    db::Table &t = datos().tabla;
    t.setSeqNo(kRecords / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.seqNo());
}

BENCHMARK(BM_Rejilla_Etiqueta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rejilla_EtiquetaTrasCambio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rejilla_OrdenFisico)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rejilla_OrdenFisicoTrasCambio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paso_Abrir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paso_SaltarAlMedio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paso_DesplazarAlFinal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IrAPosicion_Etiqueta)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IrAPosicion_Etiqueta_MoveBy)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_IrAPosicion_OrdenFisico)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IrAPosicion_OrdenFisico_MoveBy)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PosicionActual_Etiqueta)->Unit(benchmark::kMicrosecond);

// Keeps each run's time so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const double factor = r.time_unit == benchmark::kMillisecond   ? 1e6
                                  : r.time_unit == benchmark::kMicrosecond ? 1e3
                                                                           : 1.0;
            ns[r.run_name.function_name] = r.GetAdjustedRealTime() * factor;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUANTORIA_DB_NOSYNC", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char *lento, const char *rapido) {
        const auto a = reporter.ns.find(lento);
        const auto b = reporter.ns.find(rapido);
        if (a != reporter.ns.end() && b != reporter.ns.end() && b->second > 0)
            std::printf("%-36s %10.0f times faster than %s\n", rapido, a->second / b->second,
                        lento);
    };
    std::printf("\nGoing to a position in the middle of %d records:\n", kRecords);
    ratio("BM_IrAPosicion_Etiqueta_MoveBy", "BM_IrAPosicion_Etiqueta");
    ratio("BM_IrAPosicion_OrdenFisico_MoveBy", "BM_IrAPosicion_OrdenFisico");
    benchmark::Shutdown();
    return 0;
}
