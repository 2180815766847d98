// Study mode's ways of naming a moment of the timeline (app/parts.h): a
// timeline tick "T", a tick of a part "P:T" (counted as a run from that
// part numbers its frames), and the show time "m:ss.ff"; and the part
// boundaries the player jumps to.
#pragma once

#include <string>
#include <string_view>

#include "app/parts.h"

// The tick before part `part`'s first frame (for part kPartCount + 1: the
// timeline's last tick).
int PartStartTick(int part);
// The part and its tick at a timeline tick, brought into the timeline first.
PartTick PartTickOf(int tick);

// "T" (1 .. TimelineTicks()) or "P:T": the timeline tick, or one sentence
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
