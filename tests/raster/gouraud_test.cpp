// Tests of the flat, Gouraud and lit-texture triangles against plain walks.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "raster_fixture.h"

namespace {

struct Pt {
  int32_t x, y;
  uint8_t c;  // colour or light level
  int32_t tx, ty, z;
};

enum Kind { kGour, kFlat, kLit };

// The triangle walk written out plainly over the public span fillers:
// sort by row, long edge top to bottom, short edge top to middle then middle
// to bottom, the middle row in the upper half.
void RefTriangle(Kind kind, Pt a, Pt b, Pt c, uint8_t* where, int32_t* zb, const Bitmap* tex,
                 const uint8_t* precalc, uint8_t color) {
  if (b.y > c.y) std::swap(b, c);
  if (a.y > c.y) std::swap(a, c);
  if (a.y > b.y) std::swap(a, b);
  struct E {
    int32_t x, c, tx, ty, dx = 0, dc = 0, dtx = 0, dty = 0;
  };
  auto start = [](const Pt& p, const Pt& q) {
    E e{p.x * 65536, p.c * 65536, p.tx * 65536, p.ty * 65536};
    if (q.y != p.y) {
      const int32_t h = q.y - p.y;
      e.dx = (q.x - p.x) * 65536 / h;
      e.dc = (q.c - p.c) * 65536 / h;
      e.dtx = (q.tx - p.tx) * 65536 / h;
      e.dty = (q.ty - p.ty) * 65536 / h;
    }
    return e;
  };
  auto step = [](E& e) { e.x += e.dx, e.c += e.dc, e.tx += e.dtx, e.ty += e.dty; };
  const bool plus1 = kind == kLit;
  int i = 0, j = 0;
  E lo = start(a, c), sh{};
  auto row = [&](int y, bool lower) {
    if (y > DOWNY) return false;
    if (y >= UPY) {
      const int32_t zl = a.z + i * (c.z - a.z) / (c.y - a.y + 1);
      const int32_t zs = lower ? b.z + j * (c.z - b.z) / (c.y - b.y + (plus1 ? 1 : 0)) : a.z + i * (b.z - a.z) / (b.y - a.y);
      const int32_t flat = static_cast<int8_t>(color) * 65536;
      if (kind == kGour && zb) gouraud_hlineZ(lo.x, sh.x, y, lo.c, sh.c, where, zb, zl, zs);
      if (kind == kGour && !zb) gouraud_hline(lo.x, sh.x, y, lo.c, sh.c, where);
      if (kind == kFlat && zb) gouraud_hlineZ(lo.x, sh.x, y, flat, flat, where, zb, zl, zs);
      if (kind == kFlat && !zb) gouraud_hline(lo.x, sh.x, y, flat, flat, where);
      if (kind == kLit && zb)
        thlineGZ(lo.x >> 16, sh.x >> 16, y, lo.tx, sh.tx, lo.ty, sh.ty, where, tex->buf, tex->w, nullptr, lo.c, sh.c,
                 nullptr, zb, zl, zs, precalc, nullptr);
      if (kind == kLit && !zb)
        thlineG(lo.x >> 16, sh.x >> 16, y, lo.tx, sh.tx, lo.ty, sh.ty, where, tex->buf, tex->w, nullptr, lo.c, sh.c,
                nullptr, precalc);
    }
    step(lo);
    step(sh);
    ++i;
    if (lower) ++j;
    return true;
  };
  if (b.y != a.y) {
    sh = start(a, b);
    for (int y = a.y; y <= b.y; ++y)
      if (!row(y, false)) return;
  }
  if (c.y != b.y) {
    sh = start(b, c);
    step(sh);
    lo = start(a, c);
    for (int k = 0; k < b.y - a.y + 1; ++k) step(lo);
    for (int y = b.y + 1; y <= c.y; ++y)
      if (!row(y, true)) return;
  }
}

void Draw(Kind kind, const Pt& a, const Pt& b, const Pt& c, uint8_t* where, int32_t* zb, const Bitmap* tex,
          const uint8_t* precalc, uint8_t color) {
  if (kind == kGour) DrawPolyGour(a.x, a.y, a.c, b.x, b.y, b.c, c.x, c.y, c.c, where, zb, a.z, b.z, c.z);
  if (kind == kFlat) DrawPoly(a.x, a.y, b.x, b.y, c.x, c.y, color, where, zb, a.z, b.z, c.z);
  if (kind == kLit)
    DrawPolyTextGouraud(a.x, a.y, a.tx, a.ty, a.c, b.x, b.y, b.tx, b.ty, b.c, c.x, c.y, c.tx, c.ty, c.c, where, tex,
                        nullptr, nullptr, precalc, nullptr, zb, a.z, b.z, c.z);
}

// A 256 x 256 texture of texels (u * 3 + v * 5) & 255 and a light table
// whose entry (l, t) is (l + t * 3) & 255.
struct LitFixture {
  std::unique_ptr<Bitmap> tex;
  std::vector<uint8_t> precalc = std::vector<uint8_t>(65536);
  LitFixture() {
    std::vector<uint8_t> px(320 * 256);  // cut from a 320-wide picture
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) px[v * 320 + u] = static_cast<uint8_t>(u * 3 + v * 5);
    tex = std::make_unique<Bitmap>(0, 0, 255, 255, px.data());
    for (int i = 0; i < 65536; ++i) precalc[i] = static_cast<uint8_t>((i >> 8) + (i & 255) * 3);
  }
};

}  // namespace

