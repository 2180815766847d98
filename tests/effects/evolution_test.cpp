// Tests of Effect_3, the evolution part: its phases, the height map's cells and worm, the morphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/evolution.h"
#include "effects_fixture.h"
#include "morph/morph.h"

namespace {

// The ten cell positions that ResetShowState gives eff3_x and eff3_y;
// CellsStartWhereTheShowStartsThem compares against these two tables.
constexpr int kStartX[10] = {20, 70, 90, 30, 280, 270, 70, 10, 220, 190};
constexpr int kStartY[10] = {20, 100, 10, 100, 10, 70, 160, 40, 2, 170};

// The part's files, small and plain: every picture filled with its own value,
// the header opaque only at (0, 0), the cell heights given by the test.
class Evolution : public EffectTest {
 protected:
  // Each picture is written with the palette 4 * (i mod 64), and the part is expected to read
  // entry 16 back as 16. The cell table Cells.dat is written as all 9s.
  void SetUp() override {
    EffectTest::SetUp();
    NewDataDir("evolution");
    for (int i = 0; i < 768; ++i) palette_[i] = uint8_t(4 * (i % 64));
    std::vector<uint8_t> header(320 * 200, 0);
    // The only opaque header pixel. The full show expects it to stay at (0, 0) over everything,
    // with (1, 0) left at 0.
    header[0] = 200;
    WritePzx("evolots.pzx", header, 320, 200, palette_);
    std::vector<uint8_t> titles(100 * 240, 0);
    // Six title strips, 100 x 40 each and stacked to 240 rows, strip i filled with 20 + i, so a
    // title on screen shows which one was drawn.
    for (int i = 0; i < 6; ++i) std::fill_n(titles.begin() + 100 * 40 * i, 100 * 40, uint8_t(20 + i));
    WritePzx("TITLES.pzx", titles, 100, 240, palette_);
    std::vector<uint8_t> cards(140 * 690);
    // Six 140 x 115 pictures stacked to 690 rows, picture i filled with 30 + i.
    for (int i = 0; i < 6; ++i) std::fill_n(cards.begin() + 140 * 115 * i, 140 * 115, uint8_t(30 + i));
    WritePzx("EVOLUUT.PZX", cards, 140, 690, palette_);
    // The 50 x 310 cell sheet starts all zero. Tests change pixels with Cell() and then call
    // WriteCells() before constructing the part, because the part reads the file only when it is
    // built.
    cells_.assign(50 * 310, 0);
    WriteCells();
    Write("Cells.dat", std::vector<uint8_t>(32768, 9));
    Quiet();
    UseScreen();
  }
  void WriteCells() { WritePzx("Cells.pzx", cells_, 50, 310, palette_); }
  void Cell(int x, int y, uint8_t v) { cells_[y * 50 + x] = v; }

