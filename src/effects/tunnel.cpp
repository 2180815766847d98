// Effect_7, the show's seventh and last part: a ride down a tunnel walled with brain folds.
#include "effects/tunnel.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "driver/driver.h"

Effect_7::Effect_7() {
  // Sin has 256 steps per turn, scaled from sin + 1 to the range 0..65536, so shifts by 10 and 9
  // give swings of 0..64 and 0..128.
  for (int i = 0; i < 256; ++i) Sin[i] = static_cast<int>((std::sin(i * 3.14159 / 128) + 1) * 32768);
  // The texture is read as 256 rows of 256 whatever its width.
  brain = LoadPicture("BRAIN.PZX", 256, 256, PictureFit::PixelCount);
  tonto = LoadPicture("TONTO.PZX", 320, 200);
  etak = std::make_unique<int32_t[]>(kTable * kTable);
  suun = std::make_unique<uint8_t[]>(kTable * kTable);
  Paletti("TONTO.pzx", pal, nullptr);
  CreateBuffs(etak.get(), suun.get());
}

Effect_7::~Effect_7() {
  tonto.reset();
  brain.reset();
}

// Bresenham-style walk over a byte table kTable wide; err gathers the minor-axis change and steps
// one row or column each time it passes the major length. Only writes outside the whole table are
// dropped, so a line crossing a side edge continues on the neighbouring row.
void Effect_7::Line(int x1, int y1, int x2, int y2, int col, uint8_t* buf) {
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  int err = 0;
  auto put = [&](int pos) {
    if (pos >= 0 && pos < kTable * kTable) buf[pos] = static_cast<uint8_t>(col);
  };
  if (dx > dy) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    int pos = y1 * kTable + x1;
    const int d = std::abs(y2 - y1);
    const int step = y2 > y1 ? kTable : -kTable;
    const int len = x2 - x1;
    for (int x = x1; x <= x2; ++x) {
      err += d;
      if (err > len) {
        err -= len;
        pos += step;
      }
      put(pos);
      pos += 1;
    }
  } else {
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    int pos = y1 * kTable + x1;
    const int d = std::abs(x2 - x1);
    const int step = x2 > x1 ? 1 : -1;
    const int len = y2 - y1;
    for (int y = y1; y <= y2; ++y) {
      err += d;
      if (err > len) {
        err -= len;
        pos += step;
      }
      put(pos);
      pos += kTable;
    }
  }
}

// eta gets 4000 / r for each cell, with r = 0 at the centre taken as 1 (4000); at r = 100 it is
// 40. suu gets 1996 spokes from the centre to every border cell, their colour j * 512 / 2000 mod
// 256 going twice round 0..255 (j = 1996 gives 510), and later spokes overwrite shared cells.
void Effect_7::CreateBuffs(int32_t* eta, uint8_t* suu) {
  const int half = kTable / 2;
  for (int y = -half; y < half; ++y) {
    for (int x = -half; x < half; ++x) {
      int r = static_cast<int>(std::sqrt(static_cast<double>(x * x + y * y)));
      if (r == 0) r = 1;
      *eta++ = 4000 / r;
    }
  }
  int j = 0;
  auto spoke = [&](int x, int y) {
    ++j;
    Line(half, half, x, y, (j * 512 / 2000) % 256, suu);
  };
  for (int i = 1; i <= kTable - 1; ++i) spoke(i, 0);
  for (int i = 1; i <= kTable - 1; ++i) spoke(kTable - 1, i);
  for (int i = kTable - 2; i >= 0; --i) spoke(i, kTable - 1);
  for (int i = kTable - 2; i >= 0; --i) spoke(0, i);
}

void Effect_7::DrawFrame(int frame) {
  // ox and oy stay within 100..164, so with the +70 row offset the window reaches at most row 433
  // and column 483, inside the 500 x 500 tables.
  const int ox = (Sin[frame % 256] >> 10) + 100;
  const int oy = (Sin[(frame + 64) % 256] >> 10) + 100;
  const int a0 = Sin[frame % 256] >> 9;
  const uint8_t* texture = brain->buf;
  for (int y = 0; y < kScreenHeight; ++y) {
    const int row = (y + oy + 70) * kTable + ox;
    const uint8_t* angle = suun.get() + row;
    const int32_t* dist = etak.get() + row;
    uint8_t* out = puskuri + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      const int a = (angle[x] + a0) & 255;
      const int d = dist[x];
      // The distance scrolls the texture with the frame, and a0 turns it round the tunnel.
      const int t = (2 * frame + d) & 255;
      int c = static_cast<int8_t>(texture[a * 256 + t]);
      // Far texels fade towards 64: at d = 40 a texel of 0 becomes 32.
      if (d > 20) c = (20 * c - 1280) / d + 64;
      out[x] = static_cast<uint8_t>(c);
    }
  }
  // Four-neighbour blur in place; the first and last two rows stay as drawn.
  uint8_t* s = puskuri;
  // Works in place, so each pixel already sees the blurred pixels before it; the bytes are summed
  // as signed values.
  for (int i = 640; i < kScreenBytes - 640; ++i) {
    const int sum = static_cast<int8_t>(s[i - 640]) + static_cast<int8_t>(s[i + 640]) +
                    static_cast<int8_t>(s[i - 4]) + static_cast<int8_t>(s[i + 4]);
    s[i] = static_cast<uint8_t>(sum >> 2);
  }
  tonto->Ruudulle(0, 0, puskuri, 0);
}

void Effect_7::Show(int frames) {
  TummennettuPaletti(pal, 0);
  Timer tim;
  for (int frame = 1; frame <= frames && !KeyWaiting(); ++frame) {
    // Fades in over the first 100 frames and out over the last 100, from a start at level 0.
    if (frame <= 100) TummennettuPaletti(pal, frame);
    if (frames <= frame + 100) TummennettuPaletti(pal, frames - frame);
    DrawFrame(frame);
    Present();
    tim.WaitUntil(frame);
  }
  if (KeyWaiting()) Nappi();
}
