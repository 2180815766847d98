// The timeline of study mode: the whole show as it plays without keys, one
// position per tick (1 .. kTimelineTicks), and the ways a person names a
// position: a timeline tick "T", a tick of a part "P:T" (counted as a run
// from that part numbers its frames), and the show time "m:ss.ff".
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr int kStudyParts = 7;
// Ticks of each part (index 1..7) in a run of the whole show without keys.
inline constexpr int kPartLengths[kStudyParts + 1] = {0, 1000, 1850, 499, 1360, 1900, 1000, 400};

constexpr int PartStartTick(int part) {  // the tick before the part's first frame
  int start = 0;
  for (int p = 1; p < part; ++p) start += kPartLengths[p];
  return start;
}
inline constexpr int kTimelineTicks = PartStartTick(kStudyParts + 1);

struct Moment {
  int part = 1;  // 1..7
  int tick = 1;  // 1 .. the part's length
  friend bool operator==(const Moment&, const Moment&) = default;
};

// The part a timeline tick (1 .. kTimelineTicks) belongs to, and its tick there.
Moment MomentOf(int tick);
int TimelineTick(Moment moment);

// "T" (1 .. kTimelineTicks) or "P:T": the timeline tick, or one sentence
// saying what is wrong with the text.
struct ParsedMoment {
  int tick = 0;  // 0 when the text is wrong
  std::string error;
};
ParsedMoment ParseMoment(std::string_view text);

// "P:T" of a timeline tick, and its show time "m:ss.ff" (ff: frames at 30/s,
// from 0:00.00 at tick 1).
std::string FormatMoment(int tick);
std::string ShowTime(int tick);

// The first frame of the next part (the last tick when there is none), and
// of this part (or of the previous part when `tick` is this part's first).
int NextPartTick(int tick);
int PartBeginTick(int tick);
