// Tests of Effect_4, the yard and the faces: the phase arithmetic, what the frames show, the
// palette fades, keys and missing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/yard.h"
#include "effects_fixture.h"
#include "morph/morph.h"

namespace {

TEST(YardPhase, BoundariesOfAThousandTicks) {
  struct Case {
    int frame, phase, stage, percent, overlay;
  };
  // -1 for stage or percent: not checked (the wobble decides).
  const Case cases[] = {
      {1, 1, 0, 963, -1},   {83, 1, -1, -1, -1},  {84, 1, -1, -1, 0},    {166, 1, -1, -1, 0},
      {167, 1, -1, -1, -1}, {250, 1, -1, -1, 1},  {665, 1, -1, -1, 3},   {666, 2, -1, -1, 3},
      {750, 2, -1, -1, 4},  {832, 2, -1, -1, 4},  {833, 3, 19, 1000, 4}, {834, 3, 19, 976, -1},
      {874, 3, 19, 13, -1}, {875, 3, 19, 1, -1},  {1000, 3, 19, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    const Eff4_Vaihe v = Eff4_Phase(c.frame, 1000);
    EXPECT_EQ(v.phase, c.phase);
    if (c.stage >= 0) {
      EXPECT_EQ(v.stage, c.stage);
    }
    if (c.percent >= 0) {
      EXPECT_EQ(v.percent, c.percent);
    }
    EXPECT_EQ(v.overlay, c.overlay);
  }
  // Stepping back stays within the last three morphs; picture 17 goes under
  // exactly the phase-2 frames of stage 17.
  int under = 0;
  for (int f = 666; f <= 832; f++) {
    const Eff4_Vaihe v = Eff4_Phase(f, 1000);
    EXPECT_GE(v.stage, 16);
    EXPECT_LE(v.stage, 18);
    EXPECT_EQ(v.under, v.stage == 17);
    under += v.under;
  }
  EXPECT_GT(under, 0);
  EXPECT_FALSE(Eff4_Phase(600, 1000).under);
}

TEST(YardPhase, AnyLengthStaysInsideTheTables) {
  for (int frames = 1; frames <= 60; frames++) {
    for (int f = 1; f <= frames; f++) {
      const Eff4_Vaihe v = Eff4_Phase(f, frames);
      ASSERT_TRUE(v.phase == 3 ? v.stage == 19 : v.stage >= 0 && v.stage <= 18) << f << "/" << frames;
      ASSERT_TRUE(v.percent >= 1 && v.percent <= 1000) << f << "/" << frames;
      ASSERT_TRUE(v.overlay >= -1 && v.overlay <= 4);
    }
  }
}

class YardShow : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    NewDataDir("yard");
    // Exact colours: index i is (2 * (i & 31), 2 * (i >> 5), 0) and the
    // tables map each such colour back to i. The faces' palette differs.
    uint8_t yard8[768] = {}, face8[768] = {};
    std::vector<uint8_t> table(32768, 0);
    for (int i = 0; i < 256; i++) {
      yard8[3 * i] = face8[3 * i] = static_cast<uint8_t>(8 * (i & 31));
      yard8[3 * i + 1] = face8[3 * i + 1] = static_cast<uint8_t>(8 * (i >> 5));
      face8[3 * i + 2] = 4;
      table[(i & 31) * 1024 + (i >> 5) * 32] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> frames(320 * 4000);
    for (int y = 0; y < 4000; y++) {
      for (int x = 0; x < 320; x++) frames[y * 320 + x] = static_cast<uint8_t>(1 + (x + 3 * y + y / 200 * 40) % 199);
    }
    WritePzx("PIHA.PZX", frames, 320, 4000, yard8);
    for (int k = 1; k <= 2; k++) {
      std::vector<uint8_t> face(320 * 200);
      for (int i = 0; i < 64000; i++) face[i] = static_cast<uint8_t>(1 + (i * k + i / 320 * 7) % 199);
      WritePzx("NAAMA" + std::to_string(k) + ".PZX", face, 320, 200, face8);
    }
    // Foregrounds and overlays: transparent but for a marker above the
    // morph window.
    auto marked = [](int x0, int y0, uint8_t v) {
      std::vector<uint8_t> p(320 * 200, 0);
      for (int y = y0; y < y0 + 4; y++) {
        for (int x = x0; x < x0 + 4; x++) p[y * 320 + x] = v;
      }
      return p;
    };
    WritePzx("PIHAPUU1.PZX", marked(0, 0, 200), 320, 200, yard8);
    WritePzx("PIHAPUU2.PZX", marked(300, 0, 201), 320, 200, face8);
    for (int k = 0; k < 5; k++) {
      WritePzx("PIHAT" + std::to_string(k + 1) + ".PZX", marked(20 + 8 * k, 10, 210 + k), 320, 200, yard8);
    }
    Write("eff4al1.dat", table);
    Write("eff4al2.dat", table);
    // Every mesh the default one, but the morph of stage 17 covers only a
    // small triangle, so what lies under it shows.
    for (int i = 1; i <= 19; i++) Morph(320, 200).Save(dir_ / ("fram" + std::to_string(i) + ".DAT"));
    Morph small(320, 200);
    small.Clear();
    small.NewPoint(100, 50, 100, 50);
    small.NewPoint(140, 50, 140, 50);
    small.NewPoint(100, 90, 100, 90);
    small.NewLine(0, 1);
    small.NewLine(1, 2);
    small.NewLine(2, 0);
    small.NewPoly(0, 1, 2);
    small.Save(dir_ / "fram18.DAT");
    Morph(320, 200).Save(dir_ / "FACETRAN.DAT");
    UseScreen(99);
  }
};

int FirstUnderFrame() {
  for (int f = 666; f <= 832; f++) {
    if (Eff4_Phase(f, 1000).under) return f;
  }
  return -1;
}

TEST_F(YardShow, AThousandTicks) {
  const int under = FirstUnderFrame();
  Recorder r({1, 100, 200, under, 900});
  Install(r);
  Effect_4 e;
  EXPECT_EQ(r.Console(), "");
  e.Show(1000);
  EXPECT_EQ(r.Presents(), 1000);

  // Palettes: black, the fade-in over 99 frames, the yard at 100, the faces
  // at 833, the fade-out from 901 to black at 1000.
  ASSERT_EQ(r.palettes.size(), 1u + 99 + 1 + 1 + 100);
  const std::vector<uint8_t> black(768, 0), yard(e.pal, e.pal + 768), faces(e.facepal, e.facepal + 768);
  EXPECT_EQ(r.palettes[0], black);
  EXPECT_EQ(r.palettes[1], black);  // 1 % of a six-bit value is 0
  EXPECT_EQ(r.palettes[100], yard);
  EXPECT_EQ(r.palettes[101], faces);
  EXPECT_EQ(r.palettes[102][3 * 31], e.facepal[3 * 31] * 99 / 100);
  EXPECT_EQ(r.palettes.back(), black);

  auto at = [&](int frame, int x, int y) { return r.frames.at(frame)[y * 320 + x]; };
  auto inside = [](int x, int y) { return x >= 10 && x <= 310 && y >= 40 && y <= 160; };
  // Frame 1: cleared outside the morph window but for the foreground.
  EXPECT_EQ(at(1, 0, 0), 200);
  EXPECT_EQ(at(1, 50, 20), 0);
  EXPECT_EQ(at(1, 5, 100), 0);
  EXPECT_NE(at(1, 160, 100), 0);
  // Overlay 1 shows from tick 84 and stays on screen after its twelfth.
  EXPECT_EQ(at(100, 20, 10), 210);
  EXPECT_EQ(at(200, 20, 10), 210);
  EXPECT_EQ(at(200, 28, 10), 0);
  // Under the small morph of stage 17 lies picture 17, inside the window only.
  ASSERT_GT(under, 0);
  EXPECT_EQ(at(under, 200, 120), e.kuvat[17]->buf[120 * 320 + 200]);
  EXPECT_EQ(at(under, 5, 120), 0);
  // Frame 900: the second face, pixel for pixel, in the window.
  int wrong = 0;
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) {
      if (inside(x, y)) wrong += at(900, x, y) != e.kuvat[21]->buf[y * 320 + x];
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(at(900, 300, 0), 201);
  EXPECT_EQ(at(900, 0, 0), 200);  // the yard's foreground is left over
}

TEST_F(YardShow, KeysEndThePartAndAreAllRead) {
  HeadlessOptions o;
  o.keys = {{5, kKeySpace}, {5, kKeyEsc}};
  Recorder r({}, o);
  Install(r);
  Effect_4 e;
  demoend = 0;
  e.Show(1000);
  EXPECT_EQ(r.Presents(), 5);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(demoend, 1);
  demoend = 0;
}

TEST_F(YardShow, MissingFiles) {
  Recorder r;
  Install(r);
  struct Case {
    const char* file;
    const char* message;  // a part of the fatal message, or null: not fatal
  };
  const Case cases[] = {
      {"eff4al1.dat", "Virhe:\n\reff4al1.dat puuttuu\n\r"},
      {"eff4al2.dat", "Virhe:\n\reff4al2.dat puuttuu\n\r"},
      {"PIHAT3.PZX", "Tiedostoa PIHAT3.PZX ei löydy!"},
      {"PIHA.PZX", "Tiedostoa PIHA.PZX ei löydy!"},
      {"fram7.DAT", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WithoutFile(c.file, [&] {
      if (c.message) {
        ExpectFatalMentioning<Effect_4>(c.message);
      } else {
        Effect_4 e;
        EXPECT_NE(r.Console().find("Ei fram7.DAT:ää, luodaan tyhjä..."), std::string::npos);
      }
    });
  }
}

}  // namespace
