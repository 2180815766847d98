// The seven parts of the show in one table: number, name, the class that
// plays each one, its length, its line of help and how it is loaded; and the
// timeline they make together when the show runs without keys, tick 1 to
// TimelineTicks(), tick T being the frame a whole-show capture writes as
// frame_T.
#pragma once

#include <array>
#include <optional>
#include <string_view>

struct Part {
  int number = 0;                // 1..7, the order of the show
  std::string_view name;         // one word, for the command line and the reports
  std::string_view player;       // the class in effects/ that plays it
  int ticks = 0;                 // how long it runs without keys
  std::string_view description;  // for the help text
  bool loads_early = false;      // made with the other early parts before any of them is shown;
                                 // otherwise made just before it plays
};

inline constexpr int kPartCount = 7;
extern const std::array<Part, kPartCount> kParts;

// Part `number` (1..kPartCount).
const Part& PartNumbered(int number);

// Ticks of a run from part `first_part` without keys.
int ShowTicks(int first_part);
// The whole show's ticks: ShowTicks(1).
int TimelineTicks();

// A moment of the timeline as a part and a tick of that part (1..its ticks).
struct PartTick {
  int part = 0;
  int tick = 0;
  friend bool operator==(const PartTick&, const PartTick&) = default;
};
// The part and its tick at timeline tick `tick` (1..TimelineTicks()); none
// outside the timeline.
std::optional<PartTick> PartTickAt(int tick);
// The timeline tick of tick `at.tick` of part `at.part`; none when there is
// no such part or tick.
std::optional<int> TimelineTick(PartTick at);
