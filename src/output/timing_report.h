// The --timedemo report: per part the frames drawn and the milliseconds each
// took (median, p99, max), from the moment the wait loop handed back control
// to the present, and the run's speed against real time. Only the frames
// shown at ticks from..to count; parts over before `from` are left out.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

class TimingReport {
 public:
  // The ticks timed (from 1 to INT_MAX: the whole run).
  TimingReport(int from, int to);

  // Part `part` named `name` starts.
  void PartStarted(int part, std::string_view name);
  // The clock reached `tick` and the show has control again.
  void Woke(int tick);
  // The show presented a frame.
  void Presented();
  // Prints the report on stdout.
  void Print() const;

 private:
  struct PartTiming {
    int part = 0;
    std::string_view name;
    std::vector<double> frame_ms;
  };
  bool Timed() const;

  int from_;
  int to_;
  std::vector<PartTiming> parts_;
  int ticks_ = 0;
  std::chrono::steady_clock::time_point wake_;
  std::chrono::steady_clock::time_point run_start_;
};
