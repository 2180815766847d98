// The evolution material: the water ramp and the cards' half of the palette,
// the height pictures of the cells and the worm, the header and titles, the
// colour table and the card-to-card meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "driver/driver.h"
#include "generators.h"
#include "image/bitmap.h"
#include "material_fixture.h"
#include "morph/morph.h"

namespace {

// The suite makes the evolution material once into its own scratch folder.
class EvolutionMaterial : public MaterialTest {
 protected:
  static void SetUpTestSuite() { Make("evolution", material::MakeEvolution); }
};

TEST_F(EvolutionMaterial, OnePaletteWithTheWaterRampBelowThePictures) {
  std::vector<uint8_t> pal, other;
  // The palette of Cells.pzx is the reference that every other picture's palette must equal byte
  // for byte.
  const PzxImage cells = Load("Cells.pzx", &pal);
  EXPECT_GE(cells.w, 50);
  EXPECT_GE(cells.h, 310);
  struct Size { const char* name; int w, h; };
  for (const Size& s : {Size{"EVOLUUT.PZX", 140, 690}, Size{"TITLES.pzx", 100, 240}, Size{"evolots.pzx", 320, 200}}) {
    const PzxImage image = Load(s.name, &other);
    EXPECT_EQ(image.w, s.w) << s.name;
    EXPECT_EQ(image.h, s.h) << s.name;
    EXPECT_EQ(other, pal) << s.name << " carries the group's palette";
  }
  // 0 .. 127: from a dark sea to white, never darker than the entry before
  // and without jumps that would show as bands in the shading.
  auto sum = [&](int i) { return (pal[3 * i] + pal[3 * i + 1] + pal[3 * i + 2]) / 4; };
  EXPECT_LT(sum(0), 12);
  EXPECT_GT(sum(127), 180);
  for (int i = 1; i < 128; ++i) {
    EXPECT_GE(sum(i), sum(i - 1)) << i;
    // Between neighbouring entries of the ramp the brightness may rise by at most 12.
    EXPECT_LE(sum(i) - sum(i - 1), 12) << i;
    EXPECT_GE(pal[3 * i + 2], pal[3 * i]) << "blue, never red: entry " << i;
  }
}

TEST_F(EvolutionMaterial, CardsAreOpaqueInTheirOwnEntriesAndTextsTransparent) {
  const PzxImage cards = Load("EVOLUUT.PZX");
  // The smallest card pixel must be at least 128, so the cards use only the upper half of the
  // palette and leave 0 to 127 to the water ramp.
  EXPECT_GE(*std::min_element(cards.pixels.begin(), cards.pixels.end()), 128);
  for (int i = 0; i < 6; ++i) {
    // There are six cards of 140 by 115 pixels stacked in 690 rows; card i takes the pixels from
    // 140·115·i onward, and each needs more than 30 distinct entries.
    std::set<uint8_t> colours(cards.pixels.begin() + 140 * 115 * i, cards.pixels.begin() + 140 * 115 * (i + 1));
    EXPECT_GT(colours.size(), 30u) << "card " << i << " is a picture";
  }
  const PzxImage titles = Load("TITLES.pzx");
  for (int i = 0; i < 6; ++i) {
    int text = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) {
        // There are six titles of 100 by 40 pixels stacked in 240 rows. A pixel is either 0, which
        // is transparent, or an entry of the cards' upper half.
        const uint8_t v = titles.pixels[(40 * i + y) * 100 + x];
        EXPECT_TRUE(v == 0 || v >= 128);
        text += v != 0;
      }
    EXPECT_GT(text, 150) << "title " << i;
    // The top-left pixel of each title must be transparent.
    EXPECT_EQ(titles.pixels[(40 * i) * 100], 0);
  }
  const PzxImage header = Load("evolots.pzx");
  for (int x = 0; x < 320; ++x) {
    // The header's top and bottom rows must be covered along their full width.
    ASSERT_NE(header.pixels[x], 0) << "row 0 is covered";
    ASSERT_NE(header.pixels[199 * 320 + x], 0) << "row 199 is covered";
  }
  EXPECT_EQ(header.pixels[100 * 320 + 160], 0) << "the water shows through the middle";
}

