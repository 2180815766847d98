// The sine table, the camera, rotation matrices and the point transforms.
#include <cmath>

#include "engine3d/engine3d.h"
#include "driver/wrap.h"

using wrap::Add;
using wrap::Mul;
using wrap::Sub;

// Sine times 16384 with 512 entries per turn, so the 2048 entries cover four turns; all zero until
// _3DInit runs.
int32_t f3dsin[2048];
int cx = 0, cy = 0, cz = 0;
int32_t camx = 0, camy = 0, camz = 0;

namespace {

// The starting camera: x and y flipped, 16384 standing for 1.
Matrix camera_matrix{{{-16384, 0, 0, 0}, {0, -16384, 0, 0}, {0, 0, 16384, 0}, {0, 0, 0, 16384}}};

// Sine and cosine of an angle. The table holds four turns; an angle outside
// them wraps around the table instead of reading past it.
int32_t S(int a) { return f3dsin[a & 2047]; }
// Cosine is the sine a quarter turn, 128 entries, further on.
int32_t C(int a) { return f3dsin[(a + 128) & 2047]; }

}  // namespace

Matrix* const camera = &camera_matrix;

void show::_3DInit() {
  for (int i = 0; i < 2048; ++i) f3dsin[i] = static_cast<int32_t>(16384.0 * std::sin(3.141592653 * i / 256.0));
  ResetCamera();
}

// A snapshot of the camera angles, position and matrix, which SetCamera puts back as it was.
CameraState CurrentCamera() { return {cx, cy, cz, camx, camy, camz, *camera}; }

void SetCamera(const CameraState& state) {
  cx = state.cx;
  cy = state.cy;
  cz = state.cz;
  camx = state.camx;
  camy = state.camy;
  camz = state.camz;
  *camera = state.matrix;
}

void ResetCamera() {
  camx = camy = camz = 0;
  cx = cy = cz = 0;
  MakeCamera();
}

namespace {

// (a + b + 1024) AND 1023; only the low bits matter, so 64-bit sums give
// what 32-bit wrapping ones would.
int Angle(int64_t a, int64_t b) { return static_cast<int>((a + b + 1024) & 1023); }

}  // namespace

// TurnCamera, TurnCameraAbs, PlaceCamera and MoveCamera only change the globals; the camera matrix
// follows them after MakeCamera.
void TurnCamera(int _x, int _y, int _z) {
  // Example cx = 1000, _x = 50: 2074 & 1023 = 26.
  cx = Angle(cx, _x);
  cy = Angle(cy, _y);
  cz = Angle(cz, _z);
}

void TurnCameraAbs(int _x, int _y, int _z) {
  cx = Angle(0, _x);
  cy = Angle(0, _y);
  cz = Angle(0, _z);
}

void PlaceCamera(int32_t _x, int32_t _y, int32_t _z) {
  camx = _x;
  camy = _y;
  camz = _z;
}

void MoveCamera(int32_t _x, int32_t _y, int32_t _z) {
  camx = Add(camx, _x);
  camy = Add(camy, _y);
  camz = Add(camz, _z);
}

void RotationMatrix(int a, int b, int c, Matrix& out) {
  auto& m = out.matrix;
  // Three-factor products are formed left to right, then shifted by 4.
  auto three = [](int32_t p, int32_t q, int32_t r) { return Mul(Mul(p >> 8, q >> 8), r >> 8) >> 4; };
  // (p >> 7)(q >> 7) is p q / 16384.
  auto two = [](int32_t p, int32_t q) { return Mul(p >> 7, q >> 7); };
  m[0][0] = two(C(b), C(c));
  m[0][1] = Sub(three(S(a), S(b), C(c)), two(C(a), S(c)));
  m[0][2] = Add(three(C(a), S(b), C(c)), two(S(a), S(c)));
  m[1][0] = two(C(b), S(c));
  m[1][1] = Add(three(S(a), S(b), S(c)), two(C(a), C(c)));
  m[1][2] = Sub(three(C(a), S(b), S(c)), two(S(a), C(c)));
  m[2][0] = Sub(0, S(b));
  m[2][1] = two(S(a), C(b));
  m[2][2] = two(C(a), C(b));
  // No translation; the corner stays 16384 so the matrix chains with translation matrices.
  m[0][3] = m[1][3] = m[2][3] = 0;
  m[3][0] = m[3][1] = m[3][2] = 0;
  m[3][3] = 16384;
}

