// The yard, faces and portraits material: every file at its size, every
// picture in its group's palette, the foreground bands opaque, the captions
// inside the bands, and every mesh loading whole and covering its picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "driver/driver.h"
#include "generators.h"
#include "image/bitmap.h"
#include "material_fixture.h"
#include "morph/morph.h"

namespace {

namespace fs = std::filesystem;

// gtest runs SetUpTestSuite once before the suite's first test, so every test below reads whatever
// this single call leaves behind.
class YardFacesPortraits : public MaterialTest {
 protected:
  static void SetUpTestSuite() {
    Make("yardmat", material::MakeYard, material::MakeFaces, material::MakePortraits);
  }
};

// A group is one colour table file plus the pictures that must share one palette, each with its
// expected width and height.
struct Group {
  const char* table;
  std::vector<std::tuple<std::string, int, int>> pictures;  // the first one is the palette source
};

std::vector<Group> Groups() {
  Group yard{"eff4al1.dat", {{"PIHA.PZX", 320, 4000}, {"PIHAPUU1.PZX", 320, 200}}};
  for (int k = 1; k <= 5; ++k) yard.pictures.emplace_back("PIHAT" + std::to_string(k) + ".PZX", 320, 200);
  Group faces{"eff4al2.dat", {{"NAAMA1.PZX", 320, 200}, {"NAAMA2.PZX", 320, 200}, {"PIHAPUU2.PZX", 320, 200}}};
  Group portraits{"rovat.dat",
                  {{"ROVAT.PZX", 700, 200}, {"ROVATAUS.pZX", 320, 200}, {"POHJAT.PZX", 320, 200}, {"KUPARI.PZX", 400, 200}}};
  return {yard, faces, portraits};
}

TEST_F(YardFacesPortraits, PicturesCarryTheirGroupsPalette) {
  for (const Group& g : Groups()) {
    std::vector<uint8_t> source;
    for (const auto& [name, w, h] : g.pictures) {
      SCOPED_TRACE(name);
      std::vector<uint8_t> palette;
      // Load also fills palette with r, g, b for each of 256 entries, 768 bytes in all.
      const PzxImage image = Load(name, &palette);
      EXPECT_EQ(image.w, w);
      EXPECT_EQ(image.h, h);
      ASSERT_EQ(palette.size(), 768u);
      // The first picture's palette becomes the reference that every later picture in the group
      // must equal.
      if (source.empty()) source = palette;
      EXPECT_EQ(palette, source) << "not the palette of " << std::get<0>(g.pictures[0]);
      EXPECT_EQ(palette[0] | palette[1] | palette[2], 0) << "entry 0 is not black";
      // Each component divided by 4 must be even, so bit 2 is clear: 8 passes and 12 fails.
      for (size_t i = 0; i < 768; ++i) ASSERT_EQ(palette[i] / 4 % 2, 0) << "odd component at " << i;
    }
    // The colour table maps every palette colour back to that colour.
    const std::vector<uint8_t> table = ReadAll(*dir_ / g.table);
    // The table has 32768 entries, one for each combination of 5-bit red, green and blue.
    ASSERT_EQ(table.size(), 32768u) << g.table;
    for (int i = 0; i < 256; ++i) {
      // Components are cut to 5 bits and indexed as red * 1024 + green * 32 + blue. For example,
      // (64, 128, 8) gives 8 * 1024 + 16 * 32 + 1 = 8705.
      const int r = source[size_t(3 * i)] / 8, gr = source[size_t(3 * i + 1)] / 8, b = source[size_t(3 * i + 2)] / 8;
      const int back = table[size_t(r * 1024 + gr * 32 + b)];
      // Colours are compared rather than indexes, since the table may point at another entry that
      // holds the same colour.
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(source[size_t(3 * back + c)], source[size_t(3 * i + c)]) << g.table << " entry " << i;
    }
  }
}

TEST_F(YardFacesPortraits, ForegroundsCoverTheBandsAndCaptionsStayInThem) {
  // The band is the frame outside x 10..310 and y 40..160, around an inside of about 300 by 120
  // pixels.
  auto band = [](int x, int y) { return y < 40 || y > 160 || x < 10 || x > 310; };
  for (const char* name : {"PIHAPUU1.PZX", "PIHAPUU2.PZX"}) {
    const PzxImage fg = Load(name);
    int holes = 0, reach = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const uint8_t c = fg.pixels[size_t(y) * 320 + x];
        // Holes are colour 0 pixels within the band; reach counts nonzero pixels inside it.
        if (band(x, y) && c == 0) ++holes;
        if (!band(x, y) && c != 0) ++reach;
      }
    EXPECT_EQ(holes, 0) << name;
    EXPECT_GT(reach, 0) << name << " does not reach into the picture";
    // The limit is 9000 pixels, a quarter of 120 x 300.
    EXPECT_LT(reach, 120 * 300 / 4) << name << " hides too much of the picture";
  }
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "PIHAT" + std::to_string(k) + ".PZX";
    const PzxImage caption = Load(name);
    int text = 0, outside = 0;
    for (int y = 0; y < caption.h; ++y)
      for (int x = 0; x < caption.w; ++x)
        if (caption.pixels[size_t(y) * caption.w + x] != 0) (band(x, y) ? text : outside)++;
    EXPECT_GT(text, 100) << name;
    EXPECT_EQ(outside, 0) << name;
  }
}

