// Tests of Effect_7, the tunnel: its tables, shading, blur and fades.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/tunnel.h"
#include "effects_fixture.h"

namespace {

TEST(Tunnel, SineAndDistanceTables) {
  auto eta = std::make_unique<int32_t[]>(500 * 500);
  auto suu = std::make_unique<uint8_t[]>(500 * 500);
  Effect_7::CreateBuffs(eta.get(), suu.get());
  auto at = [&](int x, int y) { return eta[y * 500 + x]; };
  EXPECT_EQ(at(250, 250), 4000);
  EXPECT_EQ(at(251, 250), 4000);
  EXPECT_EQ(at(253, 254), 800);
  EXPECT_EQ(at(0, 0), 11);
  // The angle goes round twice: opposite spokes near the top edge differ by half a turn.
  EXPECT_EQ(suu[0 * 500 + 1], 0);
  EXPECT_EQ(suu[0 * 500 + 499], (499 * 512 / 2000) % 256);
}

TEST(Tunnel, LineStepsOnlyPastTheWholeLength) {
  std::vector<uint8_t> buf(500 * 500, 0);
  Effect_7::Line(250, 250, 1, 0, 9, buf.data());
  EXPECT_EQ(buf[1], 9);               // drawn from (1, 0) downwards
  EXPECT_EQ(buf[1 * 500 + 2], 9);     // the error passes 250 on the second row: one step right
  EXPECT_EQ(buf[250 * 500 + 250], 9);
  int cells = 0;
  for (uint8_t v : buf) cells += v == 9;
  EXPECT_EQ(cells, 251);  // one cell per row

  std::vector<uint8_t> flat(500 * 500, 0);
  Effect_7::Line(0, 0, 10, 2, 5, flat.data());
  // err climbs by 2 per column and steps when above 10: columns 0..4 on row 0.
  for (int x = 0; x <= 4; ++x) EXPECT_EQ(flat[x], 5) << x;
  EXPECT_EQ(flat[5], 0);
  EXPECT_EQ(flat[500 + 5], 5);
}

class TunnelShow : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    NewDataDir("tunnel");
    std::vector<uint8_t> brain(256 * 256, 200), tonto(320 * 200, 0);
    tonto[0] = 77;
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = 252;
    WritePzx("BRAIN.PZX", brain, 256, 256, palette);
    WritePzx("TONTO.PZX", tonto, 320, 200, palette);
  }
};

TEST_F(TunnelShow, FramesFadeAndShadeTowardsTheCentre) {
  Recorder platform;
  Install(platform);
  UseScreen();
  const std::vector<uint8_t>& screen = screen_;
  {
    Effect_7 e;
    EXPECT_EQ(e.Sin[0], 32768);
    EXPECT_EQ(e.Sin[64], 65535);
    EXPECT_EQ(e.Sin[128], 32768);
    EXPECT_EQ(e.Sin[192], 0);
    EXPECT_EQ(e.Sin[1], 33572);
    EXPECT_EQ(e.pal[0], 63);
    e.DrawFrame(1);
    // Texel 200 is -56. Frame 1 looks through the window at (132, 163): the
    // foreground's one pixel lies on top at (0, 0); the bottom-right corner
    // (d = 14) keeps the texel, and the bottom rows are not blurred.
    EXPECT_EQ(screen[0], 77);
    EXPECT_EQ(screen[199 * 320 + 319], 200);
    // Row 0 (not blurred), column 118 lies 17 cells straight above the
    // centre: d = 235, (20 * -56 - 1280) / 235 = -10 truncated toward zero.
    EXPECT_EQ(screen[118], 54);
    // The blur mixes signed values: every blurred pixel lies between the
    // texel (-56) and the centre's 64, and where the shaded disc meets the
    // plain texel some lie strictly between the two kinds.
    bool mixed = false;
    for (int i = 640; i < 63360; ++i) {
      const int v = static_cast<int8_t>(screen[i]);
      ASSERT_TRUE(v >= -56 && v <= 64) << i << ": " << v;
      mixed |= v > -56 && v < 53;
    }
    EXPECT_TRUE(mixed);

    // Fade in over frames 1..100, the full palette between, fade out over
    // frames 300..400; the first write is all black.
    e.Show(400);
    EXPECT_EQ(platform.Presents(), 400);
    EXPECT_EQ(platform.Ticks(), 400);
    ASSERT_EQ(platform.palettes.size(), 1u + 100u + 101u);
    auto red0 = [&](size_t write) { return platform.palettes[write][0]; };
    EXPECT_EQ(red0(0), 0);
    EXPECT_EQ(red0(50), 63 * 50 / 100);  // frame 50
    EXPECT_EQ(red0(100), 63);            // frame 100
    EXPECT_EQ(red0(101), 63);            // frame 300
    EXPECT_EQ(red0(151), 63 * 50 / 100);  // frame 350
    EXPECT_EQ(red0(201), 0);              // frame 400
  }
}

TEST_F(TunnelShow, RefusesATextureTooSmall) {
  std::vector<uint8_t> small(16 * 16, 1);
  uint8_t palette[768] = {};
  WritePzx("brain.pzx", small, 16, 16, palette);
  std::filesystem::remove(dir_ / "BRAIN.PZX");
  Quiet();
  EXPECT_THROW(Effect_7 e, FatalError);
}

}  // namespace
