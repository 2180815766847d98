// Tests of the affine-textured triangle DrawPolyText.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "raster_fixture.h"

namespace {

struct Pt {
  int32_t x, y, tx, ty, z;
};

// A 320 x 200 texture of texels (tx * 3 + ty * 7) & 255, 0 replaced by 1
// unless zeros are asked for, and never the fixture's blank value.
std::unique_ptr<Bitmap> MakeTexture(bool zeros = false) {
  std::vector<uint8_t> pixels(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t v = static_cast<uint8_t>((x * 3 + y * 7) & 255);
      if (v == 0 && !zeros) v = 1;
      if (v == RasterTest::kBlank) ++v;
      pixels[y * 320 + x] = v;
    }
  return std::make_unique<Bitmap>(0, 0, 319, 199, pixels.data());
}

void Draw(const Pt& a, const Pt& b, const Pt& c, uint8_t* where, const Bitmap* tex, int trans = 1,
          int32_t* zbuff = nullptr) {
  DrawPolyText(a.x, a.y, a.tx, a.ty, b.x, b.y, b.tx, b.ty, c.x, c.y, c.tx, c.ty, where, tex, trans, zbuff, a.z,
               b.z, c.z);
}

}  // namespace

TEST_F(RasterTest, TriangleCornerOrderDoesNotMatter) {
  auto tex = MakeTexture();
  // A general triangle, one with a flat top and one with a flat bottom.
  const std::array<std::array<Pt, 3>, 3> triangles = {{
      {{{30, 10, 5, 5, 10}, {200, 60, 150, 40, 500}, {90, 170, 60, 150, -70}}},
      {{{20, 30, 0, 0, 1}, {150, 30, 100, 0, 2}, {60, 120, 40, 90, 3}}},
      {{{100, 5, 50, 5, 1}, {10, 90, 5, 90, 2}, {250, 90, 200, 90, 3}}},
  }};
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (size_t n = 0; n < triangles.size(); ++n) {
    const auto& t = triangles[n];
    for (int32_t* z : {static_cast<int32_t*>(nullptr), depth()}) {
      SetUp();
      Draw(t[0], t[1], t[2], screen(), tex.get(), 1, z ? depth() : nullptr);
      const std::vector<uint8_t> first(screen(), screen() + 64000);
      const std::vector<int32_t> zfirst(depth(), depth() + 64000);
      EXPECT_GT(CountWritten(), 1000);
      for (const auto& o : orders) {
        SetUp();
        Draw(t[o[0]], t[o[1]], t[o[2]], screen(), tex.get(), 1, z ? depth() : nullptr);
        EXPECT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), first) << n << ": " << o[0] << o[1] << o[2];
        // Corners sharing a row keep their given order, and the edges
        // spread depth unevenly, so only distinct rows give equal depths.
        if (n == 0) {
          EXPECT_EQ(std::vector<int32_t>(depth(), depth() + 64000), zfirst) << o[0] << o[1] << o[2];
        }
      }
    }
  }
}

TEST_F(RasterTest, TriangleTopAndBottomRows) {
  auto tex = MakeTexture();
  // Flat top at row 30: rows 31..120 drawn, the top row is not.
  Draw({20, 30, 0, 0, 0}, {150, 30, 100, 0, 0}, {60, 120, 40, 90, 0}, screen(), tex.get());
  EXPECT_TRUE(Written(30).empty());
  EXPECT_FALSE(Written(31).empty());
  EXPECT_FALSE(Written(120).empty());
  EXPECT_TRUE(Written(121).empty());

  // Flat bottom at row 90: drawn, from column 20 to 260.
  SetUp();
  Draw({100, 10, 130, 10, 0}, {20, 90, 10, 90, 0}, {260, 90, 250, 90, 0}, screen(), tex.get());
  EXPECT_FALSE(Written(10).empty());
  const std::vector<int> bottom = Written(90);
  ASSERT_FALSE(bottom.empty());
  EXPECT_EQ(bottom.front(), 20);
  EXPECT_EQ(bottom.back(), 260);
  // The bottom row's texels run along the texture's row 90 from 10 to 250.
  for (int x = 20; x <= 260; ++x) EXPECT_EQ(at(x, 90), tex->buf[90 * 320 + x - 10]) << x;
  EXPECT_TRUE(Written(91).empty());

  // Three corners in one row draw nothing; in one column, a vertical line.
  SetUp();
  Draw({10, 50, 0, 0, 0}, {100, 50, 9, 0, 0}, {200, 50, 19, 0, 0}, screen(), tex.get());
  EXPECT_EQ(CountWritten(), 0);
  Draw({40, 20, 3, 3, 0}, {40, 60, 3, 40, 0}, {40, 45, 3, 20, 0}, screen(), tex.get());
  EXPECT_EQ(CountWritten(), 41);
  for (int y = 20; y <= 60; ++y) EXPECT_EQ(Written(y), std::vector<int>{40}) << y;
}

