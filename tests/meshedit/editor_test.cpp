// The mesh editor without a window: what the mouse and keys do to the mesh,
// undo and redo, the fold check, closing, saving, and what it draws.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "editor.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 100, kH = 100, kZoom = 2;

// A grey ramp on a grey palette.
meshedit::Picture Grey(int shift) {
  meshedit::Picture p;
  p.bitmap = std::make_unique<Bitmap>();
  const Bitmap none;
  p.bitmap->OtaNaytolta(0, 0, kW - 1, kH - 1, &none);
  for (int i = 0; i < kW * kH; ++i) p.bitmap->buf[i] = uint8_t((i % kW + shift) % 200 + 20);
  for (int i = 0; i < 256; ++i) p.palette[3 * i] = p.palette[3 * i + 1] = p.palette[3 * i + 2] = uint8_t(i / 4);
  return p;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::unique_ptr<meshedit::Editor> Open(const std::string& name = "m.DAT") {
    std::string problem;
    auto e = std::make_unique<meshedit::Editor>(Grey(0), Grey(50), dir_ / name, kZoom, problem);
    EXPECT_EQ(problem, "");
    return e;
  }
  // Screen position of picture pixel (x, y) in view v.
  static std::pair<int, int> At(const meshedit::Editor& e, int v, int x, int y) {
    return {e.layout().ViewX(v) + kZoom * x + 1, meshedit::Layout::kMargin + kZoom * y + 1};
  }
  static void Click(meshedit::Editor& e, int v, int x, int y) {
    auto [sx, sy] = At(e, v, x, y);
    e.PointerMove(sx, sy);
    e.PointerDown(sx, sy);
    e.PointerUp(sx, sy);
  }
  static void Drag(meshedit::Editor& e, int v, int x, int y, int tx, int ty) {
    auto [sx, sy] = At(e, v, x, y);
    auto [ex, ey] = At(e, v, tx, ty);
    e.PointerMove(sx, sy);
    e.PointerDown(sx, sy);
    e.PointerMove((sx + ex) / 2, (sy + ey) / 2);
    e.PointerUp(ex, ey);
  }
  static std::pair<int, int> Pos(meshedit::Editor& e, int point, int plane) {
    const M_Point& p = *e.mesh().points[point][plane];
    return {p.x, p.y};
  }
  fs::path dir_;
};

TEST_F(EditorTest, LayoutAndSpots) {
  auto e = Open();
  const auto& l = e->layout();
  EXPECT_EQ(l.width(), 8 + 3 * (200 + 8));
  EXPECT_EQ(l.height(), 8 + 200 + 8 + meshedit::Layout::kStatus);
  struct Case {
    int sx, sy, view, x, y;
  };
  const Case cases[] = {{8, 8, 0, 0, 0},       {207, 207, 0, 99, 99}, {208, 50, -1, 0, 0}, {216, 8, 1, 0, 0},
                        {425, 9, 2, 0, 0},     {7, 50, -1, 0, 0},     {50, 208, -1, 0, 0}};
  for (const auto& c : cases) {
    const auto s = e->SpotAt(c.sx, c.sy);
    EXPECT_EQ(s.view, c.view) << c.sx << "," << c.sy;
    if (c.view >= 0) {
      EXPECT_EQ(std::make_pair(s.x, s.y), std::make_pair(c.x, c.y)) << c.sx << "," << c.sy;
    }
  }
  EXPECT_EQ(meshedit::Layout::FittingZoom(140, 200, 1920, 1048), 4);
  EXPECT_EQ(meshedit::Layout::FittingZoom(320, 200, 800, 600), 1);
}

