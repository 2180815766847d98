// The gears on the generated material: the precompute phase and every shown frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "app/show_state.h"
#include "driver/driver.h"
#include "effects/gears.h"
#include "platform/headless.h"

namespace {

// Milliseconds of processor time this thread has used: on a shared machine
// the wall clock also counts the time other programs had the core.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// One whole run of the part per iteration: the processor time of the
// precompute phase and, per shown frame (drawing, without presenting),
// median, p99 and max.
void BM_GearsPart(benchmark::State& state) {
  HeadlessPlatform platform{HeadlessOptions{}};
  platform.SetEcho(false);
  SetPlatform(&platform);
  SetDataDir(SEITSEMAN_DATA_DIR);
  std::vector<uint8_t> screen(64000);
  puskuri = screen.data();
  std::vector<double> precompute, frames;
  for (auto _ : state) {
    state.PauseTiming();
    ResetShowState();
    std::unique_ptr<Effect_1> e;
    try {
      e = std::make_unique<Effect_1>();
    } catch (const FatalError& err) {
      state.SkipWithError(err.what());
      break;
    }
    state.ResumeTiming();
    double t0 = CpuMs();
    e->Begin();
    while (e->frame <= Effect_1::kPrecompute) e->PrecomputeFrame();
    precompute.push_back(CpuMs() - t0);
    while (e->frame <= Effect_1::kLastFrame) {
      t0 = CpuMs();
      e->ShownFrame();
      frames.push_back(CpuMs() - t0);
      benchmark::DoNotOptimize(screen.data());
      e->frame += 1;
    }
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
  if (!frames.empty()) {
    state.counters["precompute_ms"] = Percentile(precompute, 0.5);
    state.counters["frame_median_ms"] = Percentile(frames, 0.5);
    state.counters["frame_p99_ms"] = Percentile(frames, 0.99);
    state.counters["frame_max_ms"] = Percentile(frames, 1.0);
  }
  puskuri = nullptr;
  SetPlatform(nullptr);
}

}  // namespace

BENCHMARK(BM_GearsPart)->Unit(benchmark::kMillisecond)->Iterations(5);
