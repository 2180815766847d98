// The show as a user runs it: farewells, keys, exit status, capture, bad data.
#include <gtest/gtest.h>

#include "e2e/e2e_util.h"

namespace {

using e2e::Show;

constexpr const char* kFarewell = "Loputtomaan suohautaan...\n\r";
constexpr const char* kAborted = "Coitus Interruptus.\n\r";

TEST(Show, RunsToItsEndHeadless) {
  const auto r = Show({"--headless", "--data", SEITSEMAN_DATA_DIR});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(kFarewell), std::string::npos) << r.out;
}

TEST(Show, RunsInTheDataFolderWithoutOptions) {
  const auto r = Show({"--headless", "--part", "7"}, SEITSEMAN_DATA_DIR);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(kFarewell), std::string::npos);
}

TEST(Show, EscEndsTheShowOtherKeysOnlyThePart) {
  struct Case {
    std::vector<std::string> args;
    const char* farewell;
  };
  const Case cases[] = {
      {{"--keys", "5:esc"}, kAborted},
      {{"--part", "7", "--keys", "50:space"}, kFarewell},
      {{"--part", "7", "--keys", "50:x,60:esc"}, kFarewell},  // the second key comes after the last part
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args.insert(args.end(), {"--data", SEITSEMAN_DATA_DIR});
    const auto r = Show(args);
    EXPECT_EQ(r.status, 0) << c.args[1];
    EXPECT_NE(r.out.find(c.farewell), std::string::npos) << c.args[1] << ": " << r.out;
  }
}

TEST(Show, EscAndOtherKeysInEachPart) {
  for (const char* part : {"1", "2", "3", "4", "5", "6", "7"}) {
    const auto esc = Show({"--part", part, "--keys", "20:esc", "--data", SEITSEMAN_DATA_DIR});
    EXPECT_EQ(esc.status, 0) << part;
    EXPECT_NE(esc.out.find(kAborted), std::string::npos) << "part " << part << ": " << esc.out;
    const auto space = Show({"--part", part, "--keys", "20:space", "--data", SEITSEMAN_DATA_DIR});
    EXPECT_EQ(space.status, 0) << part;
    EXPECT_NE(space.out.find(kFarewell), std::string::npos) << "part " << part << ": " << space.out;
  }
}

// The gears compute their first frames before showing any: a key waiting
// then ends the part before anything is shown.
TEST(Show, KeyBeforeTheGearsShowEndsThemUnseen) {
  auto gears_frames = [](const std::string& report) {
    const auto at = report.find("gears");
    return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + 5);
  };
  const auto space = Show({"--part", "5", "--keys", "0:space", "--timedemo", "--data", SEITSEMAN_DATA_DIR});
  EXPECT_EQ(space.status, 0);
  EXPECT_EQ(gears_frames(space.out), 0) << space.out;
  EXPECT_NE(space.out.find("creatures"), std::string::npos) << space.out;
  EXPECT_NE(space.out.find(kFarewell), std::string::npos) << space.out;
  const auto esc = Show({"--part", "5", "--keys", "0:esc", "--timedemo", "--data", SEITSEMAN_DATA_DIR});
  EXPECT_EQ(gears_frames(esc.out), 0) << esc.out;
  EXPECT_EQ(esc.out.find("creatures"), std::string::npos) << esc.out;
  EXPECT_NE(esc.out.find(kAborted), std::string::npos) << esc.out;
}

TEST(Show, CapturesTheTunnelFrameByFrame) {
  const auto out = e2e::TempDir("capture_tunnel");
  const auto r = Show({"--data", SEITSEMAN_DATA_DIR, "--capture", out.string(), "--part", "7", "--from", "1", "--to",
                       "400"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int frames = 0;
  for (const auto& e : std::filesystem::directory_iterator(out)) frames += e.path().extension() == ".png";
  EXPECT_EQ(frames, 400);
  e2e::Png first, middle;
  ASSERT_TRUE(e2e::ReadPng(out / "frame_000001.png", first));
  ASSERT_TRUE(e2e::ReadPng(out / "frame_000200.png", middle));
  EXPECT_EQ(first.w, 320);
  EXPECT_EQ(first.h, 200);
  EXPECT_EQ(std::count(first.rgb.begin(), first.rgb.end(), 0), 3 * 64000) << "frame 1 is black";
  EXPECT_LT(std::count(middle.rgb.begin(), middle.rgb.end(), 0), 64000) << "the tunnel shows";
  e2e::Wav wav;
  ASSERT_TRUE(e2e::ReadWav(out / "music.wav", wav));
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_EQ(wav.samples.size(), 400u * 1470 * 2);
}

TEST(Show, MissingOrDamagedPictureIsFatal) {
  const auto data = e2e::CopyData("no_tonto");
  std::filesystem::remove(data / "TONTO.PZX");
  auto r = Show({"--headless", "--part", "7", "--data", data.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Virhe tiedoston avauksessa: Tiedostoa TONTO.PZX ei löydy!\n");

  std::ofstream(data / "TONTO.PZX", std::ios::binary) << "ab";
  r = Show({"--headless", "--part", "7", "--data", data.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("TONTO.PZX"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("header"), std::string::npos) << r.out;
}

TEST(Show, WrongCommandLine) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--part", "9"}, {"--keys", "x:esc"}, {"--from", "3"}, {"--bogus"}, {"--keys", "5:f1"}}) {
    const auto r = Show(args);
    EXPECT_EQ(r.status, 2) << args[0];
  }
  EXPECT_EQ(Show({"--help"}).status, 0);
  EXPECT_NE(Show({"--version"}).out.find("seitseman"), std::string::npos);
  // Numbers are decimal, an empty folder is no folder, ranges read as written.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } sentences[] = {
      {{"--part", "0x7"}, "seitseman: --part must be a whole number from 1 to 7 (not '0x7').\n"},
      {{"--capture", ""}, "seitseman: --capture needs a folder.\n"},
      {{"--capture", "x", "--from", "0"}, "seitseman: --from must be a whole number of 1 or more (not '0').\n"},
  };
  for (const auto& c : sentences) {
    const auto r = Show(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.says);
  }
  const auto out = e2e::TempDir("capture_decimal");
  const auto r = Show({"--data", SEITSEMAN_DATA_DIR, "--capture", out.string(), "--part", "07", "--from", "010",
                       "--to", "010"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(out / "frame_000010.png"));  // not 8
}

}  // namespace