TEST_F(RasterTest, TriangleRowsClipAsIfDrawnWhole) {
  auto tex = MakeTexture();
  const Pt a{30, -40, 5, 5, 0}, b{300, 80, 250, 60, 0}, c{60, 260, 40, 190, 0};
  // The reference: the same triangle 100 rows lower in a taller buffer,
  // drawn whole (moving it by whole rows changes none of its steps).
  std::vector<uint8_t> ref(320 * 500, kBlank);
  SetClipWindow({.down = 499, .rows = 500});
  auto down = [](Pt p) {
    p.y += 100;
    return p;
  };
  Draw(down(a), down(b), down(c), ref.data(), tex.get());

  SetClipWindow({.up = 10, .down = 150});
  Draw(a, b, c, screen(), tex.get());
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t want = (y >= 10 && y <= 150) ? ref[(y + 100) * 320 + x] : kBlank;
      ASSERT_EQ(at(x, y), want) << x << "," << y;
    }
  }
  EXPECT_GT(CountWritten(), 10000);
}

TEST_F(RasterTest, TriangleNeverLeavesTheBuffer) {
  auto tex = MakeTexture();
  Window(-1000, 5000, -1000, 5000);
  Draw({-3000, -2000, 0, 0, 0}, {4000, 100, 319, 0, 0}, {100, 9000, 0, 199, 0}, screen(), tex.get());
  Draw({-3000, -2000, 0, 0, 0}, {4000, 100, 319, 0, 5}, {100, 9000, 0, 199, 9}, screen(), tex.get(), 1, depth());
  EXPECT_TRUE(GuardsIntact());
  // Rows far beyond the window are stepped over at once, not walked.
  Draw({5, -2000000000, 0, 0, 0}, {300, 100, 319, 0, 0}, {6, 2000000000, 0, 199, 0}, screen(), tex.get());
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(RasterTest, TriangleTransparencyAndDepth) {
  auto tex = MakeTexture(true);
  const Pt a{0, 0, 0, 0, 0}, b{250, 0, 250, 0, 0}, c{0, 120, 0, 120, 0};
  auto zeros_written = [&] {
    int n = 0;
    for (int i = 0; i < 64000; ++i) n += screen()[i] == 0;
    return n;
  };
  Draw(a, b, c, screen(), tex.get(), 0);
  EXPECT_EQ(zeros_written(), 0);
  const int skipped = CountWritten();
  SetUp();
  Draw(a, b, c, screen(), tex.get(), 1);
  EXPECT_GT(zeros_written(), 0);
  EXPECT_EQ(CountWritten(), skipped + zeros_written());
  // With depth, trans has no say: zeros are drawn.
  SetUp();
  Draw(a, b, c, screen(), tex.get(), 0, depth());
  EXPECT_GT(zeros_written(), 0);
}

TEST_F(RasterTest, TriangleDepthAlongItsEdges) {
  auto tex = MakeTexture();
  // Long edge down column 0, rows 0..9, depth 0 -> 1000: row i carries
  // i * 1000 / 10 and never reaches 1000. Upper short edge to (50, 4) with
  // depth 400 reaches it exactly; the lower one spreads 400 -> 1000 over
  // six rows.
  Draw({0, 0, 0, 0, 0}, {50, 4, 50, 4, 400}, {0, 9, 0, 9, 1000}, screen(), tex.get(), 1, depth());
  for (int y = 0; y <= 8; ++y) EXPECT_EQ(zat(0, y), 100 * y) << y;
  // Row 9 is a single pixel: the mean of 900 and the lower short edge's
  // 400 + 4 * 600 / 6 = 800.
  EXPECT_EQ(zat(0, 9), 850);
  EXPECT_EQ(zat(50, 4), 400);
  // Row 5 runs from column 0 (depth 500) to 40, where the lower short edge
  // starts at 400: 500 + 40 * -100 / 41 = 403.
  EXPECT_EQ(Written(5).back(), 40);
  EXPECT_EQ(zat(40, 5), 403);
  // Drawing the same triangle again changes nothing (the test is strict).
  std::vector<uint8_t> before(screen(), screen() + 64000);
  auto other = MakeTexture(true);
  Draw({0, 0, 0, 0, 0}, {50, 4, 50, 4, 400}, {0, 9, 0, 9, 1000}, screen(), other.get(), 1, depth());
  EXPECT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), before);

  // With a flat top the row counter starts at the first row drawn (row 1),
  // so the long edge carries its top depth there, not one step beyond it.
  SetUp();
  Draw({0, 0, 0, 0, 0}, {40, 0, 40, 0, 400}, {0, 9, 0, 9, 1000}, screen(), tex.get(), 1, depth());
  EXPECT_EQ(zat(0, 0), INT32_MIN);
  for (int y = 1; y <= 8; ++y) EXPECT_EQ(zat(0, y), 100 * (y - 1)) << y;
}
