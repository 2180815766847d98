// Editing a morph mesh: hit tests, splitting triangles and lines around a
// new point, moving and deleting. Every edit leaves a mesh whose lines end
// at existing points and whose triangles are made of existing lines.
#include <cmath>
#include <utility>

#include "morph/morph.h"

namespace {

bool ValidSlot(int i) { return i >= 0 && i < kMorphSlots; }

// Counts the empty entries, so that an edit can check it has room before changing anything.
template <typename Table>
int FreeSlots(const Table& table) {
  int n = 0;
  for (const auto& slot : table) n += slot == nullptr;
  return n;
}

}  // namespace

// Returns 1 only when (x1, y1) lies strictly on the positive side of the edge from (x2, y2) to
// (x3, y3); collinear points give 0. The cross product is worked in unsigned arithmetic, so it
// wraps rather than overflowing.
char Morph::visible(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  auto sub = [](int32_t u, int32_t v) { return static_cast<uint32_t>(u) - static_cast<uint32_t>(v); };
  const uint32_t turn = sub(y1, y2) * sub(x3, x1) - sub(x1, x2) * sub(y3, y1);
  return static_cast<int32_t>(turn) > 0 ? 1 : 0;
}

// A point is inside only when it is strictly on the positive side of all three cached edges in
// that plane, so a point on an edge matches no triangle. UpdatePoly runs first to refresh the
// cache and may delete a broken triangle, hence the second null check.
int Morph::FindPoly(int x, int y, int plane) {
  if (plane != 0 && plane != 1) return -1;
  for (int k = 0; k < kMorphSlots; k++) {
    if (!polys[k]) continue;
    UpdatePoly(k);
    if (!polys[k]) continue;
    const M_Poly& t = *polys[k];
    bool inside = true;
    for (int c = 0; c < 3 && inside; c++) {
      const int n = (c + 1) % 3;
      inside = visible(x, y, t.x[c][plane], t.y[c][plane], t.x[n][plane], t.y[n][plane]) == 1;
    }
    if (inside) return k;
  }
  return -1;
}

// Returns the lowest used slot within raja of (x, y), the boundary included; the squares are
// compared in 64 bits.
int Morph::PointAt(int x, int y, int plane, int raja) const {
  if (plane < 0 || plane > 2) return -1;
  const int64_t limit = int64_t{raja} * raja;
  for (int i = 0; i < kMorphSlots; i++) {
    if (!points[i][0] || !points[i][plane]) continue;
    const int64_t dx = int64_t{points[i][plane]->x} - x, dy = int64_t{points[i][plane]->y} - y;
    if (dx * dx + dy * dy <= limit) return i;
  }
  return -1;
}

int Morph::LineAt(int x, int y, int plane, float raja) const {
  if (plane < 0 || plane > 2) return -1;
  auto dist = [](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int64_t dx = ax - bx, dy = ay - by;
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
  };
  for (int k = 0; k < kMorphSlots; k++) {
    if (!lines[k]) continue;
    const int32_t e1 = lines[k]->p1, e2 = lines[k]->p2;
    if (!ValidSlot(e1) || !ValidSlot(e2) || !points[e1][0] || !points[e2][0]) continue;
    const M_Point& a = *points[e1][plane];
    const M_Point& b = *points[e2][plane];
    // Compares the sum of the distances to the two ends against the length plus raja. For the line
    // (0,0)-(10,0), the point (5, 1) gives about 10.2 and matches once raja is 0.2 or more.
    if (dist(x, y, a.x, a.y) + dist(x, y, b.x, b.y) <= dist(a.x, a.y, b.x, b.y) + raja) return k;
  }
  return -1;
}

// Splits the triangle holding (x, y) into three. A spoke runs from each corner to the new point,
// and each old side closes a triangle with the spokes at its two ends.
int Morph::AddPoint(int x, int y, int plane) {
  // Checked first, so that a full mesh is refused whole instead of losing
  // the triangle it splits.
  if (FreeSlots(lines) < 3 || FreeSlots(polys) < 3) return -1;
  const int np = NewPoint(x, y, x, y);
  if (np == -1) return -1;
  const int k = FindPoly(x, y, plane);
  // A point outside every triangle is taken back, and nothing else has changed.
  if (k == -1) {
    for (auto& rec : points[np]) rec.reset();
    return -1;
  }
  const M_Poly old = *polys[k];
  int spoke[3];
  for (int c = 0; c < 3; c++) spoke[c] = NewLine(old.p[c], np);
  auto spoke_at = [&](int32_t point) {
    for (int c = 0; c < 3; c++) {
      if (old.p[c] == point) return spoke[c];
    }
    return -1;
  };
  for (int32_t side : {old.l1, old.l2, old.l3}) {
    NewPoly(spoke_at(lines[side]->p1), spoke_at(lines[side]->p2), side);
  }
  // The old triangle goes last, so its slot stays taken while the three new triangles are placed.
  polys[k].reset();
  return np;
}

