// The textured triangle with a light level per corner, and the highlight
// curve its light tables are built with.
#include <cmath>

#include "raster/triangle.h"

using raster::Corner;
using raster::Fill;

// Three rows of 257 entries, one for each light level 0..256; CountBasicLights gives all three
// rows the same values.
int g_lights[3][257];
int g_lights_on = 0;

// Sets g_lights_on before filling, then samples a from 0 to 3.1415926 in 256 steps. At i = 128,
// sin a is just under 1, so v is just under 24 + 128 = 152 and truncates to 151; at both ends v is
// 0 or barely above it, giving 0.
void CountBasicLights() {
  g_lights_on = 1;
  for (int i = 0; i <= 256; ++i) {
    const double a = 3.1415926 * i / 256;
    const double v = 24 * std::sin(a) + 128 * std::pow(std::sin(a), 3.0);
    int entry = static_cast<int>(v);
    // Any negative sample is stored as 0.
    if (entry < 0) entry = 0;
    for (auto& row : g_lights) row[i] = entry;
  }
}


void DrawPolyTextGouraud(int32_t wx1, int32_t wy1, int32_t tx1, int32_t ty1, uint8_t c1, int32_t wx2, int32_t wy2,
                         int32_t tx2, int32_t ty2, uint8_t c2, int32_t wx3, int32_t wy3, int32_t tx3, int32_t ty3,
                         uint8_t c3, uint8_t* where, const Bitmap* from, const uint8_t* /*antialias*/,
                         const uint8_t* /*pal*/, const uint8_t* precalc, const uint16_t* /*preanti*/,
                         int32_t* zbuff, int32_t z1, int32_t z2, int32_t z3) {
  // Fills the light tables on the first call, so callers need not call CountBasicLights
  // themselves.
  if (!g_lights_on) CountBasicLights();
  // Quantity order is texel x, texel y, light, which TexturedTriangle reads as Q(0), Q(1) and
  // Q(2).
  const Corner<3> a{wx1, wy1, z1, {tx1, ty1, c1}};
  const Corner<3> b{wx2, wy2, z2, {tx2, ty2, c2}};
  const Corner<3> c{wx3, wy3, z3, {tx3, ty3, c3}};
  raster::SpanTarget t;
  t.where = where;
  t.texture = from->buf;
  t.twid = from->w;
  t.precalc = precalc;
  t.zbuff = zbuff;
  // With a depth buffer the TexGZ fill takes the light modulo 256 within a span; without one, TexG
  // clamps it to 0..255.
  if (zbuff)
    raster::TexturedTriangle<Fill::TexGZ, true>(a, b, c, t);
  else
    raster::TexturedTriangle<Fill::TexG, false>(a, b, c, t);
}
