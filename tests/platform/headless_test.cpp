// The headless platform's hand-over to its output: the screen as it stands at
// every tick, the music only while the output takes it, and an interrupted
// output ending the show as Esc does.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless.h"

namespace {

// Keeps what it is handed; takes the music up to tick `music_until` and asks
// for the show to end at tick `interrupt_at`.
class FakeOutput : public OutputSink {
 public:
  struct Seen {
    int tick;
    uint8_t pixel;    // the screen's first pixel
    uint8_t red;      // colour 1's red
    bool samples;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  int music_until = 0;
  int interrupt_at = 0;
  std::vector<Seen> seen;
  std::vector<int> parts;
  int presents = 0;
  int finished = -1;

  bool WantsSamples() const override { return seen.size() < size_t(music_until); }
  void MusicMissing(const std::string&) override {}
  void PartStarted(int part) override { parts.push_back(part); }
  void Presented() override { ++presents; }
  AfterTick Tick(int tick, const uint8_t* screen, const uint8_t* palette, const int16_t* samples) override {
    seen.push_back({tick, screen[0], palette[3], samples != nullptr});
    return tick == interrupt_at ? AfterTick::kInterrupted : AfterTick::kGoOn;
  }
  void Finish(bool ok) override { finished = ok; }
};

void Tick() {}

TEST(Headless, HandsEveryTickToItsOutput) {
  auto owned = std::make_unique<FakeOutput>();
  FakeOutput& out = *owned;
  out.music_until = 2;
  out.interrupt_at = 3;
  HeadlessOptions options;
  options.keys = {{5, 'a'}};
  HeadlessPlatform p(options, std::move(owned));
  p.SetEcho(false);
  p.Idle();  // no clock yet: nothing to hand over
  p.StartClock(Tick, kTicksPerSecond);
  p.PartStarted(4);
  uint8_t screen[kScreenBytes] = {7};
  uint8_t palette[kPaletteBytes] = {0, 0, 0, 40};
  p.SetPalette(palette);
  p.Idle();
  p.Present(screen);  // shown from the next tick on
  p.Idle();
  palette[3] = 41;
  p.SetPalette(palette);  // recolours the frame already shown
  EXPECT_FALSE(p.KeyWaiting());
  p.Idle();
  EXPECT_TRUE(p.KeyWaiting()) << "the interrupted output buffered an Esc";
  EXPECT_EQ(p.ReadKey(), kKeyEsc);
  EXPECT_EQ(p.ReadKey(), 'a') << "the scripted key comes after it, on its tick";
  EXPECT_EQ(p.Ticks(), 5);
  p.Finish(false);
  EXPECT_EQ(out.seen, (std::vector<FakeOutput::Seen>{
                          {1, 0, 40, true}, {2, 7, 40, true}, {3, 7, 41, false}, {4, 7, 41, false}, {5, 7, 41, false}}));
  EXPECT_EQ(out.parts, std::vector<int>{4});
  EXPECT_EQ(out.presents, 1);
  EXPECT_EQ(out.finished, 0);
}

}  // namespace
