// The table of the parts: the timeline it makes, and lengths that are those
// of a real run without keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/parts.h"
#include "app/show.h"
#include "driver/driver.h"
#include "platform/headless.h"

namespace {

TEST(Parts, TimelineTicksAndPartTicksMapBothWays) {
  struct Case {
    int tick;                      // on the timeline
    std::optional<PartTick> at;    // none: outside it
  };
  const Case cases[] = {
      {0, {}},           {-5, {}},
      {1, {{1, 1}}},     {1000, {{1, 1000}}},
      {1001, {{2, 1}}},  {2850, {{2, 1850}}},
      {2851, {{3, 1}}},  {3349, {{3, 499}}},
      {3350, {{4, 1}}},  {4709, {{4, 1360}}},
      {4710, {{5, 1}}},  {6609, {{5, 1900}}},
      {6610, {{6, 1}}},  {7609, {{6, 1000}}},
      {7610, {{7, 1}}},  {8009, {{7, 400}}},
      {8010, {}},
  };
  EXPECT_EQ(TimelineTicks(), 8009);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    EXPECT_EQ(PartTickAt(c.tick), c.at);
    if (c.at) {
      EXPECT_EQ(TimelineTick(*c.at), c.tick);
    }
  }
  // Moments that are in no part.
  for (const PartTick bad : {PartTick{0, 1}, PartTick{8, 1}, PartTick{1, 0}, PartTick{3, 500}, PartTick{7, 401}})
    EXPECT_EQ(TimelineTick(bad), std::nullopt) << bad.part << ":" << bad.tick;
}

TEST(Parts, NumberedInShowOrderWithTheEarlyPartsFirst) {
  for (int n = 1; n <= kPartCount; ++n) {
    EXPECT_EQ(PartNumbered(n).number, n);
    EXPECT_EQ(ShowTicks(n), PartNumbered(n).ticks + (n < kPartCount ? ShowTicks(n + 1) : 0));
  }
  // 1 to 4 are made together before any is shown, the rest one at a time.
  for (const Part& p : kParts) EXPECT_EQ(p.loads_early, p.number <= 4) << p.name;
}

// Records the tick at which each part starts and the tick the run ends on.
class PartStarts : public HeadlessPlatform {
 public:
  PartStarts() : HeadlessPlatform(HeadlessOptions{}) { SetEcho(false); }
  void PartStarted(int part) override { starts.push_back({part, Ticks()}); }
  std::vector<PartTick> starts;
};

// The lengths in the table are those of the show as it runs, whichever part
// it starts at.
TEST(Parts, LengthsAreThoseOfARunWithoutKeys) {
  if (!std::filesystem::exists(std::filesystem::path(SEITSEMAN_DATA_DIR) / "ltanssi.xm"))
    GTEST_SKIP() << "no made material in " << SEITSEMAN_DATA_DIR;
  SetDataDir(SEITSEMAN_DATA_DIR);
  for (const int first : {1, 6}) {
    SCOPED_TRACE(first);
    PartStarts p;
    SetPlatform(&p);
    ASSERT_EQ(RunShow(first), 0);
    SetPlatform(nullptr);
    std::vector<PartTick> want;
    for (int n = first; n <= kPartCount; ++n) want.push_back({n, ShowTicks(first) - ShowTicks(n)});
    EXPECT_EQ(p.starts, want);
    EXPECT_EQ(p.Ticks(), ShowTicks(first));
  }
  SetDataDir(".");
}

}  // namespace
