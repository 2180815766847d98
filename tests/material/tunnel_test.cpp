// The tunnel's material: the brain texture and the head-shaped frame, both
// through one signed ramp palette.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "common.h"
#include "generators.h"
#include "image/bitmap.h"
#include "material_fixture.h"

namespace {

class TunnelMaterial : public MaterialTest {
 protected:
  static void SetUpTestSuite() { Make("tunnel", material::MakeTunnel); }
};

// Luminance of a palette entry from its 8-bit file values.
double Luma(const std::vector<uint8_t>& palette, int i) {
  return 0.2126 * palette[size_t(3 * i)] + 0.7152 * palette[size_t(3 * i + 1)] + 0.0722 * palette[size_t(3 * i + 2)];
}

TEST_F(TunnelMaterial, OnePaletteRampingInSignedOrder) {
  std::vector<uint8_t> brain_palette, frame_palette;
  const PzxImage brain = Load("BRAIN.PZX", &brain_palette);
  const PzxImage frame = Load("TONTO.PZX", &frame_palette);
  EXPECT_EQ(brain.w, 256);
  EXPECT_EQ(brain.h, 256);
  EXPECT_EQ(frame.w, 320);
  EXPECT_EQ(frame.h, 200);
  ASSERT_EQ(brain_palette, frame_palette);
  // -128 (entry 128) darkest, up through 255 and 0 to 127 brightest, with no
  // step so large that the blur's averages would show a jump.
  for (int s = -127; s <= 127; ++s) {
    const int i = uint8_t(int8_t(s)), before = uint8_t(int8_t(s - 1));
    EXPECT_GE(Luma(frame_palette, i), Luma(frame_palette, before)) << s;
    for (int c = 0; c < 3; ++c)
      EXPECT_LE(std::abs(frame_palette[size_t(3 * i + c)] - frame_palette[size_t(3 * before + c)]), 12) << s;
  }
  EXPECT_LT(Luma(frame_palette, 128), 10);
  EXPECT_GT(Luma(frame_palette, 127), 230);
}

TEST_F(TunnelMaterial, BrainTilesAndUsesTheSignedRange) {
  const PzxImage brain = Load("BRAIN.PZX");
  ASSERT_EQ(brain.pixels.size(), 65536u);
  auto texel = [&](int x, int y) { return int(int8_t(brain.pixels[size_t((y & 255) * 256 + (x & 255))])); };
  int lo = 127, hi = -128;
  for (uint8_t v : brain.pixels) {
    lo = std::min(lo, int(int8_t(v)));
    hi = std::max(hi, int(int8_t(v)));
  }
  EXPECT_LE(lo, -120);
  EXPECT_GE(hi, 120);
  // Across the wrap the texture changes no more than between any other
  // neighbouring columns or rows.
  auto step = [&](bool across_rows, int at) {
    double sum = 0;
    for (int k = 0; k < 256; ++k)
      sum += across_rows ? std::abs(texel(k, at) - texel(k, at + 1)) : std::abs(texel(at, k) - texel(at + 1, k));
    return sum / 256;
  };
  for (bool rows : {false, true}) {
    double typical = 0;
    for (int at = 0; at < 255; ++at) typical += step(rows, at);
    typical /= 255;
    EXPECT_LT(step(rows, 255), 2.5 * typical + 1) << (rows ? "rows" : "columns");
  }
}

TEST_F(TunnelMaterial, FrameLeavesTheFarEndOpenAndIsDarkAround) {
  std::vector<uint8_t> palette;
  const PzxImage frame = Load("TONTO.PZX", &palette);
  ASSERT_EQ(frame.pixels.size(), 64000u);
  auto at = [&](int x, int y) { return frame.pixels[size_t(y) * 320 + x]; };
  // The far end wanders on a circle of radius 32 round (118, 48).
  for (int a = 0; a < 64; ++a) {
    const double angle = a * 6.283185 / 64;
    for (double r : {0.0, 20.0, 32.0, 40.0}) {
      const int x = int(std::lround(118 + r * std::cos(angle))), y = int(std::lround(48 + r * std::sin(angle)));
      EXPECT_EQ(at(x, y), 0) << x << "," << y;
    }
  }
  // The corners are frame; all of the frame, its rim included, lies in the
  // dark half of the ramp (negative signed values).
  for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}}) EXPECT_NE(at(x, y), 0);
  int open = 0;
  for (uint8_t v : frame.pixels) {
    if (v == 0) {
      ++open;
      continue;
    }
    ASSERT_LT(int(int8_t(v)), 0) << int(v);
  }
  EXPECT_GT(open, 64000 / 3);
  EXPECT_LT(open, 64000 * 9 / 10);
}

}  // namespace
