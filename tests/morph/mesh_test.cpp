// The morph mesh: building, consistency, the default mesh, the file format
// and the refusal of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "morph/morph.h"

namespace fs = std::filesystem;

namespace {

class MeshTest : public ::testing::Test {
 protected:
  // Each test gets its own fresh folder as the data folder, so bare names such as "one.DAT" given
  // to the loader resolve to the files that Write puts in dir_.
  void SetUp() override {
    dir_ = FreshTestDir("mesh");
    SetDataDir(dir_);
  }
  // Resets the data folder to "." so that a later test never reads files from this test's folder.
  void TearDown() override { SetDataDir("."); }
  // The loader's notices, kept in order.
  MorphNotice Notices() {
    // Each notice is appended to notices_ for the whole test. Tests that load more than once
    // compare only the part added after a saved size (see the cases loop and the mutation rounds).
    return [this](std::string_view text) { notices_ += text; };
  }
  const std::string& Console() const { return notices_; }
  // Binary mode keeps the bytes unchanged, and any earlier file of that name is replaced. The
  // temporary stream closes at the end of the statement, so the file is complete before the next
  // load.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  std::string notices_;
  fs::path dir_;
};

// Counts occupied slots: what 0 counts points (plane 0 only), 1 counts lines, and any other value
// counts triangles.
int Used(const Morph& m, int what) {
  int n = 0;
  for (int i = 0; i < kMorphSlots; i++) {
    n += what == 0 ? m.points[i][0] != nullptr : what == 1 ? m.lines[i] != nullptr : m.polys[i] != nullptr;
  }
  return n;
}

// A set, so the check ignores the corner order, which winding correction may swap.
std::set<int> Corners(const Morph& m, int k) { return {m.polys[k]->p[0], m.polys[k]->p[1], m.polys[k]->p[2]}; }

// The default mesh is the four picture corners plus a centre point 4, the same in both planes,
// joined by 8 lines into 4 triangles that fan round the centre.
void ExpectDefaultMesh(const Morph& m, int w, int h) {
  EXPECT_EQ(m.maxx, w);
  EXPECT_EQ(m.maxy, h);
  ASSERT_EQ(Used(m, 0), 5);
  ASSERT_EQ(Used(m, 1), 8);
  ASSERT_EQ(Used(m, 2), 4);
  // Integer halves: for 140 x 115 the centre is (70, 57) and the far corner is (139, 114).
  const int expect[5][2] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {w / 2, h / 2}};
  for (int i = 0; i < 5; i++) {
    for (int plane = 0; plane < 2; plane++) {
      EXPECT_EQ(m.points[i][plane]->x, expect[i][0]) << i;
      EXPECT_EQ(m.points[i][plane]->y, expect[i][1]) << i;
    }
  }
  EXPECT_EQ(Corners(m, 0), (std::set<int>{0, 1, 4}));
  EXPECT_EQ(Corners(m, 1), (std::set<int>{1, 2, 4}));
  EXPECT_EQ(Corners(m, 2), (std::set<int>{2, 3, 4}));
  EXPECT_EQ(Corners(m, 3), (std::set<int>{3, 0, 4}));
}

// Little-endian int32 writer for hand-made mesh files.
struct MeshFile {
  std::vector<uint8_t> bytes;
  // Appends v low byte first. The cast to uint32_t makes negative values give two's-complement
  // bytes, e.g. -1 becomes FF FF FF FF.
  MeshFile& I(int32_t v) {
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
    return *this;
  }
  // A 20-byte header: width, height, then the counts of points, lines and triangles.
  MeshFile& Header(int w, int h, int dots, int lins, int pols) { return I(w).I(h).I(dots).I(lins).I(pols); }
  // A 20-byte point record: slot, then x and y in plane 0, then x and y in plane 1.
  MeshFile& Point(int slot, int x, int y, int x2, int y2) { return I(slot).I(x).I(y).I(x2).I(y2); }
  // A 12-byte line record: slot and the two point slots.
  MeshFile& Line(int slot, int p1, int p2) { return I(slot).I(p1).I(p2); }
  // A triangle record with a garbage cache, which the reader must ignore.
  MeshFile& Poly(int slot, int l1, int l2, int l3) {
    I(slot).I(l1).I(l2).I(l3);
    // Fifteen cache ints after the four ids make each triangle record 76 bytes, the size the save
    // test expects.
    for (int i = 0; i < 15; i++) I(12345 + i);
    return *this;
  }
};

