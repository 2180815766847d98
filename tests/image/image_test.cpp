// Tests of Bitmap: the PZX codec, loading, cutting and the blits.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <vector>

#include "driver/driver.h"
#include "image/bitmap.h"

namespace {

// Builds the four-byte header of layout 1: width minus one, then height minus one, each as two
// bytes with the low byte first. For 320 x 200 this gives 63, 1, 199, 0.
std::vector<uint8_t> Header(int w, int h) {
  return {uint8_t((w - 1) & 255), uint8_t((w - 1) >> 8), uint8_t((h - 1) & 255), uint8_t((h - 1) >> 8)};
}

TEST(Pzx, DecodesLiteralsRunsAndShortFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> codes;
    int w, h;
    std::vector<uint8_t> pixels;
    int64_t missing;  // pixels the file ends before
  };
  // Bytes up to 192 are single pixels, and a byte above 192 repeats the byte after it (byte minus
  // 192) times, so 193 gives one 7 and 255 gives 63 pixels. In "runs cross rows", 193, 1 and 196,
  // 2 give five of the six pixels; 200 gives eight pixels where four are needed. A run byte with
  // no value after it, or no codes at all, leaves the rest at 255, counted in missing.
  const Case cases[] = {
      {"192 is a literal", {192, 5, 193, 7}, 3, 1, {192, 5, 7}, 0},
      {"run of 63", {255, 9}, 63, 1, std::vector<uint8_t>(63, 9), 0},
      {"runs cross rows", {193, 1, 196, 2}, 2, 3, {1, 2, 2, 2, 2, 255}, 1},
      {"surplus dropped", {200, 4}, 2, 2, {4, 4, 4, 4}, 0},
      {"file ends in a run", {7, 195}, 2, 2, {7, 255, 255, 255}, 3},
      {"no pixels at all", {}, 3, 2, std::vector<uint8_t>(6, 255), 6},
  };
  for (const auto& c : cases) {
    // The header fixes the size, so h is checked only through the length of pixels.
    auto file = Header(c.w, c.h);
    for (uint8_t v : c.codes) file.push_back(v);
    PzxImage img;
    EXPECT_EQ(DecodePzx(file, 1, img), "") << c.what;
    EXPECT_EQ(img.w, c.w) << c.what;
    EXPECT_EQ(img.pixels, c.pixels) << c.what;
    EXPECT_EQ(img.missing, c.missing) << c.what;
  }
}

TEST(Pzx, SizeAPartNeeds) {
  struct Case {
    int have_w, have_h, w, h;
    PictureFit fit;
    const char* problem;  // empty: fits
  };
  // AtLeast needs both sides at least as large. ExactWidth needs the same width and at least the
  // height. PixelCount needs only the product: 512 x 128 is 65536 and fits, while 255 x 256 is
  // 65280 and falls short.
  const Case cases[] = {
      {320, 200, 320, 200, PictureFit::AtLeast, ""},
      {800, 4000, 320, 200, PictureFit::AtLeast, ""},
      {1, 1, 320, 200, PictureFit::AtLeast, "must be at least 320 x 200 pixels, is 1 x 1"},
      {320, 199, 320, 200, PictureFit::AtLeast, "must be at least 320 x 200 pixels, is 320 x 199"},
      {320, 900, 320, 70, PictureFit::ExactWidth, ""},
      {321, 200, 320, 70, PictureFit::ExactWidth, "must be 320 pixels wide and at least 70 high, is 321 x 200"},
      {512, 128, 256, 256, PictureFit::PixelCount, ""},
      {255, 256, 256, 256, PictureFit::PixelCount, "must hold at least 65536 pixels (256 x 256), is 255 x 256"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureSizeProblem(c.have_w, c.have_h, c.w, c.h, c.fit), c.problem) << c.have_w << " x " << c.have_h;
  }
}

