// Tests of Effect_6, the creatures: their life cycle on the grid, placement and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/creatures.h"
#include "effects_fixture.h"
#include "morph/morph.h"

namespace {

Eff6_Otus Creature(int type, int vaihe, int jalj, int pulse = 40) { return {type, vaihe, jalj, 1, pulse}; }

// A grid where every cell holds an idle creature far from the end of its phase.
void FillGrid(Eff6_Ruudukko& g) {
  for (auto& column : g)
    for (auto& c : column) c = Creature(0, 0, 50);
}

// The raw generator values from the start of the sequence.
std::vector<int32_t> Draws(int n) {
  RandomReset();
  std::vector<int32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(RandomNext());
  return v;
}

// Skips generator values until the next random(12) gives (d == 0) or not,
// and returns the values that follow the skip, starting with that one.
std::vector<int32_t> SkipUntil(bool die) {
  const std::vector<int32_t> all = Draws(400);
  for (size_t s = 0; s + 8 < all.size(); ++s) {
    if ((all[s] % 12 == 0) == die) {
      RandomReset();
      for (size_t i = 0; i < s; ++i) RandomNext();
      return {all.begin() + static_cast<std::ptrdiff_t>(s), all.end()};
    }
  }
  ADD_FAILURE() << "no such draw";
  return {};
}

TEST(Creatures, StartingGridDrawsTypeLifetimeAndPulseRowByRow) {
  // glibc's unseeded random(): 1804289383, 846930886, 1681692777, 1714636915, ...
  RandomReset();
  Eff6_Ruudukko g;
  Eff6_Luo(g);
  struct Want { int col, row, type, jalj, pulse; };
  const Want wants[] = {{0, 0, 1, 96, 47}, {1, 0, 5, 103, 45}, {4, 0, 6, 69, 43},
                        {0, 1, 0, 50, 26}, {3, 2, 2, 39, 23}, {4, 2, 5, 29, 34}};
  for (const Want& w : wants) {
    const Eff6_Otus& c = g[w.col][w.row];
    EXPECT_EQ(c.type, w.type) << w.col << "," << w.row;
    EXPECT_EQ(c.jalj, w.jalj) << w.col << "," << w.row;
    EXPECT_EQ(c.pulse, w.pulse) << w.col << "," << w.row;
    EXPECT_EQ(c.olem, 1);
    EXPECT_EQ(c.vaihe, 0);
  }
}

TEST(Creatures, NothingHappensToEmptyUnbornOrBusyCells) {
  Eff6_Ruudukko g;
  FillGrid(g);
  g[1][0] = Creature(3, 4, 1);
  g[2][0].olem = 0;
  g[2][0].jalj = 1;
  g[3][0] = Creature(3, 0, 5);
  const int32_t first = Draws(1)[0];
  RandomReset();
  Eff6_Paivita(g, 1, 0);
  Eff6_Paivita(g, 2, 0);
  Eff6_Paivita(g, 3, 0);
  EXPECT_EQ(g[1][0].jalj, 1);
  EXPECT_EQ(g[2][0].jalj, 1);
  EXPECT_EQ(g[3][0].jalj, 4);
  EXPECT_EQ(g[3][0].type, 3);
  EXPECT_EQ(RandomNext(), first) << "no random draw was made";
}

TEST(Creatures, IdleCreatureChangesPictureThenIdlesOrStartsDying) {
  struct Case {
    bool dies;
    int type, new_type, vaihe, spread, least;  // jalj = r % spread + least
  };
  const Case cases[] = {{false, 6, 0, 0, 100, 10}, {true, 2, 3, 3, 40, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dies ? "starts dying" : "idles");
    const std::vector<int32_t> r = SkipUntil(c.dies);
    Eff6_Ruudukko g;
    FillGrid(g);
    g[2][1] = Creature(c.type, 0, 1);
    Eff6_Paivita(g, 2, 1);
    EXPECT_EQ(g[2][1].type, c.new_type);
    EXPECT_EQ(g[2][1].vaihe, c.vaihe);
    EXPECT_EQ(g[2][1].jalj, r[1] % c.spread + c.least);
    EXPECT_EQ(RandomNext(), r[2]);
  }
}

TEST(Creatures, DyingCreatureVanishesAndStillDrawsOnce) {
  const std::vector<int32_t> r = Draws(2);
  RandomReset();
  Eff6_Ruudukko g;
  FillGrid(g);
  g[0][2] = Creature(4, 3, 1);
  Eff6_Paivita(g, 0, 2);
  EXPECT_EQ(g[0][2].olem, 0);
  EXPECT_EQ(RandomNext(), r[1]) << "exactly one random(12) for the gone creature";
}

TEST(Creatures, DivisionPrefersTheLeftAndRespectsTheGridEdges) {
  struct Case {
    int col;
    bool left_empty, right_empty;
    int want_vaihe;  // 0 idle, 1 left, 2 right
  };
  const Case cases[] = {
      {2, true, true, 1},   {2, false, true, 2}, {2, false, false, 0},
      {0, false, true, 2},  {4, true, false, 1}, {0, true, false, 0},  // nothing left of column 0
      {4, false, true, 0},                                             // nothing right of column 4
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> r = SkipUntil(false);
    Eff6_Ruudukko g;
    FillGrid(g);
    g[c.col][1] = Creature(5, 0, 1);
    // Cells off the grid stand for themselves: column -1 / 5 do not exist,
    // so the flags set the real neighbours only.
    if (c.col > 0) g[c.col - 1][1].olem = c.left_empty ? 0 : 1;
    if (c.col < 4) g[c.col + 1][1].olem = c.right_empty ? 0 : 1;
    Eff6_Paivita(g, c.col, 1);
    const Eff6_Otus& me = g[c.col][1];
    SCOPED_TRACE(::testing::Message() << "col " << c.col << " left empty " << c.left_empty << " right empty "
                                      << c.right_empty);
    EXPECT_EQ(me.vaihe, c.want_vaihe);
    if (c.want_vaihe == 0) {
      EXPECT_EQ(me.jalj, r[1] % 100 + 10);
      EXPECT_EQ(RandomNext(), r[2]);
      if (c.col > 0 && c.left_empty) {
        EXPECT_EQ(g[c.col - 1][1].olem, 0);
      }
      continue;
    }
    EXPECT_EQ(me.jalj, r[2] % 30 + 50);
    EXPECT_EQ(RandomNext(), r[3]);
    const Eff6_Otus& child = g[c.want_vaihe == 1 ? c.col - 1 : c.col + 1][1];
    EXPECT_EQ(child.olem, 1);
    EXPECT_EQ(child.vaihe, 4);
    if (c.want_vaihe == 1 && c.col < 4 && c.right_empty) {
      EXPECT_EQ(g[c.col + 1][1].olem, 0) << "one division at a time";
    }
  }
}

TEST(Creatures, FinishedDivisionWakesTheChildThenTheParent) {
  for (int dir : {1, 2}) {
    // The draw order: the child's lifetime, the parent's, then random(12):
    // start where the third value gives a non-zero d.
    const std::vector<int32_t> all = Draws(400);
    size_t s = 0;
    while (all[s + 2] % 12 == 0) ++s;
    RandomReset();
    for (size_t i = 0; i < s; ++i) RandomNext();
    Eff6_Ruudukko g;
    FillGrid(g);
    const int col = 2, child = dir == 1 ? 1 : 3;
    g[col][0] = Creature(4, dir, 1);
    g[child][0] = Creature(0, 4, 0);
    Eff6_Paivita(g, col, 0);
    SCOPED_TRACE(dir);
    EXPECT_EQ(g[child][0].vaihe, 0);
    EXPECT_EQ(g[child][0].type, 4);
    EXPECT_EQ(g[child][0].jalj, all[s] % 100 + 10);
    EXPECT_EQ(g[col][0].type, 4) << "a division does not change the picture";
    EXPECT_EQ(g[col][0].vaihe, 0);
    EXPECT_EQ(g[col][0].jalj, all[s + 3] % 100 + 10) << "idles again after the d draw";
    EXPECT_EQ(RandomNext(), all[s + 4]);
  }
}

// ---- Drawing geometry ------------------------------------------------------

TEST(CreatureLayout, HeartbeatSwellsAroundTheMiddleOncePerPeriod) {
  struct Case { int f, size, offset; };
  // pulse 20: v = f mod 20 - 10.
  const Case cases[] = {{6, 60, 0}, {7, 62, -1}, {8, 64, -2}, {9, 66, -3}, {10, 68, -4},
                        {13, 62, -1}, {14, 60, 0}, {30, 68, -4}, {0, 60, 0}};
  for (const Case& c : cases) {
    Eff6_Piirto d[2];
    ASSERT_EQ(Eff6_Asettele(Creature(0, 0, 50, 20), 2, 1, c.f, d), 1);
    EXPECT_EQ(d[0].percenti, c.size) << c.f;
    EXPECT_EQ(d[0].x, 128 + c.offset) << c.f;
    EXPECT_EQ(d[0].y, 66 + c.offset) << c.f;
    EXPECT_EQ(d[0].percent, 0);
  }
}

TEST(CreatureLayout, IdleCreatureTurnsTowardItsPictureInItsLastNineTicks) {
  const int want[][2] = {{10, 0}, {9, 100}, {5, 500}, {1, 900}};
  for (const auto& w : want) {
    Eff6_Piirto d[2];
    Eff6_Asettele(Creature(0, 0, w[0]), 0, 0, 1, d);
    EXPECT_EQ(d[0].percent, w[1]) << w[0];
  }
}

TEST(CreatureLayout, DivisionDrawsTwoCopiesMeetingAtTheCutColumn) {
  struct Case {
    int vaihe, col, jalj, f;
    int x0, mright0, x1, mleft1;
  };
  const Case cases[] = {
      // Left, col 2 (X 128), a = 54: cut 128 - 27 + 32.
      {1, 2, 10, 1, 74, 133, 133, 133},
      // Left at its end (a = 63) while swelling (pulse 20, f 10: offset -4).
      {1, 1, 1, 10, -3, 65, 60, 65},
      // Left at its start (a = 1): the second copy 32 pixels right of X.
      {1, 3, 63, 1, 191, 224, 223, 224},
      // Right, col 1 (X 64), a = 63: cut 64 + 63, second copy at X + a.
      {2, 1, 1, 1, 64, 127, 127, 127},
      // Right, a = 1 with offset -2.
      {2, 3, 63, 8, 190, 224, 191, 224},
  };
  for (const Case& c : cases) {
    Eff6_Piirto d[2];
    SCOPED_TRACE(::testing::Message() << "vaihe " << c.vaihe << " col " << c.col << " jalj " << c.jalj);
    ASSERT_EQ(Eff6_Asettele(Creature(0, c.vaihe, c.jalj, 20), c.col, 1, c.f, d), 2);
    EXPECT_EQ(d[0].x, c.x0);
    EXPECT_EQ(d[0].mleftx, 0);
    EXPECT_EQ(d[0].mrightx, c.mright0);
    EXPECT_EQ(d[1].x, c.x1);
    EXPECT_EQ(d[1].mleftx, c.mleft1);
    EXPECT_EQ(d[1].mrightx, 319);
    EXPECT_EQ(d[0].y, d[1].y);
  }
  Eff6_Piirto d[2];
  EXPECT_EQ(Eff6_Asettele(Creature(0, 1, 64), 2, 0, 1, d), 1) << "still whole at jalj 64";
  EXPECT_EQ(d[0].x, 128);
  EXPECT_EQ(d[0].mrightx, 319);
}

TEST(CreatureLayout, DyingCreatureIsCutFromBelowAtItsNaturalSize) {
  const int want[][2] = {{69, 40}, {40, 40}, {39, 39}, {1, 1}};
  for (const auto& w : want) {
    Eff6_Piirto d[2];
    // pulse 20 at f 10: the heartbeat still moves it but does not swell it.
    ASSERT_EQ(Eff6_Asettele(Creature(0, 3, w[0], 20), 1, 2, 10, d), 1);
    EXPECT_EQ(d[0].mdowny, 132 + w[1]) << w[0];
    EXPECT_EQ(d[0].percenti, 60);
    EXPECT_EQ(d[0].x, 60);
    EXPECT_EQ(d[0].percent, 0);
  }
  Eff6_Piirto d[2];
  EXPECT_EQ(Eff6_Asettele(Creature(0, 4, 10), 1, 1, 1, d), 0);
  Eff6_Otus gone = Creature(0, 0, 10);
  gone.olem = 0;
  EXPECT_EQ(Eff6_Asettele(gone, 1, 1, 1, d), 0);
}

// ---- The part with its files ------------------------------------------------

class CreaturesShow : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    NewDataDir("creatures");
    std::vector<uint8_t> strip(800 * 100, 255);
    for (int k = 0; k < 8; ++k)
      for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 80; ++x) strip[y * 800 + 100 * k + x] = uint8_t(10 + k);
    for (int i = 0; i < 768; ++i) palette_[i] = uint8_t(4 * (i % 64));
    WritePzx("TECCNO.PZX", strip, 800, 100, palette_);
    // A table that maps every colour to entry 255: whatever a creature draws
    // stands out from a cleared screen.
    std::vector<uint8_t> table(32768, 255);
    Write("TECCNO.dat", table);
    Quiet();
    UseScreen();
    demoend = 0;
  }
  uint8_t palette_[768];
};