// Three points, three lines, one triangle: a valid small file.
MeshFile Triangle(int w = 320, int h = 200) {
  MeshFile f;
  f.Header(w, h, 3, 3, 1)
      .Point(0, 10, 10, 12, 14)
      .Point(5, 100, 10, 90, 20)
      .Point(7, 50, 80, 60, 70)
      .Line(2, 0, 5)
      .Line(3, 5, 7)
      .Line(9, 7, 0)
      .Poly(4, 2, 3, 9);
  return f;
}

TEST_F(MeshTest, DefaultMeshOfTheRequestedSize) {
  Morph fresh(140, 115);
  ExpectDefaultMesh(fresh, 140, 115);
  EXPECT_EQ(fresh.points[4][0]->x, 70);
  EXPECT_EQ(fresh.points[4][0]->y, 57);

  // A missing file gives the default mesh at the requested size plus exactly one notice.
  Morph missing("nothere.DAT", 140, 115, Notices());
  ExpectDefaultMesh(missing, 140, 115);
  EXPECT_EQ(Console(), "Ei nothere.DAT:ää, luodaan tyhjä...\n\r");
}

TEST_F(MeshTest, BuildingClampsAndRefusesBadReferences) {
  Morph m(140, 115);
  // Plane 0 is clamped to the picture: -5 becomes 0 and 500 becomes 114 (h = 115), while plane 1
  // keeps (20, 20). Slot 5 is the first after the default mesh's five points.
  const int p = m.NewPoint(-5, 500, 20, 20);
  ASSERT_EQ(p, 5);
  EXPECT_EQ(m.points[p][0]->x, 0);
  EXPECT_EQ(m.points[p][0]->y, 114);
  EXPECT_EQ(m.points[p][1]->x, 20);
  EXPECT_EQ(m.points[p][1]->y, 20);

  // Only points 0..4 exist, so 6 is an empty slot. -1 and 100 lie outside the slots.
  EXPECT_EQ(m.NewLine(0, 6), -1);   // no such point
  EXPECT_EQ(m.NewLine(-1, 0), -1);
  EXPECT_EQ(m.NewLine(0, 100), -1);
  EXPECT_EQ(m.NewPoly(0, 1, -1), -1);
  EXPECT_EQ(m.NewPoly(0, 1, 50), -1);  // empty line slot
  // Refused calls leave the default 8 lines and 4 triangles as they were.
  EXPECT_EQ(Used(m, 1), 8);
  EXPECT_EQ(Used(m, 2), 4);
}

TEST_F(MeshTest, SlotsFillLowestFirstAndStopAtCapacity) {
  Morph m(320, 200);
  m.Clear();
  for (int i = 0; i < kMorphSlots; i++) ASSERT_EQ(m.NewPoint(i, i, i, i), i);
  EXPECT_EQ(m.NewPoint(1, 1, 1, 1), -1);
  for (int i = 0; i < kMorphSlots; i++) ASSERT_EQ(m.NewLine(i, (i + 1) % kMorphSlots), i);
  EXPECT_EQ(m.NewLine(0, 1), -1);
  // Freeing a middle slot makes it the lowest free one, so the next line takes 40 and not a slot
  // past the end.
  m.lines[40].reset();
  EXPECT_EQ(m.NewLine(3, 4), 40);  // the freed slot is reused

  // 100 triangles from the lines of one triangle: duplicates are allowed.
  Morph t(320, 200);
  t.Clear();
  t.NewPoint(0, 0, 0, 0);
  t.NewPoint(10, 0, 10, 0);
  t.NewPoint(0, 10, 0, 10);
  t.NewLine(0, 1);
  t.NewLine(1, 2);
  t.NewLine(2, 0);
  for (int i = 0; i < kMorphSlots; i++) ASSERT_EQ(t.NewPoly(0, 1, 2), i);
  EXPECT_EQ(t.NewPoly(0, 1, 2), -1);
  EXPECT_EQ(Used(t, 2), kMorphSlots);
}

