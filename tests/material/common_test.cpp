// The material generator's shared helpers: the writers, the quantiser, the
// picture mapper, the colour-mixing table, noise and the canvas.
#include "common.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "image/bitmap.h"
#include "material_fixture.h"

namespace {

using material::Palette;
using material::Picture;
using material::Rgb;

std::filesystem::path TmpDir() {
  const std::filesystem::path dir = std::filesystem::path(SEITSEMAN_TEST_TMP) / "common";
  std::filesystem::create_directories(dir);
  return dir;
}

// Gives the red, green and blue of palette entry i as ints, so they can be compared and put into
// sets.
std::array<int, 3> Entry(const Palette& p, int i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }

// A picture with smooth gradients, a few flat areas and a transparent corner.
Picture Gradients() {
  Picture picture(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      picture.at(x, y) = Rgb{uint8_t(x * 4), uint8_t(y * 5), uint8_t(255 - x * 2 - y)};
      // The 8 x 8 corner gets alpha 0, and rows 41 to 47 get one flat colour.
      if (x < 8 && y < 8) picture.alpha[size_t(y) * 64 + x] = 0;
      if (y > 40) picture.at(x, y) = Rgb{200, 30, 40};
    }
  return picture;
}

TEST(WritePzx, DecodesToThePixelsAndPalette) {
  // Values above 192 must be runs, 192 may be literal, runs longer than 63
  // split and runs cross row ends.
  const int w = 70, h = 3;
  // Row 0 starts 192, 193, 255, 255 and is followed by 66 sevens, which must split as 63 and 3.
  // The 200s from x = 60 of row 1 continue into row 2 as one run of 15.
  std::vector<uint8_t> pixels(size_t(w) * h, 7);
  pixels[0] = 192;
  pixels[1] = 193;
  pixels[2] = 255;
  pixels[3] = 255;
  for (int x = 60; x < w; ++x) pixels[size_t(w) + x] = 200;
  for (int x = 0; x < 5; ++x) pixels[size_t(2 * w) + x] = 200;
  Palette palette{};
  for (size_t i = 0; i < 768; ++i) palette[i] = uint8_t(i % 64);
  material::WritePzx(TmpDir(), "round.pzx", pixels, w, h, palette);

  const std::vector<uint8_t> file = ReadAll(TmpDir() / "round.pzx");
  PzxImage image;
  ASSERT_EQ(DecodePzx(file, 1, image), "");
  EXPECT_EQ(image.w, w);
  EXPECT_EQ(image.h, h);
  EXPECT_EQ(image.pixels, pixels);
  ASSERT_GE(file.size(), 768u);
  // Palette components are six-bit here, so each stored byte divided by 4 must give the entry
  // back.
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(file[file.size() - 768 + i] / 4, palette[i]) << i;
}

TEST(Writers, FailNamingTheFile) {
  const std::filesystem::path missing = TmpDir() / "no" / "such" / "dir";
  try {
    // Writing into a directory that does not exist throws runtime_error, and its message must
    // contain the file name.
    material::WriteBytes(missing, "x.dat", {1, 2, 3});
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("x.dat"), std::string::npos) << e.what();
  }
  // Five pixels for a 2 x 2 picture are refused with invalid_argument.
  EXPECT_THROW(material::WritePzx(TmpDir(), "bad.pzx", std::vector<uint8_t>(5), 2, 2, Palette{}),
               std::invalid_argument);
}

TEST(Quantise, KeepsFixedEntriesAndFillsTheRangeWithEvenDistinctColours) {
  const Picture picture = Gradients();
  struct Case {
    int first, last;
    std::vector<std::pair<int, std::array<uint8_t, 3>>> fixed;
  };
  // Fixed entries outside the range are still written, as 0 and 120 are for the range 128 to 255.
  // The third case fills only 11 entries, one of them fixed.
  const Case cases[] = {
      {0, 255, {{0, {0, 0, 0}}, {255, {63, 63, 63}}}},
      {128, 255, {{0, {0, 0, 0}}, {120, {63, 10, 5}}, {200, {62, 0, 62}}}},
      {10, 20, {{15, {30, 30, 30}}}},
  };
  for (const Case& c : cases) {
    material::QuantiseRequest request;
    request.pictures = {&picture};
    request.fixed = c.fixed;
    request.first = c.first;
    request.last = c.last;
    const Palette palette = material::Quantise(request);
    std::set<int> fixed_index;
    std::set<std::array<int, 3>> seen;
    for (const auto& [index, colour] : c.fixed) {
      fixed_index.insert(index);
      EXPECT_EQ(Entry(palette, index), (std::array<int, 3>{colour[0], colour[1], colour[2]})) << index;
      seen.insert(Entry(palette, index));
    }
    for (int i = 0; i < 256; ++i) {
      if (fixed_index.count(i)) continue;
      const auto e = Entry(palette, i);
      // Entries that are neither fixed nor between first and last stay black.
      if (i < c.first || i > c.last) {
        EXPECT_EQ(e, (std::array<int, 3>{0, 0, 0})) << "outside the range: " << i;
        continue;
      }
      // Filled entries have even components no larger than 63, and none repeats another entry or a
      // fixed colour.
      for (int v : e) {
        EXPECT_EQ(v % 2, 0) << i;
        EXPECT_LE(v, 63);
      }
      EXPECT_TRUE(seen.insert(e).second) << "duplicate colour at " << i;
    }
  }
}