void MatrixProduct(const Matrix& a, const Matrix& b, Matrix& out) {
  // The product is built in r and copied out, so out may be a or b.
  Matrix r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      int32_t sum = 0;
      for (int k = 0; k < 4; ++k) sum = Add(sum, Mul(a.matrix[row][k] >> 7, b.matrix[k][col] >> 7));
      r.matrix[row][col] = sum;
    }
  out = r;
}

Vector TransformPoint(const Matrix& m, const Vector& p) {
  // Each product (e >> 7)(p >> 7) is e p / 16384 at the precision of the shifted inputs; the
  // fourth column is added unscaled as the translation.
  const int32_t px = p.x >> 7, py = p.y >> 7, pz = p.z >> 7;
  auto row = [&](int r) {
    const auto& e = m.matrix[r];
    return Add(Add(Add(Mul(e[0] >> 7, px), Mul(e[1] >> 7, py)), Mul(e[2] >> 7, pz)), e[3]);
  };
  return Vector{row(0), row(1), row(2)};
}

void MakeCamera() {
  Matrix r;
  RotationMatrix(cx, cy, cz, r);
  // The camera position sits in the translation column; with the rotation on the right, points are
  // rotated first and then moved.
  const Matrix p{{{-16384, 0, 0, camx}, {0, -16384, 0, camy}, {0, 0, 16384, camz}, {0, 0, 0, 16384}}};
  MatrixProduct(p, r, *camera);
}

void Object::CalcMatrix(Matrix* cam) {
  if (!cam) cam = camera;
  // Joints go from the highest down: each pass leaves final as that joint's rotation and moves the
  // points at or above its level, so deeper points gather every rotation on the way to level 0.
  for (int jl = bigjoint; jl >= 0; --jl) {
    RotationMatrix(x[jl], y[jl], z[jl], *final);
    if (jl > 0) CalcPoints(jl);
  }
  // Normals get only joint 0's rotation, which has no translation part.
  if (NormalsNeeded) {
    for (int i = 0; i < lastpoly; ++i)
      if (polys[i]) *polys[i]->normal[1] = TransformPoint(*final, *polys[i]->normal[0]);
    for (int i = 0; i < lastvector; ++i)
      if (normals[0][i]) *normals[1][i] = TransformPoint(*final, *normals[0][i]);
  }
  *apu = Matrix{{{16384, 0, 0, center->x}, {0, 16384, 0, center->y}, {0, 0, 16384, center->z}, {0, 0, 0, 16384}}};
  MatrixProduct(*apu, *final, *temp);
  MatrixProduct(*cam, *temp, *final);
}

void Object::CalcPoints(int jl) {
  // SIZER is capped at 16384, the unscaled size; hsiz scales by SIZER / 16384.
  if (SIZER > 16384) SIZER = 16384;
  const int32_t hsiz = SIZER >> 7;
  const bool scaled = SIZER != 16384;
  auto scale = [&](Vector v) {
    if (scaled) v = Vector{Mul(v.x >> 7, hsiz), Mul(v.y >> 7, hsiz), Mul(v.z >> 7, hsiz)};
    return v;
  };
  // A joint that was never added turns about the origin.
  const Vector pivot = scale(jl >= 0 && jl < kMaxJoints && joint[jl] ? *joint[jl] : Vector{});
  const Matrix& m = *final;
  for (int i = 0; i < lastvector; ++i) {
    if (!vector[0][i] || jointlevel[i] < jl) continue;
    // Points on this level start from their scaled source; points on higher levels continue from
    // where earlier passes left them.
    const Vector p = jointlevel[i] == jl ? scale(*vector[0][i]) : *vector[1][i];
    // Subtracting and then adding the pivot turns the point about the joint instead of the origin.
    const Vector t = TransformPoint(m, Vector{Sub(p.x, pivot.x), Sub(p.y, pivot.y), Sub(p.z, pivot.z)});
    *vector[1][i] = Vector{Add(t.x, pivot.x), Add(t.y, pivot.y), Add(t.z, pivot.z)};
  }
}
