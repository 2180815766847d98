// The soundtrack in the running show: captured in lockstep with the ticks,
// and a bad module leaves the show running silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using e2e::Show;

constexpr const char* kAborted = "Coitus Interruptus.\n\r";  // the run ends after --to as after Esc

double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  // Gives the root mean square as a fraction of full scale. An empty vector gives 0 instead of a
  // division by zero, and a constant 3277 gives about 0.1.
  return s.empty() ? 0.0 : std::sqrt(sum / double(s.size())) / 32768.0;
}

// The lines of stderr other than the capture's progress reports.
std::vector<std::string> MessageLines(const std::string& err) {
  std::vector<std::string> lines;
  std::string line;
  // The appended newline flushes a last, unterminated line. Splitting on \r as well separates
  // progress reports rewritten in place. Empty lines and lines starting "capturing:" are dropped.
  for (char c : err + "\n") {
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    if (!line.empty() && line.rfind("capturing:", 0) != 0) lines.push_back(line);
    line.clear();
  }
  return lines;
}

TEST(MusicInShow, CaptureHas1470FramesPerTickAndSound) {
  const auto out = e2e::TempDir("capture_music");
  const auto r = Show({"--data", SEITSEMAN_DATA_DIR, "--capture", out.string(), "--part", "7", "--from", "1", "--to",
                       "300"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  e2e::Wav wav;
  ASSERT_TRUE(e2e::ReadWav(out / "music.wav", wav));
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_EQ(wav.bits, 16);
  // At 44100 Hz and 1470 frames a tick, a second holds 30 ticks. So 300 ticks × 1470 × 2 channels
  // = 882,000 samples.
  EXPECT_EQ(wav.samples.size(), 300u * 1470 * 2);
  // The sound must be loud enough to show that the music plays, not silence.
  EXPECT_GT(Rms(wav.samples), 0.03);
  const auto [lo, hi] = std::minmax_element(wav.samples.begin(), wav.samples.end());
  // A sample at either extreme would mean the mix was clipped.
  EXPECT_GT(*lo, -32768) << "the music clips";
  EXPECT_LT(*hi, 32767) << "the music clips";
}

TEST(MusicInShow, BadModuleLeavesTheShowSilent) {
  // The module is read once from the generated data so the truncated case cuts a real module.
  // Requiring over 1000 bytes makes sure the 200-byte cut is shorter than the whole.
  const std::string intact = e2e::Slurp(fs::path(SEITSEMAN_DATA_DIR) / "ltanssi.xm");
  ASSERT_GT(intact.size(), 1000u);
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> damage = {
      {"missing", [](const fs::path& f) { fs::remove(f); }},
      {"truncated", [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << intact.substr(0, 200); }},
      {"not a module", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "This is not music.\n"; }},
      {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::binary); }},
  };
  for (const auto& [what, spoil] : damage) {
    // Each case gets a fresh copy, so only this one damage applies.
    const fs::path data = e2e::CopyData("bad_music");
    spoil(data / "ltanssi.xm");

    const auto out = e2e::TempDir("bad_music_capture");
    const auto r = Show({"--data", data.string(), "--capture", out.string(), "--part", "7", "--from", "1", "--to", "60"});
    EXPECT_EQ(r.status, 0) << what << ": " << r.err;
    EXPECT_NE(r.out.find(kAborted), std::string::npos) << what << ": " << r.out;
    // Apart from the capture's progress, one line that names the module.
    const auto lines = MessageLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << what << ": " << r.err;
    EXPECT_NE(lines[0].find("ltanssi.xm"), std::string::npos) << what << ": " << r.err;
    e2e::Wav wav;
    ASSERT_TRUE(e2e::ReadWav(out / "music.wav", wav)) << what;
    // Silence still fills all 60 ticks: 60 × 1470 × 2 = 176,400 samples, each of them zero.
    EXPECT_EQ(wav.samples.size(), 60u * 1470 * 2) << what;
    EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.end(), [](int16_t v) { return v == 0; }))
        << what << ": the capture is not silent";
  }
}

}  // namespace
