// Tests of the span fillers: interpolation, clipping, depth and wrap-around.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "raster/spans.h"
#include "raster_fixture.h"

namespace {

constexpr int32_t F(int32_t v) { return v * 65536; }
constexpr uint8_t kBlankValue = RasterTest::kBlank;

// A 512 x 4 texture: texel (u, v) = (u + 64 v) & 255, never 0 unless asked
// and never the fixture's blank value.
struct Texture {
  static constexpr int kW = 512;
  std::vector<uint8_t> t;
  explicit Texture(bool zeros = false) : t(kW * 4) {
    for (int v = 0; v < 4; ++v)
      for (int u = 0; u < kW; ++u) {
        uint8_t value = static_cast<uint8_t>((u + 64 * v) & 255);
        if (!zeros && value == 0) value = 1;
        if (value == kBlankValue) ++value;
        t[v * kW + u] = value;
      }
  }
  const uint8_t* data() const { return t.data(); }
};

// precalc[light * 256 + texel] = light: the written byte shows the light row.
std::vector<uint8_t> LightRows() {
  std::vector<uint8_t> p(65536);
  for (int i = 0; i < 65536; ++i) p[i] = static_cast<uint8_t>(i >> 8);
  return p;
}

using SpanDraw = std::function<void(int32_t xa, int32_t xb, uint8_t* where, int32_t* z)>;

}  // namespace

TEST_F(RasterTest, GouraudStepsOneIndexPerColumn) {
  gouraud_hline(F(0), F(150), 5, F(0), F(150), screen());
  const std::vector<int> cols = Written(5);
  ASSERT_EQ(cols.size(), 151u);
  for (int x = 0; x <= 150; ++x) EXPECT_EQ(at(x, 5), x) << x;
  EXPECT_EQ(CountWritten(), 151);
}

TEST_F(RasterTest, EndsGivenInEitherOrderDrawTheSame) {
  Texture tex;
  std::vector<uint8_t> light = LightRows();
  // Each filler draws from column xa (its first values) to xb (its second).
  const std::vector<std::pair<std::string, SpanDraw>> fillers = {
      {"gouraud_hline", [](int32_t a, int32_t b, uint8_t* w, int32_t*) {
         gouraud_hline(F(a), F(b), 7, a == 3 ? F(9) : F(160), a == 3 ? F(160) : F(9), w);
       }},
      {"gouraud_hlineZ", [](int32_t a, int32_t b, uint8_t* w, int32_t* z) {
         gouraud_hlineZ(F(a), F(b), 7, a == 3 ? F(9) : F(160), a == 3 ? F(160) : F(9), w, z,
                        a == 3 ? -50 : 900, a == 3 ? 900 : -50);
       }},
      {"thline", [&](int32_t a, int32_t b, uint8_t* w, int32_t*) {
         thline(a, b, 7, a == 3 ? F(5) : F(300), a == 3 ? F(300) : F(5), a == 3 ? F(0) : F(3),
                a == 3 ? F(3) : F(0), w, tex.data(), Texture::kW);
       }},
      {"thlineZ", [&](int32_t a, int32_t b, uint8_t* w, int32_t* z) {
         thlineZ(a, b, 7, a == 3 ? F(5) : F(300), a == 3 ? F(300) : F(5), a == 3 ? F(0) : F(3),
                 a == 3 ? F(3) : F(0), w, tex.data(), Texture::kW, z, a == 3 ? -50 : 900, a == 3 ? 900 : -50);
       }},
      {"thlineGZ", [&](int32_t a, int32_t b, uint8_t* w, int32_t* z) {
         thlineGZ(a, b, 7, a == 3 ? F(5) : F(300), a == 3 ? F(300) : F(5), 0, 0, w, tex.data(), Texture::kW,
                  nullptr, a == 3 ? F(10) : F(160), a == 3 ? F(160) : F(10), nullptr, z, a == 3 ? 1 : 700,
                  a == 3 ? 700 : 1, light.data(), nullptr);
       }},
  };
  for (const auto& [name, draw] : fillers) {
    SetUp();
    draw(3, 250, screen(), depth());
    const std::vector<uint8_t> forward(screen(), screen() + 64000);
    const std::vector<int32_t> zforward(depth(), depth() + 64000);
    SetUp();
    draw(250, 3, screen(), depth());
    EXPECT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), forward) << name;
    EXPECT_EQ(std::vector<int32_t>(depth(), depth() + 64000), zforward) << name;
    EXPECT_EQ(Written(7).size(), 248u) << name;
  }
}

