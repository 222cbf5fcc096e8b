#include <benchmark/benchmark.h>

#include <QString>

// Keeps the benchmark build honest until the first real benchmark lands.
static void BM_QStringArg(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QStringLiteral("%1:%2").arg(8).arg(30));
}
BENCHMARK(BM_QStringArg);

BENCHMARK_MAIN();
