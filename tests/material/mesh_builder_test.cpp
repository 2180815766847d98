// The mesh builder: a triangulation that covers the picture rectangle, keeps
// within the slots of a morph file, never folds on the way to the second
// picture, and reads back through the morph module unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "driver/driver.h"
#include "mesh_builder.h"
#include "morph/morph.h"

namespace {

using material::BuildMesh;
using material::Mesh;
using material::MeshFeature;
using material::MeshRequest;

MeshRequest Request(int w, int h, std::vector<MeshFeature> features) {
  MeshRequest r;
  r.maxx = w;
  r.maxy = h;
  r.features = std::move(features);
  return r;
}

// A grid of features that all drift and shear a little: more than a morph
// file can hold, so the builder has to leave some out.
std::vector<MeshFeature> Crowd(int w, int h) {
  std::vector<MeshFeature> f;
  for (int y = 1; y < 9; ++y)
    for (int x = 1; x < 9; ++x) {
      const double px = w * x / 9.0 + (y % 2) * 3, py = h * y / 9.0;
      f.push_back({px, py, px + 0.05 * py, py + 0.03 * px});
    }
  return f;
}

// Checks every property the renderer relies on.
void ExpectSound(const Mesh& m, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_LE(m.points.size(), 100u);
  EXPECT_LE(m.lines.size(), 100u);
  EXPECT_LE(m.polys.size(), 100u);
  long long area = 0;
  for (int t = 0; t < int(m.polys.size()); ++t) {
    const long long a0 = material::MeshTriangleArea2(m, t, 0), a1 = material::MeshTriangleArea2(m, t, 1);
    EXPECT_GT(a0, 0) << "triangle " << t << " is flat in the first picture";
    EXPECT_GT(a1, 0) << "triangle " << t << " folds over in the second picture";
    area += a0;
  }
  // Triangles that neither overlap nor leave holes add up to the rectangle.
  EXPECT_EQ(area, 2LL * (m.maxx - 1) * (m.maxy - 1));
  const int r = m.maxx - 1, b = m.maxy - 1;
  for (const auto& p : m.points) {
    EXPECT_TRUE(p[0] >= 0 && p[0] <= r && p[1] >= 0 && p[1] <= b && p[2] >= 0 && p[2] <= r && p[3] >= 0 && p[3] <= b);
    // A point on a side of the rectangle stays on that side.
    if (p[0] == 0 || p[0] == r) {
      EXPECT_EQ(p[2], p[0]);
    }
    if (p[1] == 0 || p[1] == b) {
      EXPECT_EQ(p[3], p[1]);
    }
  }
  // Every line is used by a triangle, every triangle's lines close a loop.
  for (size_t t = 0; t < m.polys.size(); ++t) {
    std::vector<int> ends;
    for (int l : m.polys[t]) {
      ends.push_back(m.lines[size_t(l)][0]);
      ends.push_back(m.lines[size_t(l)][1]);
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[2], ends[3]);
    EXPECT_EQ(ends[4], ends[5]);
  }
}

TEST(MeshBuilder, CoversTheRectangleWithinTheSlots) {
  struct Case {
    std::string name;
    MeshRequest request;
  };
  std::vector<Case> cases = {
      {"bare rectangle", Request(320, 200, {})},
      {"smallest rectangle", Request(2, 2, {})},
      {"moving features", Request(140, 200, {{40, 60, 44, 58}, {100, 60, 96, 62}, {70, 120, 70, 130}})},
      {"border features slide along their side", Request(100, 100, {{0, 30, 20, 50}, {60, 99, 70, 50}})},
      {"crowd beyond the slots", Request(320, 200, Crowd(320, 200))},
      {"features on top of each other", Request(100, 100, {{50, 50, 50, 50}, {51, 50, 52, 51}, {50, 50, 60, 60}})},
  };
  for (auto& c : cases) {
    c.request.border_x = 2;
    c.request.border_y = 1;
    ExpectSound(BuildMesh(c.request), c.name);
  }
  const Mesh crowd = BuildMesh(Request(320, 200, Crowd(320, 200)));
  EXPECT_GT(crowd.dropped, 0);
  EXPECT_GT(crowd.points.size(), 25u) << "the crowd should still fill most of the slots";
}

TEST(MeshBuilder, LeavesOutFeaturesThatWouldFold) {
  // Two features that swap places fold whatever joins them; the less
  // important (later) one goes, the first keeps its motion.
  const Mesh m = BuildMesh(Request(200, 200, {{80, 100, 120, 100}, {120, 100, 80, 100}}));
  ExpectSound(m, "swap");
  EXPECT_EQ(m.dropped, 1);
  bool kept = false;
  for (const auto& p : m.points) kept |= p == std::array<int, 4>{80, 100, 120, 100};
  EXPECT_TRUE(kept);
}

TEST(MeshBuilder, ReadsBackThroughTheMorphModule) {
  const std::filesystem::path dir = std::filesystem::path(SEITSEMAN_TEST_TMP) / "mesh_builder";
  std::filesystem::create_directories(dir);
  const Mesh m = BuildMesh(Request(140, 200, {{40, 60, 44, 58}, {100, 60, 96, 62}, {70, 120, 70, 130}}));
  material::WriteMesh(dir, "built.DAT", m);
  SetDataDir(dir);
  Morph loaded(1, 1);
  ASSERT_EQ(loaded.Load("built.DAT"), "");
  EXPECT_EQ(loaded.maxx, 140);
  EXPECT_EQ(loaded.maxy, 200);
  for (size_t i = 0; i < m.points.size(); ++i) {
    ASSERT_TRUE(loaded.points[i][0]);
    EXPECT_EQ(loaded.points[i][0]->x, m.points[i][0]);
    EXPECT_EQ(loaded.points[i][0]->y, m.points[i][1]);
    EXPECT_EQ(loaded.points[i][1]->x, m.points[i][2]);
    EXPECT_EQ(loaded.points[i][1]->y, m.points[i][3]);
  }
  // Every triangle survives the loader's checks.
  size_t polys = 0;
  for (const auto& p : loaded.polys) polys += p ? 1 : 0;
  EXPECT_EQ(polys, m.polys.size());
}

}  // namespace
