// Tests of the fill styles, lighting and object drawing, clipped to guarded buffers.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine3d/engine3d.h"
#include "raster/raster_fixture.h"

namespace {

struct P2 {
  int32_t x, y;
};

// An object of one triangle whose camera-space corners are set directly.
struct OneTriangle {
  Object o{0, 0, 0};
  explicit OneTriangle(const Vector (&v)[3]) {
    for (const Vector& p : v) o.AddPoint(p.x, p.y, p.z, 0);
    o.AddPoly(0, 1, 2);
    for (int i = 0; i < 3; ++i) *o.vector[1][i] = v[i];
  }
  // Corners that project with z = -128 and scale 16384 (divisor -1) and
  // origin (0, 0) onto the given screen points.
  static OneTriangle At(P2 a, P2 b, P2 c) {
    const Vector v[3] = {{-a.x, -a.y, -128}, {-b.x, -b.y, -128}, {-c.x, -c.y, -128}};
    return OneTriangle(v);
  }
};

// A palette of grey ramps and a colour table mapping r, g, b to
// (r * 5 + g * 3 + b) & 255.
struct Colours {
  std::vector<uint8_t> pal = std::vector<uint8_t>(768);
  std::vector<uint8_t> table = std::vector<uint8_t>(32768);
  Colours() {
    for (int c = 0; c < 256; ++c) pal[3 * c] = pal[3 * c + 1] = pal[3 * c + 2] = c & 63;
    pal[3 * 200] = 63, pal[3 * 200 + 1] = 32, pal[3 * 200 + 2] = 0;
    for (int i = 0; i < 32768; ++i) table[i] = static_cast<uint8_t>((i >> 10) * 5 + ((i >> 5) & 31) * 3 + (i & 31));
  }
  uint8_t Map(int r, int g, int b) const { return table[r * 1024 + g * 32 + b]; }
};

}  // namespace

TEST(Shading, LightSource) {
  struct Case {
    int x, y, z, intensity;
    Vector want;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, 16384, {0, 0, 16384}},      {0, 0, -7, 16384, {0, 0, -16384}},
      {1, 1, 0, 16384, {11585, 11585, 0}},  {3, 4, 0, 100, {60, 80, 0}},
      {-1, 2, -2, 300, {-100, 200, -200}},  {0, 0, 0, 16384, {0, 0, 0}},  // no direction: no light
      {40000, 40000, 40000, 16384, {9459, 9459, 9459}},
  };
  for (const Case& c : cases) {
    Object o(0, 0, 0);
    o.LightSource(c.x, c.y, c.z, c.intensity);
    EXPECT_EQ(o.light.x, c.want.x) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(o.light.y, c.want.y) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(o.light.z, c.want.z) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(o.NormalsNeeded, 1);
  }
}

TEST(Shading, ColourAndLightLevel) {
  struct Case {
    int32_t dot;
    int8_t g1, g2;
    int lightadd, ambient;
    uint8_t colour;
    int level;
  };
  const std::vector<Case> cases = {
      {16384, 10, 100, 0, 0, 100, 255},     // along the normal: g2, level 256 held at 255
      {-1, 10, 100, 0, 30, 10, 30},         // facing away: g1 and the ambient level
      {-16384, 10, 100, 0, 0, 10, 0},
      {8192, 10, 100, 10, 0, 55, 138},
      {0, -56, 100, 0, 0, 200, 0},          // g1 is index 200 as a signed byte
      {16384, -56, 100, -300, 0, 100, 0},   // below 0 after an ambient of 0
      {100, 0, 0, -20, -5, 0, 0},           // a negative ambient still gives level 0
      {6400, 0, 0, 200, 0, 0, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShadedColor(c.g1, c.g2, c.dot), c.colour) << c.dot;
    EXPECT_EQ(ShadedLight(c.dot, c.lightadd, c.ambient), c.level) << c.dot;
  }
  EXPECT_EQ(LightDot({0, 0, 16384}, {0, 0, 16384}), 16384);
  EXPECT_EQ(LightDot({11585, 11585, 0}, {0, 16384, 0}), 90 * 128);
  EXPECT_EQ(LightDot({-16384, 0, 0}, {16384, 5, 5}), -16384);
}

