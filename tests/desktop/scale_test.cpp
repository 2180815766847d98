// The screen scaled on the CPU: the tables of the two axes and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/desktop_console.h"
#include "platform/platform.h"
#include "platform/desktop_scale.h"

namespace {

TEST(CpuScale, TapsOfAnAxis) {
  struct Case {
    int source, factor, out;
    int blends;  // output pixels that mix two source pixels; -1: some
  };
  const Case cases[] = {
      {320, 4, 1280, 0},   // 1280 wide: plain copies, four of each column
      {320, 1, 320, 0},    // 1:1
      {200, 4, 960, -1},   // 960 high: 800 rows stretched, blends where two source rows meet
      {200, 4, 800, 0},
      {320, 2, 667, -1},   // just over twice: blends only where two enlarged pixels meet
      {200, 1, 240, -1},
      {320, 1, 200, -1},   // smaller than the source
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " x" << c.factor << " -> " << c.out);
    const std::vector<ScaleTap> taps = ScaleTaps(c.source, c.factor, c.out);
    ASSERT_EQ(static_cast<int>(taps.size()), c.out);
    EXPECT_EQ(taps.front().a, 0);
    EXPECT_EQ(taps.back().a + (taps.back().w ? 1 : 0), c.source - 1);
    int blends = 0;
    for (int x = 0; x < c.out; ++x) {
      const ScaleTap& t = taps[x];
      ASSERT_LT(t.a, c.source);
      ASSERT_LT(t.w, 256);
      if (t.w) {
        ++blends;
        EXPECT_EQ(t.b, t.a + 1) << x;  // only neighbours mix
      } else {
        EXPECT_EQ(t.b, t.a) << x;
      }
      if (x > 0) {
        EXPECT_GE(t.a, taps[x - 1].a) << x;
      }
      // The picture is its own mirror image.
      const ScaleTap& m = taps[c.out - 1 - x];
      if (t.w) {
        EXPECT_EQ(m.a, c.source - 1 - t.b) << x;
        EXPECT_NEAR(m.w, 256 - t.w, 1) << x;
      } else if (m.w == 0) {
        EXPECT_EQ(m.a, c.source - 1 - t.a) << x;
      }
    }
    if (c.out >= c.source * c.factor) {
      // Enlarged: every source pixel shows.
      std::vector<bool> seen(c.source, false);
      for (const ScaleTap& t : taps) seen[t.a] = seen[t.b] = true;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), true), c.source);
    }
    if (c.blends >= 0) {
      EXPECT_EQ(blends, c.blends);
    } else {
      EXPECT_GT(blends, 0);
    }
  }
}

TEST(CpuScale, PictureAt1280x960) {
  std::vector<uint8_t> screen(kScreenBytes);
  for (int i = 0; i < kScreenBytes; ++i) screen[i] = static_cast<uint8_t>((i * 7 + i / 320 * 13) & 255);
  std::vector<uint32_t> colours(256);
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | (i << 16) | ((255 - i) << 8) | (i * 3 & 255);

  CpuScaler scaler;
  scaler.Resize(1280, 960);
  const int pitch = 1280 * 4 + 64;  // rows further apart than their width
  std::vector<uint32_t> out(pitch / 4 * 960, 0x12345678u);
  scaler.Scale(screen.data(), colours.data(), out.data(), pitch);
  const std::vector<ScaleTap> rows = ScaleTaps(200, 4, 960);
  for (int y = 0; y < 960; ++y) {
    const ScaleTap t = rows[y];
    for (int x = 0; x < 1280; x += 3) {
      const uint32_t a = colours[screen[t.a * 320 + x / 4]];
      const uint32_t b = colours[screen[t.b * 320 + x / 4]];
      const uint32_t got = out[y * (pitch / 4) + x];
      for (int shift : {0, 8, 16}) {
        const int ca = a >> shift & 255, cb = b >> shift & 255;
        EXPECT_EQ(static_cast<int>(got >> shift & 255), (ca * (256 - t.w) + cb * t.w) >> 8)
            << x << "," << y << " channel " << shift;
      }
      ASSERT_EQ(got >> 24, 255u);
    }
    // Nothing is written past the row.
    ASSERT_EQ(out[y * (pitch / 4) + 1280], 0x12345678u) << y;
  }
}

TEST(DesktopConsole, PlainLineEnds) {
  const std::pair<const char*, const char*> cases[] = {
      {"Coitus Interruptus.\n\r", "Coitus Interruptus.\n"},
      {"Virhe:\n\rCells.dat puuttuu\n\r", "Virhe:\nCells.dat puuttuu\n"},
      {"Tiedostoa X ei l\xc3\xb6ydy.\n", "Tiedostoa X ei l\xc3\xb6ydy.\n"},
      {"a\r\nb", "a\nb"},
      {"\r", "\r"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(PlainLineEnds(in), want) << in;
}

}  // namespace
