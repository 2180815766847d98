// The table of the parts and their timeline.
#include "app/parts.h"


// Rows must stay in part-number order: PartNumbered indexes by number - 1 and PartTickAt walks the
// rows in order. The ticks sum to 8009, the length of the timeline.
const std::array<Part, kPartCount> kParts = {{
    {1, "yard", "Effect_4", 1000, "a summer yard in the wind, one face becoming another", true},
    {2, "water", "Effect_2", 1850, "the title over a lake at dusk, rain and clouds", true},
    {3, "evolution", "Effect_3", 499, "from cell to human over a living sea", true},
    {4, "portraits", "Effect_5", 1360, "portraits morphing in a gallery", true},
    {5, "gears", "Effect_1", 1900, "copper gears heaping up in a workshop", false},
    {6, "creatures", "Effect_6", 1000, "creatures that beat, change, die and divide", false},
    {7, "tunnel", "Effect_7", 400, "a ride down a tunnel walled with brain folds", false},
}};

// Uses .at, so a number outside 1..kPartCount throws std::out_of_range instead of reading past the
// table.
const Part& PartNumbered(int number) { return kParts.at(static_cast<size_t>(number - 1)); }

// Adds the lengths of the parts numbered first_part and later. For example, ShowTicks(7) is 400
// and ShowTicks(3) is 5159; any first_part above 7 gives 0.
int ShowTicks(int first_part) {
  int ticks = 0;
  for (const Part& p : kParts) {
    if (p.number >= first_part) ticks += p.ticks;
  }
  return ticks;
}

int TimelineTicks() { return ShowTicks(1); }

// Subtracts each part's length until the tick fits. For example, 2851 becomes 1851 after part 1
// and 1 after part 2, giving {3, 1}. Ticks past 8009 give none.
std::optional<PartTick> PartTickAt(int tick) {
  if (tick < 1) return std::nullopt;
  for (const Part& p : kParts) {
    if (tick <= p.ticks) return PartTick{p.number, tick};
    tick -= p.ticks;
  }
  return std::nullopt;
}

// The ticks before the part are the whole timeline minus ShowTicks(part). For example, {3, 1}
// gives 8009 - 5159 + 1 = 2851.
std::optional<int> TimelineTick(PartTick at) {
  if (at.part < 1 || at.part > kPartCount || at.tick < 1 || at.tick > PartNumbered(at.part).ticks)
    return std::nullopt;
  return TimelineTicks() - ShowTicks(at.part) + at.tick;
}
