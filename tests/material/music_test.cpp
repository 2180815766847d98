// The soundtrack: it loads and plays in libxmp as composed, is audible
// without clipping, loops past its intro, and is made the same every time.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "generators.h"
#include "material_fixture.h"
#include "synth.h"
#include "xm_writer.h"

namespace {

namespace fs = std::filesystem;

// The generated module, made once for all tests.
const std::vector<uint8_t>& ModuleBytes() {
  // The static local runs the lambda once, on the first call, making the music into the scratch
  // folder "music" and keeping the bytes of ltanssi.xm for every later Player.
  static const std::vector<uint8_t> bytes = [] {
    const fs::path dir = fs::path(SEITSEMAN_TEST_TMP) / "music";
    fs::create_directories(dir);
    material::MakeMusic(dir);
    return ReadAll(dir / "ltanssi.xm");
  }();
  return bytes;
}

// Player wraps one libxmp context with the module loaded and playing, and its destructor undoes
// only the steps that succeeded.
class Player {
 public:
  Player() {
    // libxmp returns 0 on success; the player is only started once the module has loaded.
    ok_ = xmp_load_module_from_memory(ctx_, ModuleBytes().data(), long(ModuleBytes().size())) == 0;
    // The player runs at 44100 Hz with flags 0, which is libxmp's default of 16-bit signed stereo
    // output; the loudness test sizes its buffer on that.
    if (ok_) started_ = xmp_start_player(ctx_, 44100, 0) == 0;
  }
  // Teardown runs in the reverse order of setup. The context itself is always freed, because it is
  // created with the object.
  ~Player() {
    if (started_) xmp_end_player(ctx_);
    if (ok_) xmp_release_module(ctx_);
    xmp_free_context(ctx_);
  }
  bool ok() const { return ok_ && started_; }
  xmp_context ctx() const { return ctx_; }
  // The returned pointer belongs to libxmp and is valid only while this Player keeps the module
  // loaded.
  const xmp_module* mod() const {
    xmp_module_info info;
    xmp_get_module_info(ctx_, &info);
    return info.mod;
  }

 private:
  xmp_context ctx_ = xmp_create_context();
  bool ok_ = false;
  bool started_ = false;
};

TEST(Music, LoadsWithTheShapeOfTheScore) {
  // The composed score is the expected shape that libxmp's reading of the written file must agree
  // with.
  const material::xm::Module score = material::ComposeMusic();
  EXPECT_GE(score.channels, 6);
  EXPECT_LE(score.channels, 8);
  EXPECT_GE(score.bpm, 120);
  EXPECT_LE(score.bpm, 130);
  EXPECT_GT(score.restart, 0) << "the loop should skip the intro";

  Player player;
  ASSERT_TRUE(player.ok());
  const xmp_module* mod = player.mod();
  EXPECT_EQ(mod->chn, score.channels);
  EXPECT_EQ(mod->ins, int(score.instruments.size()));
  // libxmp may report more patterns than the score has, so only "at least" is required.
  EXPECT_GE(mod->pat, int(score.patterns.size()));
  EXPECT_EQ(mod->len, int(score.order.size()));
  EXPECT_EQ(mod->rst, score.restart);
  EXPECT_EQ(mod->bpm, score.bpm);
  for (size_t i = 0; i < score.order.size(); ++i) EXPECT_EQ(mod->xxo[i], score.order[i]) << "order " << i;
  for (size_t i = 0; i < score.patterns.size(); ++i) EXPECT_EQ(mod->xxp[i]->rows, score.patterns[i].rows);

  xmp_frame_info fi;
  // One frame must be played before the frame info reports total_time, which is in milliseconds:
  // the song must last between 90 and 240 seconds.
  ASSERT_EQ(xmp_play_frame(player.ctx()), 0);
  xmp_get_frame_info(player.ctx(), &fi);
  EXPECT_GE(fi.total_time, 90 * 1000);
  EXPECT_LE(fi.total_time, 240 * 1000);
}

TEST(Music, EveryNoteBelongsToTheKey) {
  // A minor with the raised seventh of its dominant chord: a slip of the pen
  // in the score (a sharp too many, a wrong letter) shows up here.
  const std::set<int> key = {9, 11, 0, 2, 4, 5, 7, 8};
  const material::xm::Module score = material::ComposeMusic();
  std::set<int> instrumentsUsed;
  for (size_t p = 0; p < score.patterns.size(); ++p) {
    for (const auto& cell : score.patterns[p].cells) {
      if (cell.instrument) instrumentsUsed.insert(cell.instrument);
      if (cell.note == 0 || cell.note == material::xm::kKeyOff) continue;
      // A cell without an instrument is checked against the first instrument.
      const auto& ins = score.instruments.at(size_t(cell.instrument ? cell.instrument - 1 : 0));
      // The drums are recognised by name and skipped, since their notes are not pitches in the
      // key.
      if (ins.name.find("hat") != std::string::npos || ins.name == "kick" || ins.name == "snare") continue;
      EXPECT_TRUE(key.contains((cell.note - 1) % 12)) << "pattern " << p << " note " << int(cell.note);
    }
  }
  // Counting the instruments named in cells proves that none is left unplayed.
  EXPECT_EQ(instrumentsUsed.size(), score.instruments.size()) << "every instrument is played";
}

TEST(Music, IsAudibleAndNeverReachesFullScale) {
  Player player;
  ASSERT_TRUE(player.ok());
  // Forty seconds from the start, second by second.
  std::vector<int16_t> second(44100 * 2);
  double sumAll = 0;
  size_t count = 0;
  int peak = 0;
  for (int s = 0; s < 40; ++s) {
    ASSERT_EQ(xmp_play_buffer(player.ctx(), second.data(), int(second.size() * 2), 0), 0);
    double sum = 0;
    for (int16_t v : second) {
      sum += double(v) * v;
      peak = std::max(peak, std::abs(int(v)));
    }
    // The RMS is normalised to full scale, so a value of 0.01 is about 1% of the largest possible
    // amplitude.
    const double rms = std::sqrt(sum / double(second.size())) / 32768.0;
    EXPECT_GT(rms, 0.01) << "second " << s << " is (nearly) silent";
    sumAll += sum;
    count += second.size();
  }
  const double rms = std::sqrt(sumAll / double(count)) / 32768.0;
  EXPECT_GT(rms, 0.03);
  EXPECT_LT(rms, 0.5);
  EXPECT_LT(peak, 32767) << "the mix clips";
}

TEST(Music, LoopsBackToTheRestartPosition) {
  Player player;
  ASSERT_TRUE(player.ok());
  const int restart = player.mod()->rst;
  xmp_frame_info fi;
  int lastPos = 0;
  int frames = 0;
  const int maxFrames = 50 * 60 * 5;  // five minutes of 50 Hz ticks
  for (; frames < maxFrames; ++frames) {
    ASSERT_EQ(xmp_play_frame(player.ctx()), 0);
    xmp_get_frame_info(player.ctx(), &fi);
    // loop_count turns positive on the first frame after the song wraps, so lastPos holds the
    // order position from just before the wrap.
    if (fi.loop_count > 0) break;
    lastPos = fi.pos;
  }
  ASSERT_LT(frames, maxFrames) << "the song never looped";
  EXPECT_EQ(lastPos, player.mod()->len - 1) << "the whole order plays before the loop";
  EXPECT_EQ(fi.pos, restart);
  EXPECT_EQ(fi.row, 0);
  // It goes on from there.
  for (int i = 0; i < 50 * 8; ++i) ASSERT_EQ(xmp_play_frame(player.ctx()), 0);
  xmp_get_frame_info(player.ctx(), &fi);
  EXPECT_EQ(fi.pos, restart + 1);
}

}  // namespace
