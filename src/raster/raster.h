// The software rasterizer: span fillers and triangle fillers that draw into
// an 8-bit destination whose rows are LEVX bytes apart, clipped to the
// global window LEFTX..RIGHTX x UPY..DOWNY.
//
// Fixed point is signed 16.16 throughout; depth values are plain integers
// and a greater depth is nearer: a pixel is drawn only where the stored
// depth is strictly less than its own, which is then stored.
//
// The rasterizer never writes outside its destination: the clip window is
// narrowed to columns 0..LEVX-1 and rows 0..RasterRows-1 before it is used,
// and a span in a row outside those draws nothing.
#pragma once

#include <cstdint>

#include "image/bitmap.h"

// The rasterizer's clip window (inclusive bounds) and its destination's row
// width in bytes; they start as the whole 320 x 200 screen.
extern int LEFTX, RIGHTX, UPY, DOWNY, LEVX;
// Rows the rasterizer's destination (and depth) buffers hold; 200 for the
// screen-sized buffers of the show.
extern int RasterRows;

// ---- Span fillers ---------------------------------------------------------
// One horizontal run in row yk between two end columns given in either
// order, both inclusive. Every value suffixed 1 belongs to the x1k end and
// every value suffixed 2 to the x2k end. antialias, pal and preanti are
// accepted for the callers' convenience and do not affect the output.

// Gouraud colour: x1k, x2k and the colours hc1, hc2 are 16.16.
void gouraud_hline(int32_t x1k, int32_t x2k, int32_t yk, int32_t hc1, int32_t hc2, uint8_t* where);
void gouraud_hlineZ(int32_t x1k, int32_t x2k, int32_t yk, int32_t hc1, int32_t hc2, uint8_t* where,
                    int32_t* zbuff, int32_t z1, int32_t z2);

// Textured: x1k, x2k are whole columns, texture coordinates 16.16, the
// texel of (u, v) is texture[(u >> 16) + (v >> 16) * twid].
void thline(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
            int32_t texy2, uint8_t* where, const uint8_t* texture, int twid);
void thlineZ(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
             int32_t texy2, uint8_t* where, const uint8_t* texture, int twid, int32_t* zbuff, int32_t z1,
             int32_t z2);
// As thline, but texels of value 0 are not written.
void thlineTR(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
              int32_t texy2, uint8_t* where, const uint8_t* texture, int twid);
// Textured and lit: the light level hc (16.16) picks the row of the
// 256 x 256 table precalc, the texel its column.
void thlineG(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
             int32_t texy2, uint8_t* where, const uint8_t* texture, int twid, const uint8_t* antialias,
             int32_t hc1, int32_t hc2, const uint8_t* pal, const uint8_t* precalc);
void thlineGZ(int32_t x1k, int32_t x2k, int32_t yk, int32_t texx1, int32_t texx2, int32_t texy1,
              int32_t texy2, uint8_t* where, const uint8_t* texture, int twid, const uint8_t* antialias,
              int32_t hc1, int32_t hc2, const uint8_t* pal, int32_t* zbuff, int32_t z1, int32_t z2,
              const uint8_t* precalc, const uint16_t* preanti);

// ---- Triangles ------------------------------------------------------------

// An affine-textured triangle. Corners in any order; (tx, ty) are texels of
// `from`, which the caller keeps inside the bitmap. With zbuff null, trans
// non-zero draws every texel and trans 0 skips texels of value 0; with a
// depth buffer every texel that passes the depth test is drawn.
void DrawPolyText(int32_t wx1, int32_t wy1, int32_t tx1, int32_t ty1, int32_t wx2, int32_t wy2, int32_t tx2,
                  int32_t ty2, int32_t wx3, int32_t wy3, int32_t tx3, int32_t ty3, uint8_t* where,
                  const Bitmap* from, int trans, int32_t* zbuff, int32_t z1, int32_t z2, int32_t z3);
