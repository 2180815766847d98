// One morph frame of the portrait chain and of the yard, on the show's own
// material: what each part draws per tick, without presenting or waiting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "effects/effect_4.h"
#include "effects/effect_5.h"
#include "platform/headless.h"

namespace {

// Reads from the material folder; false (the benchmark skipped) when it
// lacks a file.
bool HaveData(benchmark::State& state, std::initializer_list<const char*> files) {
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

struct Screen {
  HeadlessPlatform platform{HeadlessOptions{}};
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kScreenBytes, 0);
  Screen() {
    platform.SetEcho(false);
    SetPlatform(&platform);
    puskuri = buffer.data();
  }
  ~Screen() {
    puskuri = nullptr;
    SetPlatform(nullptr);
  }
};

void BM_PortraitFrame(benchmark::State& state) {
  if (!HaveData(state, {"ROVAT.PZX", "ROVATAUS.pZX", "ROVAT.dat"})) return;
  Screen screen;
  Effect_5 e;
  // Walk through a 300-tick call, frame after frame.
  int frame = 0;
  FrameTimes times;
  for (auto _ : state) {
    times.Begin();
    frame = frame % 300 + 1;
    e.rovataus->TaytaRuutu(puskuri);
    const Eff5_Vaihe v = Eff5_Phase(frame, 300);
    e.mfs[v.stage]->Ruudulle(90, 0, e.kuvat[v.stage].get(), e.kuvat[v.stage + 1].get(), v.percent, puskuri, e.pal,
                             e.antialias.get(), 100, 1);
    benchmark::DoNotOptimize(puskuri[32000]);
    times.End();
  }
  times.Report(state);
}
BENCHMARK(BM_PortraitFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_YardFrame(benchmark::State& state) {
  if (!HaveData(state, {"PIHA.PZX", "NAAMA1.PZX", "PIHAPUU1.PZX", "eff4al1.dat", "eff4al2.dat"})) return;
  Screen screen;
  Effect_4 e;
  int frame = 0;
  FrameTimes times;
  for (auto _ : state) {
    times.Begin();
    frame = frame % 1000 + 1;
    const Eff4_Vaihe v = Eff4_Phase(frame, 1000);
    if (v.phase < 3) {
      if (v.under) e.kuvat[17]->Ruudulle(MLEFTX, MUPY, MRIGHTX, MDOWNY, 0, 0, puskuri, -1);
      e.mfs[v.stage]->Ruudulle(0, 0, e.kuvat[v.stage].get(), e.kuvat[v.stage + 1].get(), v.percent, puskuri, e.pal,
                               e.antialias.get(), 100, 1);
      e.pihap[0]->Ruudulle(0, 0, puskuri, 0);
    } else {
      e.mfs[19]->Ruudulle(0, 0, e.kuvat[20].get(), e.kuvat[21].get(), v.percent, puskuri, e.facepal,
                          e.facealias.get(), 100, 1);
      e.pihap[1]->Ruudulle(0, 0, puskuri, 0);
    }
    if (v.overlay >= 0) e.pihat[v.overlay]->Ruudulle(0, 0, puskuri, 0);
    benchmark::DoNotOptimize(puskuri[32000]);
    times.End();
  }
  times.Report(state);
}
BENCHMARK(BM_YardFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
