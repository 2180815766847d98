// Tests of Effect_5, the portrait chain: its stage arithmetic, the pictures it shows, the fade
// to white, keys and missing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/portraits.h"
#include "effects_fixture.h"
#include "morph/morph.h"

namespace {

TEST(PortraitPhase, StagesOfACall) {
  struct Case {
    int frame, frames, stage, percent;
  };
  const Case cases[] = {
      // Show(6): stages 0, 1, 2 (exactly the third picture), 2, 3, 3 (mix 1).
      {1, 6, 0, 334}, {2, 6, 1, 667}, {3, 6, 2, 1000}, {4, 6, 2, 334}, {5, 6, 3, 667}, {6, 6, 3, 1},
      {1, 300, 0, 987}, {75, 300, 1, 1000}, {299, 300, 3, 14}, {300, 300, 3, 1}, {0, 300, 0, 1000},
  };
  for (const Case& c : cases) {
    const Eff5_Vaihe v = Eff5_Phase(c.frame, c.frames);
    EXPECT_EQ(v.stage, c.stage) << c.frame << "/" << c.frames;
    EXPECT_EQ(v.percent, c.percent) << c.frame << "/" << c.frames;
  }
}

class PortraitShow : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    NewDataDir("portraits");
    // Index i is (2 * (i & 31), 2 * (i >> 5), 0) and the table maps each
    // such colour back to i: unblended pictures must come out unchanged.
    uint8_t palette8[768] = {};
    std::vector<uint8_t> table(32768, 0);
    for (int i = 0; i < 256; i++) {
      palette8[3 * i] = static_cast<uint8_t>(8 * (i & 31));
      palette8[3 * i + 1] = static_cast<uint8_t>(8 * (i >> 5));
      table[(i & 31) * 1024 + (i >> 5) * 32] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> portraits(700 * 200), background(320 * 200);
    for (int y = 0; y < 200; y++) {
      for (int x = 0; x < 700; x++) portraits[y * 700 + x] = static_cast<uint8_t>(1 + (x * 5 + y * 3 + x / 140 * 50) % 250);
      for (int x = 0; x < 320; x++) background[y * 320 + x] = static_cast<uint8_t>(251 + (x + y) % 5);
    }
    WritePzx("ROVAT.PZX", portraits, 700, 200, palette8);
    WritePzx("ROVATAUS.PZX", background, 320, 200, palette8);
    Write("ROVAT.DAT", table);
    for (int i = 1; i <= 4; i++) Morph(140, 200).Save(dir_ / ("rova" + std::to_string(i) + ".DAT"));
    UseScreen();
  }
};

TEST_F(PortraitShow, ShowsThePicturesOverTheBackground) {
  FullRecorder r;
  Install(r);
  Effect_5 e;
  EXPECT_EQ(r.Console(), "");
  e.Show(6);
  ASSERT_EQ(r.frames.size(), 6u);
  ASSERT_EQ(r.palettes.size(), 1u);  // no fade in a short call
  EXPECT_EQ(r.palettes[0], std::vector<uint8_t>(e.pal, e.pal + 768));
  EXPECT_EQ(Counter.load(), 6);

  // Frame 3 shows the third picture unblended, frame 6 the fifth (mix 1).
  for (auto [frame, picture] : {std::pair{3, 2}, std::pair{6, 4}}) {
    SCOPED_TRACE(frame);
    const auto& f = r.frames[frame];
    const Bitmap& p = *e.kuvat[picture];
    int wrong = 0;
    for (int y = 0; y < 200; y++) {
      for (int x = 0; x < 320; x++) {
        const uint8_t v = f[y * 320 + x];
        const uint8_t bg = e.rovataus->buf[y * 320 + x];
        if (x < 90 || x > 229) {
          wrong += v != bg;
        } else if (y > 0) {  // the top row is the flat top of a triangle
          wrong += v != p.buf[y * 140 + x - 90];
        } else {
          wrong += v != bg && v != p.buf[x - 90];
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PortraitShow, LongCallsFadeToWhite) {
  FullRecorder r;
  Install(r);
  Effect_5 e;
  e.Show(300);
  EXPECT_EQ(r.frames.size(), 300u);
  ASSERT_EQ(r.palettes.size(), 101u);
  // Lightness 1 after frame 201, all white after frame 300.
  for (int i = 0; i < 768; i++) {
    ASSERT_EQ(r.palettes[1][i], 63 - (63 - e.pal[i]) * 99 / 100) << i;
    ASSERT_EQ(r.palettes[100][i], 63) << i;
  }
  r.palettes.clear();
  e.Show(100);
  EXPECT_EQ(r.palettes.size(), 1u);
}

TEST_F(PortraitShow, WaitingKeyStaysBuffered) {
  HeadlessOptions o;
  o.keys = {{0, kKeyEsc}};
  FullRecorder r(o);
  Install(r);
  Effect_5 e;
  demoend = 0;
  e.Show(300);
  e.Show(6);
  EXPECT_EQ(r.frames.size(), 0u);
  EXPECT_EQ(r.palettes.size(), 2u);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(demoend, 0);
}

TEST_F(PortraitShow, BackgroundOfAnotherWidthIsRefused) {
  // Drawn with one copy of the screen, the background must be a screen wide.
  std::vector<uint8_t> narrow(300 * 200, 9);
  uint8_t palette8[768] = {};
  WritePzx("ROVATAUS.PZX", narrow, 300, 200, palette8);
  ExpectFatalMentioning<Effect_5>("ROVATAUS.pZX: must be 320 pixels wide and at least 200 high, is 300 x 200");
}

TEST_F(PortraitShow, MissingFiles) {
  FullRecorder r;
  Install(r);
  struct Case {
    const char* file;
    const char* message;  // a part of the fatal message, or null: not fatal
  };
  const Case cases[] = {
      {"ROVAT.DAT", "Virhe:\n\rRovat.dat puuttuu\n\r"},
      {"ROVAT.PZX", "Tiedostoa ROVAT.PZX ei löydy!"},
      {"ROVATAUS.PZX", "Tiedostoa ROVATAUS.pZX ei löydy!"},
      {"rova2.DAT", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WithoutFile(c.file, [&] {
      if (c.message) {
        ExpectFatalMentioning<Effect_5>(c.message);
      } else {
        Effect_5 e;
        EXPECT_NE(r.Console().find("Ei rova2.DAT:ää, luodaan tyhjä..."), std::string::npos);
        EXPECT_EQ(e.mfs[1]->maxx, 140);
      }
    });
  }
}

}  // namespace
