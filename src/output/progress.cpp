// The progress line and bar.
#include "output/progress.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/platform.h"

namespace {

// Ten seconds of show between the plain lines of a pipe or a log.
constexpr int kPlainLineTicks = 10 * kTicksPerSecond;

// Asked on each call, so the choice between a rewritten line and plain lines follows where stderr
// points at that moment.
bool StderrIsTerminal() { return isatty(fileno(stderr)) != 0; }

std::string Clock(double seconds) {
  const int s = static_cast<int>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
  return text;
}

}  // namespace

// Both clocks start at construction; Started() later moves start_, so the speed leaves out the
// ticks played before the range.
Progress::Progress(bool enabled, bool recording, Range range)
    : enabled_(enabled), recording_(recording), range_(range) {
  start_ = last_shown_ = std::chrono::steady_clock::now();
}

void Progress::Started() { start_ = std::chrono::steady_clock::now(); }

void Progress::Part(int part, std::string_view name) { part_ = std::to_string(part) + " " + std::string(name); }

// Only the terminal form leaves a line without its newline; closing it here lets a later message
// on stderr start on a line of its own.
void Progress::EndLine() {
  if (!line_open_) return;
  std::fprintf(stderr, "\n");
  line_open_ = false;
}

void Progress::Show(int tick, bool last) {
  if (!enabled_) return;
  const bool terminal = StderrIsTerminal();
  if (!recording_) {
    // On a terminal one line rewritten every second of show; on a pipe or
    // in a log a line every ten seconds.
    if (tick % (terminal ? kTicksPerSecond : kPlainLineTicks) == 0 || last) {
      // The count written is inclusive of both ends: with from 100, tick 150 shows "(51 written)".
      std::fprintf(stderr, "%scapturing: tick %d (%d written)%s", terminal ? "\r" : "", tick, tick - range_.from + 1,
                   terminal ? "" : "\n");
      std::fflush(stderr);
      line_open_ = terminal;
    }
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // On a terminal the bar is redrawn at most every 200 ms of wall time, elsewhere only on ticks
  // that are multiples of kPlainLineTicks; `last` always shows. last_shown_ moves only when
  // something is shown.
  if (terminal ? now - last_shown_ < std::chrono::milliseconds(200) && !last : tick % kPlainLineTicks != 0 && !last) return;
  last_shown_ = now;
  const int done = tick - range_.from + 1;
  const double wall = std::chrono::duration<double>(now - start_).count();
  // Ticks written per tick of real time: 3.0 means three ticks of show were written in the wall
  // time one tick takes to play.
  const double speed = wall > 0 ? done / (wall * kTicksPerSecond) : 0.0;
  int end = range_.to;
  if (range_.expected_ticks > 0) end = std::min(end, range_.expected_ticks);
  // Unknown when neither --to nor an expected length bounds the run, or when the tick has already
  // passed the expected end.
  const bool known = end != INT_MAX && end >= tick;
  const double left = known && speed > 0 ? (end - tick) / (speed * kTicksPerSecond) : 0.0;
  if (terminal) {
    constexpr int kWidth = 24;
    const int total = known ? end - range_.from + 1 : 0;
    // With 30 of 120 ticks done, 30 * 24 / 120 gives 6 '#' and 18 '-'; the cap keeps the bar at
    // 24.
    const int filled = total > 0 ? std::min(kWidth, done * kWidth / total) : 0;
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '-');
    // The erase-to-end-of-line sequence clears what a longer previous line left behind the new
    // text.
    std::fprintf(stderr, "\r[%s] %d/%s ticks  part %s  %.1fx real time  %s left\x1b[K", bar.c_str(), done,
                 known ? std::to_string(total).c_str() : "?", part_.c_str(), speed,
                 known ? Clock(left).c_str() : "?");
    line_open_ = true;
  } else {
    std::fprintf(stderr, "recording: tick %d, %d done, part %s, %.1fx real time", tick, done, part_.c_str(), speed);
    if (known) std::fprintf(stderr, ", about %s left", Clock(left).c_str());
    std::fprintf(stderr, "\n");
  }
  std::fflush(stderr);
}