TEST_F(RasterTest, ColourTrianglesBasics) {
  // Equal corner colours fill with that colour; DrawPoly writes its colour
  // byte as it is; a flat top row is left out and a flat bottom row drawn.
  DrawPolyGour(10, 10, 77, 60, 10, 77, 30, 50, 77, screen(), nullptr, 0, 0, 0);
  EXPECT_TRUE(Written(10).empty());
  EXPECT_FALSE(Written(11).empty());
  EXPECT_FALSE(Written(50).empty());
  for (int y = 11; y <= 50; ++y)
    for (int x : Written(y)) ASSERT_EQ(at(x, y), 77);
  DrawPoly(100, 10, 80, 60, 150, 60, 200, screen(), nullptr, 0, 0, 0);
  EXPECT_EQ(Written(60).size(), 71u);
  for (int x : Written(60)) EXPECT_EQ(at(x, 60), 200);
  DrawPoly(200, 100, 220, 100, 210, 120, 255, screen(), depth(), 5, 5, 5);
  EXPECT_EQ(at(210, 110), 255);
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(RasterTest, GouraudRowStepsOneIndexPerColumn) {
  // In row 64 the long edge has colour 0 at column 0 and the short edge
  // reaches the middle corner exactly: 255 at column 255.
  DrawPolyGour(0, 0, 0, 255, 64, 255, 0, 128, 0, screen(), nullptr, 0, 0, 0);
  for (int x = 0; x <= 255; ++x) EXPECT_EQ(at(x, 64), x) << x;
  // Where the row count does not divide the step, the truncated increments
  // fall short: over 50 rows the edge ends at column 254 with colour 254.
  SetUp();
  DrawPolyGour(0, 0, 0, 255, 50, 255, 0, 100, 0, screen(), nullptr, 0, 0, 0);
  EXPECT_EQ(Written(50).back(), 254);
  EXPECT_EQ(at(254, 50), 254);
  // The top corner starts at its colour exactly.
  SetUp();
  DrawPolyGour(40, 10, 99, 20, 60, 0, 90, 60, 250, screen(), nullptr, 0, 0, 0);
  EXPECT_EQ(at(40, 10), 99);
}

TEST_F(RasterTest, TriangleDepthTestIsStrict) {
  for (Kind kind : {kGour, kFlat}) {
    SetUp();
    const Pt a{20, 20, 10, 0, 0, -500}, b{200, 40, 10, 0, 0, -400}, c{90, 150, 10, 0, 0, -450};
    Draw(kind, a, b, c, screen(), depth(), nullptr, nullptr, 1);
    const int n = CountWritten();
    EXPECT_GT(n, 5000);
    Draw(kind, Pt{a.x, a.y, 50, 0, 0, a.z}, Pt{b.x, b.y, 50, 0, 0, b.z}, Pt{c.x, c.y, 50, 0, 0, c.z}, screen(),
         depth(), nullptr, nullptr, 2);
    for (int i = 0; i < 64000; ++i) ASSERT_NE(screen()[i], kind == kGour ? 50 : 2) << i;
    EXPECT_EQ(CountWritten(), n);
  }
}

TEST_F(RasterTest, LitTriangleWithAnIdentityRowIsTheTexture) {
  LitFixture f;
  for (int i = 0; i < 256; ++i) f.precalc[77 * 256 + i] = static_cast<uint8_t>(i);
  DrawPolyTextGouraud(30, 20, 5, 5, 77, 250, 60, 200, 40, 77, 100, 180, 60, 230, 77, screen(), f.tex.get(), nullptr,
                      nullptr, f.precalc.data(), nullptr, nullptr, 0, 0, 0);
  const std::vector<uint8_t> lit(screen(), screen() + 64000);
  SetUp();
  DrawPolyText(30, 20, 5, 5, 250, 60, 200, 40, 100, 180, 60, 230, screen(), f.tex.get(), 1, nullptr, 0, 0, 0);
  EXPECT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), lit);
  EXPECT_GT(CountWritten(), 10000);
}

