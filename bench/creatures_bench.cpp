// Frames of the creatures part, each timed frame by frame; the p99 statistic
// is over the repetitions, one frame each.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_world.h"
#include "effects/creatures.h"

namespace {

void BM_CreaturesFrame(benchmark::State& state) {
  static bench::World world;
  static std::unique_ptr<Effect_6> e6 = std::make_unique<Effect_6>();
  static int f = 101;
  for (auto _ : state) {
    e6->Frame(f, 1000);
    benchmark::DoNotOptimize(puskuri[32000]);
    if (++f > 899) f = 101;
  }
}

}  // namespace

BENCHMARK(BM_CreaturesFrame)->Iterations(1)->Repetitions(700)->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", bench::P99)->Unit(benchmark::kMillisecond);
