// The timing report.
#include "output/timing_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

// Takes a copy because it sorts. Nearest rank: for 5 values, p 0.99 gives index 4.46 truncated to
// 4 (the max) and p 0.5 gives 2; empty input gives 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

TimingReport::TimingReport(int from, int to) : from_(from), to_(to) {
  // Both start now, so with from 1 the wall time counts from construction.
  run_start_ = wake_ = std::chrono::steady_clock::now();
}

// A frame presented while the clock stands at tick T is the screen of tick
// T + 1.
bool TimingReport::Timed() const { return ticks_ + 1 >= from_ && ticks_ + 1 <= to_; }

void TimingReport::PartStarted(int part, std::string_view name) {
  parts_.push_back({part, name, {}});
  wake_ = std::chrono::steady_clock::now();
}

void TimingReport::Woke(int tick) {
  ticks_ = tick;
  wake_ = std::chrono::steady_clock::now();
  // With from 100, the wake at tick 99 (whose frame shows tick 100) keeps only the current part
  // and restarts the wall clock.
  if (from_ > 1 && tick + 1 == from_) {
    // The timed stretch begins: only the part playing now counts from here.
    if (!parts_.empty()) parts_.erase(parts_.begin(), parts_.end() - 1);
    run_start_ = wake_;
  }
}

void TimingReport::Presented() {
  if (parts_.empty() || !Timed()) return;
  const auto now = std::chrono::steady_clock::now();
  // The time from the last Woke or PartStarted to this present.
  parts_.back().frame_ms.push_back(std::chrono::duration<double, std::milli>(now - wake_).count());
}

void TimingReport::Print() const {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start_).count();
  const int last = std::min(ticks_, to_);
  // With from 100, to INT_MAX and 399 ticks: last is 399, so 300 ticks of show. A run ended before
  // from gives 0.
  const double show = double(std::max(0, last - from_ + 1)) / kTicksPerSecond;
  std::printf("%-5s %-10s %7s %10s %10s %10s\n", "part", "name", "frames", "median ms", "p99 ms", "max ms");
  for (const PartTiming& t : parts_) {
    const double mx = t.frame_ms.empty() ? 0 : *std::max_element(t.frame_ms.begin(), t.frame_ms.end());
    std::printf("%-5d %-10s %7zu %10.3f %10.3f %10.3f\n", t.part, std::string(t.name).c_str(), t.frame_ms.size(),
                Percentile(t.frame_ms, 0.5), Percentile(t.frame_ms, 0.99), mx);
  }
  // The whole run only when from is 1 and to reaches the last tick.
  const std::string what =
      from_ > 1 || to_ < ticks_ ? "ticks " + std::to_string(from_) + " to " + std::to_string(last) : "whole run";
  std::printf("%s: %.1f s of show in %.3f s, %.1f times real time\n", what.c_str(), show, wall,
              wall > 0 ? show / wall : 0.0);
  std::fflush(stdout);
}
