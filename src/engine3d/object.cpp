// Objects: slots, mesh building, scaling and normals.
#include <algorithm>
#include <cmath>

#include "engine3d/engine3d.h"
#include "driver/wrap.h"

using wrap::Add;
using wrap::Mul;
using wrap::Sub;

namespace {

// Scales (x, y, z) to length 16384 as measured on its 7-bit-shifted
// components. whole: the length is truncated to a whole number, otherwise
// it is rounded to single precision.
void Normalise(Vector& v, bool whole) {
  // The components are shifted right 7 bits before squaring, so each square stays below 2^48 and
  // the sum of three fits in 64 bits.
  const int64_t sx = v.x >> 7, sy = v.y >> 7, sz = v.z >> 7;
  const double root = std::sqrt(static_cast<double>(sx * sx + sy * sy + sz * sz));
  double J = whole ? std::floor(root) : static_cast<double>(static_cast<float>(root));
  // A zero or very short vector has a root below 1; clamping J to 1 avoids a division by zero and
  // leaves a zero vector at zero.
  if (J < 1) J = 1;
  // Both branches scale by 128 / J. Example (32768, 0, 0): the shifted x is 256, J is 256, jakama
  // is 2, and x becomes 16384.
  const double jakama = J / 128;
  if (jakama < 1) {
    const double kertoma = 128 / J;
    v.x = static_cast<int32_t>(v.x * kertoma);
    v.y = static_cast<int32_t>(v.y * kertoma);
    v.z = static_cast<int32_t>(v.z * kertoma);
  } else {
    v.x = static_cast<int32_t>(v.x / jakama);
    v.y = static_cast<int32_t>(v.y / jakama);
    v.z = static_cast<int32_t>(v.z / jakama);
  }
}

}  // namespace

Object::Object(int32_t _x, int32_t _y, int32_t _z)
    : center(std::make_unique<Vector>(Vector{_x, _y, _z})),
      apu(std::make_unique<Matrix>()),
      temp(std::make_unique<Matrix>()),
      final(std::make_unique<Matrix>()) {
  // Joint 0 gets a default-constructed Vector here, since AddJoint only fills joints 1 and up.
  joint[0] = std::make_unique<Vector>();
}

Object::~Object() = default;

Object* AddObject(int32_t x, int32_t y, int32_t z) { return new Object(x, y, z); }

// Takes the first empty slot, pairs it with a slot in vector[1] for the transformed point and
// keeps lastvector one past the highest slot used; returns the slot, or -1 when all are taken.
int Object::AddPoint(int32_t _x, int32_t _y, int32_t _z, short jointlev) {
  for (int i = 0; i < kMaxPoints; ++i) {
    if (vector[0][i]) continue;
    vector[0][i] = std::make_unique<Vector>(Vector{_x, _y, _z});
    vector[1][i] = std::make_unique<Vector>();
    jointlevel[i] = jointlev;
    lastvector = std::max(lastvector, i + 1);
    return i;
  }
  return -1;
}

void Object::AddPoly(int e1, int e2, int e3) {
  // A corner that is not an existing point would be read outside the
  // point slots when drawing: such a triangle is not added.
  for (int e : {e1, e2, e3})
    if (e < 0 || e >= kMaxPoints || !vector[0][e]) return;
  for (int i = 0; i < kMaxPolys; ++i) {
    if (polys[i]) continue;
    auto p = std::make_unique<Poly>();
    p->ends[0] = e1;
    p->ends[1] = e2;
    p->ends[2] = e3;
    const Vector& a = *vector[0][e1];
    const Vector& b = *vector[0][e2];
    const Vector& c = *vector[0][e3];
    const int32_t RelX1 = Sub(b.x, a.x), RelY1 = Sub(b.y, a.y), RelZ1 = Sub(b.z, a.z);
    const int32_t RelX2 = Sub(c.x, a.x), RelY2 = Sub(c.y, a.y), RelZ2 = Sub(c.z, a.z);
    Vector n;
    // Cross product of the two edges, one factor shifted 7 and the other 8, then 6 more. Example:
    // edges (16384, 0, 0) and (0, 16384, 0) give n.z = 128 * 64 >> 6 = 128, which Normalise turns
    // into 16384.
    n.x = Sub(Mul(RelY1 >> 7, RelZ2 >> 8), Mul(RelY2 >> 8, RelZ1 >> 7)) >> 6;
    n.y = Sub(Mul(RelZ1 >> 7, RelX2 >> 8), Mul(RelX1 >> 7, RelZ2 >> 8)) >> 6;
    n.z = Sub(Mul(RelX1 >> 7, RelY2 >> 8), Mul(RelY1 >> 7, RelX2 >> 8)) >> 6;
    Normalise(n, true);
    p->normal[0] = std::make_unique<Vector>(n);
    p->normal[1] = std::make_unique<Vector>();
    polys[i] = std::move(p);
    lastpoly = std::max(lastpoly, i + 1);
    return;
  }
}

void Object::AddJoint(int32_t _x, int32_t _y, int32_t _z, short jnum) {
  if (jnum < 1 || jnum >= kMaxJoints) return;
  bigjoint = std::max<int>(bigjoint, jnum);
  if (!joint[jnum]) joint[jnum] = std::make_unique<Vector>();
  // Resets this joint's three rotation angles, which CalcMatrix hands to RotationMatrix.
  x[jnum] = y[jnum] = z[jnum] = 0;
  *joint[jnum] = Vector{_x, _y, _z};
}

void Object::Scale(int32_t a) { Scale(a, a, a); }

void Object::Scale(int32_t a, int32_t b, int32_t c) {
  for (int i = 0; i < lastvector; ++i) {
    if (!vector[0][i]) continue;
    Vector& v = *vector[0][i];
    // Fixed point with 16384 as 1: (v >> 7) * (a >> 7) is about v * a / 16384, so a = 32768 turns
    // 16384 into 128 * 256 = 32768. Only the source points change; joints and polygon normals stay
    // as they were.
    v.x = Mul(v.x >> 7, a >> 7);
    v.y = Mul(v.y >> 7, b >> 7);
    v.z = Mul(v.z >> 7, c >> 7);
  }
}

void Object::CalculateNormals() {
  for (int i = 0; i < lastvector; ++i) {
    if (!vector[0][i]) continue;
    if (!normals[0][i]) {
      normals[0][i] = std::make_unique<Vector>();
      normals[1][i] = std::make_unique<Vector>();
    }
    Vector sum;
    int count = 0;
    for (int k = 0; k < lastpoly; ++k) {
      const Poly* p = polys[k].get();
      // A point's normal is the sum of the face normals of the triangles that use it.
      if (!p || (p->ends[0] != i && p->ends[1] != i && p->ends[2] != i)) continue;
      sum.x = Add(sum.x, p->normal[0]->x);
      sum.y = Add(sum.y, p->normal[0]->y);
      sum.z = Add(sum.z, p->normal[0]->z);
      ++count;
    }
    // A single face normal is already unit length from AddPoly and is kept as it is; a point on no
    // triangle keeps the default sum.
    if (count > 1) Normalise(sum, false);
    *normals[0][i] = sum;
  }
}