TEST(Quantise, FewColoursStillGiveDistinctEntries) {
  const Picture picture(16, 16, Rgb{100, 150, 200});
  material::QuantiseRequest request;
  request.pictures = {&picture};
  request.fixed = {{0, {0, 0, 0}}};
  const Palette palette = material::Quantise(request);
  std::set<std::array<int, 3>> seen;
  // A picture of one colour still gets 256 different entries.
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(seen.insert(Entry(palette, i)).second) << i;
  // The picture's colour itself is in the palette: mapping it is exact up to
  // the even rounding.
  const std::vector<uint8_t> mapped = material::MapPicture(picture, palette, 0, 255, false);
  const Rgb got = material::PaletteRgb(palette, mapped[0]);
  EXPECT_NEAR(got.r, 100, 5);
  EXPECT_NEAR(got.g, 150, 5);
  EXPECT_NEAR(got.b, 200, 5);
}

TEST(Quantise, NeighbouringEntriesAreSimilar) {
  // A grey ramp quantised to 32 entries must come out as a monotone ramp.
  Picture picture(256, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) picture.at(x, y) = Rgb{uint8_t(x), uint8_t(x), uint8_t(x)};
  material::QuantiseRequest request;
  request.pictures = {&picture};
  request.first = 0;
  request.last = 31;
  const Palette palette = material::Quantise(request);
  // The sum of the components must rise strictly from each entry to the next.
  for (int i = 1; i < 32; ++i) EXPECT_GT(palette[3 * i] + palette[3 * i + 1] + palette[3 * i + 2],
                                         palette[3 * i - 3] + palette[3 * i - 2] + palette[3 * i - 1]) << i;
}

TEST(MapPicture, UsesOnlyTheRangeAndTheTransparentIndex) {
  const Picture picture = Gradients();
  material::QuantiseRequest request;
  request.pictures = {&picture};
  const Palette palette = material::Quantise(request);
  for (bool dither : {false, true}) {
    // The final argument is the index for fully transparent pixels. 7 lies outside 100 to 140, so
    // it can come only from the transparent corner.
    const std::vector<uint8_t> mapped = material::MapPicture(picture, palette, 100, 140, dither, 7);
    for (int y = 0; y < picture.h; ++y)
      for (int x = 0; x < picture.w; ++x) {
        const uint8_t v = mapped[size_t(y) * picture.w + x];
        if (x < 8 && y < 8)
          EXPECT_EQ(v, 7);
        else
          EXPECT_TRUE(v >= 100 && v <= 140) << int(v);
      }
  }
}

TEST(MapPicture, PaletteColoursMapToThemselvesAndDitherKeepsTheMean) {
  Palette palette{};
  for (int i = 0; i < 256; ++i) {
    // Red i % 64 and the green step i / 64 together fix i, so all 256 entries differ and each
    // picture pixel has exactly one match.
    palette[size_t(3 * i)] = uint8_t(i % 64);
    palette[size_t(3 * i + 1)] = uint8_t(i / 64 * 16);
    palette[size_t(3 * i + 2)] = uint8_t(63 - i % 64);
  }
  Picture exact(256, 1);
  for (int i = 0; i < 256; ++i) exact.at(i, 0) = material::PaletteRgb(palette, i);
  const std::vector<uint8_t> mapped = material::MapPicture(exact, palette, 0, 255, false);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(mapped[size_t(i)], i);

  // Mid grey between black and white dithers to about half white pixels.
  Palette bw{};
  // Entry 0 is black and entry 1 is white, so summing the indices counts the white pixels: half of
  // 1600 is 800.
  bw[3] = bw[4] = bw[5] = 63;
  const Picture grey(40, 40, Rgb{128, 128, 128});
  const std::vector<uint8_t> dithered = material::MapPicture(grey, bw, 0, 1, true);
  int white = 0;
  for (uint8_t v : dithered) white += v;
  EXPECT_NEAR(white, 800, 40);
}