TEST_F(EditorTest, ClicksAddCutAndMove) {
  auto e = Open();
  EXPECT_FALSE(e->Dirty());
  // Move the centre in the second picture only.
  Drag(*e, 1, 50, 50, 60, 40);
  EXPECT_EQ(Pos(*e, 4, 0), std::make_pair(50, 50));
  EXPECT_EQ(Pos(*e, 4, 1), std::make_pair(60, 40));
  // A click inside the top triangle of the first picture adds a point whose
  // place in the second keeps its barycentric coordinates: halfway between
  // the top edge's middle (50, 0) and the centre, it lands halfway between
  // (50, 0) and (60, 40) there, give or take the top edge's ends.
  Click(*e, 0, 50, 25);
  ASSERT_NE(e->mesh().points[5][0], nullptr);
  EXPECT_EQ(Pos(*e, 5, 0), std::make_pair(50, 25));
  const auto [x1, y1] = Pos(*e, 5, 1);
  EXPECT_NEAR(x1, 55, 1);
  EXPECT_NEAR(y1, 20, 1);
  // A click on the right edge cuts it; the new point lies on the edge in both pictures.
  Click(*e, 1, 99, 70);
  ASSERT_NE(e->mesh().points[6][0], nullptr);
  EXPECT_EQ(Pos(*e, 6, 0), std::make_pair(99, 70));
  EXPECT_EQ(Pos(*e, 6, 1), std::make_pair(99, 70));
  // Dragging outside the picture stops at its edge.
  Drag(*e, 0, 50, 25, 150, -30);
  EXPECT_EQ(Pos(*e, 5, 0), std::make_pair(99, 0));
  // Outside the mesh nothing happens.
  const auto before = e->mesh().ToBytes();
  Click(*e, 2, 10, 10);
  EXPECT_EQ(e->mesh().ToBytes(), before);
  EXPECT_TRUE(e->Dirty());
}

TEST_F(EditorTest, UndoRedoDeleteAndClose) {
  auto e = Open();
  const auto start = e->mesh().ToBytes();
  Click(*e, 0, 30, 10);
  const auto added = e->mesh().ToBytes();
  auto [sx, sy] = At(*e, 0, 31, 11);
  e->PointerMove(sx, sy);  // over the new point
  EXPECT_EQ(e->HoverPoint(), 5);
  e->DeleteUnderPointer();
  EXPECT_EQ(e->mesh().points[5][0], nullptr);
  EXPECT_TRUE(e->Undo());
  EXPECT_EQ(e->mesh().ToBytes(), added);
  EXPECT_TRUE(e->Undo());
  EXPECT_EQ(e->mesh().ToBytes(), start);
  EXPECT_FALSE(e->Undo());
  EXPECT_FALSE(e->Dirty());
  EXPECT_TRUE(e->Redo());
  EXPECT_EQ(e->mesh().ToBytes(), added);
  Click(*e, 0, 70, 90);  // a new edit drops what could be redone
  EXPECT_FALSE(e->Redo());

  EXPECT_EQ(e->RequestClose(), meshedit::CloseAnswer::kAsk);
  EXPECT_EQ(e->RequestClose(), meshedit::CloseAnswer::kClose);  // asked once
  EXPECT_FALSE(fs::exists(dir_ / "m.DAT"));
  ASSERT_TRUE(e->Save());
  EXPECT_FALSE(e->Dirty());
  EXPECT_EQ(e->RequestClose(), meshedit::CloseAnswer::kClose);

  // What was saved opens again as it was, and the show's loader takes it.
  auto again = Open();
  EXPECT_EQ(again->mesh().ToBytes(), e->mesh().ToBytes());
  Morph shown(10, 10);
  EXPECT_EQ(shown.LoadPath(dir_ / "m.DAT"), "");
}

TEST_F(EditorTest, FoldsAreCountedAndDrawnRed) {
  auto e = Open();
  EXPECT_EQ(e->FoldedTriangles(), 0);
  Drag(*e, 1, 50, 50, 80, 20);  // the centre moves, nothing turns over
  EXPECT_EQ(e->FoldedTriangles(), 0);
  e->mesh().MovePoint(4, 50, 0, 1);  // flat on the top edge in the second picture
  EXPECT_EQ(e->FoldedTriangles(), 1);
  e->Undo();
  // The top left corner dragged to the bottom right in the second picture
  // turns the top and the left triangles over.
  Drag(*e, 1, 0, 0, 99, 99);
  EXPECT_EQ(e->FoldedTriangles(), 2);
  EXPECT_NE(e->Status().find("2 folded"), std::string::npos) << e->Status();

  const auto& l = e->layout();
  std::vector<uint32_t> argb(size_t(l.width()) * l.height());
  e->Draw(argb.data(), l.width() * 4);
  // Inside the folded top triangle of the first picture, red outweighs green.
  const auto [sx, sy] = At(*e, 0, 50, 12);
  const uint32_t c = argb[size_t(sy) * l.width() + sx];
  EXPECT_GT(int(c >> 16 & 255), int(c >> 8 & 255) + 60) << std::hex << c;
  // Where no triangle folds, the picture shows through grey.
  const auto [gx, gy] = At(*e, 0, 90, 50);
  const uint32_t g = argb[size_t(gy) * l.width() + gx];
  EXPECT_EQ(g >> 16 & 255, g & 255) << std::hex << g;
}