TEST(Shading, LitColourTable) {
  Colours col;
  Object o(0, 0, 0);
  o.pal = col.pal.data();
  o.antialia = col.table.data();
  o.CountPreenv();
  ASSERT_EQ(g_lights_on, 1);
  // Entry [level * 256 + colour] = table[c0 >> 3, c1 >> 3, c2 >> 3] with
  // c = min(((pal * level) >> 5) + highlight, 255).
  struct Case {
    int level, colour;
    uint8_t want;
  };
  const std::vector<Case> cases = {
      {0, 200, col.Map(0, 0, 0)},
      {0, 63, col.Map(0, 0, 0)},
      {128, 200, col.Map(31, 31, 18)},    // 252 + 151, 128 + 151, 0 + 151
      {128, 0, col.Map(18, 18, 18)},      // the highlight alone
      {32, 40, col.Map(7, 7, 7)},         // 40 + 16 = 56
      {255, 200, col.Map(31, 31, 0)},     // nearly double, the highlight gone
      {255, 20, col.Map(19, 19, 19)},     // (20 * 255) >> 5 = 159
      {64, 10, col.Map(10, 10, 10)},      // 20 + 62 = 82
  };
  for (const Case& c : cases) EXPECT_EQ(o.preenv[c.level * 256 + c.colour], c.want) << c.level << " " << c.colour;

  // Objects lit from the same palette and table share one table; another
  // palette gets its own, and remaking one object's table leaves the
  // other's alone.
  Object same(0, 0, 0);
  same.pal = col.pal.data();
  same.antialia = col.table.data();
  same.CountPreenv();
  EXPECT_EQ(same.preenv, o.preenv);
  Colours other;
  other.pal[3 * 200] = 0;
  same.pal = other.pal.data();
  same.CountPreenv();
  EXPECT_NE(same.preenv, o.preenv);
  EXPECT_EQ(same.preenv[128 * 256 + 200], col.Map(18, 31, 18));
  EXPECT_EQ(o.preenv[128 * 256 + 200], col.Map(31, 31, 18));
}

TEST(Shading, Visable) {
  EXPECT_EQ(visable(10, 10, 40, 30, 20, 40), 1);
  EXPECT_EQ(visable(10, 10, 20, 40, 40, 30), 0);
  EXPECT_EQ(visable(0, 0, 10, 10, 20, 20), 0);  // no area
  EXPECT_EQ(visable(0, 0, 0, 0, 0, 0), 0);
  // Far corners do not overflow into the wrong answer.
  EXPECT_EQ(visable(-2000000000, -2000000000, 2000000000, 0, 0, 2000000000), 1);
  EXPECT_EQ(visable(-2000000000, -2000000000, 0, 2000000000, 2000000000, 0), 0);
}

class Render : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    show::_3DInit();
  }
  std::vector<uint8_t> Screen() { return std::vector<uint8_t>(screen(), screen() + 64000); }
};

