// Frames of the yard and the faces on the show's own material, drawn by the
// part's own frame function, without presenting or waiting.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "effects/yard.h"

namespace {

void BM_YardFrame(benchmark::State& state) {
  if (!bench::HaveData(state, {"PIHA.PZX", "NAAMA1.PZX", "PIHAPUU1.PZX", "eff4al1.dat", "eff4al2.dat"})) return;
  bench::World world;
  Effect_4 e;
  bench::TimeFrames(state, 1000, [&](int frame) { e.Frame(frame, 1000); });
}
BENCHMARK(BM_YardFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
