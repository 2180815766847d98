// The dual-texture morph renderer: exact pictures when unblended, mix
// weights, mirroring, scaling, the clip window, flat rows, and staying inside
// the destination and the bitmaps whatever the data says.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "morph/morph.h"

namespace {

constexpr int kW = 320, kH = 200;

// A palette whose colours the table maps back exactly: index i is
// (2 * (i & 31), 2 * (i >> 5), 0), so halving gives five-bit (i & 31, i >> 5, 0).
struct ExactColours {
  uint8_t pal[768] = {};
  std::vector<uint8_t> table = std::vector<uint8_t>(32768, 0);
  ExactColours() {
    for (int i = 0; i < 256; i++) {
      pal[3 * i] = static_cast<uint8_t>(2 * (i & 31));
      pal[3 * i + 1] = static_cast<uint8_t>(2 * (i >> 5));
      table[(i & 31) * 1024 + (i >> 5) * 32] = static_cast<uint8_t>(i);
    }
  }
};

// Index 1 is bright red, index 2 black; the table returns the five-bit red.
struct RedColours {
  uint8_t pal[768] = {};
  std::vector<uint8_t> table = std::vector<uint8_t>(32768, 0);
  RedColours() {
    pal[3] = 62;
    for (int i = 0; i < 32768; i++) table[i] = static_cast<uint8_t>(i >> 10);
  }
};

std::unique_ptr<Bitmap> Picture(int w, int h, const std::function<uint8_t(int, int)>& at) {
  auto b = std::make_unique<Bitmap>();
  b->w = w;
  b->h = h;
  b->buf = new uint8_t[w * h];
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) b->buf[y * w + x] = at(x, y);
  }
  return b;
}

// Arbitrary content, never index 0 (0 marks unwritten screen pixels).
uint8_t Noise(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 13 + (x * y) % 11) % 255); }

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FullWindow();
    ResetMorphTables();
  }
  void TearDown() override { FullWindow(); }
  static void FullWindow() { MorphWindowWholeScreen(); }
  std::vector<uint8_t> screen = std::vector<uint8_t>(kW * kH, 0);
};

// A mesh whose centre point sits elsewhere in the second image.
std::unique_ptr<Morph> Warped(int w, int h) {
  auto m = std::make_unique<Morph>(w, h);
  m->points[4][1]->x += w / 5;
  m->points[4][1]->y -= h / 6;
  for (int k = 0; k < kMorphSlots; k++) m->UpdatePoly(k);
  return m;
}

TEST_F(RenderTest, UnblendedPictureReachesTheScreenExactly) {
  struct Case {
    int w, h, x, y, percent;
    bool warped;
  };
  const Case cases[] = {
      {320, 200, 0, 0, 1000, false}, {320, 200, 0, 0, 0, false}, {140, 200, 90, 0, 1000, false},
      {140, 200, 90, 0, 1000, true}, {320, 200, 0, 0, 1000, true},
  };
  ExactColours colours;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " percent " << c.percent << " warped " << c.warped);
    auto first = Picture(c.w, c.h, Noise);
    auto second = Picture(c.w, c.h, [](int x, int y) { return Noise(y, x + 3); });
    auto mesh = c.warped ? Warped(c.w, c.h) : std::make_unique<Morph>(c.w, c.h);
    std::fill(screen.begin(), screen.end(), 0);
    mesh->Ruudulle(c.x, c.y, first.get(), second.get(), c.percent, screen.data(), colours.pal,
                   colours.table.data(), 100, 1);
    const Bitmap& shown = c.percent == 1000 ? *first : *second;
    int written = 0, wrong = 0;
    for (int sy = 0; sy < kH; sy++) {
      for (int sx = 0; sx < kW; sx++) {
        const uint8_t v = screen[sy * kW + sx];
        if (!v) continue;
        written++;
        const int tx = sx - c.x, ty = sy - c.y;
        ASSERT_TRUE(tx >= 0 && tx < c.w && ty >= 0 && ty < c.h) << sx << "," << sy;
        wrong += v != shown.buf[ty * c.w + tx];
      }
    }
    EXPECT_EQ(wrong, 0);
    // All but the top row, which the flat-topped top triangle leaves out.
    EXPECT_GE(written, c.w * (c.h - 1));
  }
}

