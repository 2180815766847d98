// The affine-textured triangle.
#include "raster/triangle.h"

using raster::Corner;
using raster::Fill;

void DrawPolyText(int32_t wx1, int32_t wy1, int32_t tx1, int32_t ty1, int32_t wx2, int32_t wy2, int32_t tx2,
                  int32_t ty2, int32_t wx3, int32_t wy3, int32_t tx3, int32_t ty3, uint8_t* where,
                  const Bitmap* from, int trans, int32_t* zbuff, int32_t z1, int32_t z2, int32_t z3) {
  const Corner<2> a{wx1, wy1, z1, {tx1, ty1}};
  const Corner<2> b{wx2, wy2, z2, {tx2, ty2}};
  const Corner<2> c{wx3, wy3, z3, {tx3, ty3}};
  raster::SpanTarget t;
  t.where = where;
  // `from` is read at once, so it must be a valid bitmap even when the triangle turns out empty.
  t.texture = from->buf;
  t.twid = from->w;
  t.zbuff = zbuff;
  // The depth buffer wins: with one the trans flag is ignored and Fill::Tex is used; without one,
  // a nonzero trans picks Fill::Tex and zero picks Fill::TexTR.
  if (zbuff) {
    raster::TexturedTriangle<Fill::Tex, true>(a, b, c, t);
  } else if (trans) {
    raster::TexturedTriangle<Fill::Tex, false>(a, b, c, t);
  } else {
    raster::TexturedTriangle<Fill::TexTR, false>(a, b, c, t);
  }
}
