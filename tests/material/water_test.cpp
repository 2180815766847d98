// The water part's material: the files and sizes the part reads, the palette
// entries its arithmetic needs, the layout of the height map, the reflection
// and the text masks, and that every run writes the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "generators.h"
#include "image/bitmap.h"
#include "material_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Pzx {
  PzxImage image;
  std::vector<uint8_t> palette;  // 768 values, 0..63 as the part reads them
  uint8_t at(int x, int y) const { return image.pixels[size_t(y) * image.w + x]; }
};

class WaterMaterial : public MaterialTest {
 protected:
  static void SetUpTestSuite() { Make("water", material::MakeWater); }
  static Pzx Load(const char* name) {
    Pzx out;
    std::vector<uint8_t> palette;
    out.image = MaterialTest::Load(name, &palette);
    for (uint8_t v : palette) out.palette.push_back(uint8_t(v / 4));
    return out;
  }
};

TEST_F(WaterMaterial, FilesHaveTheSizesThePartReadsAndOnePalette) {
  struct Want {
    const char* name;
    int w, min_h, max_h;
  };
  const Want wants[] = {{"Alkuk.pzx", 320, 200, 200},   {"Height.pzx", 320, 200, 200},
                        {"Fong.pzx", 256, 256, 256},    {"Otsikko.pzx", 320, 70, 200},
                        {"Otsikko2.pzx", 320, 70, 200}, {"Otsikko3.pzx", 320, 70, 200}};
  const Pzx source = Load("Alkutxt.pzx");
  ASSERT_EQ(source.palette.size(), 768u);
  for (const Want& want : wants) {
    SCOPED_TRACE(want.name);
    const Pzx p = Load(want.name);
    EXPECT_EQ(p.image.w, want.w);
    EXPECT_GE(p.image.h, want.min_h);
    EXPECT_LE(p.image.h, want.max_h);
    EXPECT_EQ(p.palette, source.palette);
  }
  EXPECT_EQ(fs::file_size(*dir_ / "Alkutext.dat"), 32768u);
}

TEST_F(WaterMaterial, PaletteKeepsTheEntriesThePartMixesWith) {
  const std::vector<uint8_t> pal = Load("Alkutxt.pzx").palette;
  const std::vector<uint8_t> table = ReadAll(*dir_ / "Alkutext.dat");
  ASSERT_EQ(pal.size(), 768u);
  ASSERT_EQ(table.size(), 32768u);
  auto entry = [&](int i) { return std::array<int, 3>{pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]}; };
  EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 0}));
  // Clouds whiten toward 127; texts turn light over the dusk.
  EXPECT_EQ(entry(127)[0], entry(127)[1]);
  EXPECT_EQ(entry(127)[1], entry(127)[2]);
  EXPECT_GE(entry(127)[0], 60);
  EXPECT_GE(entry(120)[0] + entry(120)[1] + entry(120)[2], 140);
  // Every colour, reduced to five bits as the part mixes, looks up itself:
  // a pixel mixed with its own colour never changes.
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const auto c = entry(i);
    for (int v : c) EXPECT_EQ(v % 2, 0);
    EXPECT_EQ(table[size_t(c[0] >> 1) * 1024 + size_t(c[1] >> 1) * 32 + size_t(c[2] >> 1)], i);
  }
}

TEST_F(WaterMaterial, HeightMapsSkyLakeAndShore) {
  const Pzx height = Load("Height.pzx");
  // The sky and the far hills never show water.
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(height.at(x, y), 255) << x << "," << y;
  // The open lake always does: below the sun, across the middle, and around
  // the pulsing source at (10, 190).
  const int lake[][2] = {{200, 110}, {200, 190}, {10, 190}, {4, 184}, {16, 196}, {120, 150}, {0, 120}};
  for (const auto& p : lake) EXPECT_EQ(height.at(p[0], p[1]), 0) << p[0] << "," << p[1];
  // A soft band lies along the shores: values between, water on either side
  // of 128 (shown when calm below it, only on crests above it).
  int calm = 0, crests = 0;
  for (uint8_t v : height.image.pixels) {
    calm += v > 0 && v < 128;
    crests += v > 128 && v < 255;
  }
  EXPECT_GT(calm, 300);
  EXPECT_GT(crests, 300);
}

TEST_F(WaterMaterial, CalmLakeMatchesItsReflection) {
  // Flat water at screen (i, j) shows Fong pixel (328 - i, 218 - j), the
  // column clamped to 255; the background under the open lake is the same
  // picture, so a deep trough looks like the calm water around it.
  const Pzx height = Load("Height.pzx"), background = Load("Alkuk.pzx"), fong = Load("Fong.pzx");
  int checked = 0;
  for (int j = 2; j <= 197; ++j)
    for (int i = 0; i < 320; ++i) {
      if (height.at(i, j) != 0) continue;
      ASSERT_EQ(background.at(i, j), fong.at(std::min(328 - i, 255), 218 - j)) << i << "," << j;
      ++checked;
    }
  EXPECT_GT(checked, 20000);
}

TEST_F(WaterMaterial, TextMasksStayClearOfTheWave) {
  // The part reads rows 1..68 with a sideways shift of up to 30 pixels in a
  // 320-wide row: text outside columns 30..289 would wrap into the next row.
  for (const char* name : {"Otsikko.pzx", "Otsikko2.pzx", "Otsikko3.pzx"}) {
    SCOPED_TRACE(name);
    const Pzx mask = Load(name);
    int text = 0, solid = 0;
    for (int y = 0; y < mask.image.h; ++y)
      for (int x = 0; x < mask.image.w; ++x) {
        const uint8_t v = mask.at(x, y);
        if (v == 0) continue;
        ++text;
        solid += v == 120;
        EXPECT_TRUE(y >= 1 && y <= 68 && x >= 30 && x <= 289) << x << "," << y;
      }
    EXPECT_GT(text, 2000);
    EXPECT_GT(solid, text / 2);
  }
}

}  // namespace
