// Frames of the water part on the show's own material: the main phase
// (water, clouds, trails, texts) and the final phase (smear and grid).
// Reports the 99th percentile of the frame times as p99_ms, measured in
// the thread's own processor time so that a busy machine does not count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "driver/driver.h"
#include "effects/effect_2.h"
#include "platform/headless.h"

namespace {

// Sets up the platform, the buffers and the part; null (with a message)
// when the material is missing.
struct Water {
  HeadlessPlatform platform{HeadlessOptions{}};
  std::unique_ptr<Effect_2> e;

  bool Load(benchmark::State& state) {
    SetPlatform(&platform);
    InitTimer(30);
    puskuri = new uint8_t[64000]();
    SetDataDir(SEITSEMAN_DATA_DIR);
    if (!FindDataFile("Alkutxt.pzx")) {
      state.SkipWithError("no water material in " SEITSEMAN_DATA_DIR " (build the data target)");
      return false;
    }
    RandomReset();
    e = std::make_unique<Effect_2>();
    return true;
  }
  ~Water() {
    e.reset();  // gives puskuri back if the final phase left it exchanged
    delete[] puskuri;
    puskuri = nullptr;
    SetPlatform(nullptr);
  }
};

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void ReportP99(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
}

void BM_WaterMainFrame(benchmark::State& state) {
  Water w;
  if (!w.Load(state)) return;
  std::vector<double> ms;
  int f = 0;
  for (auto _ : state) {
    f = f % Effect_2::kMainFrames + 1;
    const double t0 = CpuMs();
    w.e->MainFrame(f);
    ms.push_back(CpuMs() - t0);
    benchmark::DoNotOptimize(puskuri[32000]);
  }
  ReportP99(state, ms);
}
BENCHMARK(BM_WaterMainFrame)->Unit(benchmark::kMillisecond)->Iterations(3600);

void BM_WaterFinalFrame(benchmark::State& state) {
  Water w;
  if (!w.Load(state)) return;
  for (int f = 1; f <= Effect_2::kMainFrames; ++f) w.e->MainFrame(f);
  std::vector<double> ms;
  int f = 0;
  for (auto _ : state) {
    f = f % (Effect_2::kLastFrame - Effect_2::kMainFrames) + 1;
    const double t0 = CpuMs();
    w.e->FinalFrame(Effect_2::kMainFrames + f, true);
    ms.push_back(CpuMs() - t0);
    benchmark::DoNotOptimize(puskuri[32000]);
  }
  ReportP99(state, ms);
}
BENCHMARK(BM_WaterFinalFrame)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace
