// Plain and antialiased lines.
#include <algorithm>
#include <cstdlib>

#include "raster/spans.h"

namespace {

// Walks the line from (x1, y1) to (x2, y2) the way the error term steps it
// and calls pixel(x, y, err, slope, k0) for every position whose major
// coordinate lies inside the window (the others are never drawn, so they
// are jumped over in one step; the positions and error terms are those of
// the full walk). For an x-major line x is the major axis; the error term
// after the step and the slope (the major length) are passed along, k0 is
// the distance from the first end along the major axis.
template <class PixelFn>
void Walk(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool xmajor, int64_t lo, int64_t hi, PixelFn&& pixel) {
  int64_t ma1 = xmajor ? x1 : y1, mi1 = xmajor ? y1 : x1;
  int64_t ma2 = xmajor ? x2 : y2, mi2 = xmajor ? y2 : x2;
  if (ma2 < ma1) {
    std::swap(ma1, ma2);
    std::swap(mi1, mi2);
  }
  const int64_t s = mi2 >= mi1 ? 1 : -1;
  const uint64_t slope = static_cast<uint64_t>(ma2 - ma1);
  const uint64_t minor = static_cast<uint64_t>(std::llabs(mi2 - mi1));
  const int64_t first = std::max(ma1, lo), last = std::min(ma2, hi);
  if (first > last) return;
  // State after the steps before `first`: err = (k * minor) mod slope.
  const uint64_t k = static_cast<uint64_t>(first - ma1);
  const uint64_t total = k * minor;  // below 2^64: k <= slope < 2^32, minor <= slope
  uint64_t err = total % slope;
  int64_t mi = mi1 + s * static_cast<int64_t>(total / slope);
  for (int64_t ma = first; ma <= last; ++ma) {
    err += minor;
    if (err >= slope) {
      err -= slope;
      mi += s;
    }
    if (xmajor)
      pixel(ma, mi, err, slope, ma - ma1);
    else
      pixel(mi, ma, err, slope, ma - ma1);
  }
}

bool Inside(const raster::Window& w, int64_t x, int64_t y) {
  return x >= w.left && x <= w.right && y >= w.up && y <= w.down;
}

}  // namespace

void Line(int x1, int y1, int x2, int y2, uint8_t vari, uint8_t* pusk, int32_t* zbuff, int32_t syv1,
          int32_t syv2) {
  const raster::Window w = raster::CurrentWindow();
  if (w.empty()) return;
  auto put = [&](int64_t x, int64_t y, int32_t d) {
    const int64_t p = y * w.levx + x;
    if (zbuff) {
      if (zbuff[p] >= d) return;
      zbuff[p] = d;
    }
    pusk[p] = vari;
  };
  if (x1 == x2 && y1 == y2) {
    if (Inside(w, x1, y1)) put(x1, y1, raster::Add(syv1, syv2) >> 1);
    return;
  }
  const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = std::llabs(static_cast<int64_t>(y2) - y1);
  const bool xmajor = dx > dy;
  // The ends in walking order, with their depths.
  const bool flip = xmajor ? x2 < x1 : y2 < y1;
  const int32_t za = flip ? syv2 : syv1, zb = flip ? syv1 : syv2;
  const int32_t dz = raster::Sub(zb, za);
  const int64_t len = xmajor ? dx : dy;
  Walk(x1, y1, x2, y2, xmajor, xmajor ? w.left : w.up, xmajor ? w.right : w.down,
       [&](int64_t x, int64_t y, uint64_t, uint64_t, int64_t k) {
         if (!Inside(w, x, y)) return;
         put(x, y, raster::Add(za, raster::Wrap(raster::Mul(raster::Wrap(k), dz) / len)));
       });
}

void SmoothLine(int x1, int y1, int x2, int y2, int R, int G, int B, const uint8_t* antialia, const uint8_t* pal,
                uint8_t* pusk) {
  const raster::Window w = raster::CurrentWindow();
  if (w.empty()) return;
  // Components outside 0..31 would address outside the colour table.
  const int line[3] = {std::clamp(R, 0, 31), std::clamp(G, 0, 31), std::clamp(B, 0, 31)};
  if (x1 == x2 && y1 == y2) {
    if (Inside(w, x1, y1))
      pusk[static_cast<int64_t>(y1) * w.levx + x1] = antialia[line[0] * 1024 + line[1] * 32 + line[2]];
    return;
  }
  // Blends the line at weight wl into the pixel p over its old colour.
  auto blend = [&](int64_t p, uint64_t wl, uint64_t slope) {
    const uint64_t wb = slope - wl;
    const uint8_t* old = pal + 3 * pusk[p];
    int c[3];
    for (int m = 0; m < 3; ++m) {
      const uint64_t v = ((old[m] * wb / slope) >> 3) + static_cast<uint64_t>(line[m]) * wl / slope;
      c[m] = static_cast<int>(std::min<uint64_t>(v, 31));
    }
    pusk[p] = antialia[c[0] * 1024 + c[1] * 32 + c[2]];
  };
  const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = std::llabs(static_cast<int64_t>(y2) - y1);
  const bool xmajor = dx > dy;
  // The minor step in walking order: toward the far end's minor coordinate.
  const bool flip = xmajor ? x2 < x1 : y2 < y1;
  const int64_t mi_from = xmajor ? (flip ? y2 : y1) : (flip ? x2 : x1);
  const int64_t mi_to = xmajor ? (flip ? y1 : y2) : (flip ? x1 : x2);
  const int64_t step = mi_to >= mi_from ? 1 : -1;
  Walk(x1, y1, x2, y2, xmajor, xmajor ? w.left : w.up, xmajor ? w.right : w.down,
       [&](int64_t x, int64_t y, uint64_t err, uint64_t slope, int64_t) {
         if (!Inside(w, x, y)) return;
         blend(y * w.levx + x, slope - err, slope);
         const int64_t bx = xmajor ? x : x + step, by = xmajor ? y + step : y;
         if (xmajor ? (by >= w.up && by <= w.down) : (bx >= w.left && bx <= w.right))
           blend(by * w.levx + bx, err, slope);
       });
}
