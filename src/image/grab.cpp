// Grabbing, mirroring, scaling, pre-scaled copies and the pixel-exact hit
// test of bitmaps. Reads outside a source give 0 and writes outside the
// 320 x 200 destination are dropped.
#include <algorithm>
#include <memory>
#include <new>

#include "driver/driver.h"
#include "image/bitmap.h"

namespace {
constexpr int W = kScreenWidth;
constexpr int H = kScreenHeight;
}  // namespace

void Bitmap::Grab(int x1, int y1, int x2, int y2, const uint8_t* src, int sw, int sh, bool mirror) {
  const int nw = x2 - x1 + 1, nh = y2 - y1 + 1;
  const int64_t count = int64_t{nw} * nh;
  // A bitmap grabbing from itself reads its old pixels to the end: they are
  // let go (and counted as let go) first, but freed only after the copy.
  std::unique_ptr<uint8_t[]> old;
  if (mirror || src == buf || !buf || nw <= 0 || nh <= 0 || count != int64_t{w} * h) {
    if (buf) {
      old.reset(buf);
      buf = nullptr;
      BytesReserved -= w * h;
    }
    Allocate(nw, nh);
  }
  w = nw;
  h = nh;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = mirror ? x2 - x : x1 + x, sy = y1 + y;
      const bool inside = sx >= 0 && sx < sw && sy >= 0 && sy < sh;
      buf[y * w + x] = inside ? src[sy * sw + sx] : 0;
    }
  }
}

void Bitmap::OtaNaytolta(int x1, int y1, int x2, int y2, const uint8_t* buffer) {
  Grab(x1, y1, x2, y2, buffer, W, H, false);
}

void Bitmap::OtaNaytolta(int x1, int y1, int x2, int y2, const Bitmap* lahde) {
  Grab(x1, y1, x2, y2, lahde->buf, lahde->w, lahde->h, false);
}

void Bitmap::Mirror(int x1, int y1, int x2, int y2, const uint8_t* buffer) {
  Grab(x1, y1, x2, y2, buffer, W, H, true);
}

void Bitmap::Mirror(int x1, int y1, int x2, int y2, const Bitmap* lahde) {
  Grab(x1, y1, x2, y2, lahde->buf, lahde->w, lahde->h, true);
}

void Bitmap::Scale(int x1, int y1, int percent, uint8_t* buffer) {
  if (percent <= 0) return;
  // Each source row and column is repeated (accumulator / 100) times; the
  // accumulators are 64-bit and the repeats are counted, not looped, where
  // they fall outside the screen.
  int64_t row = y1, ra = 0;
  for (int sy = 0; sy < h && row < H; ++sy) {
    ra += percent;
    const int64_t rows = ra / 100;
    ra %= 100;
    for (int64_t k = 0; k < rows && row < H; ++k, ++row) {
      if (row < 0) {
        const int64_t skip = std::min(rows - k, -row);
        row += skip - 1;
        k += skip - 1;
        continue;
      }
      const uint8_t* s = buf + sy * w;
      uint8_t* d = buffer + row * W;
      int64_t col = x1, ca = 0;
      for (int sx = 0; sx < w && col < W; ++sx) {
        ca += percent;
        const int64_t cols = ca / 100;
        ca %= 100;
        const int64_t from = std::max<int64_t>(col, 0), to = std::min<int64_t>(col + cols, W);
        if (s[sx]) {
          for (int64_t c = from; c < to; ++c) d[c] = s[sx];
        }
        col += cols;
      }
    }
  }
}

void Bitmap::FreeScales() {
  if (!bufs) return;
  for (int i = 1; i < numbufs; ++i) {
    delete[] bufs[i];
    BytesReserved -= i * i;
  }
  if (numbufs > 0) {
    delete[] bufs[0];
    BytesReserved -= 1;
  }
  delete[] bufs;
  bufs = nullptr;
  numbufs = 0;
}

void Bitmap::PreScales() {
  if (w != h || !buf) return;
  FreeScales();  // made again from the current pixels
  bufs = new (std::nothrow) uint8_t*[w]();
  if (!bufs) OutOfImageMemory();
  // numbufs grows with the copies made, so that the counters stay exact
  // even when an allocation fails part of the way.
  numbufs = 0;
  bufs[0] = new (std::nothrow) uint8_t[1]();
  if (!bufs[0]) OutOfImageMemory();
  BytesReserved += 1;
  numbufs = 1;
  for (int i = 1; i < w; ++i) {
    uint8_t* copy = new (std::nothrow) uint8_t[size_t(i) * i];
    if (!copy) OutOfImageMemory();
    bufs[i] = copy;
    BytesReserved += i * i;
    numbufs = i + 1;
    int ra = 0;
    for (int sy = 0; sy < h; ++sy) {
      ra += i;
      if (ra < w) continue;
      ra -= w;
      int ca = 0;
      for (int sx = 0; sx < w; ++sx) {
        ca += i;
        if (ca < w) continue;
        ca -= w;
        *copy++ = buf[sy * w + sx];
      }
    }
  }
  LargestReserved = std::max(LargestReserved, BytesReserved);
}

void Bitmap::PreSize(int x, int y, uint8_t* buffer, int size, int tr) {
  if (size > w || size <= 0 || !bufs) return;
  if (size == w) {
    Ruudulle(x, y, buffer, tr);
    return;
  }
  if (size >= numbufs) return;  // copies made for a smaller picture than the bitmap holds now
  const uint8_t* copy = bufs[size];
  const int c0 = std::max(0, -x), c1 = std::min(size, W - x);
  for (int r = std::max(0, -y); r < size && y + r < H; ++r) {
    const uint8_t* s = copy + r * size;
    uint8_t* d = buffer + (y + r) * W + x;
    for (int c = c0; c < c1; ++c) {
      if (tr || s[c]) d[c] = s[c];
    }
  }
}

int Bitmap::Osuuko(int x1, int y1, int x2, int y2, const Bitmap* vert) const {
  // 64-bit edges: positions near the int range cannot wrap.
  const int64_t ax1 = x1, ay1 = y1, bx1 = x2, by1 = y2;
  if (ax1 >= bx1 + vert->w || bx1 >= ax1 + w || ay1 >= by1 + vert->h || by1 >= ay1 + h) return 0;
  const int64_t c0 = std::max(ax1, bx1), c1 = std::min(ax1 + w, bx1 + vert->w);
  const int64_t r0 = std::max(ay1, by1), r1 = std::min(ay1 + h, by1 + vert->h);
  for (int64_t r = r0; r < r1; ++r) {
    for (int64_t c = c0; c < c1; ++c) {
      if (buf[(r - ay1) * w + (c - ax1)] && vert->buf[(r - by1) * vert->w + (c - bx1)]) return 1;
    }
  }
  return 0;
}
