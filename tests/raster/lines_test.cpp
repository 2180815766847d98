// Tests of plain and antialiased lines, clipped to the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "raster_fixture.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A palette whose entry c is (c & 63, (c >> 2) & 63, 63 - (c & 63)) and a
// colour table that maps every 15-bit colour to (r * 7 + g * 3 + b) & 255.
struct Colours {
  // 256 palette entries of three components each.
  std::vector<uint8_t> pal = std::vector<uint8_t>(768);
  // One byte for each 15-bit colour, 32 x 32 x 32.
  std::vector<uint8_t> table = std::vector<uint8_t>(32768);
  Colours() {
    for (int c = 0; c < 256; ++c) {
      pal[3 * c] = c & 63;
      pal[3 * c + 1] = (c >> 2) & 63;
      pal[3 * c + 2] = 63 - (c & 63);
    }
    // Index i splits into r = i >> 10, g = (i >> 5) & 31 and b = i & 31. For example, i = 1024 +
    // 32 + 1 gives r = g = b = 1 and the byte 7 + 3 + 1 = 11.
    for (int i = 0; i < 32768; ++i) table[i] = static_cast<uint8_t>(((i >> 10) * 7 + ((i >> 5) & 31) * 3 + (i & 31)) & 255);
  }
  // Each component must lie in 0..31, or the index leaves the table. For example, Map(31, 5, 9)
  // reads entry 31 * 1024 + 5 * 32 + 9, which holds (217 + 15 + 9) & 255 = 241.
  uint8_t Map(int r, int g, int b) const { return table[r * 1024 + g * 32 + b]; }
};

