// Drawing a morph mesh over a picture: its lines, and its points as crosses.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "driver/wrap.h"
#include "morph/morph.h"
#include "raster/raster.h"

namespace {

bool ValidSlot(int i) { return i >= 0 && i < kMorphSlots; }
bool ValidPlane(int plane) { return plane >= 0 && plane <= 2; }

// The mesh rectangle as the rasterizer's clip window. Line() narrows it to
// its destination, so a mesh larger than the screen cannot draw outside it.
void MeshWindow(const Morph& m) {
  SetClipBounds(0, wrap::Sub(m.maxx, 1), 0, wrap::Sub(m.maxy, 1));
}

// v + d held to the int range: a cross around a point moved to the very
// edge of that range stays where it is instead of wrapping across the
// picture.
int32_t Offset(int32_t v, int32_t d) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void Morph::DrawLine(uint8_t c, int plane, uint8_t* puskuri, int i) {
  if (i == -1) return;
  MeshWindow(*this);
  if (!ValidSlot(i) || !lines[i] || !ValidPlane(plane)) return;
  const int32_t e1 = lines[i]->p1, e2 = lines[i]->p2;
  // A line whose end has gone is not drawn (the edits remove such lines).
  if (!ValidSlot(e1) || !ValidSlot(e2) || !points[e1][plane] || !points[e2][plane]) return;
  const M_Point& a = *points[e1][plane];
  const M_Point& b = *points[e2][plane];
  Line(a.x, a.y, b.x, b.y, c, puskuri, nullptr, 0, 0);
}

void Morph::DrawLines(uint8_t c, int plane, uint8_t* puskuri) {
  for (int i = 0; i < kMorphSlots; i++) DrawLine(c, plane, puskuri, i);
}

void Morph::DrawDot(uint8_t c, int plane, uint8_t* puskuri, int dot) {
  if (!ValidSlot(dot) || !points[dot][0]) return;
  MeshWindow(*this);
  if (!ValidPlane(plane) || !points[dot][plane]) return;
  const int32_t px = points[dot][plane]->x, py = points[dot][plane]->y;
  Line(Offset(px, -3), Offset(py, -3), Offset(px, 3), Offset(py, 3), c, puskuri, nullptr, 0, 0);
  Line(Offset(px, -3), Offset(py, 3), Offset(px, 3), Offset(py, -3), c, puskuri, nullptr, 0, 0);
}

void Morph::DrawDots(uint8_t c, int plane, uint8_t* puskuri) {
  for (int i = 0; i < kMorphSlots; i++) DrawDot(c, plane, puskuri, i);
}