TEST_F(CreaturesShow, MissingTableIsFatal) {
  std::filesystem::remove(dir_ / "TECCNO.dat");
  try {
    Effect_6 e;
    FAIL() << "constructed without its table";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Virhe:\n\rTeccno.dat puuttuu\n\r");
    EXPECT_TRUE(e.text_mode_first);
  }
}

TEST_F(CreaturesShow, LoadsPicturesAndPalette) {
  Effect_6 e;
  for (int k = 0; k < 8; ++k) {
    ASSERT_EQ(e.kuvat[k]->w, 100);
    EXPECT_EQ(e.kuvat[k]->buf[50 * 100 + 50], 10 + k);
    EXPECT_EQ(e.kuvat[k]->buf[0], 255);
  }
  for (int k = 0; k < 7; ++k) EXPECT_EQ(e.mfs[k]->maxx, 100);
  EXPECT_EQ(e.pal[16], 16);
  EXPECT_EQ(MDOWNY, 199);
}

TEST_F(CreaturesShow, DivisionAndDeathClipTheirDrawsAndRestoreTheWindow) {
  Effect_6 e;
  std::memset(puskuri, 0, 64000);
  e.otuk[1][0] = Creature(0, 2, 20, 40);  // dividing right, a = 44
  e.Piirra(1, 0, 1);
  EXPECT_EQ(MLEFTX, 0);
  EXPECT_EQ(MRIGHTX, 319);
  EXPECT_EQ(MDOWNY, 199);
  // The first copy at X = 64 reaches the cut at 64 + 54 = 118; the second,
  // moved right by 44, is drawn from the cut on: together one wider creature
  // from 64 to 44 + 64 + 59.
  int first = -1, last = -1;
  for (int x = 0; x < 320; ++x) {
    if (puskuri[30 * 320 + x] != 0) {
      if (first < 0) first = x;
      last = x;
    }
  }
  EXPECT_EQ(first, 64);
  EXPECT_EQ(last, 64 + 44 + 59);

  // Dying with 12 ticks left: cut 12 rows below the cell's top.
  e.otuk[3][2] = Creature(0, 3, 12, 40);
  e.Piirra(3, 2, 1);
  EXPECT_EQ(MDOWNY, 199);
  auto row_drawn = [&](int y) {
    for (int x = 192; x < 256; ++x)
      if (puskuri[y * 320 + x] != 0) return true;
    return false;
  };
  EXPECT_TRUE(row_drawn(132));
  EXPECT_TRUE(row_drawn(144));
  EXPECT_FALSE(row_drawn(145));
}

TEST_F(CreaturesShow, FadesInAndOutAndDrawsEveryFrame) {
  {
    Effect_6 e;
    e.Show(1000);
  }
  EXPECT_EQ(platform_->Presents(), 1000);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(platform_->Palette()[i], 0) << "tick 1000 is black";
}

TEST_F(CreaturesShow, KeyEndsThePartAndEscStopsTheShow) {
  HeadlessOptions options;
  options.keys = {{50, kKeyEsc}};
  Quiet(options);
  {
    Effect_6 e;
    e.Show(1000);
  }
  const int drawn = platform_->Presents();
  EXPECT_LT(drawn, 60);
  EXPECT_EQ(demoend, 1);
  EXPECT_FALSE(KeyWaiting());
  // Still fading in: the last palette written is the frame's own percentage.
  EXPECT_EQ(platform_->Palette()[63], 63 * drawn / 100);
  demoend = 0;
}

}  // namespace