TEST(Pzx, PcxHeaderAndRefusals) {
  auto file = Header(320, 200);
  PzxImage img;
  // A file that is only a header still decodes without a problem, to all 64000 pixels.
  ASSERT_EQ(DecodePzx(file, 1, img), "");
  EXPECT_EQ(img.pixels.size(), 64000u);
  // The same pixels behind a 128-byte header.
  std::vector<uint8_t> pixels(40 * 30);
  // Counting from 0 to 1199 wraps the byte, so every value above 192 appears and the encoder must
  // write runs for them.
  std::iota(pixels.begin(), pixels.end(), 0);
  uint8_t palette[768] = {};
  auto pzx = EncodePzx(pixels.data(), 40, 30, palette);
  std::vector<uint8_t> pcx(128, 0);
  // Layout 0 keeps the size at bytes 8 to 11 and the codes from byte 128. Moving the four header
  // bytes there and appending the rest must give the same picture.
  pcx[8] = pzx[0], pcx[9] = pzx[1], pcx[10] = pzx[2], pcx[11] = pzx[3];
  for (size_t i = 4; i < pzx.size(); ++i) pcx.push_back(pzx[i]);
  PzxImage a, b;
  ASSERT_EQ(DecodePzx(pzx, 1, a), "");
  ASSERT_EQ(DecodePzx(pcx, 0, b), "");
  EXPECT_EQ(a.pixels, pixels);
  EXPECT_EQ(b.pixels, pixels);

  // Three bytes are shorter than the four-byte header, 100 bytes are shorter than the 128-byte
  // one, and 65536 x 65536 pixels exceed the decoder's limit.
  EXPECT_NE(DecodePzx({1, 0, 1}, 1, img), "");
  EXPECT_NE(DecodePzx(std::vector<uint8_t>(100), 0, img), "");
  EXPECT_NE(DecodePzx({0xff, 0xff, 0xff, 0xff}, 1, img), "");  // 65536 x 65536
}

TEST(Pzx, EncoderRoundTrip) {
  std::vector<uint8_t> pixels(257 * 13);
  // Width 257 needs the high width byte. Blocks of 70 pixels of value 200 make runs longer than 63
  // that cross row ends, and i * 31 mixes literals with values above 192.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 70) % 3 == 0 ? 200 : i * 31);
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i);
  const auto file = EncodePzx(pixels.data(), 257, 13, palette);
  PzxImage img;
  ASSERT_EQ(DecodePzx(file, 1, img), "");
  EXPECT_EQ(img.pixels, pixels);
  // The palette is written unchanged as the last 768 bytes.
  EXPECT_TRUE(std::equal(palette, palette + 768, file.end() - 768));
}

// A picture read whole whose palette does not begin where its codes end is
// shown as it decodes, with one line naming it.
TEST(Pzx, LoadingSaysWhenThePaletteIsShifted) {
  // Bitmap reads its file by name from the data directory, so the files are written there and the
  // directory is restored at the end.
  const auto dir = std::filesystem::path(SEITSEMAN_TEST_TMP) / "shifted";
  std::filesystem::create_directories(dir);
  SetDataDir(dir);
  const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6}, palette[768] = {};
  const auto good = EncodePzx(pixels, 3, 2, palette);
  // Appending four bytes pushes the palette four bytes past the end of the codes; dropping the
  // last byte pulls it one byte back into them. In both cases the pixels must still decode.
  auto appended = good, cut = good;
  appended.insert(appended.end(), {9, 9, 9, 9});
  cut.pop_back();
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* says;
  } cases[] = {
      {"good.pzx", good, ""},
      {"appended.pzx", appended, "seitseman: appended.pzx: 4 bytes lie between its pixel codes and its palette"},
      {"cut.pzx", cut, "seitseman: cut.pzx: its pixel codes run 1 bytes into its palette"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / c.name, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()), c.file.size());
    testing::internal::CaptureStderr();
    const Bitmap b(c.name, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::equal(pixels, pixels + 6, b.buf)) << c.name;
    // rfind at position 0 tests that the output begins with the expected line. The good file's
    // empty text matches any output, so only the newline count below shows that nothing was
    // printed.
    EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), *c.says ? 1 : 0) << err;
  }
  SetDataDir(".");
}

TEST(Bitmap, CountsItsMemory) {
  const int32_t before = BytesReserved;
  {
    Bitmap a(0, 0, 9, 9, std::vector<uint8_t>(64000, 1).data());
    // A 10 x 10 cut from a screen counts 100 bytes, and the 4 x 5 cut from a adds 20.
    EXPECT_EQ(BytesReserved, before + 100);
    Bitmap b(2, 2, 5, 6, &a);
    EXPECT_EQ(b.w, 4);
    EXPECT_EQ(b.h, 5);
    EXPECT_EQ(BytesReserved, before + 120);
    EXPECT_GE(LargestReserved, before + 120);
    // Pre-scaled copies are counted too.
    b.numbufs = 3;
    b.bufs = new uint8_t*[3]{new uint8_t[1], new uint8_t[1], new uint8_t[4]};
    BytesReserved += 1 + 1 + 4;
  }
  EXPECT_EQ(BytesReserved, before);
}