// Cuts a line at a new point. The line becomes two halves, and each of the at most two triangles
// using it becomes two, through a spoke from its opposite corner. A line between two triangles
// needs four free line slots and four free triangle slots.
int Morph::Cutline(int line, int x, int y) {
  if (!ValidSlot(line) || !lines[line]) return -1;
  struct Beside {
    int slot;
    int32_t a, b;  // the other two sides
    int32_t opposite;
  };
  Beside beside[2];
  int n = 0;
  for (int k = 0; k < kMorphSlots && n < 2; k++) {
    if (!polys[k]) continue;
    const M_Poly& t = *polys[k];
    int32_t a, b;
    if (t.l1 == line) {
      a = t.l2, b = t.l3;
    } else if (t.l2 == line) {
      a = t.l1, b = t.l3;
    } else if (t.l3 == line) {
      a = t.l1, b = t.l2;
    } else {
      continue;
    }
    if (!ValidSlot(a) || !ValidSlot(b) || !lines[a] || !lines[b]) continue;
    int32_t opposite = -1;
    const M_Line& la = *lines[a];
    const M_Line& lb = *lines[b];
    // The opposite corner is the end shared by the other two sides; it stays -1 when they share
    // none.
    if (la.p1 == lb.p1 || la.p1 == lb.p2) opposite = la.p1;
    if (la.p2 == lb.p1 || la.p2 == lb.p2) opposite = la.p2;
    beside[n++] = {k, a, b, opposite};
  }
  // Checked first: one point, two halves and a spoke per triangle, and two
  // triangles for each one split (the old ones are freed only at the end).
  if (FreeSlots(lines) < 2 + n || FreeSlots(polys) < 2 * n) return -1;
  const int np = NewPoint(x, y, x, y);
  if (np == -1) return -1;
  const M_Line cut = *lines[line];
  const int h1 = NewLine(cut.p1, np);
  const int h2 = NewLine(cut.p2, np);
  int spokes[2];
  for (int i = 0; i < n; i++) spokes[i] = NewLine(beside[i].opposite, np);
  for (int i = 0; i < n; i++) {
    // Each spoke and half meet at the new point, and DualLinePoly closes them with the old side
    // that joins their far ends.
    DualLinePoly(spokes[i], h1);
    DualLinePoly(spokes[i], h2);
  }
  for (int i = 0; i < n; i++) DeletePoly(beside[i].slot);
  DeleteLine(line);
  return np;
}

// Two lines sharing an end make a triangle with the line that joins their other ends, searched
// from the highest slot down. Returns -1 when they share no end or no such line exists.
int Morph::DualLinePoly(int l1, int l2) {
  if (!ValidSlot(l1) || !ValidSlot(l2) || !lines[l1] || !lines[l2]) return -1;
  const M_Line& a = *lines[l1];
  const M_Line& b = *lines[l2];
  int32_t p = -1, q = -1;
  bool found = false;
  if (a.p1 == b.p2) p = a.p2, q = b.p1, found = true;
  if (a.p1 == b.p1) p = a.p2, q = b.p2, found = true;
  if (a.p2 == b.p2) p = a.p1, q = b.p1, found = true;
  if (a.p2 == b.p1) p = a.p1, q = b.p2, found = true;
  if (!found) return -1;
  int l3 = -1;
  for (int k = kMorphSlots - 1; k >= 0 && l3 == -1; k--) {
    if (lines[k] && ((lines[k]->p1 == p && lines[k]->p2 == q) || (lines[k]->p1 == q && lines[k]->p2 == p))) l3 = k;
  }
  if (l3 == -1) return -1;
  return NewPoly(l1, l2, l3);
}

void Morph::MovePoint(int k, int x, int y, int plane) {
  // Only the record of one plane moves, with no clamping. Triangle caches keep the old place until
  // UpdatePoly runs for them.
  if (!ValidSlot(k) || !points[k][0] || plane < 0 || plane > 2 || !points[k][plane]) return;
  points[k][plane]->x = x;
  points[k][plane]->y = y;
}

void Morph::DeletePoint(int k) {
  if (!ValidSlot(k) || !points[k][0]) return;
  for (auto& rec : points[k]) rec.reset();
  // Lines naming the point go first, then the triangles that lost a side.
  for (int i = 0; i < kMorphSlots; i++) UpdateLine(i);
  for (int i = 0; i < kMorphSlots; i++) UpdatePoly(i);
}

void Morph::DeleteLine(int k) {
  if (!ValidSlot(k) || !lines[k]) return;
  lines[k].reset();
  // A triangle left with a missing side would be written out as one and
  // refused on loading: it goes at once.
  for (int i = 0; i < kMorphSlots; i++) UpdatePoly(i);
}

void Morph::DeletePoly(int k) {
  if (ValidSlot(k)) polys[k].reset();
}

// A triangle folds when its signed area is zero in either plane or changes sign between them. The
// corners (0,0), (10,0), (0,10) give area 100; with the last two swapped in plane 1 they give
// -100.
bool Folds(const Morph& m, int k) {
  if (!ValidSlot(k) || !m.polys[k]) return false;
  const M_Poly& t = *m.polys[k];
  int64_t area[2];
  for (int plane = 0; plane < 2; plane++) {
    const M_Point* c[3];
    for (int i = 0; i < 3; i++) {
      if (!ValidSlot(t.p[i]) || !m.points[t.p[i]][0]) return false;
      c[i] = m.points[t.p[i]][plane].get();
    }
    area[plane] = (int64_t{c[1]->x} - c[0]->x) * (int64_t{c[2]->y} - c[0]->y) -
                  (int64_t{c[2]->x} - c[0]->x) * (int64_t{c[1]->y} - c[0]->y);
  }
  return area[0] == 0 || area[1] == 0 || (area[0] > 0) != (area[1] > 0);
}