// Projection: divisor z / (scale >> 7) truncated (1 where that is 0), then
// x / divisor and y / divisor truncated, plus the centre.
TEST_F(Render, ProjectionRounding) {
  struct Case {
    Vector v[3];
    int scale;
    P2 want[3];
  };
  const std::vector<Case> cases = {
      {{{640, -384, -896}, {-1280, 640, -1792}, {2560, 2560, -2560}}, 16384, {{69, 154}, {251, 55}, {32, -28}}},
      // Corners nearer than the divisor's unit project with divisor 1.
      {{{100, 50, -200}, {-500, 300, -2560}, {3000, -2000, -5120}}, 32768, {{260, 150}, {210, 70}, {10, 200}}},
      // A scale below 128 still divides by at least 1.
      {{{50, -30, -7}, {-700, 0, -10}, {0, 900, -9}}, 100, {{153, 104}, {230, 100}, {160, 0}}},
  };
  for (const Case& c : cases) {
    for (bool flip : {false, true}) {
      const Vector v[3] = {c.v[0], flip ? c.v[2] : c.v[1], flip ? c.v[1] : c.v[2]};
      const P2 p[3] = {c.want[0], flip ? c.want[2] : c.want[1], flip ? c.want[1] : c.want[2]};
      RasterTest::SetUp();
      OneTriangle t(v);
      t.o.ChooseFillPlain(7);
      t.o.Ruudulle(screen(), nullptr, 160, 100, c.scale, 0, 0, 319, 199);
      const std::vector<uint8_t> got = Screen();
      RasterTest::SetUp();
      if (visable(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y))
        DrawPoly(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, 7, screen(), nullptr, 0, 0, 0);
      EXPECT_EQ(got, Screen()) << c.scale << (flip ? " flipped" : "");
    }
  }
}

TEST_F(Render, WhichTrianglesAreDrawn) {
  struct Case {
    const char* what;
    P2 a, b, c;
    int32_t z2;  // camera-space z of the third corner
    bool drawn;
  };
  const std::vector<Case> cases = {
      {"front-facing", {10, 10}, {40, 30}, {20, 40}, -128, true},
      {"back-facing", {10, 10}, {20, 40}, {40, 30}, -128, false},
      {"a corner at z 0", {10, 10}, {40, 30}, {20, 40}, 0, false},
      {"a corner behind", {10, 10}, {40, 30}, {20, 40}, 5000, false},
      {"crosses the window, no corner inside in x", {-10, 50}, {400, 100}, {-5, 150}, -128, false},
      {"one corner inside in x, another in y", {100, -20}, {400, 300}, {-10, 50}, -128, true},
      {"no corner inside in y", {10, -10}, {60, 250}, {-40, 230}, -128, false},
      // Screen x is walked in 16.16: columns and their spread up to 32767.
      {"a corner beyond column 32767", {100, 100}, {32768, 150}, {120, 190}, -128, false},
      {"corners 40000 columns apart", {-20000, 100}, {20000, 150}, {120, 190}, -128, false},
      {"corners 32000 columns apart", {-16000, 100}, {16000, 150}, {120, 190}, -128, true},
      {"far above and below", {100, -2000000000}, {300, 100}, {120, 2000000000}, -128, true},
  };
  for (const Case& c : cases) {
    RasterTest::SetUp();
    OneTriangle t = OneTriangle::At(c.a, c.b, c.c);
    t.o.vector[1][2]->z = c.z2;
    t.o.ChooseFillPlain(9);
    t.o.Ruudulle(screen(), nullptr, 0, 0, 16384, 0, 0, 319, 199);
    EXPECT_EQ(CountWritten() > 0, c.drawn) << c.what;
  }
}

TEST_F(Render, WindowIsLeftAsGiven) {
  Window(50, 60, 70, 80);
  OneTriangle t = OneTriangle::At({10, 10}, {40, 30}, {20, 40});
  t.o.Ruudulle(screen(), nullptr, 0, 0, 16384, 0, 0, 319, 199);
  EXPECT_EQ(LEFTX, 0);
  EXPECT_EQ(UPY, 0);
  EXPECT_EQ(RIGHTX, 319);
  EXPECT_EQ(DOWNY, 199);
  RasterTest::SetUp();
  t.o.Ruudulle(screen(), nullptr, 0, 0, 16384, 15, 12, 30, 35);
  EXPECT_EQ(LEFTX, 15);
  EXPECT_GT(CountWritten(), 50);
  for (int y = 0; y < 200; ++y)
    for (int x : Written(y)) ASSERT_TRUE(x >= 15 && x <= 30 && y >= 12 && y <= 35) << x << "," << y;
}

