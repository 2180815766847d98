// Grabbing, mirroring, scaling, pre-scaled copies and the hit test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "image/bitmap.h"

namespace {

// A 320 x 200 screen whose pixel (x, y) holds (x + 7 * y) % 251 + 1.
std::vector<uint8_t> Screen() {
  std::vector<uint8_t> s(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) s[y * 320 + x] = uint8_t((x + 7 * y) % 251 + 1);
  return s;
}

Bitmap* FromRows(int w, int h, std::vector<uint8_t> px) {
  auto* b = new Bitmap();
  b->OtaNaytolta(0, 0, w - 1, h - 1, Screen().data());
  std::copy(px.begin(), px.end(), b->buf);
  return b;
}

TEST(Grab, CopiesAndMirrorsWithExactCounters) {
  const auto screen = Screen();
  const int32_t before = BytesReserved;
  {
    Bitmap b;
    b.OtaNaytolta(5, 3, 24, 12, screen.data());  // 20 x 10
    EXPECT_EQ(BytesReserved, before + 200);
    EXPECT_EQ(b.buf[0], screen[3 * 320 + 5]);
    EXPECT_EQ(b.buf[9 * 20 + 19], screen[12 * 320 + 24]);
    uint8_t* kept = b.buf;
    b.OtaNaytolta(0, 0, 9, 19, screen.data());  // 10 x 20: the same count
    EXPECT_EQ(b.buf, kept);
    EXPECT_EQ(b.w, 10);
    EXPECT_EQ(b.h, 20);
    EXPECT_EQ(BytesReserved, before + 200);

    Bitmap m;
    m.Mirror(2, 1, 4, 2, &b);  // rows of b reversed
    EXPECT_EQ(BytesReserved, before + 206);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(m.buf[y * 3 + x], b.buf[(1 + y) * 10 + 4 - x]);
    m.Mirror(0, 0, 2, 1, screen.data());
    EXPECT_EQ(BytesReserved, before + 206);
    EXPECT_EQ(m.buf[0], screen[2]);
    EXPECT_GE(LargestReserved, BytesReserved);
  }
  EXPECT_EQ(BytesReserved, before);
}

TEST(Grab, OutsideTheSourceReadsZero) {
  const auto screen = Screen();
  Bitmap b;
  b.OtaNaytolta(318, 198, 321, 201, screen.data());
  EXPECT_EQ(b.buf[0], screen[198 * 320 + 318]);
  EXPECT_EQ(b.buf[3], 0);
  EXPECT_EQ(b.buf[15], 0);
  Bitmap m;
  m.Mirror(-2, 0, 1, 0, &b);  // columns 1, 0, -1, -2 of b
  EXPECT_EQ((std::vector<uint8_t>(m.buf, m.buf + 4)), (std::vector<uint8_t>{b.buf[1], b.buf[0], 0, 0}));
}

TEST(Grab, FromItselfReadsTheOldPixels) {
  const int32_t before = BytesReserved;
  {
    std::unique_ptr<Bitmap> b(FromRows(3, 2, {1, 2, 3, 4, 5, 6}));
    b->Mirror(0, 0, 2, 1, b.get());  // a new buffer, read from the old one
    EXPECT_EQ((std::vector<uint8_t>(b->buf, b->buf + 6)), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
    b->OtaNaytolta(1, 0, 2, 2, b.get());  // 2 x 3 from 3 x 2: the same count, shifted
    EXPECT_EQ((std::vector<uint8_t>(b->buf, b->buf + 6)), (std::vector<uint8_t>{2, 1, 5, 4, 0, 0}));
    b->OtaNaytolta(0, 0, 3, 3, b.get());  // larger than itself
    EXPECT_EQ(b->buf[0], 2);
    EXPECT_EQ(b->buf[15], 0);
    EXPECT_EQ(BytesReserved, before + 16);
  }
  EXPECT_EQ(BytesReserved, before);
}

TEST(Scale, RepeatsDropsAndClips) {
  std::unique_ptr<Bitmap> b(FromRows(4, 2, {1, 2, 0, 3, 4, 5, 6, 7}));
  struct Case {
    int x, y, percent;
    std::vector<std::pair<int, int>> at;  // (screen offset, value); 9 = untouched
  };
  const Case cases[] = {
      {10, 10, 100, {{3210, 1}, {3211, 2}, {3212, 9}, {3213, 3}, {3530, 4}, {3533, 7}}},
      {10, 10, 50, {{3210, 5}, {3211, 7}, {3212, 9}, {3530, 9}}},  // second row and column first
      {10, 10, 250, {{3210, 1}, {3211, 1}, {3212, 2}, {3213, 2}, {3214, 2}, {3530, 1}, {4170, 4}, {4490, 4}, {4810, 9}}},
      {318, 0, 100, {{318, 1}, {319, 2}, {320, 9}, {638, 4}, {640, 9}}},  // no wrap into the next row
      {-2, -1, 100, {{0, 6}, {1, 7}, {2, 9}, {320, 9}}},
      {0, 190, 1000, {{190 * 320, 1}, {199 * 320 + 9, 1}, {199 * 320 + 10, 2}}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> screen(64000, 9);
    b->Scale(c.x, c.y, c.percent, screen.data());
    for (auto [off, v] : c.at) EXPECT_EQ(screen[off], v) << c.x << "," << c.y << " at " << c.percent << "% off " << off;
  }
  // At 100 it equals the transparent blit.
  std::vector<uint8_t> a(64000, 9), t(64000, 9);
  b->Scale(100, 50, 100, a.data());
  b->Ruudulle(100, 50, t.data(), 0);
  EXPECT_EQ(a, t);
  // Huge factors stay inside the screen and finish.
  std::vector<uint8_t> s(64000, 9);
  b->Scale(-1000000, -1000000, 2000000000, s.data());
}

TEST(PreScales, SamplesAndCounts) {
  std::vector<uint8_t> px(16);
  for (int i = 0; i < 16; ++i) px[i] = uint8_t(i + 1);  // pixel (x, y) = 4y + x + 1
  const int32_t before = BytesReserved;
  {
    std::unique_ptr<Bitmap> b(FromRows(4, 4, px));
    b->PreScales();
    EXPECT_EQ(BytesReserved, before + 16 + 15);
    ASSERT_EQ(b->numbufs, 4);
    EXPECT_EQ(b->bufs[1][0], 16);  // (3, 3)
    EXPECT_EQ((std::vector<uint8_t>(b->bufs[2], b->bufs[2] + 4)), (std::vector<uint8_t>{6, 8, 14, 16}));
    b->PreScales();  // again: the old copies are replaced, not leaked
    EXPECT_EQ(BytesReserved, before + 16 + 15);

    std::vector<uint8_t> screen(64000, 99);
    b->PreSize(318, -1, screen.data(), 3, 1);  // clipped at the right and the top
    EXPECT_EQ(screen[318], b->bufs[3][3]);
    EXPECT_EQ(screen[319], b->bufs[3][4]);
    EXPECT_EQ(screen[320], 99);
    std::vector<uint8_t> whole(64000, 0), blit(64000, 0);
    b->PreSize(5, 5, whole.data(), 4, 1);
    b->Ruudulle(5, 5, blit.data(), 1);
    EXPECT_EQ(whole, blit);
    std::vector<uint8_t> none(64000, 0);
    b->PreSize(5, 5, none.data(), 5, 1);
    b->PreSize(5, 5, none.data(), 0, 1);
    EXPECT_EQ(none, std::vector<uint8_t>(64000, 0));
  }
  EXPECT_EQ(BytesReserved, before);
  {
    // Copies made before the bitmap grew: sizes they do not hold draw nothing.
    std::unique_ptr<Bitmap> b(FromRows(4, 4, px));
    b->PreScales();
    b->OtaNaytolta(0, 0, 7, 7, std::vector<uint8_t>(64000, 7).data());
    std::vector<uint8_t> screen(64000, 0);
    b->PreSize(0, 0, screen.data(), 6, 1);
    EXPECT_EQ(screen, std::vector<uint8_t>(64000, 0));
    b->PreSize(0, 0, screen.data(), 3, 1);
    EXPECT_EQ(screen[0], b->bufs[3][0]);
  }
  std::unique_ptr<Bitmap> wide(FromRows(3, 2, {1, 1, 1, 1, 1, 1}));
  wide->PreScales();
  EXPECT_EQ(wide->bufs, nullptr);
}

TEST(Osuuko, BoxesAndPixels) {
  std::unique_ptr<Bitmap> a(FromRows(2, 2, {1, 0, 0, 0}));  // only (0, 0) set
  std::unique_ptr<Bitmap> b(FromRows(2, 2, {0, 0, 0, 1}));  // only (1, 1) set
  struct Case {
    int x1, y1, x2, y2, hit;
  };
  const Case cases[] = {
      {10, 10, 9, 9, 1},            // b's pixel lands on a's
      {10, 10, 10, 10, 0},          // boxes overlap, pixels do not
      {10, 10, 12, 9, 0},           // edges touch only
      {10, 10, 8, 8, 0},            // corners touch only
      {2147483000, 0, -2147483000, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(a->Osuuko(c.x1, c.y1, c.x2, c.y2, b.get()), c.hit) << c.x1 << "," << c.x2;
}

}  // namespace
