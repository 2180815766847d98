// One frame of the evolution part (a still and a morph frame) and of the
// creatures part, each timed frame by frame; the p99 statistic is over the
// repetitions, one frame each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "driver/driver.h"
#include "effects/effect_3.h"
#include "effects/effect_6.h"
#include "platform/headless.h"

namespace {

struct World {
  HeadlessPlatform platform{HeadlessOptions{}};
  std::vector<uint8_t> screen = std::vector<uint8_t>(64000);
  World() {
    platform.SetEcho(false);
    SetPlatform(&platform);
    SetDataDir(SEITSEMAN_DATA_DIR);
    InitTimer(30);
    puskuri = screen.data();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

double P99(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[std::min(s.size() - 1, s.size() * 99 / 100)];
}

// Frames of the evolution part from `first` on, one per iteration (the part
// has 499: wrap round within the phase range asked for).
void EvolutionFrames(benchmark::State& state, int first, int last) {
  TheWorld();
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

void BM_CreaturesFrame(benchmark::State& state) {
  TheWorld();
  static std::unique_ptr<Effect_6> e6 = std::make_unique<Effect_6>();
  static int f = 101;
  for (auto _ : state) {
    e6->Frame(f, 1000);
    benchmark::DoNotOptimize(puskuri[32000]);
    if (++f > 899) f = 101;
  }
}

}  // namespace

BENCHMARK(BM_EvolutionStill)->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvolutionMorph)->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreaturesFrame)->Iterations(1)->Repetitions(700)->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99)->Unit(benchmark::kMillisecond);
