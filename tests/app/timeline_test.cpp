// The study timeline: moments in and out of text, part boundaries, show time.
#include <gtest/gtest.h>

#include "app/timeline.h"

namespace {

// The seven parts end at ticks 1000, 2850, 3349, 4709, 6609, 7609 and 8009, and the cases sit on
// both sides of each boundary and on the last tick.
TEST(Timeline, PartsCoverTheWholeShow) {
  EXPECT_EQ(TimelineTicks(), 8009);
  struct Case {
    int tick;
    PartTick moment;
  };
  const Case cases[] = {
      {1, {1, 1}},    {1000, {1, 1000}}, {1001, {2, 1}},    {2850, {2, 1850}}, {2851, {3, 1}},
      {3349, {3, 499}}, {3350, {4, 1}},  {4710, {5, 1}},    {6610, {6, 1}},    {7610, {7, 1}},
      {8009, {7, 400}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartTickOf(c.tick), c.moment) << c.tick;
    // PartStartTick is the tick just before a part's first one, so part 2's 1000 plus its tick 1
    // gives back 1001.
    EXPECT_EQ(PartStartTick(c.moment.part) + c.moment.tick, c.tick) << c.tick;
  }
}

TEST(Timeline, ParsesMoments) {
  struct Case {
    const char* text;
    int tick;  // 0: refused
  };
  // A moment is a plain tick, leading zeros allowed, or PART:TICK, where "5:600" is 4709 + 600 =
  // 5309; zero, out of range, signed, spaced, empty sides or two colons all give tick 0.
  const Case cases[] = {
      {"1", 1},       {"8009", 8009}, {"0", 0},      {"8010", 0},   {"5:600", 5309}, {"1:1", 1},
      {"7:400", 8009}, {"7:401", 0},  {"3:499", 3349}, {"3:500", 0}, {"8:1", 0},      {"0:5", 0},
      {"5:0", 0},     {"", 0},        {":", 0},      {"5:", 0},     {"x", 0},        {"5:6:7", 0},
      {"010", 10},    {"-3", 0},      {" 5", 0},
  };
  for (const Case& c : cases) {
    const ParsedMoment m = ParseMoment(c.text);
    EXPECT_EQ(m.tick, c.tick) << "'" << c.text << "'";
    // A refused moment is exactly one with an error sentence, and a parsed one has none.
    EXPECT_EQ(m.error.empty(), c.tick != 0) << "'" << c.text << "': " << m.error;
  }
  // The sentence says what a moment is, and the range of a part's ticks.
  EXPECT_NE(ParseMoment("x").error.find("PART:TICK"), std::string::npos);
  EXPECT_NE(ParseMoment("3:500").error.find("part 3 has ticks 1 to 499"), std::string::npos);
}

TEST(Timeline, TextOfAMoment) {
  struct Case {
    int tick;
    const char* moment;
    const char* time;
  };
  // Show time counts 30 ticks a second, and the field after the dot is the tick within its second:
  // tick 5309 is 5308 = 176 * 30 + 28, so 2:56.28.
  const Case cases[] = {
      {1, "1:1", "0:00.00"},       {30, "1:30", "0:00.29"},    {31, "1:31", "0:01.00"},
      {1801, "2:801", "1:00.00"},  {5309, "5:600", "2:56.28"}, {8009, "7:400", "4:26.28"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMoment(c.tick), c.moment) << c.tick;
    EXPECT_EQ(ShowTime(c.tick), c.time) << c.tick;
    EXPECT_EQ(ParseMoment(c.moment).tick, c.tick) << c.moment;
  }
}

TEST(Timeline, PartJumps) {
  struct Case {
    int tick, next, begin;
  };
  // NextPartTick stops at 8009 in the last part; PartBeginTick goes to the current part's start,
  // from a part's first tick to the previous part's start, and stays at 1 in part 1.
  const Case cases[] = {
      {1, 1001, 1},        {500, 1001, 1},       {1001, 2851, 1},    {1002, 2851, 1001},
      {3350, 4710, 2851},  {7610, 8009, 6610},   {8009, 8009, 7610},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextPartTick(c.tick), c.next) << c.tick;
    EXPECT_EQ(PartBeginTick(c.tick), c.begin) << c.tick;
  }
}

}  // namespace