TEST_F(Render, DepthBufferByStyle) {
  // A depth buffer nearer than everything: styles 0 ignores it, 4 obeys it.
  std::fill(depth(), depth() + 64000, INT32_MAX);
  OneTriangle t = OneTriangle::At({10, 10}, {40, 30}, {20, 40});
  t.o.ChooseFillPlain(9);
  t.o.Ruudulle(screen(), depth(), 0, 0, 16384, 0, 0, 319, 199);
  EXPECT_GT(CountWritten(), 100);
  RasterTest::SetUp();
  std::fill(depth(), depth() + 64000, INT32_MAX);
  t.o.ChooseFillShadedLambert(1, 2, 0, 0, 1);
  t.o.Ruudulle(screen(), depth(), 0, 0, 16384, 0, 0, 319, 199);
  EXPECT_EQ(CountWritten(), 0);
  // With an empty depth buffer the corners' camera-space z are stored.
  std::fill(depth(), depth() + 64000, INT32_MIN);
  t.o.Ruudulle(screen(), depth(), 0, 0, 16384, 0, 0, 319, 199);
  EXPECT_GT(CountWritten(), 100);
  EXPECT_EQ(zat(20, 25), -128);
}

TEST_F(Render, ShadedStylesAlongAndAgainstTheLight) {
  // A triangle facing +z in model space, in front of a camera that looks
  // down -z: its normals are (0, 0, 16384).
  Matrix cam{{{16384, 0, 0, 0}, {0, 16384, 0, 0}, {0, 0, 16384, 0}, {0, 0, 0, 16384}}};
  struct Case {
    int style;
    int lz;
    uint8_t want;
  };
  const std::vector<Case> cases = {{1, 1, 100}, {1, -1, 10}, {4, 1, 100}, {4, -1, 10}};
  for (const Case& c : cases) {
    RasterTest::SetUp();
    Object o(0, 0, -131072);
    o.AddPoint(0, 0, 0, 0);
    o.AddPoint(65536, 0, 0, 0);
    o.AddPoint(0, 65536, 0, 0);
    o.AddPoly(0, 1, 2);
    if (c.style == 1)
      o.ChooseFillShadedGouraud(10, 100, 0, 0, c.lz);
    else
      o.ChooseFillShadedLambert(10, 100, 0, 0, c.lz);
    Object* list[] = {&o};
    DrawFrame(list, 1, screen(), depth(), &cam, 160, 100, 16384, 0, 0, 319, 199);
    EXPECT_GT(CountWritten(), 1000) << c.style;
    for (int y = 0; y < 200; ++y)
      for (int x : Written(y)) ASSERT_EQ(at(x, y), c.want) << c.style << " " << c.lz;
  }
}

TEST_F(Render, MeshLinesRunUpwardOnly) {
  Colours col;
  Object o(0, 0, 0);
  const P2 pts[] = {{10, 10}, {40, 30}, {20, 40}, {-5, 45}};
  for (int i = 0; i < 4; ++i) o.AddPoint(0, 0, 0, 0);
  o.AddPoly(0, 1, 2);
  o.AddPoly(0, 2, 3);  // shares the edge 0-2 the other way round
  for (int i = 0; i < 4; ++i) *o.vector[1][i] = Vector{-pts[i].x, -pts[i].y, -128};
  o.ChooseFillMeshonly(200, col.table.data(), col.pal.data());
  o.Ruudulle(screen(), nullptr, 0, 0, 16384, 0, 0, 319, 199);
  const std::vector<uint8_t> got = Screen();
  RasterTest::SetUp();
  // Only the edges whose first end lies lower: 2 -> 0 and 3 -> 0, once each.
  SmoothLine(20, 40, 10, 10, 31, 16, 0, col.table.data(), col.pal.data(), screen());
  SmoothLine(-5, 45, 10, 10, 31, 16, 0, col.table.data(), col.pal.data(), screen());
  EXPECT_EQ(got, Screen());
  EXPECT_GT(CountWritten(), 40);
}

