// Editing a morph mesh: hit tests, splits, moves and deletes, a long run of
// random edits that must always leave a mesh that saves and loads back, and
// drawing the mesh as lines and crosses.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "morph/morph.h"
#include "raster/raster.h"

namespace fs = std::filesystem;

namespace {

// Counts of occupied slots, compared whole by the defaulted ==.
struct Counts {
  int points, lines, polys;
  bool operator==(const Counts&) const = default;
};

// A point counts by its plane 0 entry alone; lines and triangles count by their slot.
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
      // A point with plane 0 must also have planes 1 and 2; the drawing test uses plane 2 as the
      // last render's positions.
      EXPECT_TRUE(m.points[i][1] && m.points[i][2]) << after;
    }
    if (m.lines[i]) {
      for (int end : {m.lines[i]->p1, m.lines[i]->p2}) {
        // Ends are range-checked before indexing. ASSERT only returns from this helper, so the
        // random test checks HasFatalFailure after calling it.
        ASSERT_TRUE(end >= 0 && end < kMorphSlots && m.points[end][0]) << after << ": line " << i;
      }
    }
  }
  for (int k = 0; k < kMorphSlots; k++) {
    if (!m.polys[k]) continue;
    // UpdatePoly recomputes triangle k from its lines. This check expects it to leave the slot
    // null when the lines no longer form a proper triangle.
    m.UpdatePoly(k);
    EXPECT_NE(m.polys[k], nullptr) << after << ": triangle " << k << " was not proper";
  }
}

// The whole state that a file carries, for comparing meshes.
std::vector<int> Snapshot(const Morph& m) {
  // Plane 2 is not recorded. The tags 1000 + i and 2000 + i keep a line or triangle from matching
  // a point that has the same numbers.
  std::vector<int> s{m.maxx, m.maxy};
  for (int i = 0; i < kMorphSlots; i++) {
    if (m.points[i][0]) s.insert(s.end(), {i, m.points[i][0]->x, m.points[i][0]->y, m.points[i][1]->x, m.points[i][1]->y});
    if (m.lines[i]) s.insert(s.end(), {1000 + i, m.lines[i]->p1, m.lines[i]->p2});
    if (m.polys[i]) s.insert(s.end(), {2000 + i, m.polys[i]->l1, m.polys[i]->l2, m.polys[i]->l3});
  }
  return s;
}

// The triangle's three corner point indexes, as a set so that their order does not matter.
std::set<int> Corners(const Morph& m, int k) { return {m.polys[k]->p[0], m.polys[k]->p[1], m.polys[k]->p[2]}; }