TEST_F(RenderTest, MixWeightFollowsPercent) {
  RedColours colours;
  auto red = Picture(kW, kH, [](int, int) { return uint8_t{1}; });
  auto black = Picture(kW, kH, [](int, int) { return uint8_t{2}; });
  Morph mesh(kW, kH);
  // weight b = percent / 10, clamped to 0..100; red = b * 62 / 200.
  const struct {
    int percent, red;
  } cases[] = {{1000, 31}, {999, 30}, {500, 15}, {9, 0}, {5, 0}, {0, 0}, {1500, 31}, {-300, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    mesh.Ruudulle(0, 0, red.get(), black.get(), c.percent, screen.data(), colours.pal, colours.table.data(), 100,
                  1);
    EXPECT_EQ(screen[100 * kW + 160], c.red);
    EXPECT_EQ(screen[150 * kW + 20], c.red);
  }
}

TEST_F(RenderTest, CornerSharesVaryLinearly) {
  RedColours colours;
  auto red = Picture(kW, kH, [](int, int) { return uint8_t{1}; });
  auto black = Picture(kW, kH, [](int, int) { return uint8_t{2}; });
  // All red at the top corner, all black along the bottom.
  DrawPolyDualText(100, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 200, 100, 0, 0, 0, 0, screen.data(), red.get(),
                   black.get(), colours.table.data(), colours.pal, 100, 0, 0);
  for (int y = 1; y <= 100; y++) {
    const int share = 100 - y;  // expected share at this row, within rounding
    const int expect = share * 62 / 200;
    EXPECT_NEAR(screen[y * kW + 100], expect, 1) << y;
    EXPECT_NEAR(screen[y * kW + 100 - y / 2], expect, 1) << y;
  }
  // -1000 for the other corners means the first corner's share everywhere.
  DrawPolyDualText(100, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 200, 100, 0, 0, 0, 0, screen.data(), red.get(),
                   black.get(), colours.table.data(), colours.pal, 100, -1000, -1000);
  EXPECT_EQ(screen[90 * kW + 100], 31);
  EXPECT_EQ(screen[100 * kW + 5], 31);
}

TEST_F(RenderTest, MirrorAndScale) {
  ExactColours colours;
  // Column c of the picture has index c + 1.
  auto columns = Picture(140, 200, [](int x, int) { return static_cast<uint8_t>(x + 1); });
  Morph mesh(140, 200);
  mesh.Ruudulle(0, 0, columns.get(), columns.get(), 1000, screen.data(), colours.pal, colours.table.data(), 100,
                -1);
  // Mesh column X lands at 140 - X: column 0 at 140, column 139 at 1.
  EXPECT_EQ(screen[100 * kW + 140], 1);
  EXPECT_EQ(screen[100 * kW + 1], 140);
  for (int y = 1; y < 200; y++) {
    EXPECT_EQ(screen[y * kW + 0], 0);
    EXPECT_EQ(screen[y * kW + 141], 0);
    for (int x = 1; x <= 140; x++) {
      const int v = screen[y * kW + x];
      if (v) {
        EXPECT_NEAR(v, 141 - x, 1) << x << "," << y;
      }
    }
  }

  // Half size shrinks toward (x, y); the texels stay those of the full picture.
  auto grid = Picture(140, 200, [](int x, int y) { return static_cast<uint8_t>(1 + x / 20 + 32 * (y / 40)); });
  std::fill(screen.begin(), screen.end(), 0);
  mesh.Ruudulle(20, 10, grid.get(), grid.get(), 1000, screen.data(), colours.pal, colours.table.data(), 50, 1);
  int minx = kW, maxx = -1, miny = kH, maxy = -1;
  for (int y = 0; y < kH; y++) {
    for (int x = 0; x < kW; x++) {
      if (!screen[y * kW + x]) continue;
      minx = std::min(minx, x);
      maxx = std::max(maxx, x);
      miny = std::min(miny, y);
      maxy = std::max(maxy, y);
    }
  }
  EXPECT_EQ(minx, 20);
  EXPECT_EQ(maxx, 20 + 139 / 2);
  EXPECT_EQ(miny, 10);
  EXPECT_EQ(maxy, 10 + 199 / 2);
  EXPECT_EQ(screen[(10 + 25) * kW + 20 + 25], grid->buf[50 * 140 + 50]);
  EXPECT_EQ(screen[(10 + 90) * kW + 20 + 65], grid->buf[180 * 140 + 130]);
}

TEST_F(RenderTest, ClipWindowCutsWithoutChangingWhatIsInside) {
  ExactColours colours;
  auto first = Picture(kW, kH, Noise);
  auto second = Picture(kW, kH, [](int x, int y) { return Noise(y, x + 3); });
  auto mesh = Warped(kW, kH);
  std::vector<uint8_t> full(kW * kH, 0);
  // Shifted and enlarged so that spans start left of the window and the
  // triangles begin above it and end below it.
  mesh->Ruudulle(-30, -20, first.get(), second.get(), 500, full.data(), colours.pal, colours.table.data(), 115, 1);
  SetMorphWindow({.left = 10, .right = 310, .up = 40, .down = 160});
  mesh->Ruudulle(-30, -20, first.get(), second.get(), 500, screen.data(), colours.pal, colours.table.data(), 115,
                 1);
  int inside = 0;
  for (int y = 0; y < kH; y++) {
    for (int x = 0; x < kW; x++) {
      const bool in = x >= 10 && x <= 310 && y >= 40 && y <= 160;
      ASSERT_EQ(screen[y * kW + x], in ? full[y * kW + x] : 0) << x << "," << y;
      inside += in && screen[y * kW + x];
    }
  }
  // Mixed colours may happen to be index 0; nearly all of the window is drawn.
  EXPECT_GT(inside, 301 * 121 * 9 / 10);
}

// Spans against the plain per-pixel formulas: every running value at pixel k
// of n is A + floor((B - A) * k / n) in 16.16, and the colour is the mix of
// the two texels through the palette and the table. Random palette, table,
// texels and shares; spans either way round, cut by the window on both sides.
TEST_F(RenderTest, SpansMatchThePlainFormulas) {
  std::mt19937 rng(7);
  uint8_t pal[768];
  for (auto& v : pal) v = static_cast<uint8_t>(rng() % 64);
  std::vector<uint8_t> table(32768);
  for (auto& v : table) v = static_cast<uint8_t>(rng());
  auto first = Picture(320, 200, [&](int, int) { return static_cast<uint8_t>(rng()); });
  auto second = Picture(140, 200, [&](int, int) { return static_cast<uint8_t>(rng()); });
  auto floordiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  auto mix = [&](int p, int c1, int c2) {
    int v[3];
    for (int i = 0; i < 3; i++) v[i] = (p * pal[3 * c1 + i] + (100 - p) * pal[3 * c2 + i]) / 200;
    return table[v[0] * 1024 + v[1] * 32 + v[2]];
  };
  SetMorphWindow({.left = 17, .right = 300});
  for (int it = 0; it < 3000; it++) {
    SCOPED_TRACE(it);
    TextureInfo t[2];
    t[0].texture = first.get();
    t[1].texture = second.get();
    for (auto& ti : t) {
      const int32_t um = (ti.texture->w << 16) - 1, vm = (ti.texture->h << 16) - 1;
      ti.dtx1 = static_cast<int32_t>(rng() % um);
      ti.dtx2 = static_cast<int32_t>(rng() % um);
      ti.dty1 = static_cast<int32_t>(rng() % vm);
      ti.dty2 = static_cast<int32_t>(rng() % vm);
    }
    const int32_t x1 = static_cast<int32_t>(rng() % 340) - 10, x2 = static_cast<int32_t>(rng() % 340) - 10;
    const int32_t p1 = static_cast<int32_t>(rng() % 101), p2 = static_cast<int32_t>(rng() % 101);
    std::fill(screen.begin(), screen.end(), 0);
    thlineMorph(x1, x2, 7, &t[0], &t[1], screen.data(), p1, p2, table.data(), pal);

    std::vector<uint8_t> expect(kW, 0);
    const bool swap = x1 > x2;
    const int64_t a = swap ? x2 : x1, n = std::abs(x2 - x1);
    auto at = [&](int32_t from, int32_t to, int64_t k) {
      if (swap) std::swap(from, to);
      return static_cast<int64_t>(from) + (n ? floordiv((int64_t{to} - from) * k, n) : 0);
    };
    for (int64_t xx = std::max<int64_t>(a, MLEFTX); xx <= std::min<int64_t>(a + n, MRIGHTX); xx++) {
      const int64_t k = xx - a;
      int c[2];
      for (int i = 0; i < 2; i++) {
        const int64_t u = at(t[i].dtx1, t[i].dtx2, k) >> 16, v = at(t[i].dty1, t[i].dty2, k) >> 16;
        c[i] = t[i].texture->buf[u + v * t[i].texture->w];
      }
      const int p = n ? static_cast<int>(at(p1 << 16, p2 << 16, k) >> 16) : (p1 + p2) >> 1;
      expect[xx] = mix(p, c[0], c[1]);
    }
    ASSERT_TRUE(std::equal(expect.begin(), expect.end(), screen.begin() + 7 * kW))
        << x1 << ".." << x2 << " shares " << p1 << ".." << p2;
  }
}

TEST_F(RenderTest, FlatRows) {
  ExactColours colours;
  auto pic = Picture(kW, kH, Noise);
  auto draw = [&](int x1, int y1, int x2, int y2, int x3, int y3) {
    std::fill(screen.begin(), screen.end(), 0);
    DrawPolyDualText(x1, y1, x1, y1, x1, y1, x2, y2, x2, y2, x2, y2, x3, y3, x3, y3, x3, y3, screen.data(),
                     pic.get(), pic.get(), colours.table.data(), colours.pal, 100, 100, 100);
  };
  auto row_count = [&](int y) {
    int n = 0;
    for (int x = 0; x < kW; x++) n += screen[y * kW + x] != 0;
    return n;
  };
  draw(10, 10, 50, 10, 30, 40);  // flat top: the top row stays empty
  EXPECT_EQ(row_count(10), 0);
  EXPECT_GT(row_count(11), 30);
  EXPECT_GE(row_count(40), 1);  // the bottom corner
  EXPECT_LE(row_count(40), 2);
  draw(30, 10, 10, 40, 50, 40);  // flat bottom: the bottom row is drawn
  EXPECT_EQ(row_count(10), 1);
  EXPECT_GE(row_count(40), 39);
  draw(10, 50, 200, 50, 100, 50);  // all in one row: nothing
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), kW * kH);
}

