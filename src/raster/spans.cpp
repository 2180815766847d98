// The span fillers as free functions; the triangle routines use the inline
// templates of spans.h directly.
#include "raster/spans.h"

using raster::Fill;
using raster::Span;
using raster::SpanEnds;
using raster::SpanTarget;

// The ends arrive in 16.16 and are shifted to whole columns, while the colours stay 16.16; Span
// writes hc >> 16 at each pixel. For example, x1k = 0x50000 starts at column 5.
void gouraud_hline(int32_t x1k, int32_t x2k, int32_t yk, int32_t hc1, int32_t hc2, uint8_t* where) {
  SpanEnds e;
  e.hc1 = hc1;
  e.hc2 = hc2;
  SpanTarget t;
  t.where = where;
  // CurrentWindow is read on every call, so a window set through SetClipWindow applies from the
  // next span on.
  Span<Fill::Gouraud, false>(x1k >> 16, x2k >> 16, yk, e, t, raster::CurrentWindow());
}

// For this Gouraud kind, depth spreads over x2 - x1 steps, so the last pixel gets z2. For example,
// columns 0..4 with z from 0 to 8 give 0, 2, 4, 6, 8; the textured fillers use one step more and
// give 0, 1, 3, 4, 6.
void gouraud_hlineZ(int32_t x1k, int32_t x2k, int32_t yk, int32_t hc1, int32_t hc2, uint8_t* where,
                    int32_t* zbuff, int32_t z1, int32_t z2) {
  SpanEnds e;
  e.hc1 = hc1;
  e.hc2 = hc2;
  e.z1 = z1;
  e.z2 = z2;
  SpanTarget t;
  t.where = where;
  t.zbuff = zbuff;
  Span<Fill::Gouraud, true>(x1k >> 16, x2k >> 16, yk, e, t, raster::CurrentWindow());
}

namespace {

// Only the texture fields are set; colour, light and depth stay 0 unless the caller adds them.
SpanEnds TextureEnds(int32_t texx1, int32_t texx2, int32_t texy1, int32_t texy2) {
  SpanEnds e;
  e.tx1 = texx1;
  e.tx2 = texx2;
  e.ty1 = texy1;
  e.ty2 = texy2;
  return e;
}

// precalc and zbuff stay null; only the lit and depth fillers fill them in.
SpanTarget TextureTarget(uint8_t* where, const uint8_t* texture, int twid) {
  SpanTarget t;
  t.where = where;
  t.texture = texture;
  t.twid = twid;
  return t;
}

}  // namespace

// Unlike gouraud_hline, the ends here are whole columns and are passed on unshifted.
void thline(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
            int32_t texy2, uint8_t* where, const uint8_t* texture, int twid) {
  Span<Fill::Tex, false>(x1k, x2k, yk, TextureEnds(texx1, texx2, texy1, texy2),
                         TextureTarget(where, texture, twid), raster::CurrentWindow());
}

void thlineZ(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
             int32_t texy2, uint8_t* where, const uint8_t* texture, int twid, int32_t* zbuff, int32_t z1,
             int32_t z2) {
  SpanEnds e = TextureEnds(texx1, texx2, texy1, texy2);
  e.z1 = z1;
  e.z2 = z2;
  SpanTarget t = TextureTarget(where, texture, twid);
  t.zbuff = zbuff;
  Span<Fill::Tex, true>(x1k, x2k, yk, e, t, raster::CurrentWindow());
}

// Texels of value 0 are skipped in the one-pixel case as well as along a run.
void thlineTR(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
              int32_t texy2, uint8_t* where, const uint8_t* texture, int twid) {
  Span<Fill::TexTR, false>(x1k, x2k, yk, TextureEnds(texx1, texx2, texy1, texy2),
                           TextureTarget(where, texture, twid), raster::CurrentWindow());
}

// The light hc >> 16 is clamped to 0..255 before it picks the row of precalc. For example, a light
// of 300 uses row 255.
void thlineG(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
             int32_t texy2, uint8_t* where, const uint8_t* texture, int twid, const uint8_t* /*antialias*/,
             int32_t hc1, int32_t hc2, const uint8_t* /*pal*/, const uint8_t* precalc) {
  SpanEnds e = TextureEnds(texx1, texx2, texy1, texy2);
  e.hc1 = hc1;
  e.hc2 = hc2;
  SpanTarget t = TextureTarget(where, texture, twid);
  t.precalc = precalc;
  Span<Fill::TexG, false>(x1k, x2k, yk, e, t, raster::CurrentWindow());
}

// Along a run of several pixels the light wraps modulo 256, so 300 uses row 44. A one-pixel span
// clamps it instead.
void thlineGZ(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
              int32_t texy2, uint8_t* where, const uint8_t* texture, int twid, const uint8_t* /*antialias*/,
              int32_t hc1, int32_t hc2, const uint8_t* /*pal*/, int32_t* zbuff, int32_t z1, int32_t z2,
              const uint8_t* precalc, const uint16_t* /*preanti*/) {
  SpanEnds e = TextureEnds(texx1, texx2, texy1, texy2);
  e.hc1 = hc1;
  e.hc2 = hc2;
  e.z1 = z1;
  e.z2 = z2;
  SpanTarget t = TextureTarget(where, texture, twid);
  t.precalc = precalc;
  t.zbuff = zbuff;
  Span<Fill::TexGZ, true>(x1k, x2k, yk, e, t, raster::CurrentWindow());
}
