// The timing report.
#include "output/timing_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

TimingReport::TimingReport() { run_start_ = wake_ = std::chrono::steady_clock::now(); }

void TimingReport::PartStarted(int part, std::string_view name) {
  parts_.push_back({part, name, {}});
  wake_ = std::chrono::steady_clock::now();
}

void TimingReport::Woke(int tick) {
  ticks_ = tick;
  wake_ = std::chrono::steady_clock::now();
}

void TimingReport::Presented() {
  if (parts_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  parts_.back().frame_ms.push_back(std::chrono::duration<double, std::milli>(now - wake_).count());
}

void TimingReport::Print() const {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start_).count();
  const double show = double(ticks_) / kTicksPerSecond;
  std::printf("%-5s %-10s %7s %10s %10s %10s\n", "part", "name", "frames", "median ms", "p99 ms", "max ms");
  for (const PartTiming& t : parts_) {
    const double mx = t.frame_ms.empty() ? 0 : *std::max_element(t.frame_ms.begin(), t.frame_ms.end());
    std::printf("%-5d %-10s %7zu %10.3f %10.3f %10.3f\n", t.part, std::string(t.name).c_str(), t.frame_ms.size(),
                Percentile(t.frame_ms, 0.5), Percentile(t.frame_ms, 0.99), mx);
  }
  std::printf("whole run: %.1f s of show in %.3f s, %.1f times real time\n", show, wall,
              wall > 0 ? show / wall : 0.0);
  std::fflush(stdout);
}