TEST_F(RenderTest, NeverReadsOrWritesOutside) {
  ExactColours colours;
  auto small = Picture(16, 8, Noise);
  // Texels outside the bitmap read as its nearest edge.
  std::vector<uint8_t> clamped(kW * kH, 0);
  DrawPolyDualText(10, 10, -500, -7, 3, 3, 100, 20, 9000, 4, 20, 2, 40, 90, 5, 8000, 15, -1, screen.data(),
                   small.get(), small.get(), colours.table.data(), colours.pal, 80, 20, 50);
  DrawPolyDualText(10, 10, 0, 0, 3, 3, 100, 20, 15, 4, 15, 2, 40, 90, 5, 7, 15, 0, clamped.data(), small.get(),
                   small.get(), colours.table.data(), colours.pal, 80, 20, 50);
  EXPECT_EQ(screen, clamped);

  // Windows reaching beyond the buffer and absurd coordinates: guard bytes
  // around the 64000-byte destination stay untouched.
  std::vector<uint8_t> guarded(kW * kH + 2 * 4096, 0xAB);
  uint8_t* dest = guarded.data() + 4096;
  SetMorphWindow({.left = -100, .right = 1000, .up = -50, .down = 5000});
  DrawPolyDualText(INT_MIN, INT_MIN, 0, 0, 0, 0, INT_MAX, 100, 15, 7, 15, 7, -5, INT_MAX, 3, 3, 3, 3, dest,
                   small.get(), small.get(), colours.table.data(), colours.pal, 100, 0, 50);
  DrawPolyDualText(-400, -300, 0, 0, 0, 0, 700, 150, 15, 7, 15, 7, 100, 900, 3, 3, 3, 3, dest, small.get(),
                   small.get(), colours.table.data(), colours.pal, 100, 0, 50);
  Morph mesh(320, 200);
  mesh.points[4][0]->x = 2000000;
  mesh.points[4][1]->y = -2000000;
  mesh.Ruudulle(-50, -50, small.get(), small.get(), 700, dest, colours.pal, colours.table.data(), 300, -1);
  SetMorphWindow({.left = -100, .right = 1000, .up = -50, .down = 5000, .levx = 1000});  // only 64 whole rows fit
  mesh.Ruudulle(0, 0, small.get(), small.get(), 1000, dest, colours.pal, colours.table.data(), 100, 1);
  for (int i = 0; i < 4096; i++) {
    ASSERT_EQ(guarded[i], 0xAB) << i;
    ASSERT_EQ(guarded[4096 + kW * kH + i], 0xAB) << i;
  }
}

}  // namespace
