// What the benchmarks share: a headless world with a screen to draw into,
// the check that the material is there, and per-frame CPU times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/show_state.h"
#include "driver/driver.h"
#include "platform/headless.h"

namespace bench {

// A silent headless platform, the material folder, the clock, a cleared
// screen as puskuri and the show's state as at its start, for as long as it
// lives.
struct World {
  HeadlessPlatform platform{HeadlessOptions{}};
  std::vector<uint8_t> screen = std::vector<uint8_t>(kScreenBytes, 0);
  World() {
    platform.SetEcho(false);
    SetPlatform(&platform);
    SetDataDir(SEITSEMAN_DATA_DIR);
    InitTimer(kTicksPerSecond);
    puskuri = screen.data();
    ResetShowState();
  }
  ~World() {
    puskuri = nullptr;
    SetPlatform(nullptr);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
};

// False (and the benchmark skipped with a message) when the material folder
// lacks one of the files.
inline bool HaveData(benchmark::State& state, std::initializer_list<const char*> files) {
  SetDataDir(SEITSEMAN_DATA_DIR);
  for (const char* f : files) {
    if (!FindDataFile(f)) {
      state.SkipWithError((std::string("no ") + f + " in " + SEITSEMAN_DATA_DIR + ": make the material first").c_str());
      return false;
    }
  }
  return true;
}

// Per-frame times, as the thread's own CPU time so that other processes on
// a busy machine do not count; median, p99 and maximum go to the report.
struct FrameTimes {
  std::vector<double> ms;
  double start = 0;
  static double Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }
  void Begin() { start = Now(); }
  void End() { ms.push_back(Now() - start); }
  void Report(benchmark::State& state) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
  }
};

// Draws frame 1, 2, ... frames, 1, ... of a part with `draw`, one an
// iteration, and reports the frame times.
template <typename Draw>
void TimeFrames(benchmark::State& state, int frames, Draw draw) {
  FrameTimes times;
  int frame = 0;
  for (auto _ : state) {
    frame = frame % frames + 1;
    times.Begin();
    draw(frame);
    times.End();
    benchmark::DoNotOptimize(puskuri[32000]);
  }
  times.Report(state);
}

// The 99th percentile of a set of repetitions, for ComputeStatistics.
inline double P99(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[std::min(s.size() - 1, s.size() * 99 / 100)];
}

}  // namespace bench
