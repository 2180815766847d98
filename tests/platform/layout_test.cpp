// The layout arithmetic of the shown screen: default window size,
// letterboxing and the whole-number pre-scale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/layout.h"

TEST(Layout, FittingScaleIsTheLargestMultipleThatFits) {
  struct Case {
    int w, h;
    bool aspect;
    int scale;
  };
  const Case cases[] = {
      {1920, 1048, true, 4},   // 1280 x 960
      {1280, 992, true, 4},    // exactly 1280 wide
      {1279, 992, true, 3},
      {1366, 736, true, 3},
      {1920, 1048, false, 5},  // 1600 x 1000
      {1920, 999, false, 4},   // the height decides
      {639, 479, true, 1},
      {100, 100, true, 1},     // never below 1
      {0, 0, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittingScale(c.w, c.h, c.aspect), c.scale) << c.w << "x" << c.h << " aspect " << c.aspect;
  }
}

TEST(Layout, LetterboxRectCases) {
  struct Case {
    int w, h;
    bool aspect;
    ViewRect rect;
  };
  const Case cases[] = {
      {1280, 960, true, {0, 0, 1280, 960}},
      {1920, 1080, true, {240, 0, 1440, 1080}},   // bars left and right
      {1280, 1024, true, {0, 32, 1280, 960}},     // bars above and below
      {900, 500, true, {116, 0, 667, 500}},       // 666.7 rounds to 667
      {1920, 1080, false, {96, 0, 1728, 1080}},
      {640, 400, false, {0, 0, 640, 400}},
      {1, 1, true, {0, 0, 1, 1}},
      {0, 480, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LetterboxRect(c.w, c.h, c.aspect), c.rect) << c.w << "x" << c.h << " aspect " << c.aspect;
  }
}

// Over a sweep of output sizes the rectangle stays inside, touches two
// opposite edges, is centred, and keeps the proportion to within rounding.
TEST(Layout, LetterboxRectSweep) {
  for (const bool aspect : {true, false}) {
    const ViewSize s = ShownSize(aspect);
    for (int w = 1; w <= 2000; w += 7) {
      for (int h = 1; h <= 1500; h += 11) {
        const ViewRect r = LetterboxRect(w, h, aspect);
        SCOPED_TRACE(testing::Message() << w << "x" << h << " aspect " << aspect);
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.x + r.w, w);
        ASSERT_LE(r.y + r.h, h);
        ASSERT_TRUE(r.w == w || r.h == h);
        ASSERT_LE(std::abs(2 * r.x + r.w - w), 1);
        ASSERT_LE(std::abs(2 * r.y + r.h - h), 1);
        // |r.w / r.h - s.w / s.h| within half a pixel of the shorter side.
        const int64_t err = std::abs(int64_t{r.w} * s.h - int64_t{r.h} * s.w);
        ASSERT_LE(2 * err, std::max<int64_t>(s.w, s.h)) << r.w << "x" << r.h;
      }
    }
  }
}

TEST(Layout, PrescaleFactors) {
  struct Case {
    int w, h, max_w, max_h;
    ViewSize k;
  };
  const Case cases[] = {
      {1280, 960, 0, 0, {4, 4}},      // 4:3 at 4x: the height is stretched smoothly from 800
      {1440, 1080, 0, 0, {4, 5}},
      {1280, 800, 0, 0, {4, 4}},      // square pixels at 4x: no smoothing needed
      {639, 399, 0, 0, {1, 1}},
      {300, 190, 0, 0, {1, 1}},       // smaller than the screen
      {7680, 5760, 4096, 4096, {12, 20}},  // within the largest texture
      {7680, 5760, 100, 100, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrescaleFactors(c.w, c.h, c.max_w, c.max_h), c.k) << c.w << "x" << c.h;
  }
}