TEST(HighlightCurve, Values) {
  g_lights_on = 0;
  CountBasicLights();
  EXPECT_EQ(g_lights_on, 1);
  const std::pair<int, int> want[] = {{0, 0}, {32, 16}, {64, 62}, {96, 123}, {128, 151}, {192, 62}, {256, 0}};
  for (auto [i, v] : want) EXPECT_EQ(g_lights[0][i], v) << i;
  for (int i = 0; i <= 256; ++i) {
    EXPECT_EQ(g_lights[1][i], g_lights[0][i]);
    EXPECT_EQ(g_lights[2][i], g_lights[0][i]);
  }
  // Built once: a triangle finding the flag set leaves the curve alone.
  g_lights[0][5] = -1;
  LitFixture f;
  std::vector<uint8_t> where(64000);
  DrawPolyTextGouraud(0, 0, 0, 0, 0, 10, 10, 5, 5, 0, 0, 10, 0, 5, 0, where.data(), f.tex.get(), nullptr, nullptr,
                      f.precalc.data(), nullptr, nullptr, 0, 0, 0);
  EXPECT_EQ(g_lights[0][5], -1);
  g_lights_on = 0;
  DrawPolyTextGouraud(0, 0, 0, 0, 0, 10, 10, 5, 5, 0, 0, 10, 0, 5, 0, where.data(), f.tex.get(), nullptr, nullptr,
                      f.precalc.data(), nullptr, nullptr, 0, 0, 0);
  EXPECT_EQ(g_lights[0][5], g_lights[1][5]);
}

// Random triangles in random windows drawn by each filler, with and without
// depth, against the plain walk.
TEST_F(RasterTest, TrianglesMatchThePlainWalk) {
  LitFixture f;
  std::mt19937 rng(77);
  auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int n = 0; n < 600; ++n) {
    const Kind kind = static_cast<Kind>(n % 3);
    const bool z = n % 2;
    auto pt = [&] {
      return Pt{r(-120, 440), r(-100, 300), static_cast<uint8_t>(r(0, 255)), r(0, 255), r(0, 255), r(-9000, 9000)};
    };
    const Pt a = pt(), b = pt(), c = pt();
    const uint8_t color = static_cast<uint8_t>(r(0, 255));
    SetUp();
    const int left = r(-30, 200), right = r(left, 360), up = r(-30, 120), down = r(up, 230);
    Window(left, right, up, down);
    std::vector<uint8_t> want(64000, kBlank);
    std::vector<int32_t> zwant(64000, INT32_MIN);
    RefTriangle(kind, a, b, c, want.data(), z ? zwant.data() : nullptr, f.tex.get(), f.precalc.data(), color);
    Draw(kind, a, b, c, screen(), z ? depth() : nullptr, f.tex.get(), f.precalc.data(), color);
    ASSERT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), want) << n;
    ASSERT_EQ(std::vector<int32_t>(depth(), depth() + 64000), zwant) << n;
    ASSERT_TRUE(GuardsIntact()) << n;
  }
}

// Triangles of any size, in windows reaching past the buffer, never write
// outside it nor read outside the texture.
TEST_F(RasterTest, TrianglesOfAnySizeStayInside) {
  LitFixture f;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  auto coord = [&](int n) -> int32_t {
    switch (n % 4) {
      case 0: return any(rng);
      case 1: return any(rng) >> 14;
      case 2: return any(rng) >> 20;
      default: return (any(rng) >> 23) + 100;
    }
  };
  for (int n = 0; n < 3000; ++n) {
    Window((n % 7 == 0) ? -500 : 0, (n % 5 == 0) ? 2000 : 319, (n % 3 == 0) ? -100 : 0, (n % 11 == 0) ? 900 : 199);
    Pt p[3];
    for (Pt& q : p) {
      q = Pt{coord(n + (any(rng) & 3)), coord(n + (any(rng) & 3)), static_cast<uint8_t>(any(rng)),
             static_cast<int32_t>(any(rng) & 255), static_cast<int32_t>(any(rng) & 255), any(rng)};
    }
    int32_t* zb = n % 2 ? depth() : nullptr;
    Draw(static_cast<Kind>(n % 3), p[0], p[1], p[2], screen(), zb, f.tex.get(), f.precalc.data(), 9);
    DrawPolyText(p[0].x, p[0].y, p[0].tx, p[0].ty, p[1].x, p[1].y, p[1].tx, p[1].ty, p[2].x, p[2].y, p[2].tx, p[2].ty,
                 screen(), f.tex.get(), n % 3, zb, p[0].z, p[1].z, p[2].z);
  }
  EXPECT_TRUE(GuardsIntact());
  EXPECT_GT(CountWritten(), 30000);
}