TEST_F(MeshTest, TrianglesMustBeProper) {
  Morph m(320, 200);
  m.Clear();
  m.NewPoint(0, 0, 0, 0);      // 0
  m.NewPoint(100, 0, 0, 100);  // 1: plane 1 winds the other way
  m.NewPoint(0, 100, 100, 0);  // 2
  m.NewPoint(50, 50, 50, 50);  // 3
  m.NewLine(0, 1);             // 0
  m.NewLine(1, 2);             // 1
  m.NewLine(2, 0);             // 2
  m.NewLine(2, 3);             // 3
  m.NewLine(1, 0);             // 4, same points as line 0
  m.NewPoint(200, 0, 0, 0);    // 4
  m.NewLine(0, 4);             // 5
  m.NewLine(4, 1);             // 6: 0, 1, 4 collinear in plane 0

  // Two distinct points, and four: both removed again.
  EXPECT_EQ(m.NewPoly(0, 4, 0), 0);
  EXPECT_EQ(m.polys[0], nullptr);
  EXPECT_EQ(m.NewPoly(0, 1, 3), 0);
  EXPECT_EQ(m.polys[0], nullptr);

  // A proper triangle: corners in first-appearance order, kept when plane 0
  // turns the right way; the cache holds both planes.
  ASSERT_EQ(m.NewPoly(0, 1, 2), 0);
  ASSERT_NE(m.polys[0], nullptr);
  const M_Poly& t = *m.polys[0];
  EXPECT_EQ(t.p[0], 0);
  EXPECT_EQ(t.p[1], 1);
  EXPECT_EQ(t.p[2], 2);
  EXPECT_EQ(t.x[1][0], 100);
  EXPECT_EQ(t.y[1][0], 0);
  EXPECT_EQ(t.x[1][1], 0);
  EXPECT_EQ(t.y[1][1], 100);

  // The other winding (1, 0, 2 by first appearance) swaps corners 1 and 2.
  ASSERT_EQ(m.NewPoly(4, 1, 2), 1);
  EXPECT_EQ(m.polys[1]->p[0], 1);
  EXPECT_EQ(m.polys[1]->p[1], 2);
  EXPECT_EQ(m.polys[1]->p[2], 0);

  // Collinear corners stay, with corners 1 and 2 exchanged.
  ASSERT_EQ(m.NewPoly(0, 5, 6), 2);
  ASSERT_NE(m.polys[2], nullptr);
  EXPECT_EQ(m.polys[2]->p[0], 0);
  EXPECT_EQ(m.polys[2]->p[1], 4);
  EXPECT_EQ(m.polys[2]->p[2], 1);

  // Deleting a point takes its lines and triangles with it on update.
  for (auto& plane : m.points[2]) plane.reset();
  for (int k = 0; k < kMorphSlots; k++) m.UpdatePoly(k);
  EXPECT_EQ(m.polys[0], nullptr);
  EXPECT_EQ(m.polys[1], nullptr);
  EXPECT_NE(m.polys[2], nullptr);
  EXPECT_EQ(m.lines[1], nullptr);
  EXPECT_EQ(m.lines[2], nullptr);
  EXPECT_NE(m.lines[3], nullptr);  // no triangle uses it: left alone
  m.UpdateLine(3);
  EXPECT_EQ(m.lines[3], nullptr);
}