  uint8_t palette_[768];
  std::vector<uint8_t> cells_;
};

// Index of (col, row) in a 320-wide screen or height map.
constexpr int At(int col, int row) { return row * 320 + col; }

TEST_F(Evolution, CellsStartWhereTheShowStartsThem) {
  // Moves one cell away from its start, so the check proves ResetShowState puts it back rather
  // than leaving it alone.
  eff3_y[4] += 9;
  ResetShowState();
  EXPECT_TRUE(std::equal(kStartX, kStartX + 10, eff3_x));
  EXPECT_TRUE(std::equal(kStartY, kStartY + 10, eff3_y));
}

TEST_F(Evolution, CutsItsPicturesAndClearsTheBuffers) {
  // Large cell 1 starts at row 50. bmps[3] is the 50 x 100 picture whose last pixel is (49, 249),
  // so it covers rows 150 to 249. bmps[9] is 20 wide and starts at (20, 290).
  Cell(0, 50, 11);     // large cell 1
  Cell(49, 249, 12);   // the worm's last pixel
  Cell(20, 290, 13);   // small cell 4 + 1 + 2 * 2
  WriteCells();
  // Screen and morph window are dirtied first, so the checks below show the constructor clears the
  // screen and resets MLEFTX and MDOWNY.
  std::fill(screen_.begin(), screen_.end(), uint8_t{5});
  SetMorphWindow({.left = 10, .down = 100});
  Effect_3 e;
  for (int i = 0; i < 6; ++i) {
    // Width * 1000 + height packs both sizes into one comparison: 100040 is 100 x 40.
    EXPECT_EQ(e.titlet[i]->w * 1000 + e.titlet[i]->h, 100040);
    EXPECT_EQ(e.titlet[i]->buf[0], 20 + i);
    EXPECT_EQ(e.titlet[i]->buf[99 + 39 * 100], 20 + i);
    EXPECT_EQ(e.kuvat[i]->w * 1000 + e.kuvat[i]->h, 140115);
    EXPECT_EQ(e.kuvat[i]->buf[139 + 114 * 140], 30 + i);
  }
  EXPECT_EQ(e.bmps[1]->buf[0], 11);
  EXPECT_EQ(e.bmps[3]->h, 100);
  EXPECT_EQ(e.bmps[3]->buf[49 + 99 * 50], 12);
  EXPECT_EQ(e.bmps[9]->w, 20);
  EXPECT_EQ(e.bmps[9]->buf[0], 13);
  // Five morphs, each between two of the six 140 x 115 pictures.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e.mfs[i]->maxx * 1000 + e.mfs[i]->maxy, 140115);
  EXPECT_EQ(e.pal[16], 16);
  EXPECT_TRUE(std::all_of(screen_.begin(), screen_.end(), [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(MLEFTX, 0);
  EXPECT_EQ(MDOWNY, 199);
}

// The missing file is the table, not a picture. The error must ask for text mode before its
// message is shown.
TEST_F(Evolution, MissingTableIsFatal) {
  std::filesystem::remove(dir_ / "Cells.dat");
  try {
    Effect_3 e;
    FAIL() << "constructed without its table";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Virhe:\n\rCells.dat puuttuu\n\r");
    EXPECT_TRUE(e.text_mode_first);
  }
}

TEST_F(Evolution, WaterStepAveragesNeighboursDampsAndWraps) {
  Effect_3 e;
  struct Case {
    const char* what;
    int16_t n[4];   // the left, right, upper and lower neighbours of (160, 100) in the newest map
    int16_t older;  // (160, 100) in the map before
    int16_t want;
  };
  const Case cases[] = {
      {"rising", {100, 100, 100, 100}, 0, 196},        // (400 >> 1) * 63 >> 6
      {"falling back", {10, 10, 10, 10}, 40, -20},     // 20 - 40 = -20 -> -1260 >> 6 = -19.7 -> -20
      {"halves toward minus infinity", {-1, -1, -1, 0}, 0, -2},  // -3 >> 1 = -2 -> -126 >> 6 = -2
      {"damps toward minus infinity", {-1, 0, 0, 0}, 0, -1},     // -1 >> 1 = -1 -> -63 >> 6 = -1
      {"wraps to 16 bits", {30000, 30000, 30000, 30000}, -10000, 4394},  // 70000 -> 4464 -> 4394
  };
  // hmap is the newest map and hm2 the one before it. The cell pictures are all zero, and zero
  // pixels leave the map alone, so only the water step changes (160, 100).
  for (const Case& c : cases) {
    std::fill_n(e.hmap.get(), 64000, int16_t{0});
    std::fill_n(e.hm2.get(), 64000, int16_t{0});
    int16_t* newest = e.hmap.get();
    const int around[4] = {-1, 1, -320, 320};
    for (int k = 0; k < 4; ++k) newest[At(160, 100) + around[k]] = c.n[k];
    e.hm2[At(160, 100)] = c.older;
    e.CreateHeightMap(5);
    EXPECT_EQ(e.hmap[At(160, 100)], c.want) << c.what;
    // (160, 99) was written in the newest map. Finding it in hm2 afterwards shows the two maps
    // swap roles after each step.
    EXPECT_EQ(e.hm2[At(160, 99)], c.n[2]) << c.what << ": the newest map becomes the one before";
  }
}

TEST_F(Evolution, WaterStepReadsTheBorderButClearsIt) {
  Effect_3 e;
  std::fill_n(e.hmap.get(), 64000, int16_t{0});
  std::fill_n(e.hm2.get(), 64000, int16_t{0});
  int16_t* newest = e.hmap.get();
  // 64 with no other neighbours gives (64 >> 1) * 63 >> 6 = 32 * 63 >> 6 = 31 at the next cell
  // inward.
  newest[At(100, 0)] = 64;     // row 0 feeds row 1
  newest[At(100, 199)] = 64;   // row 199 feeds row 198
  newest[At(319, 50)] = 64;    // the last column feeds the first of the next row, and its left neighbour
  // Older values on the border would make nonzero results if the border were computed. The loops
  // below show every border cell comes out 0.
  for (int i : {At(5, 0), At(5, 199), At(0, 7), At(319, 7)}) e.hm2[i] = -500;
  e.CreateHeightMap(5);
  EXPECT_EQ(e.hmap[At(100, 1)], 31);
  EXPECT_EQ(e.hmap[At(100, 198)], 31);
  EXPECT_EQ(e.hmap[At(318, 50)], 31);
  for (int i = 0; i < 320; ++i) {
    ASSERT_EQ(e.hmap[At(i, 0)], 0);
    ASSERT_EQ(e.hmap[At(i, 199)], 0);
  }
  for (int r = 0; r < 200; ++r) {
    ASSERT_EQ(e.hmap[At(0, r)], 0) << r;
    ASSERT_EQ(e.hmap[At(319, r)], 0) << r;
  }
}

TEST_F(Evolution, BumpMapShadesGradientsIntoRowsOneTo198) {
  Effect_3 e;
  std::fill(screen_.begin(), screen_.end(), uint8_t{77});
  std::fill_n(e.hmap.get(), 64000, int16_t{0});
  int16_t* h = e.hmap.get();
  h[At(11, 50)] = 10;
  h[At(9, 50)] = -6;
  // (11, 50) minus (9, 50) is 16. Adding the upper neighbour 3 and the constant 1 gives 20, and 20
  // >> 2 = 5.
  h[At(10, 49)] = 3;          // (16 + 3 + 1) >> 2 = 5 at (10, 50)
  h[At(201, 80)] = 1000;
  h[At(199, 80)] = -100;      // (1100 + 0 + 1) >> 2 = 275 -> 19 at (200, 80)
  e.DrawBumpMap();
  EXPECT_EQ(screen_[At(10, 50)], 5);
  // The shade is stored as one byte: 275 wraps to 19.
  EXPECT_EQ(screen_[At(200, 80)], 275 & 255);
  EXPECT_EQ(screen_[At(150, 150)], 0);
  // The bump map writes rows 1 to 198 only, so rows 0 and 199 keep the 77 written before.
  for (int c = 0; c < 320; ++c) {
    ASSERT_EQ(screen_[At(c, 0)], 77);
    ASSERT_EQ(screen_[At(c, 199)], 77);
  }
}

TEST_F(Evolution, CellStampTakesPulseForOneAndItsOwnHeightsElsewhere) {
  Effect_3 e;
  const uint8_t pic[320 * 2] = {0, 1, 7, 255};
  // A 4 x 1 picture of 0, 1, 7 and 255. A 0 leaves the map alone, a 1 takes the pulse height (35
  // here), and any other value is written as it is.
  Bitmap cell(0, 0, 3, 0, pic);
  std::fill_n(e.hmap.get(), 64000, int16_t{-3});
  e.Bakteeri(&cell, 40, 60, 35);
  EXPECT_EQ(e.hmap[At(40, 60)], -3);
  EXPECT_EQ(e.hmap[At(41, 60)], 35);
  EXPECT_EQ(e.hmap[At(42, 60)], 7);
  EXPECT_EQ(e.hmap[At(43, 60)], 255);
  EXPECT_EQ(e.hmap[At(44, 60)], -3);

  // Placed by linear index: past the right edge it runs on in the next row,
  // and nothing lands outside the map.
  const std::vector<uint8_t> nines(320 * 20, 9);
  Bitmap block(0, 0, 19, 19, nines.data());
  // A 20 x 20 block at (310, 190). Its columns past 319 land at the start of the next row, and its
  // rows past 199 are dropped.
  e.Bakteeri(&block, 310, 190, 0);
  EXPECT_EQ(e.hmap[At(319, 190)], 9);
  EXPECT_EQ(e.hmap[At(9, 191)], 9);
  EXPECT_EQ(e.hmap[At(10, 191)], -3);
  EXPECT_EQ(e.hmap[At(319, 199)], 9);
  // The worm at y -5 keeps only the rows inside the map, up to row 14. Value 9 falls in the window
  // [9, 10) and is raised to 40.
  e.Sukkulamato(&block, 0, -5, 9, 10, 40);
  EXPECT_EQ(e.hmap[At(19, 14)], 40);
  EXPECT_EQ(e.hmap[At(19, 15)], -3);
}

TEST_F(Evolution, WormRaisesOnlyItsWrappingColourWindow) {
  Effect_3 e;
  const uint8_t values[] = {0, 1, 2, 100, 145, 146, 250, 255};
  uint8_t pic[320] = {};
  std::copy(std::begin(values), std::end(values), pic);
  Bitmap worm(0, 0, 7, 0, pic);
  struct Case {
    int ekav, vikav;
    const char* raised;  // per value above: 1 raised, 0 left alone
  };
  // The window is half-open, [ekav, vikav), taken modulo 256, and value 0 is never raised. For 252
  // to 402: 252..255 and 0..145 are inside, so 146 and 250 stay 0 while 255 and 145 rise.
  const Case cases[] = {
      {250, 260, "01100011"},        // 250 .. 255, then 0 (never) .. 3
      {252, 402, "01111001"},        // 7 x 36: 252 .. 255, 0 .. 145
      {100, 100, "00000000"},        // an empty window
      {2, 101, "00110000"},
      {512 + 100, 512 + 146, "00011000"},
  };
  for (const Case& c : cases) {
    std::fill_n(e.hmap.get(), 64000, int16_t{0});
    e.Sukkulamato(&worm, 30, 100, c.ekav, c.vikav, 40);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(e.hmap[At(30 + i, 100)], c.raised[i] == '1' ? 40 : 0)
          << "window " << c.ekav << ".." << c.vikav << ", value " << int(values[i]);
    }
  }
}

TEST_F(Evolution, CellsPulseAndJiggleOnTheirOwnRhythms) {
  Cell(0, 0, 1);      // large cell 0: period 40, offset 0
  Cell(0, 100, 1);    // large cell 2: period 74, offset 30
  Cell(0, 250, 1);    // small cell 4: period 38, offset 60
  WriteCells();
  Effect_3 e;
  struct Case {
    int cell, fr;
    int pulse, dy;
  };
  // Over four frames of its period a cell's pixel 1 takes pulse heights 15, 30, 35 and then 0, and
  // its y moves -1, -1, +2 and 0, a net of zero. Cell 0 (period 40) repeats at frame 80.
  const Case cases[] = {
      {0, 40, 15, -1}, {0, 41, 30, -1}, {0, 42, 35, +2}, {0, 43, 0, 0}, {0, 80, 15, -1},
      {2, 44, 15, -1}, {2, 45, 30, -1}, {2, 46, 35, +2}, {2, 47, 0, 0},
      {4, 16, 4, -1},  {4, 17, 7, 0},   {4, 18, 10, +1}, {4, 19, 0, 0},
  };
  for (const Case& c : cases) {
    // y is read before each step because the jiggle adds to eff3_y from one call to the next. The
    // pulse is then looked for at the cell's new position.
    const int y = eff3_y[c.cell];
    e.CreateHeightMap(c.fr);
    EXPECT_EQ(eff3_y[c.cell], y + c.dy) << "cell " << c.cell << " frame " << c.fr;
    EXPECT_EQ(e.hmap[At(eff3_x[c.cell], eff3_y[c.cell])], c.pulse) << "cell " << c.cell << " frame " << c.fr;
  }
}

TEST(EvolutionPhases, SixStillsAndFiveMorphsIn500Frames) {
  // Eff3_Phase keeps its progress in vleast and l between calls, so the frames are asked for in
  // order from 1.
  int vleast = 0, l = 0;
  std::vector<Eff3_Vaihe> at(500);
  for (int f = 1; f < 500; ++f) at[f] = Eff3_Phase(f, 500, vleast, l);
  // Frames 59 .. 88 are the first morph; it starts part-way and ends short.
  EXPECT_FALSE(at[58].morph);
  EXPECT_EQ(at[58].kuva, 0);
  for (int f = 59; f <= 88; ++f) {
    ASSERT_TRUE(at[f].morph) << f;
    EXPECT_EQ(at[f].kuva, 0);
  }
  // The percentages fit 1000 - 1000 * (f mod 29) / 29. Frame 59 gives 1000 - 34 and frame 86 gives
  // 1000 - 965. At frame 87 the remainder is back to 0, and the value holds instead of jumping
  // back.
  EXPECT_EQ(at[59].percent, 1000 - 34);
  EXPECT_EQ(at[60].percent, 1000 - 68);
  EXPECT_EQ(at[86].percent, 1000 - 965);
  EXPECT_EQ(at[87].percent, 1000 - 965) << "f mod 29 wraps to 0: the progress holds";
  EXPECT_EQ(at[88].percent, 1000 - 965);
  EXPECT_FALSE(at[89].morph);
  EXPECT_EQ(at[89].kuva, 1);
  int morphs = 0, stills = 0;
  // A morph counts where one begins after a non-morph frame. A still counts at frame 1, after a
  // morph, or where the picture index changes.
  for (int f = 1; f < 500; ++f) {
    if (at[f].morph && !at[f - 1].morph) ++morphs;
    if (!at[f].morph && (f == 1 || at[f - 1].morph || at[f - 1].kuva != at[f].kuva)) ++stills;
    if (f > 1 && at[f].morph && at[f - 1].morph) {
      ASSERT_LE(at[f].percent, at[f - 1].percent) << "a morph never goes back, frame " << f;
    }
  }
  EXPECT_EQ(morphs, 5);
  EXPECT_EQ(stills, 6);
  EXPECT_EQ(at[499].kuva, 5);
  EXPECT_FALSE(at[499].morph);
}

TEST_F(Evolution, ShowDraws499FramesLeavingRowsZeroAnd199) {
  Effect_3 e;
  std::fill_n(screen_.begin() + 199 * 320, 320, uint8_t{77});
  // Show(500) presents frames 1 to 499. Row 199, set to 77 beforehand, must survive, since the
  // bump map never writes it.
  e.Show(500);
  EXPECT_EQ(platform_->Presents(), 499);
  const uint8_t* s = platform_->Screen();
  EXPECT_EQ(s[0], 200) << "the header lies over everything";
  EXPECT_EQ(s[At(1, 0)], 0);
  EXPECT_EQ(s[At(160, 199)], 77);
  // 35 and 25 are picture 5 and title 5 (30 + 5 and 20 + 5), the last of the six.
  EXPECT_EQ(s[At(120, 20)], 35) << "the last picture";
  EXPECT_EQ(s[At(140, 136)], 25) << "its title below the picture";
  EXPECT_EQ(platform_->Palette()[16], 16);
}

}  // namespace
