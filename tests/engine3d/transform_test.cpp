// Tests of the sine table, the camera, the rotation matrices and the projection.
#include <gtest/gtest.h>

#include <vector>

#include "engine3d/engine3d.h"

namespace {

const Matrix kIdentity{{{16384, 0, 0, 0}, {0, 16384, 0, 0}, {0, 0, 16384, 0}, {0, 0, 0, 16384}}};

struct Rows {
  int32_t m[3][4];
};

void ExpectRows(const Matrix& got, const Rows& want, const char* what) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(got.matrix[r][c], want.m[r][c]) << what << " [" << r << "][" << c << "]";
  EXPECT_EQ(got.matrix[3][3], 16384) << what;
}

class Transform : public ::testing::Test {
 protected:
  void SetUp() override { show::_3DInit(); }
  void TearDown() override { show::_3DInit(); }
};

}  // namespace

TEST_F(Transform, SineTable) {
  const std::pair<int, int32_t> want[] = {{0, 0},         {1, 201},     {64, 11585}, {128, 16384},
                                          {256, 0},       {320, -11585}, {384, -16384}, {512, 0},
                                          {1023, -201},   {1151, 16382}};
  for (auto [i, v] : want) EXPECT_EQ(f3dsin[i], v) << i;
}

TEST_F(Transform, RotationMatrices) {
  struct Case {
    int a, b, c;
    Rows want;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, {{{16384, 0, 0, 0}, {0, 16384, 0, 0}, {0, 0, 16384, 0}}}},
      {128, 0, 0, {{{16384, 0, 0, 0}, {0, 0, -16384, 0}, {0, 16384, 0, 0}}}},
      {64, 0, 0, {{{16384, 0, 0, 0}, {0, 11520, -11520, 0}, {0, 11520, 11520, 0}}}},
      {0, 128, 0, {{{0, 0, 16384, 0}, {0, 16384, 0, 0}, {-16384, 0, 0, 0}}}},
      {0, 0, 128, {{{0, -16384, 0, 0}, {16384, 0, 0, 0}, {0, 0, 16384, 0}}}},
  };
  for (const Case& c : cases) {
    Matrix m;
    RotationMatrix(c.a, c.b, c.c, m);
    ExpectRows(m, c.want, "rotation");
  }
}

TEST_F(Transform, Camera) {
  ExpectRows(*camera, Rows{{{-16384, 0, 0, 0}, {0, -16384, 0, 0}, {0, 0, 16384, 0}}}, "at rest");
  PlaceCamera(1000, -1000, 128);
  MakeCamera();
  ExpectRows(*camera, Rows{{{-16384, 0, 0, 896}, {0, -16384, 0, -1024}, {0, 0, 16384, 128}}}, "moved");
  MoveCamera(1, 2, 3);
  EXPECT_EQ(camx, 1001);
  EXPECT_EQ(camz, 131);

  TurnCamera(-1, 5, 1023);
  EXPECT_EQ(cx, 1023);
  EXPECT_EQ(cy, 5);
  EXPECT_EQ(cz, 1023);
  TurnCameraAbs(-1024, -1, 1030);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 1023);
  EXPECT_EQ(cz, 6);
  TurnCamera(INT32_MAX, INT32_MIN, 0);  // the low bits of the wrapped sums
  EXPECT_EQ(cx, 1023);
  EXPECT_EQ(cy, 1023);
}

// Where one point lands decides the order of the transforms: the object's
// own rotation, then its position, then the camera's rotation, then the
// flip of x and y, then the camera's translation.
TEST_F(Transform, CompositionOrder) {
  struct Case {
    const char* what;
    Vector center;
    int oy;                      // object angle about y
    int camxa, camya;            // camera angles about x and y
    Vector camt;                 // camera translation
    Vector point;
    Vector want;
  };
  const std::vector<Case> cases = {
      {"object turns before it moves", {0, 0, -100000}, 128, 0, 0, {}, {12800, 0, 0}, {0, 0, -112896}},
      {"camera moves last", {0, 0, -100000}, 128, 0, 0, {0, 0, -1000}, {12800, 0, 0}, {0, 0, -113920}},
      {"camera turns the object's position", {12800, 0, 0}, 0, 0, 128, {}, {0, 0, 0}, {0, 0, -12800}},
      {"flip after the camera's turn", {0, 12800, 0}, 0, 128, 0, {}, {0, 0, 0}, {0, 0, 12800}},
      {"flip of x and y", {12800, -25600, 0}, 0, 0, 0, {}, {128, 0, 0}, {-12928, 25600, 0}},
  };
  for (const Case& c : cases) {
    TurnCameraAbs(c.camxa, c.camya, 0);
    PlaceCamera(c.camt.x, c.camt.y, c.camt.z);
    MakeCamera();
    Object o(c.center.x, c.center.y, c.center.z);
    o.AddPoint(c.point.x, c.point.y, c.point.z, 0);
    o.y[0] = c.oy;
    o.CalcMatrix(camera);
    o.CalcPoints(0);
    EXPECT_EQ(o.vector[1][0]->x, c.want.x) << c.what;
    EXPECT_EQ(o.vector[1][0]->y, c.want.y) << c.what;
    EXPECT_EQ(o.vector[1][0]->z, c.want.z) << c.what;
  }
}

