// Frames of the portrait chain on the show's own material, drawn by the
// part's own frame function, without presenting or waiting.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "effects/portraits.h"

namespace {

void BM_PortraitFrame(benchmark::State& state) {
  if (!bench::HaveData(state, {"ROVAT.PZX", "ROVATAUS.pZX", "ROVAT.dat"})) return;
  bench::World world;
  Effect_5 e;
  // Walk through a 300-tick call, frame after frame.
  bench::TimeFrames(state, 300, [&](int frame) { e.Frame(frame, 300); });
}
BENCHMARK(BM_PortraitFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
