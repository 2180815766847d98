// Moments of the study timeline in and out of text, and the part boundaries.
#include "app/timeline.h"

#include <algorithm>
#include <cstdio>

#include "app/whole_number.h"

// Gives the number of ticks before the part, so its first tick is the result plus 1. For example,
// part 3 gives 2850 and starts at 2851; part 1 gives 0; kPartCount + 1 gives TimelineTicks(),
// which FrameSeen uses as the end of the last part.
int PartStartTick(int part) { return TimelineTicks() - ShowTicks(part); }

// Clamping keeps the dereference valid: ticks below 1 read as 1:1, and ticks past the end read as
// 7:400.
PartTick PartTickOf(int tick) { return *PartTickAt(std::clamp(tick, 1, TimelineTicks())); }

// Text without a colon is a timeline tick; "PART:TICK" is checked against that part's length and
// then converted, so "3:1" gives 2851. On failure the tick is 0 and the text says why.
ParsedMoment ParseMoment(std::string_view text) {
  const std::string shown(text);
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    const auto tick = ParseWholeNumber(text, 1, TimelineTicks());
    if (!tick) {
      return {0, "'" + shown + "' is not a moment: give a tick from 1 to " + std::to_string(TimelineTicks()) +
                     " or PART:TICK, such as 5:600"};
    }
    return {*tick, {}};
  }
  const auto part = ParseWholeNumber(text.substr(0, colon), 1, kPartCount);
  if (!part) {
    return {0, "'" + shown + "' is not a moment: the part before ':' is a number from 1 to " +
                   std::to_string(kPartCount)};
  }
  const int length = PartNumbered(*part).ticks;
  const auto tick = ParseWholeNumber(text.substr(colon + 1), 1, length);
  if (!tick) {
    return {0, "'" + shown + "' is not a moment: part " + std::to_string(*part) + " has ticks 1 to " +
                   std::to_string(length)};
  }
  return {*TimelineTick({*part, *tick}), {}};
}

std::string FormatMoment(int tick) {
  const PartTick m = PartTickOf(tick);
  return std::to_string(m.part) + ":" + std::to_string(m.tick);
}

// Counts 30 ticks a second from tick 1, which shows 0:00.00. For example, tick 1851 has 1850
// frames, which is 61 seconds and 20 frames, shown as "1:01.20".
std::string ShowTime(int tick) {
  const int frames = std::max(0, tick - 1);
  const int seconds = frames / 30;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d.%02d", seconds / 60, seconds % 60, frames % 30);
  return text;
}

// Inside the last part there is no next part, so this goes to the final tick.
int NextPartTick(int tick) {
  const PartTick m = PartTickOf(tick);
  return m.part == kPartCount ? TimelineTicks() : PartStartTick(m.part + 1) + 1;
}

// Past a part's first tick, this goes back to that part's start; on the first tick, it goes to the
// previous part's start. For example, 2851 (3:1) gives 1001.
int PartBeginTick(int tick) {
  const PartTick m = PartTickOf(tick);
  if (m.tick > 1 || m.part == 1) return PartStartTick(m.part) + 1;
  return PartStartTick(m.part - 1) + 1;
}
