// The study player in its real window under Xvfb: opened at a moment and
// moved about with keys, its F12 screenshots are the whole show's frames at
// the moments reached, with the overlay never in them.
#include <gtest/gtest.h>

#include <future>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;

// The whole-show capture's frame of timeline tick `tick`.
e2e::Png CapturedFrame(int tick) {
  const fs::path dir = e2e::TempDir("study_capture_" + std::to_string(tick));
  const auto r = e2e::Show({"--data", SEITSEMAN_DATA_DIR, "--mute", "--capture", dir.string(), "--from",
                            std::to_string(tick), "--to", std::to_string(tick)});
  EXPECT_EQ(r.status, 0) << r.err;
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", tick);
  e2e::Png png;
  EXPECT_TRUE(e2e::ReadPng(dir / name, png)) << name;
  return png;
}

struct Drive {
  const char* at;
  std::vector<std::string> keys;  // xdotool's names; F12 a screenshot
  std::vector<int> shots;         // the timeline tick of each screenshot
};

TEST(Study, ScreenshotsInTheWindowAreTheWholeShowsFrames) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  const Drive drives[] = {
      // Opened in the gears, then into every part with its number key and
      // steps, part jumps, Home and End.
      {"5:600",
       {"F12", "1", "Right", "Right", "F12", "2", "shift+Right", "F12", "3", "Right", "F12",
        "4", "End", "Home", "Next", "Next", "Next", "F12", "6", "Left", "F12", "7", "Right", "Right", "Right",
        "F12", "End", "F12", "6", "shift+Right", "shift+Right", "Left", "F12"},
       {5309, 3, 1301, 2852, 3350, 6609, 7613, 8009, 7209}},
      // With the overlay on, back over a part's start: Page Up twice and a step.
      {"3:100", {"Tab", "Prior", "Prior", "Left", "F12", "bracketleft", "F12"}, {1000, 1000}},
  };
  // The reference frames, two captures at a time, while the player runs.
  std::map<int, e2e::Png> frames;
  for (const Drive& d : drives) {
    for (int tick : d.shots) frames[tick];
  }
  auto captured = std::async(std::launch::async, [&frames] {
    for (auto it = frames.begin(); it != frames.end(); ++it) {
      auto other = std::next(it);
      std::future<e2e::Png> second;
      if (other != frames.end()) second = std::async(std::launch::async, CapturedFrame, other->first);
      it->second = CapturedFrame(it->first);
      if (other != frames.end()) (it = other)->second = second.get();
    }
  });
  for (const Drive& d : drives) {
    const fs::path dir = e2e::TempDir(std::string("study_drive_") + d.at[0]);
    std::vector<std::string> args = {std::string(SEITSEMAN_SOURCE_DIR) + "/tests/e2e/study_drive.sh", SEITSEMAN_BIN,
                                     SEITSEMAN_DATA_DIR, dir.string(), d.at};
    args.insert(args.end(), d.keys.begin(), d.keys.end());
    const auto r = e2e::Run("sh", args);
    if (r.status == 5) {
      captured.wait();
      GTEST_SKIP() << "Xvfb would not start here: " << r.err;
    }
    EXPECT_EQ(r.status, 0) << r.err << e2e::Slurp(dir / "show.err");
    EXPECT_NE(e2e::Slurp(dir / "show.out").find("Coitus Interruptus."), std::string::npos);
    const std::string said = e2e::Slurp(dir / "show.err");
    EXPECT_NE(said.find(std::string("paused at ") + d.at), std::string::npos) << said;
    captured.wait();
    for (size_t i = 0; i < d.shots.size(); ++i) {
      char name[40];
      std::snprintf(name, sizeof name, "seitseman-%04zu.png", i + 1);
      e2e::Png got;
      if (!e2e::ReadPng(dir / name, got)) {
        ADD_FAILURE() << d.at << ": no " << name << "\n" << said;
        continue;
      }
      EXPECT_EQ(got.w, 320);
      EXPECT_TRUE(got.rgb == frames[d.shots[i]].rgb)
          << d.at << ": screenshot " << i + 1 << " is not the frame of tick " << d.shots[i] << "\n" << said;
    }
  }
}

}  // namespace
