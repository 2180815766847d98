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

// The rasterizer's clip window (inclusive bounds), its destination's row
// width in bytes and the rows the destination (and depth) buffers hold.
struct ClipWindow {
  int left = 0, right = 319, up = 0, down = 199;
  int levx = 320;
  int rows = 200;
  bool operator==(const ClipWindow&) const = default;
};

// The window in force, read as LEFTX, RIGHTX, UPY, DOWNY, LEVX and
// RasterRows. It starts as the whole 320 x 200 screen and changes only
// through the setters below; the 3D engine and the morph mesh overlay set it
// as they draw and leave it so, and a part inherits what the last one left.
extern const int& LEFTX;
extern const int& RIGHTX;
extern const int& UPY;
extern const int& DOWNY;
extern const int& LEVX;
extern const int& RasterRows;
const ClipWindow& CurrentClipWindow();
void SetClipWindow(const ClipWindow& window);
// The bounds alone; the destination's row width and rows stay.
void SetClipBounds(int left, int right, int up, int down);
// Back to the whole 320 x 200 screen.
void ClipWindowWholeScreen();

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

// As DrawPolyText with a light level per corner (0..255), interpolated like
// a colour; every texel is drawn as precalc[light * 256 + texel]. antialias,
// pal and preanti are passed along to the fillers and do not affect the
// output.
void DrawPolyTextGouraud(int32_t wx1, int32_t wy1, int32_t tx1, int32_t ty1, uint8_t c1, int32_t wx2, int32_t wy2,
                         int32_t tx2, int32_t ty2, uint8_t c2, int32_t wx3, int32_t wy3, int32_t tx3, int32_t ty3,
                         uint8_t c3, uint8_t* where, const Bitmap* from, const uint8_t* antialias,
                         const uint8_t* pal, const uint8_t* precalc, const uint16_t* preanti, int32_t* zbuff,
                         int32_t z1, int32_t z2, int32_t z3);

// A triangle whose palette index is interpolated between its corners.
void DrawPolyGour(int32_t x1, int32_t y1, uint8_t c1, int32_t x2, int32_t y2, uint8_t c2, int32_t x3, int32_t y3,
                  uint8_t c3, uint8_t* where, int32_t* zbuff, int32_t z1, int32_t z2, int32_t z3);
// A triangle in one palette index.
void DrawPoly(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint8_t color, uint8_t* where,
              int32_t* zbuff, int32_t z1, int32_t z2, int32_t z3);

// ---- Highlight curve --------------------------------------------------------
// What each colour channel gains at light level 0..256: a hump that is 0 at
// both ends and 151 in the middle; the three rows are equal. Filled once, on
// first use, by CountBasicLights, which sets g_lights_on.
extern int g_lights[3][257];
extern int g_lights_on;
void CountBasicLights();

// ---- Lines ------------------------------------------------------------------
// Both step along the longer axis with an integer error term, end points
// inclusive, and test every pixel against the clip window.

// A line in palette index vari; with zbuff, depth runs from syv1 to syv2
// and the usual strict depth test applies.
void Line(int x1, int y1, int x2, int y2, uint8_t vari, uint8_t* pusk, int32_t* zbuff, int32_t syv1,
          int32_t syv2);
// An antialiased line in the 5-bit colour (R, G, B): each step blends the
// line into two neighbouring pixels, the background read through pal (768
// bytes) and darkened, the result mapped back through antialia (32768
// entries, r * 1024 + g * 32 + b).
void SmoothLine(int x1, int y1, int x2, int y2, int R, int G, int B, const uint8_t* antialia, const uint8_t* pal,
                uint8_t* pusk);
