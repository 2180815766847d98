// The creatures material: eight pictures on the screen's background entry,
// the table that keeps that entry, and the meshes between neighbours.
#include <gtest/gtest.h>

#include <filesystem>

#include "creatures_art.h"
#include "driver/driver.h"
#include "generators.h"
#include "image/bitmap.h"
#include "material_fixture.h"
#include "morph/morph.h"

namespace {

// The suite makes the creatures material once, through MaterialTest::Make, into a fresh scratch
// folder that every test below reads from.
class CreaturesMaterial : public MaterialTest {
 protected:
  static void SetUpTestSuite() { Make("creatures", material::MakeCreatures); }
};

TEST_F(CreaturesMaterial, PicturesStandOnTheBackgroundEntry) {
  // The strip holds the eight 100 by 100 pictures side by side, which is why it must decode as 800
  // wide and 100 high.
  const std::vector<uint8_t> file = ReadAll(*dir_ / "TECCNO.PZX");
  PzxImage strip;
  ASSERT_EQ(DecodePzx(file, 1, strip), "");
  ASSERT_EQ(strip.w, 800);
  ASSERT_EQ(strip.h, 100);
  // The palette is the file's last 768 bytes, three per entry.
  const std::vector<uint8_t> pal(file.end() - 768, file.end());
  for (int k = 0; k < 8; ++k) {
    int body = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        // Picture k starts 100·k columns into each 800-wide row, so for k = 3, x = 5, y = 10 the
        // index is 10·800 + 305 = 8305.
        const uint8_t v = strip.pixels[y * 800 + 100 * k + x];
        // The outermost two pixels on every side of each picture must be the background entry 255.
        const bool edge = x < 2 || y < 2 || x > 97 || y > 97;
        if (edge) {
          ASSERT_EQ(v, 255) << "picture " << k << " at " << x << "," << y;
        }
        body += v != 255;
      }
    // Of the 10000 pixels in a picture, between 1200 and 6000 must differ from the background.
    EXPECT_GT(body, 1200) << "picture " << k;
    EXPECT_LT(body, 6000) << "picture " << k;
  }
  // Entry 255 is a colour of its own: nothing else in the palette equals it.
  for (int i = 0; i < 255; ++i) {
    EXPECT_FALSE(pal[3 * i] == pal[765] && pal[3 * i + 1] == pal[766] && pal[3 * i + 2] == pal[767]) << i;
  }
  const std::vector<uint8_t> table = ReadAll(*dir_ / "TECCNO.dat");
  ASSERT_EQ(table.size(), 32768u);
  for (int i = 1; i < 256; ++i) {
    // Each 8-bit value is divided by 4 and then shifted right once, which brings it down to 5
    // bits: 200 / 4 = 50, and 50 >> 1 = 25. The index r·1024 + g·32 + b covers 32³ = 32768 slots,
    // the table's size. Entry 0 is not checked.
    const int r = pal[3 * i] / 4 >> 1, g = pal[3 * i + 1] / 4 >> 1, b = pal[3 * i + 2] / 4 >> 1;
    EXPECT_EQ(table[r * 1024 + g * 32 + b], i) << "entry " << i << " maps back to itself";
  }
}

// Feature points must lie between 1 and 98, inside the 100-pixel picture.
TEST_F(CreaturesMaterial, MeshesTieNeighbouringPicturesFeatureToFeature) {
  for (int k = 0; k < 8; ++k) {
    for (const auto& p : material::creatures::FeaturesOf(k)) {
      EXPECT_GE(p[0], 1);
      EXPECT_LE(p[0], 98);
      EXPECT_GE(p[1], 1);
      EXPECT_LE(p[1], 98);
    }
  }
  // Morph::Load reads from the data folder, so it is pointed at the material here and set back to
  // "." at the end.
  SetDataDir(*dir_);
  // Seven meshes, tecno1 to tecno7, join the eight pictures in neighbouring pairs.
  for (int k = 1; k <= 7; ++k) {
    const std::string name = "tecno" + std::to_string(k) + ".DAT";
    Morph m(1, 1);
    ASSERT_EQ(m.Load(name), "") << name;  // the size comes from the file
    EXPECT_EQ(m.maxx, 100);
    EXPECT_EQ(m.maxy, 100);
    int points = 0, moving = 0;
    for (int p = 0; p < kMorphSlots; ++p) {
      // A slot counts as empty when its first point is null.
      if (!m.points[p][0]) continue;
      ++points;
      moving += m.points[p][0]->x != m.points[p][1]->x || m.points[p][0]->y != m.points[p][1]->y;
    }
    EXPECT_GT(points, 20) << name;
    EXPECT_GT(moving, 8) << name;
  }
  SetDataDir(".");
}

}  // namespace