TEST_F(EvolutionMaterial, CellsAreHeightsWithPulsingRims) {
  const PzxImage cells = Load("Cells.pzx");
  auto at = [&](int x, int y) { return cells.pixels[y * cells.w + x]; };
  struct Rect { int x, y, w, h; };
  // There are three 50 by 50 cells in rows 0 to 149 and six 20 by 20 cells in rows 250 to 289. The
  // worm takes rows 150 to 249 between them.
  const Rect cellrects[] = {{0, 0, 50, 50},   {0, 50, 50, 50},   {0, 100, 50, 50},  {0, 250, 20, 20},
                            {20, 250, 20, 20}, {0, 270, 20, 20}, {20, 270, 20, 20}, {0, 290, 20, 20},
                            {20, 290, 20, 20}};
  for (const Rect& r : cellrects) {
    int pulse = 0, fixed = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        // In each cell, value 1 is the pulsing rim, values above 1 are its fixed body, and 0 is
        // left as water.
        pulse += at(x, y) == 1;
        fixed += at(x, y) > 1;
      }
    EXPECT_GT(pulse, r.w) << "cell at row " << r.y << " has a rim that pulses";
    EXPECT_GT(fixed, r.w) << "cell at row " << r.y << " has a body";
    EXPECT_EQ(at(r.x, r.y), 0) << "the corners leave the water alone";
  }
  // The worm: its values run 2 .. 255 from head to tail.
  std::set<int> values;
  double last_row_mean = 0;
  for (int y = 150; y < 250; ++y) {
    int sum = 0, n = 0;
    for (int x = 0; x < 50; ++x) {
      const int v = at(x, y);
      if (v == 0) continue;
      EXPECT_GE(v, 2);
      values.insert(v);
      sum += v;
      ++n;
    }
    if (n == 0) continue;
    // A row's mean may fall at most 6 below the previous row that held worm pixels. Rows without
    // any are skipped and leave last_row_mean unchanged, and the first row passes against its
    // start value of 0.
    EXPECT_GE(double(sum) / n + 6, last_row_mean) << "row " << y;
    last_row_mean = double(sum) / n;
  }
  // The worm's values must reach both ends of 2 to 255 and take more than 200 distinct values.
  EXPECT_EQ(*values.begin(), 2);
  EXPECT_EQ(*values.rbegin(), 255);
  EXPECT_GT(values.size(), 200u) << "a window of 150 values always covers a good part of the body";
}

TEST_F(EvolutionMaterial, TableMapsEveryPictureColourBackToItself) {
  std::vector<uint8_t> pal;
  Load("Cells.pzx", &pal);
  const std::vector<uint8_t> table = ReadAll(*dir_ / "Cells.dat");
  ASSERT_EQ(table.size(), 32768u);
  // Only the cards' entries, 128 to 255, are checked, reduced to 5 bits per channel just as in the
  // creatures table.
  for (int i = 128; i < 256; ++i) {
    const int r = pal[3 * i] / 4 >> 1, g = pal[3 * i + 1] / 4 >> 1, b = pal[3 * i + 2] / 4 >> 1;
    EXPECT_EQ(table[r * 1024 + g * 32 + b], i);
  }
}

// Five meshes, evol1 to evol5, join the six 140 by 115 cards.
TEST_F(EvolutionMaterial, MeshesMoveFeaturesAndKeepTheFrameStill) {
  SetDataDir(*dir_);
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "evol" + std::to_string(i) + ".DAT";
    Morph m(1, 1);
    ASSERT_EQ(m.Load(name), "") << name;  // the size comes from the file
    EXPECT_EQ(m.maxx, 140);
    EXPECT_EQ(m.maxy, 115);
    int moving = 0, polys = 0;
    for (int p = 0; p < kMorphSlots; ++p) {
      if (!m.points[p][0]) continue;
      const M_Point a = *m.points[p][0], b = *m.points[p][1];
      // A point counts as on the frame when it lies within 4 pixels of the left or top edge, at x
      // 135 or more, or at y 94 or more. Such a point must keep its position in the second
      // picture.
      const bool frame = a.x <= 4 || a.y <= 4 || a.x >= 135 || a.y >= 94;
      if (frame) {
        EXPECT_TRUE(a.x == b.x && a.y == b.y) << name << " point " << p << " on the frame moves";
      }
      moving += a.x != b.x || a.y != b.y;
    }
    // Triangles are counted over every slot on their own, apart from the points.
    for (int t = 0; t < kMorphSlots; ++t) polys += m.polys[t] != nullptr;
    EXPECT_GE(moving, 5) << name << " moves the creature's features";
    EXPECT_GT(polys, 20) << name;
  }
  SetDataDir(".");
}

}  // namespace
