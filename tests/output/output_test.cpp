// The outputs of a headless run, fed tick by tick: the frames and the music
// of the tick range, the ends of a capture (range over, Ctrl+C, the show
// failing) and what each says.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/output.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    screen_.assign(kScreenBytes, 0);
    palette_.assign(kPaletteBytes, 0);
  }

  OutputOptions Options(int from, int to) const {
    OutputOptions o;
    o.capture_dir = dir_;
    o.from = from;
    o.to = to;
    o.progress = false;
    return o;
  }

  // Hands ticks first..last to `out`, the screen filled with the tick's
  // number and every sample holding it too; stops at an interruption.
  OutputSink::AfterTick Feed(ShowOutput& out, int first, int last) {
    for (int tick = first; tick <= last; ++tick) {
      std::fill(screen_.begin(), screen_.end(), uint8_t(tick));
      std::vector<int16_t> samples(2 * kSamplesPerTick, int16_t(tick));
      const auto after = out.Tick(tick, screen_.data(), palette_.data(), out.WantsSamples() ? samples.data() : nullptr);
      if (after != OutputSink::AfterTick::kGoOn) return after;
    }
    return OutputSink::AfterTick::kGoOn;
  }

  std::vector<std::string> Frames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // music.wav's samples, after checking that its header counts them.
  std::vector<int16_t> Wav() const {
    std::ifstream in(dir_ / "music.wav", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return {};
    const auto u32 = [&bytes](size_t at) {
      return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
             uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(24), uint32_t(kSampleRate));
    EXPECT_EQ(u32(40), bytes.size() - 44);
    EXPECT_EQ(u32(4), bytes.size() - 8);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = int16_t(uint8_t(bytes[44 + 2 * i]) | uint8_t(bytes[45 + 2 * i]) << 8);
    return samples;
  }

  static std::vector<int16_t> TicksOfMusic(const std::vector<int>& ticks) {
    std::vector<int16_t> want;
    for (const int t : ticks) want.insert(want.end(), 2 * kSamplesPerTick, int16_t(t));
    return want;
  }

  fs::path dir_;
  std::vector<uint8_t> screen_;
  std::vector<uint8_t> palette_;
};

// The first pixel of a PNG frame.
std::vector<uint8_t> FirstPixel(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  EXPECT_EQ(image.width, uint32_t(kScreenWidth));
  EXPECT_EQ(image.height, uint32_t(kScreenHeight));
  return {rgb[0], rgb[1], rgb[2]};
}

TEST_F(Capture, WritesTheRangeFramesAndMusicInLockstep) {
  ShowOutput out(Options(3, 5));
  EXPECT_TRUE(out.WantsSamples());
  palette_[3 * 4] = 63;  // colour 4: widened red 255, green 0, blue 130
  palette_[3 * 4 + 2] = 32;
  Feed(out, 1, 8);
  EXPECT_FALSE(out.WantsSamples()) << "the range is over";
  out.Finish(true);
  EXPECT_EQ(Frames(), (std::vector<std::string>{"frame_000003.png", "frame_000004.png", "frame_000005.png"}));
  EXPECT_EQ(FirstPixel(dir_ / "frame_000004.png"), (std::vector<uint8_t>{255, 0, 130}));
  EXPECT_EQ(Wav(), TicksOfMusic({3, 4, 5}));
}

// How a capture ends early, and what it says on stderr.
TEST_F(Capture, EndedEarlySaysWhatItHolds) {
  struct Case {
    const char* name;
    int fed;     // ticks fed before the end
    int signal;  // the end: this signal, or 0 for the show failing
    const char* said;
  };
  const Case cases[] = {
      {"ctrl_c", 4, SIGINT, "stopped by Ctrl+C at tick 4: DIR holds ticks 2 to 4\n"},
      {"sigterm", 4, SIGTERM, "stopped by SIGTERM at tick 4: DIR holds ticks 2 to 4\n"},
      {"sighup", 3, SIGHUP, "stopped by SIGHUP at tick 3: DIR holds ticks 2 to 3\n"},
      {"failed", 4, 0, "the capture ended on the error at tick 4: DIR holds ticks 2 to 4 only\n"},
      {"failed_early", 1, 0, "the capture ended on the error before its first tick\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string said;
    {
      ShowOutput out(Options(2, 100));
      testing::internal::CaptureStderr();
      Feed(out, 1, c.fed);
      if (c.signal) {
        std::raise(c.signal);
        EXPECT_EQ(Feed(out, c.fed + 1, c.fed + 1), OutputSink::AfterTick::kInterrupted);
        EXPECT_FALSE(out.WantsSamples());
        out.Finish(true);
      } else {
        out.Finish(false);
      }
      said = testing::internal::GetCapturedStderr();
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ})
      EXPECT_EQ(std::signal(signal, SIG_DFL), SIG_DFL) << "the output leaves signal " << signal << " as it was";
    const std::string dir = dir_.string();
    std::string want = c.said;
    if (const auto at = want.find("DIR"); at != std::string::npos) want.replace(at, 3, dir);
    EXPECT_EQ(said, want);
    std::vector<int> ticks;
    for (int t = 2; t <= c.fed; ++t) ticks.push_back(t);
    EXPECT_EQ(Frames().size(), ticks.size());
    EXPECT_EQ(Wav(), TicksOfMusic(ticks));
  }
}

// A range that the run never reaches leaves no music.wav without frames.
TEST_F(Capture, NothingInTheRangeLeavesNothing) {
  std::string said;
  {
    ShowOutput out(Options(50, 60));
    testing::internal::CaptureStderr();
    Feed(out, 1, 10);
    out.Finish(true);
    said = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(said, dir_.string() + ": nothing captured, the run ended before tick 50; music.wav removed\n");
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A run that writes nothing also ends as after Esc, once, on a stop signal or
// after --to, and says where.
TEST(Run, EndsOnAStopSignalOrAfterTheRange) {
  struct Case {
    const char* name;
    int signal;  // raised after tick 5, or 0
    int to;
    int ends_at;  // the tick that asks the show to end
    const char* said;
  };
  const Case cases[] = {
      {"sigterm", SIGTERM, INT_MAX, 6, "stopped by SIGTERM at tick 5\n"},
      {"sighup", SIGHUP, INT_MAX, 6, "stopped by SIGHUP at tick 5\n"},
      {"to", 0, 3, 4, "stopped after tick 3 (--to)\n"},
  };
  const std::vector<uint8_t> screen(kScreenBytes), palette(kPaletteBytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputOptions o;
    o.to = c.to;
    ShowOutput out(o);
    EXPECT_FALSE(out.WantsSamples());
    testing::internal::CaptureStderr();
    std::vector<int> ends;
    for (int tick = 1; tick <= 10; ++tick) {
      if (tick == 6 && c.signal) std::raise(c.signal);
      if (out.Tick(tick, screen.data(), palette.data(), nullptr) == OutputSink::AfterTick::kInterrupted)
        ends.push_back(tick);
    }
    out.Finish(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(ends, std::vector<int>{c.ends_at});
  }
}

TEST_F(Capture, AFolderThatCannotBeWrittenIsNamed) {
  try {
    ShowOutput out(Options(1, 10));
    fs::remove_all(dir_);
    ShowOutput missing(Options(1, 10));
    ADD_FAILURE() << "no error";
  } catch (const OutputError& e) {
    EXPECT_NE(std::string(e.what()).find((dir_ / "music.wav").string() + ": cannot write"), std::string::npos)
        << e.what();
  }
}

}  // namespace