TEST(ColourTable, EvenColoursMapToThemselvesTiesToTheLowest) {
  const Picture picture = Gradients();
  material::QuantiseRequest request;
  request.pictures = {&picture};
  request.fixed = {{0, {0, 0, 0}}};
  const Palette palette = material::Quantise(request);
  const std::vector<uint8_t> table = material::ColourTable(palette);
  // Six-bit components halved to five bits give 32 x 32 x 32 cells.
  ASSERT_EQ(table.size(), 32768u);
  for (int i = 0; i < 256; ++i) {
    const auto e = Entry(palette, i);
    // Quantise gave distinct even colours, so each entry's own cell must name that entry.
    EXPECT_EQ(table[size_t(e[0] / 2 * 1024 + e[1] / 2 * 32 + e[2] / 2)], i) << i;
  }

  // Duplicated colours: the lower index wins; a range leaves other entries out.
  Palette dup{};
  for (int i = 0; i < 256; ++i) dup[size_t(3 * i)] = uint8_t(i < 128 ? 2 * (i % 32) : 62);
  const std::vector<uint8_t> t = material::ColourTable(dup);
  EXPECT_EQ(t[31 * 1024], 31);  // (62, 0, 0) at 31, 63, 95, 127 and 128 ... 255
  // Red 10 appears at 5, 37, 69 and 101, and the lowest index wins.
  EXPECT_EQ(t[5 * 1024], 5);
  // With a range, only entries 40 to 60 may be chosen, and their reds run from 16 to 56.
  const std::vector<uint8_t> ranged = material::ColourTable(dup, 40, 60);
  for (uint8_t v : ranged) ASSERT_TRUE(v >= 40 && v <= 60);
  EXPECT_EQ(ranged[31 * 1024], 60);  // (56, 0, 0), the reddest of 40 ... 60
}

TEST(Canvas, ToPictureUnPremultiplies) {
  material::Canvas canvas(4, 1);
  // Cairo stores premultiplied colour. Half-opaque orange over two pixels must read back as alpha
  // about 128 with red 255 and green 128, and the unpainted pixel 3 stays fully transparent.
  cairo_set_source_rgba(canvas.cr(), 1.0, 0.5, 0.0, 0.5);
  cairo_rectangle(canvas.cr(), 0, 0, 2, 1);
  cairo_fill(canvas.cr());
  const Picture picture = canvas.ToPicture();
  EXPECT_NEAR(picture.alpha[0], 128, 1);
  EXPECT_NEAR(picture.px[0].r, 255, 2);
  EXPECT_NEAR(picture.px[0].g, 128, 3);
  EXPECT_EQ(picture.px[0].b, 0);
  EXPECT_EQ(picture.alpha[3], 0);

  // Painting a picture back gives the same colours.
  material::Canvas copy(4, 1);
  copy.Paint(picture, 0, 0);
  const Picture again = copy.ToPicture();
  EXPECT_NEAR(again.px[0].g, picture.px[0].g, 3);
  EXPECT_EQ(again.alpha[0], picture.alpha[0]);
  // Wide letters must measure wider than narrow ones at the same size.
  EXPECT_GT(material::TextWidth(canvas.cr(), "WWW", 20), material::TextWidth(canvas.cr(), "iii", 20));
}

TEST(Noise, TilesAndStaysInRange) {
  for (int period : {1, 4, 7}) {
    for (double x = -3.3; x < 9; x += 0.71)
      for (double y = -2.1; y < 9; y += 0.93) {
        const double n = material::TileNoise(x, y, period, 3);
        ASSERT_GE(n, 0.0);
        ASSERT_LE(n, 1.0);
        // Shifting x or y by a whole number of periods gives the same value, for negative
        // coordinates too.
        ASSERT_NEAR(n, material::TileNoise(x + period, y - 2 * period, period, 3), 1e-9);
        ASSERT_NEAR(material::TileFbm(x, y, period, 4, 9), material::TileFbm(x - period, y + period, period, 4, 9),
                    1e-9);
      }
  }
  // Changing the last argument changes the noise.
  EXPECT_NE(material::TileNoise(0.5, 0.5, 8, 1), material::TileNoise(0.5, 0.5, 8, 2));
}

TEST(Rng, IntStaysInBoundsAndRepeats) {
  // Generators made with the same number repeat the same draws.
  material::Rng a(42), b(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = a.Int(-3, 3);
    ASSERT_EQ(v, b.Int(-3, 3));
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    seen.insert(v);
    const double u = a.Uniform();
    ASSERT_EQ(u, b.Uniform());
    ASSERT_TRUE(u >= 0 && u < 1);
  }
  // Int includes both ends, so all seven values from -3 to 3 appear in 2000 draws.
  EXPECT_EQ(seen.size(), 7u);
}

}  // namespace