TEST_F(MeshTest, SaveAndLoadRoundTrip) {
  Morph m(140, 200);
  m.NewPoint(30, 40, 35, 60);  // 5
  m.NewPoint(100, 150, 90, 140);
  // Leave gaps in every table.
  for (auto& plane : m.points[3]) plane.reset();
  for (int k = 0; k < kMorphSlots; k++) m.UpdatePoly(k);
  m.lines[0].reset();
  m.UpdatePoly(0);
  const int l1 = m.NewLine(5, 6), l2 = m.NewLine(6, 1), l3 = m.NewLine(1, 5);
  ASSERT_GE(m.NewPoly(l1, l2, l3), 0);
  // A stale cache in memory is written as it is and recomputed on load.
  m.polys[1]->x[0][0] = 999;

  const fs::path file = dir_ / "round.DAT";
  ASSERT_TRUE(m.Save(file));
  // A successful save leaves no round.DAT.tmp beside the file.
  EXPECT_FALSE(fs::exists(dir_ / "round.DAT.tmp"));
  const size_t points = Used(m, 0), lines = Used(m, 1), polys = Used(m, 2);
  // Only occupied slots are written: a 20-byte header plus 20, 12 and 76 bytes per point, line and
  // triangle.
  EXPECT_EQ(fs::file_size(file), 20 + 20 * points + 12 * lines + 76 * polys);

  Morph back("ROUND.dat", 140, 200, Notices());  // any spelling
  EXPECT_EQ(Console(), "");
  EXPECT_EQ(back.maxx, 140);
  EXPECT_EQ(back.maxy, 200);
  for (int i = 0; i < kMorphSlots; i++) {
    ASSERT_EQ(back.points[i][0] != nullptr, m.points[i][0] != nullptr) << i;
    if (m.points[i][0]) {
      // Each loaded point also has a third plane entry.
      ASSERT_NE(back.points[i][2], nullptr);
      for (int plane = 0; plane < 2; plane++) {
        EXPECT_EQ(back.points[i][plane]->x, m.points[i][plane]->x);
        EXPECT_EQ(back.points[i][plane]->y, m.points[i][plane]->y);
      }
    }
    ASSERT_EQ(back.lines[i] != nullptr, m.lines[i] != nullptr) << i;
    if (m.lines[i]) {
      EXPECT_EQ(back.lines[i]->p1, m.lines[i]->p1);
      EXPECT_EQ(back.lines[i]->p2, m.lines[i]->p2);
    }
    ASSERT_EQ(back.polys[i] != nullptr, m.polys[i] != nullptr) << i;
    if (m.polys[i]) {
      EXPECT_EQ(back.polys[i]->l1, m.polys[i]->l1);
      for (int c = 0; c < 3; c++) EXPECT_EQ(back.polys[i]->p[c], m.polys[i]->p[c]);
    }
  }
  // The 999 written out is replaced on load by corner 0's plane-0 x.
  EXPECT_EQ(back.polys[1]->x[0][0], back.points[back.polys[1]->p[0]][0]->x);
}

TEST_F(MeshTest, LoadRecomputesCacheAndDropsImproperTriangles) {
  MeshFile f = Triangle(320, 200);
  Write("one.DAT", f.bytes);
  Morph m("one.DAT", 320, 200, Notices());
  EXPECT_EQ(m.maxx, 320);
  ASSERT_NE(m.polys[4], nullptr);
  // Corners (10,10), (100,10), (50,80) in plane 0 keep their first-appearance order 0, 5, 7.
  EXPECT_EQ(m.polys[4]->p[0], 0);
  EXPECT_EQ(m.polys[4]->p[1], 5);
  EXPECT_EQ(m.polys[4]->p[2], 7);
  // The cache comes from the points, not from the file.
  EXPECT_EQ(m.polys[4]->x[0][1], 12);
  EXPECT_EQ(m.polys[4]->y[2][0], 80);

  // Lines over two points only: the triangle goes, its lines stay.
  MeshFile g;
  // Both lines join points 0 and 1, so the triangle names only two points. It is dropped without a
  // notice, and the file is not treated as damaged.
  g.Header(100, 100, 2, 2, 1).Point(0, 0, 0, 0, 0).Point(1, 9, 9, 9, 9).Line(0, 0, 1).Line(1, 1, 0).Poly(0, 0, 1, 0);
  Write("two.DAT", g.bytes);
  Morph n("two.DAT", 100, 100, Notices());
  EXPECT_EQ(Console(), "");
  EXPECT_EQ(Used(n, 2), 0);
  EXPECT_EQ(Used(n, 1), 2);
}