TEST_F(EditorTest, PlayingSweepsBackAndForth) {
  auto e = Open();
  e->Tick();
  EXPECT_EQ(e->Mix(), 500);  // still until played
  e->TogglePlay();
  int lo = 1000, hi = 0;
  for (int i = 0; i < 200; ++i) {
    e->Tick();
    lo = std::min(lo, e->Mix());
    hi = std::max(hi, e->Mix());
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1000);
}

TEST_F(EditorTest, HelpPanelTogglesOverTheViews) {
  auto e = Open();
  const auto& l = e->layout();
  auto draw = [&] {
    std::vector<uint32_t> argb(size_t(l.width()) * l.height());
    e->Draw(argb.data(), l.width() * 4);
    return argb;
  };
  auto luma = [](uint32_t c) { return int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255); };
  EXPECT_FALSE(e->HelpShown());
  EXPECT_NE(e->Status().find("F1: help"), std::string::npos) << e->Status();
  const auto plain = draw();
  e->ToggleHelp();
  EXPECT_TRUE(e->HelpShown());
  EXPECT_NE(e->Status().find("F1: hide help"), std::string::npos) << e->Status();
  const auto help = draw();
  // The panel darkens the middle of the second picture (a ramp of light
  // greys) and stays inside the window, clear of its corners.
  const auto [mx, my] = At(*e, 1, 60, 55);
  const size_t mid = size_t(my) * l.width() + mx;
  EXPECT_LT(luma(help[mid]), luma(plain[mid]) / 2) << std::hex << help[mid] << " " << plain[mid];
  for (size_t corner : {size_t(0), size_t(l.width() - 1), size_t(l.width()) * (l.height() - 1)}) {
    EXPECT_EQ(help[corner], plain[corner]) << corner;
  }
  e->ToggleHelp();
  EXPECT_EQ(draw(), plain);
}

TEST_F(EditorTest, DamagedMeshIsRefused) {
  std::ofstream(dir_ / "bad.DAT", std::ios::binary) << "not a mesh file at all, really";
  std::ofstream(dir_ / "zeros.DAT", std::ios::binary) << std::string(200, '\0');
  // A mesh 100 x -2^31: the first click would clamp against that.
  std::string lowest(20, '\0');
  lowest[0] = 100, lowest[7] = '\x80';
  std::ofstream(dir_ / "lowest.DAT", std::ios::binary) << lowest;
  ASSERT_EQ(::mkfifo((dir_ / "fifo.DAT").c_str(), 0600), 0);  // opening it for reading would wait forever
  fs::create_directories(dir_ / "folder.DAT");
  const struct {
    fs::path file;
    std::string says;
  } cases[] = {
      {dir_ / "bad.DAT", "bad.DAT: damaged mesh file: "},
      {dir_ / "zeros.DAT", "zeros.DAT: damaged mesh file: its size 0 x 0 is no picture's size"},
      {dir_ / "lowest.DAT", "lowest.DAT: damaged mesh file: its size 100 x -2147483648 is no picture's size"},
      {"/dev/zero", "/dev/zero: is not a regular file, so no mesh file"},
      {dir_ / "fifo.DAT", "fifo.DAT: is not a regular file, so no mesh file"},
      {dir_ / "folder.DAT", "folder.DAT: is a folder, not a mesh file"},
  };
  for (const auto& c : cases) {
    std::string problem;
    meshedit::Editor e(Grey(0), Grey(0), c.file, 1, problem);
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
  }
}

}  // namespace