TEST_F(RasterTest, OnePixelSpanTakesMeansButTheFirstTexel) {
  Texture tex;
  std::vector<uint8_t> light = LightRows();

  // Colour: mean of 10 and 13 is 11.5, written as 11.
  gouraud_hlineZ(F(7) + 0x8000, F(7) + 0x1234, 3, F(10), F(13), screen(), depth(), -3, 0);
  EXPECT_EQ(at(7, 3), 11);
  EXPECT_EQ(zat(7, 3), -2);  // (-3 + 0) >> 1 rounds down
  EXPECT_EQ(Written(3).size(), 1u);

  // Texel of the first end, not of the second or of the mean.
  thline(9, 9, 4, F(20), F(40), F(1), F(2), screen(), tex.data(), Texture::kW);
  EXPECT_EQ(at(9, 4), (20 + 64) & 255);
  thlineZ(9, 9, 5, F(20), F(40), F(1), F(2), screen(), tex.data(), Texture::kW, depth(), 10, 21);
  EXPECT_EQ(at(9, 5), (20 + 64) & 255);
  EXPECT_EQ(zat(9, 5), 15);

  // Light: mean, clamped to the table in both lit fillers.
  struct Case {
    int32_t hc1, hc2;
    int want;
  };
  const Case cases[] = {{F(100), F(103), 101}, {F(-100), F(-50), 0}, {F(300), F(400), 255}};
  int y = 10;
  for (const Case& c : cases) {
    thlineG(2, 2, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW, nullptr, c.hc1, c.hc2, nullptr, light.data());
    thlineGZ(3, 3, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW, nullptr, c.hc1, c.hc2, nullptr, depth(), 0, 0,
             light.data(), nullptr);
    EXPECT_EQ(at(2, y), c.want) << c.hc1;
    EXPECT_EQ(at(3, y), c.want) << c.hc1;
    ++y;
  }
}

TEST_F(RasterTest, OnePixelRowTestOnlyInThreeFillers) {
  Texture tex;
  std::vector<uint8_t> light = LightRows();
  Window(0, 319, 10, 20);
  for (int y : {9, 21}) {
    gouraud_hline(F(1), F(1), y, F(5), F(5), screen());
    gouraud_hlineZ(F(2), F(2), y, F(5), F(5), screen(), depth(), 1, 1);
    thlineGZ(3, 3, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW, nullptr, 0, 0, nullptr, depth(), 1, 1,
             light.data(), nullptr);
    thline(4, 4, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW);
    thlineTR(5, 5, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW);
    thlineZ(6, 6, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW, depth(), 1, 1);
    thlineG(7, 7, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW, nullptr, 0, 0, nullptr, light.data());
    EXPECT_EQ(Written(y), (std::vector<int>{4, 5, 6, 7})) << y;
  }
  // Columns are tested by every filler.
  thline(-1, -1, 12, 0, 0, 0, 0, screen(), tex.data(), Texture::kW);
  thline(320, 320, 12, 0, 0, 0, 0, screen(), tex.data(), Texture::kW);
  EXPECT_TRUE(Written(12).empty());
}

TEST_F(RasterTest, SpanClipsToTheWindow) {
  Texture tex;
  // -10 .. 400 over the whole screen: 320 pixels, texture starting where it
  // would have been at column 0.
  thline(-10, 400, 50, F(0), F(410), 0, 0, screen(), tex.data(), Texture::kW);
  ASSERT_EQ(Written(50).size(), 320u);
  EXPECT_EQ(at(0, 50), 10);
  EXPECT_EQ(at(319, 50), (329) & 255);

  // A narrow window: the colour at LEFTX is the one it would have had there.
  Window(5, 20, UPY, DOWNY);
  gouraud_hline(F(30), F(0), 60, F(30), F(0), screen());
  ASSERT_EQ(Written(60).size(), 16u);
  for (int x = 5; x <= 20; ++x) EXPECT_EQ(at(x, 60), x);

  // Wholly outside on either side: nothing.
  gouraud_hline(F(0), F(4), 61, F(1), F(1), screen());
  thline(21, 100, 62, 0, 0, 0, 0, screen(), tex.data(), Texture::kW);
  EXPECT_TRUE(Written(61).empty());
  EXPECT_TRUE(Written(62).empty());
}

TEST_F(RasterTest, WindowBeyondTheBufferIsNarrowedToIt) {
  Texture tex;
  std::vector<uint8_t> light = LightRows();
  Window(-100, 1000, -50, 400);
  for (int y : {-1, 0, 199, 200, 5000}) {
    thline(-500, 1500, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW);
    gouraud_hlineZ(F(-500), F(1500), y, F(1), F(1), screen(), depth(), 5, 5);
    thlineGZ(-3, -3, y, 0, 0, 0, 0, screen(), tex.data(), Texture::kW, nullptr, 0, 0, nullptr, depth(), 1, 1,
             light.data(), nullptr);
  }
  EXPECT_TRUE(GuardsIntact());
  EXPECT_EQ(CountWritten(), 640);
}

