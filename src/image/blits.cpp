// Blits of a Bitmap into a 320 x 200 destination. Every blit writes only
// inside the destination: rows and columns outside it are dropped.
#include <algorithm>
#include <cstring>
#include <utility>

#include "driver/driver.h"
#include "image/bitmap.h"

namespace {
constexpr int W = kScreenWidth;
constexpr int H = kScreenHeight;

// Picture rows r0..r1 (already within the picture) to destination rows y + r,
// columns x.. clipped to the screen.
void CopyRows(const Bitmap& b, int x, int y, int r0, int r1, uint8_t* dst, int tr) {
  // Rows are trimmed so that y + r stays within 0..H-1, and columns so that x + c stays within
  // 0..W-1. For x = -5 and a 20-wide picture, c0 = 5 and c1 = 20, so picture columns 5..19 land on
  // screen columns 0..14.
  r0 = std::max(r0, -y);
  r1 = std::min(r1, H - 1 - y);
  const int c0 = std::max(0, -x);
  const int c1 = std::min(b.w, W - x);  // exclusive
  // A picture wholly left or right of the screen leaves no columns. One wholly above or below
  // leaves r0 > r1, and the loop does nothing.
  if (c0 >= c1) return;
  for (int r = r0; r <= r1; ++r) {
    const uint8_t* s = b.buf + r * b.w;
    uint8_t* d = dst + (y + r) * W;
    // A non-zero tr copies the row span whole, index 0 included; tr == 0 writes only non-zero
    // pixels.
    if (tr) {
      std::memcpy(d + x + c0, s + c0, c1 - c0);
    } else {
      for (int c = c0; c < c1; ++c)
        if (s[c]) d[x + c] = s[c];
    }
  }
}

struct Span {
  int r0, r1, c0, c1;  // destination rows and columns, exclusive ends
};

// Steps 1, 2 and 4 of the rectangle blits, clipped to the screen.
bool RectangleSpan(const Bitmap& b, int x1, int y1, int x2, int y2, int x, int y, Span& s) {
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < x1) std::swap(x1, x2);
  // A picture that touches no row or column of the rectangle is rejected before any clipping is
  // worked out; the corners are already sorted.
  if (y > y2 || y + b.h - 1 < y1 || x > x2 || x + b.w - 1 < x1) return false;
  // The ends are the intersection of the inclusive rectangle, the picture and the screen. With x1
  // = 10, x2 = 50, x = 40 and w = 30, columns 40..50 are drawn (c1 = 51).
  s.r0 = std::max({y1, y, 0});
  s.r1 = std::min({y2 + 1, y + b.h, H});
  s.c0 = std::max({x1, x, 0});
  s.c1 = std::min({x2 + 1, x + b.w, W});
  return s.r0 < s.r1 && s.c0 < s.c1;
}

// The table holds 32 x 32 x 32 entries indexed by 5-bit channels, and masking keeps the index
// inside it: (1, 2, 3) reads entry 1091.
inline uint8_t Lookup(const uint8_t* lookup, int r, int g, int b) {
  return lookup[(r & 31) * 1024 + (g & 31) * 32 + (b & 31)];
}
}  // namespace

void Bitmap::Ruudulle(int x, int y, uint8_t* buffer, int tr) {
  const int last = y + h - 1;
  if (y >= 0 && y + h <= H) {
    CopyRows(*this, x, y, 0, h - 1, buffer, tr);
  } else if (y > H - 1 || last < 0) {
    return;
  } else if (y < 0 && last > H - 1) {
    // Both ends stick out: with y = -10 and h = 220, picture rows 10..209 fill screen rows 0..199.
    RajatenRuudulle(x, y, buffer, -y, H - 1 - y, tr);
  } else if (y < 0) {
    RajatenRuudulle(x, y, buffer, -y, h - 1, tr);
  } else {
    RajatenRuudulle(x, y, buffer, 0, H - 1 - y, tr);
  }
}

// The band is in picture rows, given in either order and trimmed to the picture; CopyRows then
// trims it to the screen.
void Bitmap::RajatenRuudulle(int x, int y, uint8_t* buffer, int ytaso1, int ytaso2, int tr) {
  if (ytaso2 < ytaso1) std::swap(ytaso1, ytaso2);
  ytaso1 = std::max(ytaso1, 0);
  ytaso2 = std::min(ytaso2, h - 1);
  if (ytaso2 < 0 || ytaso1 >= h) return;
  CopyRows(*this, x, y, ytaso1, ytaso2, buffer, tr);
}

// The band is in screen rows, trimmed to the screen and turned into picture rows by subtracting y.
// With y = 50, h = 40 and band 60..70, picture rows 10..20 are drawn.
void Bitmap::RuudulleRaja(int x, int y, uint8_t* buffer, int taso1, int taso2, int tr) {
  if (taso1 > taso2) std::swap(taso1, taso2);
  taso1 = std::max(taso1, 0);
  taso2 = std::min(taso2, H - 1);
  const int last = y + h - 1;
  if (y > taso2 || last < taso1) return;
  if (taso1 <= y && last <= taso2) {
    Ruudulle(x, y, buffer, tr);
  } else if (y < taso1 && last > taso2) {
    RajatenRuudulle(x, y, buffer, taso1 - y, taso2 - y, tr);
  } else if (y < taso1) {
    RajatenRuudulle(x, y, buffer, taso1 - y, h - 1, tr);
  } else {
    RajatenRuudulle(x, y, buffer, 0, taso2 - y, tr);
  }
}