TEST(MeshEdit, HitTests) {
  Morph m(140, 200);  // corners 0..3 clockwise from the top left, centre 4 at (70, 100)
  // visible gives 1 only for a positive turn: (0,0), (10,0), (0,10) gives 10 * 10 - 0 * 0 = 100.
  // The reversed order gives -100 and the collinear case gives 0, and both of those return 0.
  EXPECT_EQ(Morph::visible(0, 0, 10, 0, 0, 10), 1);
  EXPECT_EQ(Morph::visible(0, 0, 0, 10, 10, 0), 0);
  EXPECT_EQ(Morph::visible(5, 5, 0, 0, 10, 10), 0);  // on the edge

  m.NewPoint(73, 100, 73, 100);  // 5, three pixels right of the centre
  struct PointCase {
    int x, y, plane, raja, want;
  };
  // PointAt reaches raja pixels: (70, 103) is 3 from the centre and hits, while (70, 104) is 4
  // away and misses. At (72, 100) both the centre (2 away) and point 5 (1 away) are in reach, and
  // the expected answer is 4, the lower slot. Raja 0 at the exact corner (139, 199) still hits.
  const PointCase points[] = {{70, 103, 0, 3, 4}, {70, 104, 0, 3, -1}, {72, 100, 0, 3, 4}, {76, 100, 1, 3, 5},
                              {139, 199, 1, 0, 2}, {-50, -50, 0, 10, -1}};
  for (const auto& c : points) EXPECT_EQ(m.PointAt(c.x, c.y, c.plane, c.raja), c.want) << c.x << "," << c.y;
  m.DeletePoint(5);

  struct PolyCase {
    int x, y, want;
  };
  // Triangles 0 to 3 lie at the top, right, bottom and left; points on an edge or a corner belong
  // to none.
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
    // With height 115 the centre sits at (70, 57).
    EXPECT_EQ(m.AddPoint(70, 57, 0), -1);  // on the centre: in no triangle
    EXPECT_EQ(Snapshot(m), before);
    const int p = m.AddPoint(70, 20, 0);
    EXPECT_EQ(p, 5);
    // The mesh starts with 5 points, 8 lines and 4 triangles. A split adds one point and three
    // lines to the split triangle's corners, and replaces one triangle with three.
    EXPECT_EQ(Count(m), (Counts{6, 11, 6}));
    EXPECT_EQ(m.polys[0], nullptr);  // the split triangle's slot is left empty
    for (int k : {4, 5, 6}) EXPECT_TRUE(Corners(m, k).count(5)) << k;
    ExpectConsistent(m, "AddPoint");
  }
  {
    Morph m(140, 115);
    // Cutting a line between two triangles adds one point, replaces the line with two halves, adds
    // a line into each triangle and turns the two triangles into four: 6, 11, 6.
    EXPECT_EQ(m.Cutline(0, 35, 28), 5);  // the spoke from corner 0 to the centre
    EXPECT_EQ(Count(m), (Counts{6, 11, 6}));
    EXPECT_EQ(m.lines[0], nullptr);
    ExpectConsistent(m, "Cutline of a spoke");
    // An edge borders only one triangle, so the cut adds one point, two halves minus the old line,
    // one line inward, and one extra triangle: 7, 13, 7.
    EXPECT_EQ(m.Cutline(4, 70, 0), 6);  // the top edge, beside one triangle
    EXPECT_EQ(Count(m), (Counts{7, 13, 7}));
    ExpectConsistent(m, "Cutline of an edge");
    const int lone = m.NewLine(5, 6);
    // NewLine raised the line count to 14. With no triangle beside the new line, the cut only
    // replaces it with two halves, giving 15.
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
    // Spoke 0 borders the top and left triangles, so 7 lines and 2 triangles remain.
    EXPECT_EQ(Count(m), (Counts{5, 7, 2}));
    ExpectConsistent(m, "DeleteLine");
    // DeletePoly removes triangle 1 but keeps its lines; -1 changes nothing.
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
    // x and y cycle through 20..299 and 5..94, so splits pile up until the tables fill.
    const int x = 20 + (i * 37) % 280, y = 5 + (i * 11) % 90;
    const auto before = Snapshot(m);
    const Counts c = Count(m);
    if (m.AddPoint(x, y, 0) >= 0) {
      made++;
      continue;
    }
    // A split can also be refused for a click on an edge or outside every triangle. The check
    // applies only when lines or triangles lack three free slots or every point slot is taken;
    // then the refusal must leave the mesh untouched.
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
    // Every line is cut at (1, 1); any refused cut must leave the mesh exactly as it was.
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
    // A fixed seed makes every run repeat the same edits, and the choice uses the bits from 8
    // upward.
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
        // Coordinates reach 10 pixels past each side of the 140 x 200 picture, and the slot
        // numbers below include empty slots.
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
        // Character 6 is the letter after "Delete": L or P.
        if (name[6] == 'L') m.DeleteLine(rnd(kMorphSlots)); else m.DeletePoly(rnd(kMorphSlots));
      } else {
        name = "DualLinePoly";
        m.DualLinePoly(rnd(kMorphSlots), rnd(kMorphSlots));
      }
      ExpectConsistent(m, name);
      // Stop here as well rather than keep editing a mesh that already failed a fatal check.
      if (HasFatalFailure()) return;
    }
    const fs::path file = dir / ("run" + std::to_string(run) + ".DAT");
    ASSERT_TRUE(m.Save(file));
    Morph back(140, 200);
    ASSERT_EQ(back.LoadPath(file), "") << "run " << run;
    // Loading must give back every point, line and triangle in the same slot.
    EXPECT_EQ(Snapshot(back), Snapshot(m)) << "run " << run;
  }
}

// ---- Drawing ----------------------------------------------------------------

using Px = std::pair<int, int>;  // column, row