TEST_F(YardFacesPortraits, MeshesLoadWholeAndCoverTheirPicture) {
  struct Meshes {
    std::string format;
    int first, last, w, h;
  };
  // FACETRAN.DAT has no %d, so snprintf ignores i and gives the single name.
  const Meshes sets[] = {{"fram%d.DAT", 1, 19, 320, 200}, {"FACETRAN.DAT", 0, 0, 320, 200}, {"rova%d.DAT", 1, 4, 140, 200}};
  // Set before loading, since Load below is given names without a directory.
  SetDataDir(*dir_);
  for (const Meshes& s : sets) {
    for (int i = s.first; i <= s.last; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, s.format.c_str(), i);
      SCOPED_TRACE(name);
      Morph m(1, 1);
      // An empty string means the load worked. The expected size comes from the file, not from the
      // 1 x 1 given here.
      ASSERT_EQ(m.Load(name), "");
      EXPECT_EQ(m.maxx, s.w);
      EXPECT_EQ(m.maxy, s.h);
      int64_t area = 0;
      int polys = 0, moving = 0;
      for (const auto& p : m.polys) {
        if (!p) continue;
        ++polys;
        int64_t a[2];
        // Twice the signed area of the triangle in each picture, from the cross product of two of
        // its edges.
        for (int plane = 0; plane < 2; ++plane)
          a[plane] = int64_t(p->x[1][plane] - p->x[0][plane]) * (p->y[2][plane] - p->y[0][plane]) -
                     int64_t(p->y[1][plane] - p->y[0][plane]) * (p->x[2][plane] - p->x[0][plane]);
        area += a[0] < 0 ? -a[0] : a[0];
        EXPECT_NE(a[0], 0) << "flat triangle";
        // The same sign in both pictures means the triangle keeps its orientation. A sign change
        // or zero means it folds or goes flat.
        EXPECT_TRUE((a[0] > 0) == (a[1] > 0) && a[1] != 0) << "triangle folds over in the second picture";
      }
      // A point counts as moving when its place in the first picture differs from its place in the
      // second.
      for (const auto& pt : m.points)
        if (pt[0] && (pt[0]->x != pt[1]->x || pt[0]->y != pt[1]->y)) ++moving;
      // Triangles without overlap cover the rectangle from 0 to w - 1 and 0 to h - 1 exactly. For
      // 320 x 200 the doubled areas sum to 2 * 319 * 199 = 126962.
      EXPECT_EQ(area, int64_t(2) * (s.w - 1) * (s.h - 1));
      EXPECT_GT(polys, 20) << "hardly more than the default mesh";
      EXPECT_GE(moving, 3) << "the mesh does not follow any motion";
    }
  }
}

}  // namespace