TEST_F(Render, FixTextureProjectsThroughTheCamera) {
  // The camera at rest flips x: model x -25600..-12800 becomes 12800..25600,
  // and with 0 always in the range the texture's right half is used.
  std::vector<uint8_t> px(320 * 64, 1);
  Bitmap tex(0, 0, 255, 63, px.data());
  Object o(0, 0, 0);
  o.AddPoint(-25600, 0, 0, 0);
  o.AddPoint(-12800, 0, 0, 0);
  o.AddPoint(-12800, -12800, 0, 0);
  o.AddPoly(0, 1, 2);
  o.y[0] = 5;
  o.ChooseFillTexture(&tex, 0, 0, 0);
  const Poly& p = *o.polys[0];
  EXPECT_EQ(p.tx[0], 255);  // 25600 * 256 / 25601
  EXPECT_EQ(p.tx[1], 127);
  EXPECT_EQ(p.tx[2], 127);
  EXPECT_EQ(p.ty[0], 0);
  EXPECT_EQ(p.ty[2], 63);   // 12800 * 64 / 12801
  EXPECT_EQ(o.y[0], 5);     // the object's own angle is restored
  EXPECT_EQ(o.pic, &tex);
}

// Random objects, cameras, windows and styles: nothing is written outside
// the destination and the depth buffer.
TEST_F(Render, AnyObjectAndCameraStayInside) {
  Colours col;
  std::vector<uint8_t> px(320 * 100);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 13);
  Bitmap tex(0, 0, 99, 99, px.data());
  std::mt19937 rng(99);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto coord = [&]() -> int32_t {
    switch (r(0, 3)) {
      case 0: return any(rng);
      case 1: return any(rng) >> 10;
      case 2: return any(rng) >> 16;
      default: return r(-3000, 3000);
    }
  };
  for (int n = 0; n < 300; ++n) {
    TurnCameraAbs(r(0, 1023), r(0, 1023), r(0, 1023));
    PlaceCamera(coord(), coord(), coord());
    MakeCamera();
    Object o(coord(), coord(), coord());
    for (int i = 0; i < 30; ++i) o.AddPoint(coord(), coord(), coord(), 0);
    for (int i = 0; i < 60; ++i) o.AddPoly(r(0, 29), r(0, 29), r(0, 29));
    o.x[0] = r(0, 1023), o.y[0] = r(0, 1023), o.z[0] = r(0, 1023);
    o.SIZER = r(-20000, 20000);
    switch (n % 7) {
      case 0: o.ChooseFillPlain(static_cast<uint8_t>(n)); break;
      case 1: o.ChooseFillShadedGouraud(3, 250, r(-9, 9), r(-9, 9), 1); break;
      case 2: o.ChooseFillTexture(&tex, r(-2000, 2000), r(0, 1023), r(0, 1023)); break;
      case 3:
        o.ChooseFillShadedTexture(&tex, r(0, 1023), r(0, 1023), r(0, 1023), col.table.data(), col.pal.data(), 1, 2, 3);
        o.ambient = r(-300, 300), o.lightadd = r(-300, 300);
        break;
      case 4: o.ChooseFillShadedLambert(3, 250, 1, r(-9, 9), 1); break;
      case 5: o.ChooseFillMeshonly(static_cast<uint8_t>(n), col.table.data(), col.pal.data()); break;
      default: o.fillstyle = 9; break;
    }
    Object* list[] = {&o, nullptr};
    const int x1 = r(-400, 300), y1 = r(-400, 200);
    DrawFrame(list, 2, screen(), n % 2 ? depth() : nullptr, nullptr, r(-2000, 2000), r(-2000, 2000),
              r(-100000, 100000), x1, y1, x1 + r(0, 1000), y1 + r(0, 1000));
  }
  EXPECT_TRUE(GuardsIntact());
}
