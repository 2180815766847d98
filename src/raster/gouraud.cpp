// The Gouraud-shaded and the flat triangle.
#include "raster/triangle.h"

using raster::Corner;
using raster::Fill;
using raster::Row;

namespace {

// N = 1: the colour travels along the edges; N = 0: one colour, `flat`.
template <int N, bool depth>
void ColourTriangle(const Corner<N>& a, const Corner<N>& b, const Corner<N>& c, uint8_t* where, int32_t* zbuff,
                    int32_t flat) {
  // Read once, so the triangle walk and every span of it clip against the same window.
  const raster::Window w = raster::CurrentWindow();
  raster::SpanTarget t;
  t.where = where;
  t.zbuff = zbuff;
  // Called once per row; the row brings the long and short edge positions and their depths.
  raster::Triangle<N, depth, false>(a, b, c, w, [&](const Row<N>& r) {
    raster::SpanEnds e;
    if constexpr (N == 1) {
      // The colour at each span end is the edge's interpolated value, which the Gouraud span then
      // blends across the row.
      e.hc1 = r.longe.Q(0);
      e.hc2 = r.shorte.Q(0);
    } else {
      // Equal ends make the Gouraud span draw one constant colour, which is how DrawPoly gets its
      // flat fill.
      e.hc1 = e.hc2 = flat;
    }
    e.z1 = r.zlong;
    e.z2 = r.zshort;
    // Edge X is 16.16, so the shift gives the pixel column of each end.
    raster::Span<Fill::Gouraud, depth>(r.longe.X() >> 16, r.shorte.X() >> 16, r.y, e, t, w);
  });
}

}  // namespace

void DrawPolyGour(int32_t x1, int32_t y1, uint8_t c1, int32_t x2, int32_t y2, uint8_t c2, int32_t x3, int32_t y3,
                  uint8_t c3, uint8_t* where, int32_t* zbuff, int32_t z1, int32_t z2, int32_t z3) {
  const Corner<1> a{x1, y1, z1, {c1}};
  const Corner<1> b{x2, y2, z2, {c2}};
  const Corner<1> c{x3, y3, z3, {c3}};
  // Without a depth buffer the depth-free variant runs, and no depth buffer is passed on.
  if (zbuff)
    ColourTriangle<1, true>(a, b, c, where, zbuff, 0);
  else
    ColourTriangle<1, false>(a, b, c, where, nullptr, 0);
}

// The flat triangle goes through the same Gouraud span code, with the colour held equal at both
// span ends.
void DrawPoly(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint8_t color, uint8_t* where,
              int32_t* zbuff, int32_t z1, int32_t z2, int32_t z3) {
  const Corner<0> a{x1, y1, z1, {}};
  const Corner<0> b{x2, y2, z2, {}};
  const Corner<0> c{x3, y3, z3, {}};
  // The colour sign-extended into 16.16: every pixel gets exactly `color`.
  const int32_t flat = raster::Shl16(static_cast<int8_t>(color));
  if (zbuff)
    ColourTriangle<0, true>(a, b, c, where, zbuff, flat);
  else
    ColourTriangle<0, false>(a, b, c, where, nullptr, flat);
}