Bitmap* Picture(int w, int h, uint8_t v) {
  std::vector<uint8_t> src(64000, v);
  // Corners are inclusive, so w - 1 and h - 1 give a w x h picture of value v.
  return new Bitmap(0, 0, w - 1, h - 1, src.data());
}

TEST(Blits, ClipRowsAndColumns) {
  struct Case {
    int h, y;
    int first_row, rows;  // rows written on screen
  };
  // A 50-row picture at y = -10 writes screen rows 0 to 39. One at y = 195 writes only 5 rows. One
  // at 200, or wholly above the screen, writes nothing.
  const Case cases[] = {{50, -10, 0, 40}, {200, -20, 0, 180}, {10, 200, 0, 0}, {10, -10, 0, 0}, {10, 195, 195, 5}};
  for (const auto& c : cases) {
    std::unique_ptr<Bitmap> b(Picture(10, c.h, 7));
    // The 64 spare bytes past the screen catch any write beyond row 199.
    std::vector<uint8_t> screen(64000 + 64, 0);
    b->Ruudulle(5, c.y, screen.data(), 1);
    int written = 0, first = -1;
    for (int r = 0; r < 200; ++r)
      if (screen[r * 320 + 5] == 7) {
        if (first < 0) first = r;
        ++written;
      }
    EXPECT_EQ(written, c.rows) << c.y;
    if (c.rows) {
      EXPECT_EQ(first, c.first_row) << c.y;
    }
    EXPECT_EQ(screen[64000], 0);
  }
  // Columns outside the screen are dropped, not wrapped into the next row.
  std::unique_ptr<Bitmap> wide(Picture(20, 4, 9));
  std::vector<uint8_t> screen(64000, 0);
  // At x = 310 only columns 310 to 319 are written, and at x = -10 only columns 0 to 9.
  // screen[320] and the last pixel of row 9 show that no column spills into a neighbouring row.
  wide->Ruudulle(310, 0, screen.data(), 1);
  wide->Ruudulle(-10, 10, screen.data(), 1);
  EXPECT_EQ(screen[319], 9);
  EXPECT_EQ(screen[320], 0);
  EXPECT_EQ(screen[10 * 320 + 9], 9);
  EXPECT_EQ(screen[10 * 320 + 10], 0);
  EXPECT_EQ(screen[9 * 320 + 319], 0);
}