// The line walked step by step over its whole length, every pixel tested
// against the window: the plain reading of the stepping rule.
struct RefStep {
  int x, y;
  // err is the error left after this step, slope is the major-axis length it is measured against,
  // and s is the minor-axis direction.
  int err, slope, s;
  bool xmajor;
};
std::vector<RefStep> RefWalk(int x1, int y1, int x2, int y2) {
  std::vector<RefStep> out;
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  // When dx equals dy, the walk is y-major.
  const bool xmajor = dx > dy;
  // The ends are swapped so that the walk always climbs the major axis. This is why a line gives
  // the same pixels whichever end comes first.
  if (xmajor && x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
  if (!xmajor && y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
  int err = 0;
  if (xmajor) {
    const int s = y2 >= y1 ? 1 : -1;
    // The minor step happens before the pixel is stored. For (0,0)-(10,1), err gains 1 per column
    // and reaches dx = 10 at x = 9, so columns 9 and 10 sit on row 1.
    for (int x = x1, y = y1; x <= x2; ++x) {
      err += dy;
      if (err >= dx) err -= dx, y += s;
      out.push_back({x, y, err, dx, s, true});
    }
  } else {
    const int s = x2 >= x1 ? 1 : -1;
    // For (0,0)-(3,3), err reaches 3 on the first row, so the pixels are (1,0), (2,1), (3,2) and
    // (4,3).
    for (int y = y1, x = x1; y <= y2; ++y) {
      err += dx;
      if (err >= dy) err -= dy, x += s;
      out.push_back({x, y, err, dy, s, false});
    }
  }
  return out;
}

// Tests against the current clip window bounds, which are inclusive on all four sides.
bool InWindow(int x, int y) { return x >= LEFTX && x <= RIGHTX && y >= UPY && y <= DOWNY; }

}  // namespace

TEST_F(RasterTest, LinePixels) {
  struct Case {
    int x1, y1, x2, y2;
    Pixels want;
  };
  const std::vector<Case> cases = {
      {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 1}, {10, 1}}},
      {0, 0, 3, 3, {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
      {5, 5, 5, 5, {{5, 5}}},
      {4, 2, 4, 5, {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
      {0, 0, 2, -4, {{2, -4}, {1, -3}, {1, -2}, {0, -1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    // Each case is drawn in both directions, shifted by 20 so that negative coordinates land on
    // the screen.
    for (bool reversed : {false, true}) {
      // Resets the buffer and the window between the two draws.
      SetUp();
      if (reversed)
        Line(c.x2 + 20, c.y2 + 20, c.x1 + 20, c.y1 + 20, 9, screen(), nullptr, 0, 0);
      else
        Line(c.x1 + 20, c.y1 + 20, c.x2 + 20, c.y2 + 20, 9, screen(), nullptr, 0, 0);
      Pixels got;
      for (int y = 0; y < 200; ++y)
        for (int x : Written(y)) got.insert({x - 20, y - 20});
      EXPECT_EQ(got, c.want) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << (reversed ? " reversed" : "");
    }
  }
}

TEST_F(RasterTest, LineDepth) {
  // Depth runs from syv1 to syv2 along the major axis; a single point takes
  // the mean; the stored depth must be strictly less to draw.
  Line(10, 10, 20, 10, 1, screen(), depth(), 100, 200);
  // Eleven pixels over 100..200 give a step of 10 per column.
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(zat(x, 10), 100 + (x - 10) * 10) << x;
  Line(30, 30, 30, 30, 2, screen(), depth(), 7, 10);
  // The mean of 7 and 10 is 8.5, which is stored as 8.
  EXPECT_EQ(zat(30, 30), 8);
  Line(10, 10, 20, 10, 3, screen(), depth(), 100, 200);  // equal depths: nothing
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(at(x, 10), 1) << x;
}

// Row 51 holds x at column x, so each pixel below the line starts as palette entry x.
TEST_F(RasterTest, SmoothLineHorizontalDarkensTheRowBelow) {
  Colours col;
  for (int x = 0; x < 320; ++x) screen()[51 * 320 + x] = static_cast<uint8_t>(x);
  // On a horizontal line err stays 0. The line pixel gets the full weight, and the pixel below
  // gets only its palette colour, cut from 6 to 5 bits.
  SmoothLine(10, 50, 100, 50, 31, 5, 9, col.table.data(), col.pal.data(), screen());
  for (int x = 10; x <= 100; ++x) {
    EXPECT_EQ(at(x, 50), col.Map(31, 5, 9)) << x;
    const uint8_t* p = &col.pal[3 * x];
    EXPECT_EQ(at(x, 51), col.Map(p[0] >> 3, p[1] >> 3, p[2] >> 3)) << x;
  }
  EXPECT_EQ(at(9, 50), kBlank);
  EXPECT_EQ(at(101, 50), kBlank);
}

TEST_F(RasterTest, SmoothLinePoint) {
  Colours col;
  SmoothLine(7, 8, 7, 8, 3, 4, 5, col.table.data(), col.pal.data(), screen());
  EXPECT_EQ(at(7, 8), col.Map(3, 4, 5));
  // Components beyond 0..31 are limited instead of reading past the table.
  SmoothLine(9, 8, 9, 8, 99, -4, 32, col.table.data(), col.pal.data(), screen());
  EXPECT_EQ(at(9, 8), col.Map(31, 0, 31));
  // Only the two points were written.
  EXPECT_EQ(CountWritten(), 2);
}

// Random lines in random windows against the step-by-step walk: the same
// pixels (for both kinds of line) and nothing outside the window.
TEST_F(RasterTest, LinesMatchTheFullWalk) {
  Colours col;
  std::mt19937 rng(12);
  auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int n = 0; n < 400; ++n) {
    SetUp();
    // right may fall up to 5 below left, and up below down, which gives an empty window. The
    // bounds may also pass the buffer's edges.
    const int left = coord(-20, 150), right = coord(left - 5, 340);
    const int up = coord(-20, 100), down = coord(up - 5, 220);
    Window(left, right, up, down);
    // i * 7 puts different palette entries beneath neighbouring pixels.
    for (int i = 0; i < 64000; ++i) screen()[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> before(screen(), screen() + 64000);
    const int x1 = coord(-900, 1200), y1 = coord(-900, 1100), x2 = coord(-900, 1200), y2 = coord(-900, 1100);
    const int R = coord(0, 31), G = coord(0, 31), B = coord(0, 31);
    // Odd rounds draw smooth lines; even rounds draw plain ones.
    const bool smooth = n % 2;

    std::vector<uint8_t> want = before;
    const auto steps = RefWalk(x1, y1, x2, y2);
    // wl is the line's share out of slope. With slope 10, wl 7, palette component 40 and line
    // component 20: (40 * 3 / 10) >> 3 = 1, plus 20 * 7 / 10 = 14, gives 15.
    auto blend = [&](int x, int y, int wl, int slope) {
      // Reads want, so a pixel covered twice blends on top of its first blend.
      const uint8_t* p = &col.pal[3 * want[y * 320 + x]];
      const int line[3] = {R, G, B};
      int c[3];
      for (int m = 0; m < 3; ++m) c[m] = std::min(((p[m] * (slope - wl) / slope) >> 3) + line[m] * wl / slope, 31);
      want[y * 320 + x] = col.Map(c[0], c[1], c[2]);
    };
    for (const RefStep& s : steps) {
      // A pixel counts only inside both the window and the 320 x 200 buffer.
      if (!InWindow(s.x, s.y) || s.x >= 320 || s.x < 0 || s.y < 0 || s.y >= 200) continue;
      if (!smooth) {
        want[s.y * 320 + s.x] = 3;
        continue;
      }
      blend(s.x, s.y, s.slope - s.err, s.slope);
      // The partner pixel is one minor step further on, and it takes the weight err.
      const int bx = s.xmajor ? s.x : s.x + s.s, by = s.xmajor ? s.y + s.s : s.y;
      // Only the minor coordinate needs testing, because the major coordinate is the same as the
      // tested pixel's.
      const bool inside = s.xmajor ? by >= std::max(UPY, 0) && by <= std::min(DOWNY, 199)
                                   : bx >= std::max(LEFTX, 0) && bx <= std::min(RIGHTX, 319);
      if (inside) blend(bx, by, s.err, s.slope);
    }
    if (smooth)
      SmoothLine(x1, y1, x2, y2, R, G, B, col.table.data(), col.pal.data(), screen());
    else
      Line(x1, y1, x2, y2, 3, screen(), nullptr, 0, 0);
    // Comparing all 64000 bytes catches any stray write.
    ASSERT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), want)
        << n << ": " << x1 << "," << y1 << " " << x2 << "," << y2 << " window " << LEFTX << ".." << RIGHTX << " x "
        << UPY << ".." << DOWNY;
    ASSERT_TRUE(GuardsIntact());
  }
}

TEST_F(RasterTest, LinesOfAnyLengthStayInside) {
  Colours col;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> any(INT32_MIN, INT32_MAX);
  for (int n = 0; n < 200; ++n) {
    Window(-1000, 5000, -300, 800);
    // The divisors vary the sizes of the coordinates over the whole int range.
    const int x1 = any(rng), y1 = any(rng) / (n % 3 + 1), x2 = any(rng) / (n % 5 + 1), y2 = any(rng);
    Line(x1, y1, x2, y2, 5, screen(), depth(), any(rng), any(rng));
    SmoothLine(x1, y1, x2, y2, 31, 31, 31, col.table.data(), col.pal.data(), screen());
    // Through the middle of the screen, so that something is drawn.
    Line(160 - x1 / 4, 100 - y1 / 4, 160 + x1 / 4, 100 + y1 / 4, 6, screen(), depth(), any(rng), any(rng));
    SmoothLine(160 - x2 / 4, 100 - y2 / 4, 160 + x2 / 4, 100 + y2 / 4, 1, 2, 3, col.table.data(), col.pal.data(),
               screen());
  }
  EXPECT_TRUE(GuardsIntact());
  EXPECT_GT(CountWritten(), 1000);
}
