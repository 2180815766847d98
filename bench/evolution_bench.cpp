// Frames of the evolution part (still and morph frames), each timed frame by
// frame; the p99 statistic is over the repetitions, one frame each.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_world.h"
#include "effects/evolution.h"

namespace {

// Frames of the evolution part from `first` on, one per iteration (the part
// has 499: wrap round within the phase range asked for).
void EvolutionFrames(benchmark::State& state, int first, int last) {
  static bench::World world;
  static std::unique_ptr<Effect_3> e3 = std::make_unique<Effect_3>();
  int f = first, vleast = 0, l = 0;
  for (auto _ : state) {
    e3->Frame(f, 500, vleast, l);
    benchmark::DoNotOptimize(puskuri[32000]);
    if (++f > last) {
      f = first;
      vleast = 0;
    }
  }
}

void BM_EvolutionStill(benchmark::State& state) { EvolutionFrames(state, 89, 146); }
void BM_EvolutionMorph(benchmark::State& state) { EvolutionFrames(state, 59, 88); }

}  // namespace

BENCHMARK(BM_EvolutionStill)->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", bench::P99)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvolutionMorph)->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", bench::P99)->Unit(benchmark::kMillisecond);