TEST(Blits, BandsOfPictureRowsAndScreenRows) {
  // A 1 x 10 picture whose row r holds r + 1, so a written screen row tells
  // which picture row landed there.
  std::vector<uint8_t> src(64000, 0);
  for (int r = 0; r < 10; ++r) src[r * 320] = static_cast<uint8_t>(r + 1);
  Bitmap b(0, 0, 0, 9, src.data());
  struct Case {
    const char* what;
    bool screen_band;  // RuudulleRaja (screen rows) or RajatenRuudulle (picture rows)
    int y, band1, band2;
    int first, rows;  // screen rows written
  };
  // RajatenRuudulle takes picture rows band1 to band2 in either order: 7 to 3 draws rows 3 to 7 at
  // screen rows 53 to 57, and a band reaching past the picture is cut to rows 0 to 9. RuudulleRaja
  // takes screen rows instead: with the picture at -3 and the band -10 to 4, screen rows 0 to 4
  // get picture rows 3 to 7.
  const Case cases[] = {
      {"picture rows in reverse order", false, 50, 7, 3, 53, 5},
      {"picture rows from below 0", false, 50, -5, 2, 50, 3},
      {"picture rows past the end", false, 50, 8, 40, 58, 2},
      {"screen band inside the picture, reversed", true, 50, 55, 52, 52, 4},
      {"screen band from above the screen", true, -3, -10, 4, 0, 5},
      {"screen band past the last row", true, 195, 190, 300, 195, 5},
      {"picture wholly inside the band", true, 20, 0, 199, 20, 10},
      {"picture below the band", true, 60, 0, 50, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> screen(64000, 0);
    if (c.screen_band) {
      b.RuudulleRaja(0, c.y, screen.data(), c.band1, c.band2, 1);
    } else {
      b.RajatenRuudulle(0, c.y, screen.data(), c.band1, c.band2, 1);
    }
    int written = 0, first = -1;
    for (int r = 0; r < 200; ++r) {
      if (!screen[r * 320]) continue;
      if (first < 0) first = r;
      ++written;
      // Screen row r must hold picture row r - y, whose value is r - y + 1.
      EXPECT_EQ(screen[r * 320], r - c.y + 1) << c.what << ", row " << r;
    }
    EXPECT_EQ(written, c.rows) << c.what;
    if (c.rows) {
      EXPECT_EQ(first, c.first) << c.what;
    }
  }
}

TEST(Blits, TransparencyAndRectangles) {
  std::vector<uint8_t> src(64000, 0);
  src[0] = 5;  // top-left pixel only
  Bitmap b(0, 0, 3, 3, src.data());
  std::vector<uint8_t> screen(64000, 1);
  // With a last argument of 0, the picture's zero pixels leave the screen as it was; with -1 they
  // are written too.
  b.Ruudulle(0, 0, screen.data(), 0);
  EXPECT_EQ(screen[0], 5);
  EXPECT_EQ(screen[1], 1);
  b.Ruudulle(0, 0, screen.data(), -1);
  EXPECT_EQ(screen[1], 0);

  std::unique_ptr<Bitmap> p(Picture(10, 10, 3));
  std::vector<uint8_t> s1(64000, 0), s2(64000, 0);
  // The rectangle's corners, given in either order, draw the same 5 x 5 block.
  p->Ruudulle(2, 2, 6, 6, 0, 0, s1.data(), 1);
  p->Ruudulle(6, 6, 2, 2, 0, 0, s2.data(), 1);
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(std::count(s1.begin(), s1.end(), 3), 25);

  std::unique_ptr<Bitmap> tall(Picture(320, 250, 4));
  std::vector<uint8_t> s3(64000, 0);
  // A 320 x 250 picture covers every screen pixel. One only 199 rows high leaves screen[0] as it
  // was.
  tall->TaytaRuutu(s3.data());
  EXPECT_EQ(std::count(s3.begin(), s3.end(), 4), 64000);
  std::unique_ptr<Bitmap> shorter(Picture(320, 199, 6));
  shorter->TaytaRuutu(s3.data());
  EXPECT_EQ(s3[0], 4);
}

TEST(Blits, TranslucentDrawsTheTable) {
  std::vector<uint8_t> lookup(kColourTableBytes);
  // The entries i % 251 differ from one another, so the drawn value tells which table index was
  // read.
  for (int i = 0; i < kColourTableBytes; ++i) lookup[i] = static_cast<uint8_t>(i % 251);
  std::vector<uint16_t> pal(768, 0);
  pal[3 * 2] = 20;  // entry 2: red 20
  pal[3 * 1 + 1] = 10;  // entry 1: green 10
  std::unique_ptr<Bitmap> p(Picture(4, 4, 2));
  std::vector<uint8_t> screen(64000, 1);
  // The table is indexed red * 1024 + green * 32 + blue. Screen colour 1 is green 10 and picture
  // colour 2 is red 20. At 0 only the screen's colour is looked up; at 100 the picture's own index
  // is kept.
  p->PiirraLapikuultavana(0, 0, screen.data(), pal.data(), lookup.data(), 0);
  EXPECT_EQ(screen[0], lookup[10 * 32]);
  std::fill(screen.begin(), screen.end(), 1);
  p->PiirraLapikuultavana(0, 0, screen.data(), pal.data(), lookup.data(), 100);
  EXPECT_EQ(screen[0], 2);
  std::fill(screen.begin(), screen.end(), 1);
  // Drawing on top looks up the two colours added together. At y = -2 the 4-row picture covers
  // only screen rows 0 and 1, so row 2 stays 1.
  p->PiirraPaalle(0, -2, screen.data(), pal.data(), lookup.data());
  EXPECT_EQ(screen[0], lookup[20 * 1024 + 10 * 32]);
  EXPECT_EQ(screen[2 * 320], 1);
  std::fill(screen.begin(), screen.end(), 1);
  p->LisaaRuudulle(0, 0, 319, 199, 0, 0, screen.data(), pal.data(), lookup.data());
  EXPECT_EQ(screen[0], lookup[20 * 1024 + 8 * 32]);
}

}  // namespace
