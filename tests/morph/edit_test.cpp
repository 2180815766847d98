// Editing a morph mesh: hit tests, splits, moves and deletes, and a long run
// of random edits that must always leave a mesh that saves and loads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "morph/morph.h"

namespace fs = std::filesystem;

namespace {

struct Counts {
  int points, lines, polys;
  bool operator==(const Counts&) const = default;
};

Counts Count(const Morph& m) {
  Counts c{0, 0, 0};
  for (int i = 0; i < kMorphSlots; i++) {
    c.points += m.points[i][0] != nullptr;
    c.lines += m.lines[i] != nullptr;
    c.polys += m.polys[i] != nullptr;
  }
  return c;
}

// Lines end at existing points and triangles are proper triangles of
// existing lines: nothing an edit leaves is dangling.
void ExpectConsistent(Morph& m, const char* after) {
  for (int i = 0; i < kMorphSlots; i++) {
    if (m.points[i][0]) {
      EXPECT_TRUE(m.points[i][1] && m.points[i][2]) << after;
    }
    if (m.lines[i]) {
      for (int end : {m.lines[i]->p1, m.lines[i]->p2}) {
        ASSERT_TRUE(end >= 0 && end < kMorphSlots && m.points[end][0]) << after << ": line " << i;
      }
    }
  }
  for (int k = 0; k < kMorphSlots; k++) {
    if (!m.polys[k]) continue;
    m.UpdatePoly(k);
    EXPECT_NE(m.polys[k], nullptr) << after << ": triangle " << k << " was not proper";
  }
}

// The whole state that a file carries, for comparing meshes.
std::vector<int> Snapshot(const Morph& m) {
  std::vector<int> s{m.maxx, m.maxy};
  for (int i = 0; i < kMorphSlots; i++) {
    if (m.points[i][0]) s.insert(s.end(), {i, m.points[i][0]->x, m.points[i][0]->y, m.points[i][1]->x, m.points[i][1]->y});
    if (m.lines[i]) s.insert(s.end(), {1000 + i, m.lines[i]->p1, m.lines[i]->p2});
    if (m.polys[i]) s.insert(s.end(), {2000 + i, m.polys[i]->l1, m.polys[i]->l2, m.polys[i]->l3});
  }
  return s;
}

std::set<int> Corners(const Morph& m, int k) { return {m.polys[k]->p[0], m.polys[k]->p[1], m.polys[k]->p[2]}; }

TEST(MeshEdit, HitTests) {
  Morph m(140, 200);  // corners 0..3 clockwise from the top left, centre 4 at (70, 100)
  EXPECT_EQ(Morph::visible(0, 0, 10, 0, 0, 10), 1);
  EXPECT_EQ(Morph::visible(0, 0, 0, 10, 10, 0), 0);
  EXPECT_EQ(Morph::visible(5, 5, 0, 0, 10, 10), 0);  // on the edge

  m.NewPoint(73, 100, 73, 100);  // 5, three pixels right of the centre
  struct PointCase {
    int x, y, plane, raja, want;
  };
  const PointCase points[] = {{70, 103, 0, 3, 4}, {70, 104, 0, 3, -1}, {72, 100, 0, 3, 4}, {76, 100, 1, 3, 5},
                              {139, 199, 1, 0, 2}, {-50, -50, 0, 10, -1}};
  for (const auto& c : points) EXPECT_EQ(m.PointAt(c.x, c.y, c.plane, c.raja), c.want) << c.x << "," << c.y;
  m.DeletePoint(5);

  struct PolyCase {
    int x, y, want;
  };
  const PolyCase polys[] = {
      {70, 20, 0}, {130, 100, 1}, {70, 190, 2}, {10, 100, 3},
      {70, 100, -1},  // the centre is a corner of all four
      {7, 10, -1},    // on the spoke from corner 0 to the centre
      {70, 0, -1},    // on the top edge
  };
  for (const auto& c : polys) EXPECT_EQ(m.FindPoly(c.x, c.y, 0), c.want) << c.x << "," << c.y;
  EXPECT_EQ(m.FindPoly(71, 21, 1), 0);
  EXPECT_EQ(m.FindPoly(70, 20, 2), -1);

  struct LineCase {
    int x, y;
    float raja;
    int want;
  };
  const LineCase lines[] = {{70, 0, 0.5f, 4}, {70, 1, 0.01f, -1}, {70, 1, 0.1f, 4}, {35, 50, 0.5f, 0},
                            {139, 100, 0.5f, 5}};
  for (const auto& c : lines) EXPECT_EQ(m.LineAt(c.x, c.y, 0, c.raja), c.want) << c.x << "," << c.y;
}

TEST(MeshEdit, SplitsAndDeletes) {
  {
    Morph m(140, 115);
    const auto before = Snapshot(m);
    EXPECT_EQ(m.AddPoint(70, 57, 0), -1);  // on the centre: in no triangle
    EXPECT_EQ(Snapshot(m), before);
    const int p = m.AddPoint(70, 20, 0);
    EXPECT_EQ(p, 5);
    EXPECT_EQ(Count(m), (Counts{6, 11, 6}));
    EXPECT_EQ(m.polys[0], nullptr);  // the split triangle's slot is left empty
    for (int k : {4, 5, 6}) EXPECT_TRUE(Corners(m, k).count(5)) << k;
    ExpectConsistent(m, "AddPoint");
  }
  {
    Morph m(140, 115);
    EXPECT_EQ(m.Cutline(0, 35, 28), 5);  // the spoke from corner 0 to the centre
    EXPECT_EQ(Count(m), (Counts{6, 11, 6}));
    EXPECT_EQ(m.lines[0], nullptr);
    ExpectConsistent(m, "Cutline of a spoke");
    EXPECT_EQ(m.Cutline(4, 70, 0), 6);  // the top edge, beside one triangle
    EXPECT_EQ(Count(m), (Counts{7, 13, 7}));
    ExpectConsistent(m, "Cutline of an edge");
    const int lone = m.NewLine(5, 6);
    EXPECT_EQ(m.Cutline(lone, 50, 10), 7);  // beside no triangle: split in two
    EXPECT_EQ(Count(m), (Counts{8, 15, 7}));
    EXPECT_EQ(m.Cutline(-1, 0, 0), -1);
  }
  {
    Morph m(140, 115);
    m.DeletePoint(4);
    EXPECT_EQ(Count(m), (Counts{4, 4, 0}));
    for (int l = 4; l < 8; l++) EXPECT_NE(m.lines[l], nullptr);
  }
  {
    Morph m(140, 115);
    m.DeleteLine(0);  // the triangles beside it go with it
    EXPECT_EQ(Count(m), (Counts{5, 7, 2}));
    ExpectConsistent(m, "DeleteLine");
    m.DeletePoly(1);
    m.DeletePoly(-1);
    EXPECT_EQ(Count(m), (Counts{5, 7, 1}));
    // Lines 1 (corner 1 to centre) and 4 (top edge) close with line 0's
    // replacement into a triangle again.
    const int l0 = m.NewLine(4, 0);
    EXPECT_EQ(m.DualLinePoly(1, 4), 0);
    EXPECT_EQ(Corners(m, 0), (std::set<int>{0, 1, 4}));
    EXPECT_EQ(m.DualLinePoly(l0, 6), -1);  // no common end
    EXPECT_EQ(m.DualLinePoly(-1, 4), -1);
    m.MovePoint(4, 500, -3, 1);  // no clamping, one plane only
    EXPECT_EQ(m.points[4][1]->x, 500);
    EXPECT_EQ(m.points[4][0]->x, 70);
  }
}

TEST(MeshEdit, FullTablesRefuseSplitsWhole) {
  Morph m(320, 200);
  // Split the top triangle until a split no longer fits.
  int made = 0;
  for (int i = 0; i < 200; i++) {
    const int x = 20 + (i * 37) % 280, y = 5 + (i * 11) % 90;
    const auto before = Snapshot(m);
    const Counts c = Count(m);
    if (m.AddPoint(x, y, 0) >= 0) {
      made++;
      continue;
    }
    if (c.lines > kMorphSlots - 3 || c.polys > kMorphSlots - 3 || c.points == kMorphSlots) {
      EXPECT_EQ(Snapshot(m), before) << "a refused split changed the mesh";
    }
  }
  EXPECT_GT(made, 20);
  const Counts c = Count(m);
  EXPECT_LE(c.lines, kMorphSlots);
  ExpectConsistent(m, "a full mesh");
  for (int l = 0; l < kMorphSlots; l++) {
    if (!m.lines[l]) continue;
    const auto before = Snapshot(m);
    if (m.Cutline(l, 1, 1) == -1) {
      EXPECT_EQ(Snapshot(m), before);
    }
  }
  ExpectConsistent(m, "cuts of a full mesh");
}

TEST(MeshEdit, RandomEditsAlwaysSaveAndLoadBack) {
  const fs::path dir = fs::path(SEITSEMAN_TEST_TMP) / "edits";
  fs::create_directories(dir);
  uint32_t seed = 12345;
  auto rnd = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % uint32_t(n));
  };
  for (int run = 0; run < 20; run++) {
    Morph m(140, 200);
    for (int step = 0; step < 150; step++) {
      const int plane = rnd(2);
      const int what = rnd(10);
      const char* name = "";
      if (what < 4) {
        name = "AddPoint";
        m.AddPoint(rnd(160) - 10, rnd(220) - 10, plane);
      } else if (what < 6) {
        name = "Cutline";
        m.Cutline(rnd(kMorphSlots), rnd(140), rnd(200));
      } else if (what == 6) {
        name = "MovePoint";
        m.MovePoint(rnd(kMorphSlots), rnd(140), rnd(200), plane);
      } else if (what == 7) {
        name = "DeletePoint";
        m.DeletePoint(rnd(kMorphSlots));
      } else if (what == 8) {
        name = rnd(2) ? "DeleteLine" : "DeletePoly";
        if (name[6] == 'L') m.DeleteLine(rnd(kMorphSlots)); else m.DeletePoly(rnd(kMorphSlots));
      } else {
        name = "DualLinePoly";
        m.DualLinePoly(rnd(kMorphSlots), rnd(kMorphSlots));
      }
      ExpectConsistent(m, name);
      if (HasFatalFailure()) return;
    }
    const fs::path file = dir / ("run" + std::to_string(run) + ".DAT");
    ASSERT_TRUE(m.Save(file));
    Morph back(140, 200);
    ASSERT_EQ(back.LoadPath(file), "") << "run " << run;
    EXPECT_EQ(Snapshot(back), Snapshot(m)) << "run " << run;
  }
}

}  // namespace
