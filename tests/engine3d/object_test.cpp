// Tests of objects: points, triangles, joints, scaling and normals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine3d/engine3d.h"

namespace {

// Checks all three components, labelling each failure with `what` so a failed case in a loop can
// be told apart.
void ExpectVector(const Vector& v, int32_t x, int32_t y, int32_t z, const char* what) {
  EXPECT_EQ(v.x, x) << what;
  EXPECT_EQ(v.y, y) << what;
  EXPECT_EQ(v.z, z) << what;
}

}  // namespace

// AddPoint returns the slot it filled, or -1 once kMaxPoints are in use, and lastvector counts the
// points held.
TEST(Object, SlotsFillFromTheLowest) {
  Object o(1, 2, 3);
  ExpectVector(*o.center, 1, 2, 3, "center");
  for (int i = 0; i < kMaxPoints; ++i) ASSERT_EQ(o.AddPoint(i * 1000, 0, i, 0), i);
  EXPECT_EQ(o.AddPoint(5, 5, 5, 0), -1);
  EXPECT_EQ(o.lastvector, kMaxPoints);
  // Corners are taken modulo 400, so every triangle names points that were added.
  for (int i = 0; i < kMaxPolys; ++i) o.AddPoly(i % 400, (i + 1) % 400, (i + 2) % 400);
  EXPECT_EQ(o.lastpoly, kMaxPolys);
  // A triangle past kMaxPolys is dropped, so the last slot still holds the one from the loop.
  o.AddPoly(3, 4, 5);
  EXPECT_EQ(o.polys[kMaxPolys - 1]->ends[0], (kMaxPolys - 1) % 400);

  Object small(0, 0, 0);
  for (int i = 0; i < 5; ++i) small.AddPoint(i, i, i, 0);
  // The five points take slots 0 to 4, so the sixth gets 5 and the count becomes 6.
  EXPECT_EQ(small.AddPoint(9, 9, 9, 0), 5);
  EXPECT_EQ(small.lastvector, 6);
}

// A corner index that names no added point, whether too high or negative, rejects the whole
// triangle: no slot is used and lastpoly stays 0.
TEST(Object, TrianglesOverMissingPointsAreNotAdded) {
  Object o(0, 0, 0);
  o.AddPoint(0, 0, 0, 0);
  o.AddPoint(65536, 0, 0, 0);
  o.AddPoly(0, 1, 2);    // point 2 does not exist
  o.AddPoly(0, 1, -1);
  o.AddPoly(0, 1, 400);
  EXPECT_EQ(o.lastpoly, 0);
  EXPECT_EQ(o.polys[0], nullptr);
}

// Face normals have length 16384; swapping the last two corners flips the sign, as the first two
// cases show.
TEST(Object, FaceNormals) {
  struct Case {
    Vector a, b, c, want;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {65536, 0, 0}, {0, 65536, 0}, {0, 0, 16384}},
      {{0, 0, 0}, {0, 65536, 0}, {65536, 0, 0}, {0, 0, -16384}},
      // A few percent short: the squares are taken of shifted components.
      {{0, 0, 0}, {100000, 20000, 0}, {0, 80000, 30000}, {1176, -5896, 15719}},
      // Differences of a thousand units vanish in the shifts.
      {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, 0}},
      {{5000, 5000, 5000}, {5000, 5000, 5000}, {90000, 0, 0}, {0, 0, 0}},
      // The same triangle moved: only differences count.
      {{-400000, 300000, 7}, {-334464, 300000, 7}, {-400000, 365536, 7}, {0, 0, 16384}},
  };
  for (const Case& c : cases) {
    Object o(0, 0, 0);
    o.AddPoint(c.a.x, c.a.y, c.a.z, 0);
    o.AddPoint(c.b.x, c.b.y, c.b.z, 0);
    o.AddPoint(c.c.x, c.c.y, c.c.z, 0);
    o.AddPoly(0, 1, 2);
    ASSERT_NE(o.polys[0], nullptr);
    ExpectVector(*o.polys[0]->normal[0], c.want.x, c.want.y, c.want.z, "face normal");
  }
}

// A vertex normal is the normalised sum of its faces' normals: 16384 / sqrt(3) is 9459 and 16384 /
// sqrt(2) is 11585.
TEST(Object, VertexNormals) {
  // Three faces of a cube corner at the origin, facing +z, +x and +y.
  Object o(0, 0, 0);
  o.AddPoint(0, 0, 0, 0);
  o.AddPoint(65536, 0, 0, 0);
  o.AddPoint(0, 65536, 0, 0);
  o.AddPoint(0, 0, 65536, 0);
  o.AddPoint(1, 2, 3, 0);  // in no triangle
  o.AddPoly(0, 1, 2);
  o.AddPoly(0, 2, 3);
  o.AddPoly(0, 3, 1);
  ExpectVector(*o.polys[1]->normal[0], 16384, 0, 0, "face 1");
  ExpectVector(*o.polys[2]->normal[0], 0, 16384, 0, "face 2");
  o.CalculateNormals();
  ExpectVector(*o.normals[0][0], 9459, 9459, 9459, "three faces");
  ExpectVector(*o.normals[0][1], 0, 11585, 11585, "two faces");
  ExpectVector(*o.normals[0][2], 11585, 0, 11585, "two faces");
  ExpectVector(*o.normals[0][4], 0, 0, 0, "no face");
  // A point in no triangle still gets a normal slot, holding zero.
  ASSERT_NE(o.normals[1][4], nullptr);

  // One face: its normal exactly, not normalised again.
  Object one(0, 0, 0);
  one.AddPoint(0, 0, 0, 0);
  one.AddPoint(100000, 20000, 0, 0);
  one.AddPoint(0, 80000, 30000, 0);
  one.AddPoly(0, 1, 2);
  one.CalculateNormals();
  for (int i = 0; i < 3; ++i) ExpectVector(*one.normals[0][i], 1176, -5896, 15719, "one face");
}

// The second Scale works on the already scaled point, not the original coordinates.
TEST(Object, ScaleAndJoints) {
  Object o(0, 0, 0);
  o.AddPoint(200, -200, 65536, 0);
  o.Scale(8192);
  ExpectVector(*o.vector[0][0], 64, -128, 32768, "halved after the shift");
  o.Scale(16384, 8192, 32768);
  ExpectVector(*o.vector[0][0], 0, -64, 65536, "per axis");

  // Joints 0 and 10 are not stored; joint 3 raises bigjoint and clears y[3], and a lower joint 2
  // leaves bigjoint at 3.
  o.AddJoint(1, 2, 3, 0);
  o.AddJoint(1, 2, 3, 10);
  EXPECT_EQ(o.bigjoint, 0);
  EXPECT_EQ(o.joint[1], nullptr);
  o.y[3] = 77;
  o.AddJoint(4, 5, 6, 3);
  EXPECT_EQ(o.bigjoint, 3);
  ExpectVector(*o.joint[3], 4, 5, 6, "joint 3");
  EXPECT_EQ(o.y[3], 0);
  o.AddJoint(7, 8, 9, 2);
  EXPECT_EQ(o.bigjoint, 3);
}
