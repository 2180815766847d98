// The progress of a capture or a recording on stderr. On a terminal: for a
// capture a line rewritten every second of show, for a recording a bar
// (ticks, part, speed, time left). On a pipe or in a log: a plain line every
// ten seconds of show.
#pragma once

#include <chrono>
#include <string>

class Progress {
 public:
  struct Range {
    int from = 1;            // the first tick written
    int to = 0;              // the last tick asked for (INT_MAX: the end of the show)
    int expected_ticks = 0;  // the run's length as far as known (0: unknown)
  };

  // enabled false: says nothing at all.
  Progress(bool enabled, bool recording, Range range);

  // The first tick of the range is being written: the speed counts from now.
  void Started();
  // Part `part` named `name` is playing.
  void Part(int part, std::string_view name);
  // Tick `tick` is written; `last` shows it whatever the pace.
  void Show(int tick, bool last);
  // Ends a line left open for rewriting.
  void EndLine();

 private:
  bool enabled_;
  bool recording_;
  Range range_;
  std::string part_ = "0 ?";
  bool line_open_ = false;  // a progress line waits for its newline
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_shown_;
};