TEST_F(RasterTest, DepthSpreadsOverTheClippedRun) {
  Texture tex;
  struct Case {
    const char* name;
    int left;
    std::vector<int32_t> want;  // depths of columns 0..3 (INT32_MIN: untouched)
  };
  // thlineZ divides by the pixel count, gouraud_hlineZ by one less, and z1
  // belongs to the first visible pixel.
  const Case cases[] = {
      {"thlineZ", 0, {0, 100, 200, 300}},
      {"thlineZ", 2, {INT32_MIN, INT32_MIN, 0, 200}},
      {"gouraud_hlineZ", 0, {0, 133, 266, 400}},
      {"gouraud_hlineZ", 2, {INT32_MIN, INT32_MIN, 0, 400}},
      {"gouraud_hlineZ", 3, {INT32_MIN, INT32_MIN, INT32_MIN, 0}},  // one pixel left: z1
  };
  for (const Case& c : cases) {
    SetUp();
    Window(c.left, RIGHTX, UPY, DOWNY);
    if (std::string(c.name) == "thlineZ")
      thlineZ(0, 3, 1, 0, 0, 0, 0, screen(), tex.data(), Texture::kW, depth(), 0, 400);
    else
      gouraud_hlineZ(F(0), F(3), 1, F(7), F(7), screen(), depth(), 0, 400);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(zat(x, 1), c.want[x]) << c.name << " left " << c.left << " x " << x;
  }
}

TEST_F(RasterTest, DepthTestIsStrict) {
  Texture tex;
  for (int x = 0; x < 10; ++x) depth()[320 + x] = x < 5 ? 100 : 99;
  // Constant depth 100 over columns 0..9: only where 99 is stored.
  thlineZ(0, 9, 1, F(1), F(1), 0, 0, screen(), tex.data(), Texture::kW, depth(), 100, 100);
  EXPECT_EQ(Written(1), (std::vector<int>{5, 6, 7, 8, 9}));
  gouraud_hlineZ(F(2), F(2), 1, F(3), F(3), screen(), depth(), 99, 101);  // mean 100 == stored
  EXPECT_EQ(at(2, 1), kBlank);
  gouraud_hlineZ(F(2), F(2), 1, F(3), F(3), screen(), depth(), 99, 103);  // mean 101
  EXPECT_EQ(at(2, 1), 3);
  EXPECT_EQ(zat(2, 1), 101);
}

TEST_F(RasterTest, TransparentAndLitPixelRules) {
  Texture zeros(true);  // texel (u, 0) = u & 255: 0 at u = 0 and 256
  thlineTR(0, 300, 2, 0, F(300), 0, 0, screen(), zeros.data(), Texture::kW);
  EXPECT_EQ(at(0, 2), kBlank);
  EXPECT_EQ(at(256, 2), kBlank);
  EXPECT_EQ(at(1, 2), 1);
  EXPECT_EQ(Written(2).size(), 299u);

  // In a span, thlineG clamps the light and thlineGZ wraps it modulo 256.
  std::vector<uint8_t> light = LightRows();
  struct Case {
    int32_t hc;
    int clamped, wrapped;
  };
  const Case cases[] = {{F(-1), 0, 255}, {F(256), 255, 0}, {F(300), 255, 44}, {F(17) + 0xffff, 17, 17}};
  int y = 20;
  for (const Case& c : cases) {
    thlineG(0, 9, y, 0, 0, 0, 0, screen(), zeros.data(), Texture::kW, nullptr, c.hc, c.hc, nullptr, light.data());
    thlineGZ(0, 9, y + 1, 0, 0, 0, 0, screen(), zeros.data(), Texture::kW, nullptr, c.hc, c.hc, nullptr, depth(),
             1, 1, light.data(), nullptr);
    EXPECT_EQ(at(5, y), c.clamped) << c.hc;
    EXPECT_EQ(at(5, y + 1), c.wrapped) << c.hc;
    y += 2;
  }
}

// The per-pixel depth walked without division equals z1 + (k * dz) / n with
// the product wrapped to 32 bits, for small and huge depths alike.
TEST(DepthWalk, MatchesTheDivision) {
  std::mt19937 rng(4);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  for (int n = 0; n < 20000; ++n) {
    const int32_t len = std::uniform_int_distribution<int32_t>(0, 400)(rng);
    const int32_t shift = n % 31;
    const int32_t z1 = any(rng) >> (n % 3 == 0 ? 0 : shift), z2 = any(rng) >> (n % 5 == 0 ? 0 : shift);
    const int32_t dz = raster::Sub(z2, z1);
    const int32_t divisor = len + (n % 2);  // thlineZ divides by the pixel count, gouraud_hlineZ by one less
    raster::DepthWalk walk(z1, dz, divisor, len);
    for (int32_t k = 0; k <= len; ++k) {
      const int32_t want = divisor == 0 ? z1 : raster::Add(z1, raster::Mul(k, dz) / divisor);
      ASSERT_EQ(walk.Next(k), want) << z1 << " " << z2 << " " << divisor << " k " << k;
    }
  }
}