TEST_F(Transform, JointsTurnInnermostFirst) {
  // Joint 2 turns a quarter about x, joint 1 a quarter about z. A level-2
  // point goes (0, 12800, 0) -> (0, 0, 12800) -> stays; the other order
  // would give (-12800, 0, 0). A level-0 point is not touched by the joints;
  // a level-1 point only by joint 1.
  Matrix cam = kIdentity;
  Object o(0, 0, 0);
  o.AddJoint(0, 0, 0, 1);
  o.AddJoint(0, 0, 0, 2);
  o.x[2] = 128;
  o.z[1] = 128;
  o.AddPoint(0, 12800, 0, 2);
  o.AddPoint(0, 12800, 0, 0);
  o.AddPoint(0, 12800, 0, 1);
  o.CalcMatrix(&cam);
  o.CalcPoints(0);
  const Vector want[] = {{0, 0, 12800}, {0, 12800, 0}, {-12800, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o.vector[1][i]->x, want[i].x) << i;
    EXPECT_EQ(o.vector[1][i]->y, want[i].y) << i;
    EXPECT_EQ(o.vector[1][i]->z, want[i].z) << i;
  }

  // A pivot away from the origin: a quarter about z around (12800, 0, 0)
  // takes (25600, 0, 0) to (12800, 12800, 0).
  Object p(0, 0, 0);
  p.AddJoint(12800, 0, 0, 1);
  p.z[1] = 128;
  p.AddPoint(25600, 0, 0, 1);
  p.CalcMatrix(&cam);
  p.CalcPoints(0);
  EXPECT_EQ(p.vector[1][0]->x, 12800);
  EXPECT_EQ(p.vector[1][0]->y, 12800);
  EXPECT_EQ(p.vector[1][0]->z, 0);
}

TEST_F(Transform, SizerScalesPointsAndPivots) {
  Matrix cam = kIdentity;
  Object o(1280, 0, 0);
  o.AddPoint(25600, -12800, 640, 0);
  o.SIZER = 20000;
  o.CalcMatrix(&cam);
  o.CalcPoints(0);
  EXPECT_EQ(o.SIZER, 16384);
  EXPECT_EQ(o.vector[1][0]->x, 25600 + 1280);
  o.SIZER = 8192;  // hsiz 64
  o.CalcMatrix(&cam);
  o.CalcPoints(0);
  EXPECT_EQ(o.vector[1][0]->x, 12800 + 1280);  // the position is not scaled
  EXPECT_EQ(o.vector[1][0]->y, -6400);
  EXPECT_EQ(o.vector[1][0]->z, 256);
  o.SIZER = 127;  // hsiz 0: the object shrinks to its position
  o.CalcMatrix(&cam);
  o.CalcPoints(0);
  EXPECT_EQ(o.vector[1][0]->x, 1280);
  EXPECT_EQ(o.vector[1][0]->y, 0);
  EXPECT_EQ(o.vector[1][0]->z, 0);
}

TEST_F(Transform, NormalsFollowTheObjectNotTheCamera) {
  Object o(0, 0, -50000);
  o.AddPoint(0, 0, 0, 0);
  o.AddPoint(65536, 0, 0, 0);
  o.AddPoint(0, 65536, 0, 0);
  o.AddPoly(0, 1, 2);
  o.y[0] = 128;
  TurnCameraAbs(128, 0, 0);
  MakeCamera();
  o.CalcMatrix(camera);
  EXPECT_EQ(o.polys[0]->normal[1]->z, 0) << "not rotated before the vertex normals exist";
  o.CalculateNormals();
  o.NormalsNeeded = 1;
  o.CalcMatrix(camera);
  // (0, 0, 16384) a quarter about y: (16384, 0, 0), whatever the camera.
  EXPECT_EQ(o.polys[0]->normal[1]->x, 16384);
  EXPECT_EQ(o.polys[0]->normal[1]->z, 0);
  EXPECT_EQ(o.normals[1][0]->x, 16384);
}