// A 320 x 200 screen between two guard bands that nothing may touch.
class GuardedScreen {
 public:
  // The guards are 640 bytes each, two 320-pixel rows, before and after the 64000-byte screen.
  // They are filled with 0xA5 so that any stray write shows.
  static constexpr int kGuard = 640;
  static constexpr uint8_t kCanary = 0xA5;
  // The screen starts at 0, which Drawn reads as untouched, so a pixel drawn in colour 0 would not
  // be seen.
  GuardedScreen() : bytes_(kGuard + 64000 + kGuard, kCanary) { std::fill_n(screen(), 64000, 0); }
  uint8_t* screen() { return bytes_.data() + kGuard; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; i++) {
      if (bytes_[i] != kCanary || bytes_[kGuard + 64000 + i] != kCanary) return false;
    }
    return true;
  }
  // Every pixel written, each of which must be colour c.
  std::set<Px> Drawn(uint8_t c) {
    std::set<Px> out;
    for (int p = 0; p < 64000; p++) {
      if (screen()[p] == 0) continue;
      // A written pixel in any other colour fails here but still counts as drawn.
      EXPECT_EQ(screen()[p], c) << "pixel " << p % 320 << "," << p / 320;
      out.insert({p % 320, p / 320});
    }
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// n pixels from (x, y) in steps of (dx, dy).
std::set<Px> Steps(int x, int y, int dx, int dy, int n) {
  std::set<Px> out;
  for (int k = 0; k < n; k++) out.insert({x + k * dx, y + k * dy});
  return out;
}

std::set<Px> Join(std::initializer_list<std::set<Px>> parts) {
  std::set<Px> out;
  for (const auto& part : parts) out.insert(part.begin(), part.end());
  return out;
}

// The marker of a point at (px, py) within w x h: both diagonals of its
// 7 x 7 square as the line stepper draws them, each one column to the side.
std::set<Px> Cross(int px, int py, int w = 320, int h = 200) {
  std::set<Px> out;
  // At (10, 10) the diagonals run from (8, 7) to (14, 13) and from (12, 7) to (6, 13), matching
  // the cross case below. Pixels outside w x h are dropped.
  for (const Px& p : Join({Steps(px - 2, py - 3, 1, 1, 7), Steps(px + 2, py - 3, -1, 1, 7)})) {
    if (p.first >= 0 && p.first < w && p.second >= 0 && p.second < h) out.insert(p);
  }
  return out;
}

TEST(MeshEdit, DrawsLinesAndCrossesInsideTheMeshAndTheScreen) {
  struct Pt {
    int x0, y0, x1, y1;  // position in planes 0 and 1, set without clamping
  };
  struct DrawCase {
    const char* what;
    int maxx, maxy;
    std::vector<Pt> points;
    std::vector<Px> lines;
    std::function<void(Morph&, uint8_t*)> draw;
    std::set<Px> want;
    bool sets_window;
  };
  constexpr uint8_t c = 0xB7;
  const std::vector<Pt> two = {{2, 3, 20, 10}, {12, 4, 20, 15}, {30, 5, 0, 0}, {30, 8, 0, 0}};
  // In plane 0 the line from (2, 3) to (12, 4) stays on row 3 for x 2 to 10 and takes row 4 for 11
  // and 12. In plane 1 it runs straight down from (20, 10) for 6 pixels. Plane 2 was never moved
  // from NewPoint's (0, 0), so there the line is a single pixel.
  const DrawCase cases[] = {
      {"a line in plane 0", 40, 30, two, {{0, 1}}, [](Morph& m, uint8_t* s) { m.DrawLine(c, 0, s, 0); },
       Join({Steps(2, 3, 1, 0, 9), Steps(11, 4, 1, 0, 2)}), true},
      {"the same line in plane 1", 40, 30, two, {{0, 1}}, [](Morph& m, uint8_t* s) { m.DrawLine(c, 1, s, 0); },
       Steps(20, 10, 0, 1, 6), true},
      {"the same line at the last render's positions", 40, 30, two, {{0, 1}},
       [](Morph& m, uint8_t* s) { m.DrawLine(c, 2, s, 0); }, {{0, 0}}, true},
      {"every line", 40, 30, two, {{0, 1}, {2, 3}}, [](Morph& m, uint8_t* s) { m.DrawLines(c, 0, s); },
       Join({Steps(2, 3, 1, 0, 9), Steps(11, 4, 1, 0, 2), Steps(30, 5, 0, 1, 4)}), true},
      {"an empty slot or another plane draws nothing but sets the window", 40, 30, two, {{0, 1}},
       [](Morph& m, uint8_t* s) {
         // Slot 7 holds no line, and planes 3 and -1 are not drawn. Each call still sets the clip
         // window to the mesh, which this case checks.
         m.DrawLine(c, 0, s, 7);
         m.DrawLine(c, 3, s, 0);
         m.DrawDot(c, -1, s, 0);
       },
       {}, true},
      {"-1 and an empty point slot do nothing at all", 40, 30, two, {{0, 1}},
       [](Morph& m, uint8_t* s) {
         // A line of -1 and empty point slots return before touching the clip window, so it stays
         // 5, 6, 7, 8.
         m.DrawLine(c, 0, s, -1);
         m.DrawDot(c, 0, s, -1);
         m.DrawDot(c, 0, s, 9);
       },
       {}, false},
      {"a cross", 40, 30, {{10, 10, 0, 0}}, {}, [](Morph& m, uint8_t* s) { m.DrawDot(c, 0, s, 0); },
       {{8, 7}, {9, 8}, {10, 9}, {11, 10}, {12, 11}, {13, 12}, {14, 13},
        {12, 7}, {11, 8}, {9, 10}, {8, 11}, {7, 12}, {6, 13}},
       true},
      {"crosses at the corners of the screen", 320, 200,
       {{0, 0, 0, 0}, {319, 0, 0, 0}, {319, 199, 0, 0}, {0, 199, 0, 0}, {160, 100, 0, 0}}, {},
       [](Morph& m, uint8_t* s) { m.DrawDots(c, 0, s); },
       Join({Cross(0, 0), Cross(319, 0), Cross(319, 199), Cross(0, 199), Cross(160, 100)}), true},
      {"a mesh smaller than the screen clips to its own rectangle", 40, 30,
       {{0, 5, 0, 0}, {100, 5, 0, 0}, {38, 28, 0, 0}}, {{0, 1}},
       [](Morph& m, uint8_t* s) {
         // The line towards (100, 5) is clipped at the mesh's right side, giving 40 pixels from
         // (0, 5).
         m.DrawLines(c, 0, s);
         // The cross at (38, 28) loses its pixels past column 39 and row 29.
         m.DrawDot(c, 0, s, 2);
       },
       Join({Steps(0, 5, 1, 0, 40), Cross(38, 28, 40, 30)}), true},
      {"a mesh larger than the screen clips to the screen", 400, 300,
       {{322, 50, 0, 0}, {-50, 100, 0, 0}, {400, 100, 0, 0}, {10, 190, 0, 0}, {10, 260, 0, 0}}, {{1, 2}, {3, 4}},
       [](Morph& m, uint8_t* s) {
         // The line from (-50, 100) to (400, 100) clips to row 100 for x 0 to 319. The line from
         // (10, 190) to (10, 260) keeps only rows 190 to 199.
         m.DrawLines(c, 0, s);
         // (322, 50) is off the screen, but its second diagonal, starting at (324, 47), reaches
         // (319, 52) and (318, 53).
         m.DrawDots(c, 0, s);
       },
       Join({Steps(0, 100, 1, 0, 320), Steps(10, 190, 0, 1, 10), Cross(10, 190), {{319, 52}, {318, 53}}}), true},
      {"points at the ends of the int range", 320, 200,
       {{INT_MIN, INT_MIN, 0, 0}, {INT_MAX, INT_MAX, 0, 0}, {INT_MAX, INT_MIN, 0, 0}}, {{0, 1}},
       [](Morph& m, uint8_t* s) {
         // The line from INT_MIN to INT_MAX must clip to the diagonal from (1, 0) to (200, 199).
         m.DrawLines(c, 0, s);
         // None of the three crosses lands on the screen.
         m.DrawDots(c, 0, s);
       },
       Steps(1, 0, 1, 1, 200), true},
  };
  for (const DrawCase& t : cases) {
    SCOPED_TRACE(t.what);
    // A small window is set before each case to show whether drawing replaced it. Cases that set
    // it expect the mesh's rectangle 0, 0, maxx - 1, maxy - 1, even when that is larger than the
    // screen, as with 400 x 300.
    SetClipWindow({.left = 5, .right = 7, .up = 6, .down = 8});
    Morph m(t.maxx, t.maxy);
    // Clear empties the default mesh so the points below take slots 0, 1, 2 in order, which the
    // lines and draw calls name by number.
    m.Clear();
    for (const Pt& p : t.points) {
      // Each point is created at (0, 0) and then moved, because MovePoint does not clamp and the
      // cases need points beyond the mesh and the screen.
      const int k = m.NewPoint(0, 0, 0, 0);
      m.MovePoint(k, p.x0, p.y0, 0);
      m.MovePoint(k, p.x1, p.y1, 1);
    }
    for (const Px& l : t.lines) ASSERT_NE(m.NewLine(l.first, l.second), -1);
    GuardedScreen screen;
    t.draw(m, screen.screen());
    // No write may land outside the 320 x 200 screen, even for a mesh larger than it.
    EXPECT_TRUE(screen.GuardsIntact());
    EXPECT_EQ(screen.Drawn(c), t.want);
    const std::vector<int> window{LEFTX, UPY, RIGHTX, DOWNY};
    const std::vector<int> want_window =
        t.sets_window ? std::vector<int>{0, 0, t.maxx - 1, t.maxy - 1} : std::vector<int>{5, 6, 7, 8};
    EXPECT_EQ(window, want_window);
  }
  // Leave the clip window covering the whole screen for whatever runs next.
  ClipWindowWholeScreen();
}

}  // namespace
