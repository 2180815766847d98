// The study player on a display without a window: every frame it shows,
// however reached, is the whole show's frame at that tick.
#include <gtest/gtest.h>

#include "app/study.h"
#include "app/study_display.h"

namespace {

class Study : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HoldsShowData(SEITSEMAN_DATA_DIR)) return;
    SetDataDir(SEITSEMAN_DATA_DIR);
    reference_ = new std::vector<uint64_t>(WholeShowDigests());
  }
  void SetUp() override {
    if (!reference_) GTEST_SKIP() << "no show data in " << SEITSEMAN_DATA_DIR;
  }
  static void TearDownTestSuite() {
    delete reference_;
    reference_ = nullptr;
    SetDataDir(".");
  }

  // Runs the player from `start` (paused) through `script`; the ticks of the
  // frames it showed, each checked against the whole show, with the music
  // standing at the frame's tick.
  static std::vector<int> Play(int start, std::deque<StudyAction> script,
                               std::vector<ScriptedDisplay::Shown>* shown = nullptr) {
    ScriptedDisplay display(std::move(script));
    StudyPlatform study(display, TakeShowState, {start, true, false});
    SetPlatform(&study);
    const int status = study.Run();
    SetPlatform(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_NE(display.Console().find("Coitus Interruptus."), std::string::npos);
    std::vector<int> ticks;
    for (const auto& s : display.shown) {
      EXPECT_EQ(s.digest, (*reference_)[size_t(s.tick - 1)]) << "tick " << s.tick << " (" << FormatMoment(s.tick) << ")";
      EXPECT_EQ(s.music_tick, s.tick);
      ticks.push_back(s.tick);
    }
    if (shown) *shown = display.shown;
    return ticks;
  }

  static std::vector<uint64_t>* reference_;
};
std::vector<uint64_t>* Study::reference_ = nullptr;

TEST_F(Study, TheWholeShowHasTheTimelinesLength) { EXPECT_EQ(reference_->size(), size_t(TimelineTicks())); }

TEST_F(Study, SeeksAnywhereForwardAndBack) {
  // Into every part, backwards through the show, onto part starts and ends.
  const int targets[] = {7700, 6700, 5400, 4000, 3000, 2000, 500, 1, 1000, 1001, 2850, 2851, 3349, 3350,
                         4709, 4710, 4711, 6609, 6610, 7609, 7610, 8009, 5800, 5801, 5799};
  std::deque<StudyAction> script;
  std::vector<int> want{1};
  for (int t : targets) {
    script.push_back({StudyCommand::kSeek, t});
    want.push_back(t);
  }
  EXPECT_EQ(Play(1, script), want);
}

TEST_F(Study, KeysMoveAlongTheTimeline) {
  using C = StudyCommand;
  const std::deque<StudyAction> script = {
      {C::kForward, 0},  {C::kForward, 0},    {C::kBack, 0},     {C::kNextPart, 0}, {C::kPartBegin, 0},
      {C::kPartBegin, 0}, {C::kLast, 0},      {C::kForward, 0},  {C::kFirst, 0},    {C::kBack, 0},
      {C::kPart, 5},     {C::kForwardLong, 0}, {C::kBackLong, 0}, {C::kBack, 0},     {C::kPart, 4},
  };
  const std::vector<int> want = {5309, 5310, 5311, 5310, 6610, 4710, 3350, 8009, 8009, 1, 1,
                                 4710, 5010, 4710, 4709, 3350};
  EXPECT_EQ(Play(5309, script), want);
}

TEST_F(Study, MusicSoundsOnlyWhilePlayingAtNormalSpeed) {
  using C = StudyCommand;
  // Each action comes once the frame before it is shown: playing, a step of
  // the clock between two actions.
  const std::deque<StudyAction> script = {{C::kPlayPause, 0}, {C::kNone, 0}, {C::kSlower, 0}, {C::kNone, 0},
                                          {C::kFaster, 0},    {C::kNone, 0}, {C::kPlayPause, 0}};
  std::vector<ScriptedDisplay::Shown> shown;
  const std::vector<int> ticks = Play(2000, script, &shown);
  ASSERT_GE(shown.size(), script.size() + 1);
  for (const auto& s : shown) {
    const bool playing = s.text.find("paused") == std::string::npos;
    const bool normal = s.text.find("  1x") != std::string::npos;
    EXPECT_EQ(s.sounding, playing && normal) << s.tick << ": " << s.text;
  }
  EXPECT_TRUE(shown.front().text.find("paused") != std::string::npos);
  EXPECT_TRUE(shown.back().text.find("paused") != std::string::npos);
  EXPECT_GT(ticks.back(), 2000);  // played on
}

}  // namespace
