// Frames of the water part on the show's own material: the main phase
// (water, clouds, trails, texts) and the final phase (smear and grid).
// Reports the 99th percentile of the frame times as p99_ms, measured in
// the thread's own processor time so that a busy machine does not count.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_world.h"
#include "effects/water.h"

namespace {

// The world and the part; Load() is false (with a message) when the
// material is missing.
struct Water {
  bench::World world;
  std::unique_ptr<Effect_2> e;

  bool Load(benchmark::State& state) {
    if (!bench::HaveData(state, {"Alkutxt.pzx"})) return false;
    e = std::make_unique<Effect_2>();
    return true;
  }
};

void BM_WaterMainFrame(benchmark::State& state) {
  Water w;
  if (!w.Load(state)) return;
  bench::TimeFrames(state, Effect_2::kMainFrames, [&](int f) { w.e->MainFrame(f); });
}
BENCHMARK(BM_WaterMainFrame)->Unit(benchmark::kMillisecond)->Iterations(3600);

void BM_WaterFinalFrame(benchmark::State& state) {
  Water w;
  if (!w.Load(state)) return;
  for (int f = 1; f <= Effect_2::kMainFrames; ++f) w.e->MainFrame(f);
  bench::TimeFrames(state, Effect_2::kLastFrame - Effect_2::kMainFrames,
                    [&](int f) { w.e->FinalFrame(Effect_2::kMainFrames + f, true); });
}
BENCHMARK(BM_WaterFinalFrame)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace
