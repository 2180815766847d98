// The music of the study timeline: wherever the player stands, the samples
// played next are the ones a capture gets for that tick.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "platform/music.h"
#include "platform/output_sink.h"

namespace {

constexpr int kTick = kSamplesPerTick;
const std::filesystem::path kModule = std::filesystem::path(SEITSEMAN_DATA_DIR) / "ltanssi.xm";

// `ticks` ticks of music as a capture gets them: through the headless
// platform, tick by tick from the start of the show.
std::vector<int16_t> Captured(int ticks) {
  struct Music : OutputSink {
    std::vector<int16_t> samples;
    bool WantsSamples() const override { return true; }
    void MusicMissing(const std::string& problem) override { ADD_FAILURE() << problem; }
    void PartStarted(int) override {}
    void Presented() override {}
    AfterTick Tick(int, const uint8_t*, const uint8_t*, const int16_t* s) override {
      samples.insert(samples.end(), s, s + 2 * kTick);
      return AfterTick::kGoOn;
    }
    void Finish(bool) override {}
  };
  auto sink = std::make_unique<Music>();
  Music& music = *sink;
  HeadlessOptions options;
  options.module = kModule;
  HeadlessPlatform headless(options, std::move(sink));
  headless.StartMusic();
  headless.StartClock([] {}, kTicksPerSecond);
  for (int t = 0; t < ticks; ++t) headless.Idle();
  return music.samples;
}

// What the audio device gets for one second from now, in its own buffer size.
std::vector<int16_t> PlayOneSecond(MusicTimeline& music) {
  std::vector<int16_t> out(size_t(kSampleRate) * 2);
  for (size_t at = 0; at < out.size(); at += 2 * 1024) {
    music.Fill(out.data() + at, static_cast<int>(std::min<size_t>(1024, (out.size() - at) / 2)));
  }
  return out;
}

TEST(MusicTimeline, PlaysEachTicksOwnSamples) {
  if (!std::filesystem::is_regular_file(kModule)) GTEST_SKIP() << "no " << kModule;
  constexpr int kTicks = 300;
  const std::vector<int16_t> captured = Captured(kTicks);
  MusicTimeline music(kModule, kTicks);
  music.WaitRendered();
  EXPECT_EQ(music.Problem(), "");

  // Silent until it sounds.
  music.Follow(1, false);
  EXPECT_EQ(PlayOneSecond(music), std::vector<int16_t>(size_t(kSampleRate) * 2, 0));

  // Reached by a seek, forward and back; one second from each tick equals
  // the capture's from that tick.
  for (int tick : {121, 31, 200, 1}) {
    music.Follow(tick, false);
    music.Follow(tick, true);
    const auto from = captured.begin() + ptrdiff_t(tick - 1) * kTick * 2;
    EXPECT_TRUE(PlayOneSecond(music) == std::vector<int16_t>(from, from + kSampleRate * 2)) << tick;
  }

  // Playing on: the player's ticks move with the music, which keeps going
  // without a skip; a player far away puts it back where the player is.
  music.Follow(100, false);
  music.Follow(100, true);
  PlayOneSecond(music);  // 30 ticks on: tick 130's samples are next
  music.Follow(130 + MusicTimeline::kSlackTicks, true);
  EXPECT_EQ(music.Position(), 129 * kTick);
  music.Follow(240, true);
  EXPECT_EQ(music.Position(), 239 * kTick);

  // Past the end of the timeline: silence.
  music.Follow(kTicks, false);
  music.Follow(kTicks, true);
  const std::vector<int16_t> end = PlayOneSecond(music);
  EXPECT_TRUE(std::equal(end.begin(), end.begin() + kTick * 2, captured.end() - kTick * 2));
  EXPECT_TRUE(std::all_of(end.begin() + kTick * 2, end.end(), [](int16_t v) { return v == 0; }));
}

TEST(MusicTimeline, AModuleThatDoesNotLoadIsSilence) {
  MusicTimeline music("/no/such/ltanssi.xm", 40);
  music.WaitRendered();
  EXPECT_NE(music.Problem().find("ltanssi.xm"), std::string::npos);
  music.Follow(1, true);
  EXPECT_EQ(PlayOneSecond(music), std::vector<int16_t>(size_t(kSampleRate) * 2, 0));
}

}  // namespace
