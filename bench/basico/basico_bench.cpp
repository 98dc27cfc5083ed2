// Cost of the rounding and display texts that every amount passes through.
#include "core/basico.h"
#include "platform/text/numformat.h"

#include <benchmark/benchmark.h>

static void BM_RedondearImporte(benchmark::State &state)
{
    double v = 0.005;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RedondearImporte(moEuros, v));
        v += 1.01;
    }
}
BENCHMARK(BM_RedondearImporte);

static void BM_FormatoImporte(benchmark::State &state)
{
    double v = 0.005;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatoImporte(moEuros, v));
        v += 1.01;
    }
}
BENCHMARK(BM_FormatoImporte);

static void BM_FormatFloatMask(benchmark::State &state)
{
    double v = 0.005;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text::formatFloat(u"#,##0.00###", v));
        v += 1.01;
    }
}
BENCHMARK(BM_FormatFloatMask);

static void BM_TextoAReal(benchmark::State &state)
{
    const QString texto = QStringLiteral("1.234.567,89 Euros");
    for (auto _ : state)
        benchmark::DoNotOptimize(TextoAReal(texto));
}
BENCHMARK(BM_TextoAReal);
BENCHMARK_MAIN();
