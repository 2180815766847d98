// The show as a user runs it: farewells, keys, exit status, capture, bad data.
#include <gtest/gtest.h>

#include <regex>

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
  // Off a terminal the progress is plain lines, one every ten seconds of show.
  EXPECT_EQ(r.err, "capturing: tick 300 (300 written)\ncapturing: tick 400 (400 written)\n");
  e2e::Wav wav;
  ASSERT_TRUE(e2e::ReadWav(out / "music.wav", wav));
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_EQ(wav.samples.size(), 400u * 1470 * 2);
}

// A capture of a range the run never reaches: said, and no music.wav
// without frames.
TEST(Show, CaptureOfARangeOutsideTheRunSaysSo) {
  const auto out = e2e::TempDir("capture_empty");
  const auto r = Show({"--data", SEITSEMAN_DATA_DIR, "--capture", out.string(), "--part", "7", "--from", "5000",
                       "--to", "6000"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, out.string() + ": nothing captured, the run ended before tick 5000; music.wav removed\n");
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

// --from and --to bound a headless or timed run: it ends after --to as after
// Esc, and the report times only the ticks of the range, the part playing
// at --from and those after it.
TEST(Show, FromAndToBoundAHeadlessRun) {
  auto r = Show({"--headless", "--part", "7", "--to", "50", "--data", SEITSEMAN_DATA_DIR});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "stopped after tick 50 (--to)\n");
  EXPECT_NE(r.out.find(kAborted), std::string::npos) << r.out;

  // The creatures run ticks 1 to 1000 of part 6, the tunnel follows.
  r = Show({"--timedemo", "--part", "6", "--from", "991", "--to", "1100", "--data", SEITSEMAN_DATA_DIR});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "stopped after tick 1100 (--to)\n");
  const std::regex part_line("\\n(\\d) +(\\w+) +(\\d+) ");
  std::vector<std::string> parts;
  for (std::sregex_iterator i(r.out.begin(), r.out.end(), part_line), end; i != end; ++i)
    parts.push_back((*i)[1].str() + " " + (*i)[2].str() + " " + (*i)[3].str());
  EXPECT_EQ(parts, (std::vector<std::string>{"6 creatures 10", "7 tunnel 100"})) << r.out;
  EXPECT_NE(r.out.find("ticks 991 to 1100: 3.7 s of show"), std::string::npos) << r.out;
}

// SIGTERM and SIGHUP end a headless run like Esc, with status 0.
TEST(Show, StopSignalsEndAHeadlessRunLikeEsc) {
  for (const char* signal : {"TERM", "HUP"}) {
    for (const char* mode : {"--headless", "--timedemo"}) {
      SCOPED_TRACE(std::string(signal) + " " + mode);
      // --foreground: otherwise timeout sends the signal to its whole process
      // group as well, so the show would get it twice, and a second stop
      // signal ends it at once.
      const auto r = e2e::Run("timeout", {"--foreground", "--preserve-status", "-s", signal, "1.5", SEITSEMAN_BIN,
                                          mode, "--data", SEITSEMAN_DATA_DIR});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find(kAborted), std::string::npos) << r.out;
      EXPECT_NE(r.err.find(std::string("stopped by SIG") + signal + " at tick "), std::string::npos) << r.err;
    }
  }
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
