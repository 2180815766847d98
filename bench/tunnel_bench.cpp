// Frames of the tunnel on the generated material.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_world.h"
#include "effects/tunnel.h"

static void BM_TunnelFrame(benchmark::State& state) {
  bench::World world;
  std::unique_ptr<Effect_7> tunnel;
  try {
    // A FatalError from construction skips the benchmark with its message.
    tunnel = std::make_unique<Effect_7>();
  } catch (const FatalError& e) {
    state.SkipWithError(e.what());
    return;
  }
  int frame = 1;
  for (auto _ : state) {
    tunnel->DrawFrame(frame);
    benchmark::DoNotOptimize(world.screen.data());
    // Frames cycle 1, 2, ..., 400, 1.
    frame = frame % 400 + 1;
  }
}
// Five repetitions, reported only as their aggregates.
BENCHMARK(BM_TunnelFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