TEST_F(MeshTest, DamagedFilesAreRefusedWhole) {
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
    const char* problem;  // expected in the console line
  };
  // Builds a maker for Triangle()'s bytes with the little-endian field at offset replaced. For
  // example, offset 84 is the first point of line slot 2, and offset 40 is the slot of the second
  // point, so 0 repeats the first point's slot.
  auto patched = [](size_t offset, int32_t v) {
    return [offset, v] {
      auto b = Triangle().bytes;
      for (int s = 0; s < 4; s++) b[offset + s] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * s));
      return b;
    };
  };
  // Offsets in Triangle(): header 0, points 20/40/60, lines 80/92/104, poly 116.
  const std::vector<Case> cases = {
      {"empty", [] { return std::vector<uint8_t>{}; }, "shorter than its header"},
      {"short header", [] { return std::vector<uint8_t>(19, 0); }, "shorter than its header"},
      {"101 points", patched(8, 101), "count of points is 101"},
      {"negative lines", patched(12, -1), "count of lines is -1"},
      {"huge triangles", patched(16, 0x7fffffff), "count of triangles"},
      {"truncated", [] { auto b = Triangle().bytes; b.pop_back(); return b; }, "shorter than the 192"},
      {"point slot 100", patched(40, 100), "point slot 100 is out of range"},
      {"point slot -1", patched(20, -1), "point slot -1 is out of range"},
      {"point slot twice", patched(40, 0), "point slot 0 is given twice"},
      {"line slot 100", patched(80, 100), "line slot 100 is out of range"},
      {"line names point 140", patched(84, 140), "line 2 names point 140"},
      {"line names missing point", patched(96, 3), "line 3 names point 3"},
      {"line slot twice", patched(92, 2), "line slot 2 is given twice"},
      {"triangle slot -5", patched(116, -5), "triangle slot -5 is out of range"},
      {"triangle names line 100", patched(124, 100), "triangle 4 names line 100"},
      {"triangle names missing line", patched(128, 7), "triangle 4 names line 7"},
      // The size must be the pictures' (the loader is asked for 140 x 200).
      {"all zeros", [] { return std::vector<uint8_t>(192, 0); }, "its size 0 x 0 is no picture's size"},
      {"16 x 16", [] { return Triangle(16, 16).bytes; }, "the mesh is 16 x 16, the pictures it morphs 140 x 200"},
      {"320 x 200", [] { return Triangle().bytes; }, "the mesh is 320 x 200, the pictures it morphs 140 x 200"},
      {"negative width", patched(0, -140), "its size -140 x 200 is no picture's size"},
      {"largest width", patched(0, 0x7fffffff), "its size 2147483647 x 200 is no picture's size"},
      {"smallest height", patched(4, INT32_MIN), "its size 320 x -2147483648 is no picture's size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only text added by this case's load is examined.
    const std::string before = Console();
    Write("rova3.DAT", c.bytes());
    Morph m("rova3.DAT", 140, 200, Notices());
    const std::string line = Console().substr(before.size());
    // rfind with position 0 only matches at the start, so this is a starts-with check.
    EXPECT_EQ(line.rfind("rova3.DAT: damaged mesh file: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.problem), std::string::npos) << line;
    EXPECT_EQ(line.back(), '\n');
    // One newline in all: a refused file produces a single notice line.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    // Nothing from a refused file survives; the mesh is the default at the requested 140 x 200.
    ExpectDefaultMesh(m, 140, 200);
  }
}

// Whatever a file holds, a loaded mesh keeps the rules the renderer relies
// on: lines join existing points, triangles use existing lines and points.
TEST_F(MeshTest, MutatedFilesLoadConsistently) {
  Morph full(140, 200);
  for (int i = 0; i < 20; i++) {
    // Twenty more points, each joined to points 4 and 0, give the saved file many records of every
    // kind to damage.
    const int p = full.NewPoint(7 * i, 9 * i, 5 * i, 11 * i);
    full.NewPoly(full.NewLine(p, 4), full.NewLine(p, 0), 4);
  }
  ASSERT_TRUE(full.Save(dir_ / "base.DAT"));
  std::ifstream in(dir_ / "base.DAT", std::ios::binary);
  const std::vector<uint8_t> base((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fixed seed 7, so every run damages the files in the same 300 ways.
  std::mt19937 rng(7);
  std::vector<uint8_t> screen(64000);
  std::vector<uint8_t> table(32768, 1), pal(768, 40);
  Bitmap pic;
  pic.w = 140;
  pic.h = 200;
  pic.buf = new uint8_t[140 * 200]();
  int refused = 0;
  for (int round = 0; round < 300; round++) {
    std::vector<uint8_t> bytes = base;
    // One to four changes per round.
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < changes; c++) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 3) {
        case 0: bytes[at] = static_cast<uint8_t>(rng()); break;
        // Rounding down to a multiple of 4 hits the low byte of a little-endian field. Values
        // 100..109 also reach past the slots.
        case 1: bytes[at - at % 4] = static_cast<uint8_t>(rng() % 110); break;  // a nearby slot number
        default: bytes.resize(at); break;
      }
      // Stops once the file is cut to nothing, since rng() % bytes.size() would then divide by
      // zero.
      if (bytes.empty()) break;
    }
    Write("mut.DAT", bytes);
    const size_t console = Console().size();
    Morph m("mut.DAT", 140, 200, Notices());
    // A round counts as refused when its load added any notice.
    refused += Console().size() > console;
    for (int k = 0; k < kMorphSlots; k++) {
      if (m.lines[k]) {
        for (int end : {m.lines[k]->p1, m.lines[k]->p2}) {
          ASSERT_TRUE(end >= 0 && end < kMorphSlots && m.points[end][0]) << round;
        }
      }
      if (m.polys[k]) {
        for (int l : {m.polys[k]->l1, m.polys[k]->l2, m.polys[k]->l3}) {
          ASSERT_TRUE(l >= 0 && l < kMorphSlots && m.lines[l]) << round;
        }
        for (int p : m.polys[k]->p) ASSERT_TRUE(p >= 0 && p < kMorphSlots && m.points[p][0]) << round;
      }
    }
    // Draws each loaded mesh with a random mix of 0..1000 over a zeroed 140 x 200 picture, into a
    // 320 x 200 screen.
    m.Ruudulle(90, 0, &pic, &pic, static_cast<int>(rng() % 1001), screen.data(), pal.data(), table.data(), 100, 1);
  }
  // Both ways are taken: some damage is refused, some passes (coordinates).
  EXPECT_GT(refused, 30);
  EXPECT_LT(refused, 270);
}

TEST_F(MeshTest, FailedSaveSaysWhyAndKeepsWhatWasThere) {
  Morph m(100, 100);
  // A folder in the mesh's place stays a folder.
  fs::create_directory(dir_ / "keep.DAT");
  std::string problem;
  // The optional second argument receives the reason for a failed save.
  EXPECT_FALSE(m.Save(dir_ / "keep.DAT", &problem));
  EXPECT_NE(problem.find("keep.DAT: cannot write: it is a folder"), std::string::npos) << problem;
  EXPECT_TRUE(fs::is_directory(dir_ / "keep.DAT"));
  // Missing parent folders also make Save return false. The reason argument may be left out.
  EXPECT_FALSE(m.Save(dir_ / "no" / "such" / "folder.DAT"));
}

}  // namespace
