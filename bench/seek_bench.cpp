// Seeking in study mode: the first pass through the show, then 100 seeks to
// random ticks of the timeline (a fixed seed), forward and back, each timed
// from the request to its frame shown, on a display without a window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "app/study.h"
#include "app/study_display.h"
#include "bench_world.h"

namespace {

void Report(benchmark::State& state, const char* name, std::vector<double> s) {
  std::sort(s.begin(), s.end());
  state.counters[std::string(name) + "_median_s"] = s[s.size() / 2];
  state.counters[std::string(name) + "_p99_s"] = s[std::min(s.size() - 1, s.size() * 99 / 100)];
  state.counters[std::string(name) + "_max_s"] = s.back();
}

void BM_Seek(benchmark::State& state) {
  if (!bench::HaveData(state, {"ltanssi.xm"})) return;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> tick(1, TimelineTicks());
  for (auto _ : state) {
    std::deque<StudyAction> script;
    for (int i = 0; i < 100; ++i) script.push_back({StudyCommand::kSeek, tick(random)});
    ScriptedDisplay display(script);
    StudyPlatform study(display, TakeShowState, {1, true, false});
    SetPlatform(&study);
    study.Run();
    SetPlatform(nullptr);
    // The first frame shown ends the first pass; then one per seek.
    state.counters["first_pass_s"] = display.seconds.front();
    state.counters["first_pass_cpu_s"] = display.cpu_seconds.front();
    state.counters["checkpoints_MB"] = double(study.CheckpointBytes()) / 1e6;
    Report(state, "wall", {display.seconds.begin() + 1, display.seconds.end()});
    Report(state, "cpu", {display.cpu_seconds.begin() + 1, display.cpu_seconds.end()});
  }
}
BENCHMARK(BM_Seek)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