void Bitmap::Ruudulle(int x1, int y1, int x2, int y2, int x, int y, uint8_t* buffer, int tr) {
  int ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
  if (oy1 > oy2) std::swap(oy1, oy2);
  if (ox2 < ox1) std::swap(ox1, ox2);
  // A picture wholly inside the rectangle needs no rectangle clipping, so the plain blit draws it.
  if (x >= ox1 && y >= oy1 && x + w - 1 <= ox2 && y + h - 1 <= oy2) {
    Ruudulle(x, y, buffer, tr);
    return;
  }
  Span s;
  if (!RectangleSpan(*this, x1, y1, x2, y2, x, y, s)) return;
  for (int r = s.r0; r < s.r1; ++r) {
    const uint8_t* src = buf + (r - y) * w;
    uint8_t* d = buffer + r * W;
    for (int c = s.c0; c < s.c1; ++c) {
      const uint8_t p = src[c - x];
      if (tr || p) d[c] = p;
    }
  }
}

void Bitmap::RuudulleKokoon(int x, int y, uint8_t* buffer, int width, int tr, int dest_bytes) {
  if (width <= 0) return;
  // The row count comes from the destination size: 64000 bytes at width 640 give 100 rows. A width
  // of 0 or less would divide by zero and is refused above.
  const int rows = dest_bytes / width;
  for (int r = std::max(0, -y); r < h && y + r < rows; ++r) {
    for (int c = std::max(0, -x); c < w && x + c < width; ++c) {
      const uint8_t p = buf[r * w + c];
      if (tr || p) buffer[(y + r) * width + x + c] = p;
    }
  }
}

void Bitmap::TaytaRuutu(uint8_t* buffer) {
  // Only a picture exactly as wide as the screen and at least as tall is copied, as kScreenBytes
  // bytes from its start; any other picture does nothing.
  if (w == W && h >= H) std::memcpy(buffer, buf, kScreenBytes);
}

// The source and destination colour channels are added and capped at 31: (10, 20, 5) over (25, 3,
// 0) gives (31, 23, 5). A source index of 0 leaves the screen alone.
void Bitmap::PiirraPaalle(int x, int y, uint8_t* buffer, const uint16_t* pal, const uint8_t* lookup) {
  for (int r = std::max(0, -y); r < h && y + r < H; ++r) {
    for (int c = std::max(0, -x); c < w && x + c < W; ++c) {
      const uint8_t s = buf[r * w + c];
      if (!s) continue;
      uint8_t& d = buffer[(y + r) * W + x + c];
      d = Lookup(lookup, std::min(pal[3 * s] + pal[3 * d], 31), std::min(pal[3 * s + 1] + pal[3 * d + 1], 31),
                 std::min(pal[3 * s + 2] + pal[3 * d + 2], 31));
    }
  }
}

void Bitmap::PiirraLapikuultavana(int x, int y, uint8_t* buffer, const uint16_t* pal, const uint8_t* lookup,
                                  int perc) {
  // Above 99 percent the picture is drawn opaque, with index 0 still transparent.
  if (perc > 99) {
    Ruudulle(x, y, buffer, 0);
    return;
  }
  for (int r = std::max(0, -y); r < h && y + r < H; ++r) {
    for (int c = std::max(0, -x); c < w && x + c < W; ++c) {
      const uint8_t s = buf[r * w + c];
      if (!s) continue;
      uint8_t& d = buffer[(y + r) * W + x + c];
      int m[3];
      // Each channel is perc percent source and the rest destination: at 25 percent, source 20
      // over destination 8 gives (500 + 600) / 100 = 11.
      for (int k = 0; k < 3; ++k) m[k] = (perc * pal[3 * s + k] + (100 - perc) * pal[3 * d + k]) / 100;
      d = Lookup(lookup, m[0], m[1], m[2]);
    }
  }
}

void Bitmap::LisaaRuudulle(int x1, int y1, int x2, int y2, int x, int y, uint8_t* buffer, const uint16_t* pal,
                           const uint8_t* lookup) {
  Span s;
  if (!RectangleSpan(*this, x1, y1, x2, y2, x, y, s)) return;
  for (int r = s.r0; r < s.r1; ++r) {
    for (int c = s.c0; c < s.c1; ++c) {
      const uint8_t p = buf[(r - y) * w + (c - x)];
      if (!p) continue;
      uint8_t& d = buffer[r * W + c];
      // The destination keeps four fifths of each channel before the source is added and the sum
      // capped at 31: source 10 over destination 20 gives 10 + 16 = 26.
      d = Lookup(lookup, std::min(pal[3 * p] + 4 * pal[3 * d] / 5, 31),
                 std::min(pal[3 * p + 1] + 4 * pal[3 * d + 1] / 5, 31),
                 std::min(pal[3 * p + 2] + 4 * pal[3 * d + 2] / 5, 31));
    }
  }
}
