// The gears: placement of new gears, the meshes they get, the whole part
// frame by frame against a plain re-statement of its rules, keys, missing
// and damaged files, and a ring that cannot be allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/show.h"
#include "effects/gears.h"
#include "effects_fixture.h"
#include "test_hash.h"
#include "engine3d/engine3d.h"
#include "morph/morph.h"
#include "raster/raster.h"

namespace {

// Collides needs a level of a (taso1 or taso2) inside b's range, ends included, and (dx² + dy²) <
// rr², both in whole units after >> 16. The level test is one-sided: b lying strictly inside a
// does not clash.
TEST(GearPlacement, ClashNeedsALevelOfTheOldGearInsideTheNewRangeAndOverlappingTips) {
  struct Case {
    int32_t a1, a2, b1, b2;  // levels of the old gear a and the new gear b
    int32_t dx;              // distance along x
    int32_t fa, fb;          // tip radii
    bool clash;
    const char* what;
  };
  const Case cases[] = {
      {0, 196608, 128, 196736, 0, 65536, 65536, true, "a's upper level inside b's range"},
      {128, 196736, 0, 196608, 0, 65536, 65536, true, "a's lower level inside b's range"},
      {0, 196608, 1000, 2000, 0, 65536, 65536, false, "b strictly inside a"},
      {1000, 2000, 0, 196608, 0, 65536, 65536, true, "a inside b"},
      {0, 100, 100, 200, 0, 65536, 65536, true, "touching levels"},
      {0, 99, 100, 200, 0, 65536, 65536, false, "apart in depth"},
      {0, 100, 0, 100, 0, 32768, 32768, true, "rr = 1, same place"},
      {0, 100, 0, 100, 65536, 32768, 32768, false, "rr = 1, one unit apart"},
      {0, 100, 0, 100, 3 * 65536, 2 * 65536, 2 * 65536 - 1, false, "distance 3 equals rr 3"},
      {0, 100, 0, 100, 2 * 65536, 2 * 65536, 2 * 65536 - 1, true, "distance 2 below rr 3"},
  };
  for (const Case& c : cases) {
    Eff1_Ratas a, b;
    a.taso1 = c.a1, a.taso2 = c.a2, a.fkoko = c.fa, a.x = c.dx;
    b.taso1 = c.b1, b.taso2 = c.b2, b.fkoko = c.fb;
    EXPECT_EQ(Effect_1::Collides(a, b), c.clash) << c.what;
  }
}

// ---- A plain re-statement of the part, step by step, for comparison -------

using test_hash::Fnv;

// Options whose only setting is a scripted key list of (tick, code) pairs.
HeadlessOptions Keys(std::vector<ScriptedKey> keys) {
  HeadlessOptions o;
  o.keys = std::move(keys);
  return o;
}

// Keeps a hash of every frame presented.
class Hashes : public HeadlessPlatform {
 public:
  explicit Hashes(HeadlessOptions o = {}) : HeadlessPlatform(std::move(o)) { SetEcho(false); }
  void Present(const uint8_t* screen) override {
    HeadlessPlatform::Present(screen);
    frames.push_back(Fnv(screen, kScreenBytes));
  }
  void SetPalette(const uint8_t* palette) override {
    HeadlessPlatform::SetPalette(palette);
    palettes.emplace_back(palette, palette + kPaletteBytes);
  }
  std::vector<uint64_t> frames;
  std::vector<std::vector<uint8_t>> palettes;
};

// The same draw the part makes, random value modulo k. The plain rules must take their draws in
// exactly the part's order, or every later value shifts.
int32_t R(int k) { return RandomNext() % k; }

struct PlainGear {
  int32_t x, y, koko, fkoko, taso1, taso2;
  int hamp, lock, size;
  Object* mesh;
};

// The part's rules written out once more, on the part's loaded pictures.
struct PlainGears {
  // The effect lends its loaded textures, antialias table, palette, pictures and morphs, so both
  // sides draw from the same data.
  const Effect_1& e;
  std::vector<PlainGear> gears;
  std::vector<std::unique_ptr<Object>> meshes;
  std::vector<Object*> table;
  // 128 screens starting as copies of the background and 128 depth buffers at -1000000000. Frame n
  // draws into slot n mod 128, and the slots are never cleared.
  std::vector<std::vector<uint8_t>> ring;
  std::vector<std::vector<int32_t>> depth;
  int triangles = 0;

  explicit PlainGears(const Effect_1& effect, const uint8_t* background) : e(effect) {
    for (int i = 0; i < 128; ++i) {
      ring.emplace_back(background, background + 64000);
      depth.emplace_back(64000, -1000000000);
    }
  }

  void NewGear() {
    // R(1) is always 0. It is drawn only to keep the random sequence in step.
    R(1);
    PlainGear g{};
    int32_t kx = 0, ky = 0;
    bool again = true;
    while (again) {
      // Draws x and y until they fall inside a circle of radius 5120 (26214400 = 5120²), then
      // scales them by 256 into 16.16 fixed point.
      for (;;) {
        g.x = R(10240) - 5120;
        g.y = R(10240) - 5120;
        if (g.x * g.x + g.y * g.y <= 26214400) break;
      }
      g.x *= 256;
      g.y *= 256;
      // kx and ky offset the mesh from its centre. They survive only in the R(3) == 0 branch,
      // which also makes the gear thin and raised.
      kx = 4 * R(131072) - 262144;
      ky = 4 * R(131072) - 262144;
      g.fkoko = R(131072) + 32768;
      g.koko = g.fkoko - (R(5) + 2) * 4096;
      // Thick gears start at a multiple of 128 below (count + 10) * 128 and are 3 or 4 * 65536
      // deep. Thin ones start at 131072 + k * 4096 and are 3 or 4 * 2048 deep.
      g.taso1 = R(static_cast<int>(gears.size()) + 10) * 128;
      g.taso2 = g.taso1 + (R(2) + 3) * 65536;
      if (R(3) == 0) {
        g.taso1 = R(100) * 4096 + 131072;
        g.taso2 = g.taso1 + (R(2) + 3) * 2048;
      } else {
        kx = 0;
        ky = 0;
      }
      g.hamp = 10 + 2 * R(5);
      again = false;
      // The same test as Collides. On any clash every draw of this gear is made again, the teeth
      // count included.
      for (const PlainGear& a : gears) {
        if ((a.taso1 >= g.taso1 && g.taso2 >= a.taso1) || (a.taso2 >= g.taso1 && g.taso2 >= a.taso2)) {
          const int32_t dx = (a.x - g.x) >> 16, dy = (a.y - g.y) >> 16, rr = (a.fkoko + g.fkoko) >> 16;
          if (dx * dx + dy * dy < rr * rr) {
            again = true;
            break;
          }
        }
      }
    }
    // Points 0 and 1 are the axle ends. Each of the hamp + 1 steps adds two tip points at radius
    // fkoko, and each step below hamp adds two valley points at radius koko at mid depth. That
    // makes 4 + 4 * hamp points and 8 * hamp triangles.
    auto o = std::make_unique<Object>(0, 0, 0);
    // halfham is kept as a float and widened later, so the angles carry float rounding.
    const float halfham = 3.141592653 / g.hamp;
    o->AddPoint(kx, ky, g.taso1, 0);
    o->AddPoint(kx, ky, g.taso2, 0);
    int k[4] = {0, 0, 0, 0};
    // The last step, i == hamp, falls at a full turn and closes the ring against the first tip.
    for (int i = 0; i <= g.hamp; i++) {
      const double a = 2 * static_cast<double>(halfham) * i;
      const int32_t px = kx + static_cast<int32_t>(std::cos(a) * g.fkoko);
      const int32_t py = ky + static_cast<int32_t>(std::sin(a) * g.fkoko);
      k[0] = o->AddPoint(px, py, g.taso1 + 10000, 0);
      k[1] = o->AddPoint(px, py, g.taso2 - 10000, 0);
      if (i > 0) {
        o->AddPoly(0, k[0], k[2]);
        o->AddPoly(k[1], 1, k[3]);
        o->AddPoly(k[2], k[0], k[1]);
        o->AddPoly(k[2], k[1], k[3]);
        triangles += 4;
      }
      if (i < g.hamp) {
        const double b = static_cast<double>(halfham) + 2 * static_cast<double>(halfham) * i;
        const int32_t vx = kx + static_cast<int32_t>(std::cos(b) * g.koko);
        const int32_t vy = ky + static_cast<int32_t>(std::sin(b) * g.koko);
        k[2] = o->AddPoint(vx, vy, (g.taso1 + g.taso2) >> 1, 0);
        k[3] = o->AddPoint(vx, vy, (g.taso1 + g.taso2) >> 1, 0);
        o->AddPoly(k[0], 0, k[2]);
        o->AddPoly(1, k[1], k[3]);
        o->AddPoly(k[0], k[3], k[1]);
        o->AddPoly(k[0], k[2], k[3]);
        triangles += 4;
      }
    }
    // The texture is one of 8, chosen by a draw. The R(3) that follows is taken and dropped.
    o->ChooseFillShadedTexture(e.text[R(8)].get(), 0, 256, 0, e.antialias.get(), e.pal, 7, -3, 2);
    o->center->x = g.x;
    o->center->y = g.y;
    o->center->z = (g.taso1 + g.taso2) >> 1;
    g.lock = 228;
    R(3);
    g.size = 1;
    o->SIZER = 163;
    g.mesh = o.get();
    table.push_back(o.get());
    meshes.push_back(std::move(o));
    gears.push_back(g);
  }

  // Each frame moves the camera with n, then draws only the gears from the first one still locked.
  // If none is locked, nothing is drawn and no gear grows.
  void CameraAndGears(int n) {
    cx = 128;
    cy = (4 * n + 25) & 1023;
    cz = 25;
    MakeCamera();
    int first = -1;
    for (size_t i = 0; i < gears.size(); ++i) {
      if (gears[i].lock > 0) {
        first = static_cast<int>(i);
        break;
      }
    }
    if (first < 0) return;
    for (PlainGear& g : gears) {
      // A gear grows one step a frame up to size 100, where SIZER reaches 65536.
      if (g.size <= 99) {
        g.size++;
        g.mesh->SIZER = g.size * 65536 / 100;
      }
    }
    DrawFrame(table.data() + first, static_cast<int>(gears.size()) - first, ring[n].data(), depth[n].data(), camera,
              160, 100, 16384, 0, 0, 319, 199);
    // Locks count down only on frames that draw. A new gear starts at 228.
    for (PlainGear& g : gears) {
      if (g.lock > 0) g.lock--;
    }
  }

  // Runs the part's frames and returns the hash of every frame shown.
  std::vector<uint64_t> Run() {
    std::vector<uint64_t> shown;
    std::vector<uint8_t> screen(64000);
    // The camera's start, written in before the first gear is made.
    camx = 65536;
    camy = -688128;
    camz = -802816;
    int n = 0;
    NewGear();
    int frame = 1;
    // Frames 1 to 99 build up unseen, with a new gear every 4 frames from frame 3: 25 gears plus
    // the first. In this loop camz uses n before n is stepped.
    for (; frame <= 99; frame++) {
      if (frame % 4 == 3) NewGear();
      camz = static_cast<int32_t>(38 * std::sin(2 * 3.1415 * n / 128) - 40) * 16384;
      n = (n + 1) % 128;
      CameraAndGears(n);
    }
    // Frames 100 to 2000 are shown, with a gear every 8 frames from 107 up to 1899: 225 more, 251
    // in all.
    for (; frame <= 2000; frame++) {
      if (frame <= 1900 && frame % 8 == 3) NewGear();
      n = (n + 1) % 128;
      camz = static_cast<int32_t>(28 * std::sin(2 * 3.1415 * n / 128) - 60) * 16384;
      CameraAndGears(n);
      screen = ring[n];
      // o runs 0 to 1199 and picks morph o / 300 between pictures o / 300 and o / 300 + 1. The
      // percentage falls from 996 at o % 300 == 0 to 0 at 299.
      int o = frame - 100;
      if (o < 0) o = 0;
      if (o > 1199) o = 1199;
      if (frame > 1300) {
        MorphWindow w = CurrentMorphWindow();
        // After frame 1300 the morph window's left edge slides right by one a frame, reaching 2000
        // - 1120 = 880 at the end.
        w.left = frame - 1120;
        SetMorphWindow(w);
      }
      e.mfs[o / 300]->Ruudulle(180, 10, e.kuvat[o / 300].get(), e.kuvat[o / 300 + 1].get(),
                               1000 * (300 - (o % 300 + 1)) / 300, screen.data(), e.pal, e.antialias.get(), 70,
                               -1);
      shown.push_back(Fnv(screen.data(), 64000));
    }
    return shown;
  }
};

// ---- The part on small pictures of its own --------------------------------

class GearsShow : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    NewDataDir("gears");
    // Index i is (2 * (i & 31), 2 * (i >> 5), 0) and the table maps each
    // such colour back to i.
    std::vector<uint8_t> table(32768, 0);
    // Index i is given red 8 * (i & 31) and green 8 * (i >> 5). The table at r * 1024 + g * 32 + b
    // ends up holding r + 32 * (g & 7), so each palette colour maps back to its own index.
    for (int i = 0; i < 256; i++) {
      palette8_[3 * i] = static_cast<uint8_t>(8 * (i & 31));
      palette8_[3 * i + 1] = static_cast<uint8_t>(8 * (i >> 5));
      palette8_[3 * i + 2] = 0;
      table[(i & 31) * 1024 + (i >> 5) * 32] = static_cast<uint8_t>(i);
    }
    for (int r = 0; r < 32; r++) {
      for (int g = 0; g < 32; g++) {
        for (int b = 0; b < 32; b++) table[r * 1024 + g * 32 + b] = static_cast<uint8_t>(r + 32 * (g & 7));
      }
    }
    Write("rovat.dat", table);
    background_.resize(320 * 200);
    // Diagonal stripes with values 200 to 239.
    for (int i = 0; i < 64000; i++) background_[i] = static_cast<uint8_t>(200 + (i % 320 + i / 320) % 40);
    WritePzx("POHJAT.PZX", background_, 320, 200, palette8_);
    // Copper values run 1 to 120 and portrait values 1 to 250. The portrait sheet is 700 wide,
    // room for five 140-wide pictures, as the four morphs go from picture 0 to picture 4.
    std::vector<uint8_t> copper(400 * 200), portraits(700 * 200);
    for (int y = 0; y < 200; y++) {
      for (int x = 0; x < 400; x++) copper[y * 400 + x] = static_cast<uint8_t>(1 + (x * 7 + y * 13 + (x ^ y)) % 120);
      for (int x = 0; x < 700; x++) portraits[y * 700 + x] = static_cast<uint8_t>(1 + (x * 5 + y * 3 + x / 140 * 50) % 250);
    }
    WritePzx("KUPARI.PZX", copper, 400, 200, palette8_);
    WritePzx("ROVAT.PZX", portraits, 700, 200, palette8_);
    // Four plain 140 x 200 morph files, rova1.DAT to rova4.DAT.
    for (int i = 1; i <= 4; i++) Morph(140, 200).Save(dir_ / ("rova" + std::to_string(i) + ".DAT"));
    UseScreen();
  }
  void TearDown() override {
    // ring_fail_at is static, so it is put back here before the next test builds a part.
    Effect_1::ring_fail_at = -1;
    EffectTest::TearDown();
  }

  uint8_t palette8_[768] = {};
  std::vector<uint8_t> background_;
};

TEST_F(GearsShow, EveryFrameFollowsThePlainRules) {
  Hashes h;
  Install(h);
  Effect_1 e;
  e.Show(1000);
  EXPECT_EQ(e.lrat, 251);
  // 2000 - 1120, the window's last left edge.
  EXPECT_EQ(MLEFTX, 880);
  EXPECT_EQ(LEFTX, 0);
  EXPECT_EQ(RIGHTX, 319);
  EXPECT_EQ(UPY, 0);
  EXPECT_EQ(DOWNY, 199);
  EXPECT_EQ(h.Ticks(), 1900);
  // One frame for each of frames 100 to 2000.
  ASSERT_EQ(h.frames.size(), 1901u);

  // The palette: full before anything is shown, then 0 % .. 99 % over frames
  // 100..199, and 99 % .. 0 % over frames 1901..2000.
  ASSERT_EQ(h.palettes.size(), 201u);
  auto scaled = [&](int perc) {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 768; i++) p[i] = static_cast<uint8_t>(e.pal[i] * perc / 100);
    return p;
  };
  EXPECT_EQ(h.palettes[0], scaled(100));
  for (int i = 1; i <= 100; i++) EXPECT_EQ(h.palettes[i], scaled(i - 1)) << "fade-in step " << i;
  for (int i = 101; i <= 200; i++) EXPECT_EQ(h.palettes[i], scaled(200 - i)) << "fade-out step " << i;

  // The same frames from the rules written out plainly, on the same pictures
  // and the same random sequence.
  ResetShowState();  // the first gear's texture is projected through the camera at rest
  PlainGears plain(e, background_.data());
  const std::vector<uint64_t> expected = plain.Run();
  EXPECT_EQ(static_cast<int>(plain.gears.size()), e.lrat);
  EXPECT_EQ(plain.triangles, e.faces);
  int first_wrong = -1;
  for (size_t i = 0; i < expected.size() && first_wrong < 0; ++i) {
    // Reported as a frame number: hash i belongs to frame i + 100.
    if (expected[i] != h.frames[i]) first_wrong = static_cast<int>(i) + 100;
  }
  EXPECT_EQ(first_wrong, -1) << "first differing frame";
  for (int i = 0; i < e.lrat; ++i) {
    const PlainGear& p = plain.gears[i];
    const Eff1_Ratas& r = *e.rattaat[i];
    ASSERT_EQ(std::tie(r.x, r.y, r.koko, r.fkoko, r.taso1, r.taso2, r.hamp, r.lock, r.size),
              std::tie(p.x, p.y, p.koko, p.fkoko, p.taso1, p.taso2, p.hamp, p.lock, p.size))
        << "gear " << i;
    EXPECT_EQ(e.rat[i]->pic, p.mesh->pic) << "texture of gear " << i;
  }
}

TEST_F(GearsShow, GearsHaveTheirMeshAndStartSmallAndLocked) {
  Quiet();
  Effect_1 e;
  for (int i = 0; i < 40; ++i) {
    const int faces = e.faces;
    e.LuoRatas();
    const Eff1_Ratas& r = *e.rattaat[i];
    const Object& o = *e.rat[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.lrat, i + 1);
    EXPECT_TRUE(r.hamp >= 10 && r.hamp <= 18 && r.hamp % 2 == 0);
    // 4 + 4 * hamp points and 8 * hamp triangles, as counted for the mesh in NewGear.
    EXPECT_EQ(o.lastvector, 4 + 4 * r.hamp);
    EXPECT_EQ(o.lastpoly, 8 * r.hamp);
    EXPECT_EQ(e.faces - faces, 8 * r.hamp);
    EXPECT_EQ(o.fillstyle, 3);
    EXPECT_EQ(o.SIZER, 163);
    EXPECT_EQ(r.lock, 228);
    EXPECT_EQ(r.size, 1);
    EXPECT_EQ(std::vector<int>(r.ang, r.ang + 3), std::vector<int>(3, 0));
    EXPECT_EQ(std::vector<int>(r.sang, r.sang + 3), std::vector<int>(3, 0));
    EXPECT_EQ(o.center->x, r.x);
    EXPECT_EQ(o.center->z, (r.taso1 + r.taso2) >> 1);
    // Checked on x and y >> 8, in 64 bits, against the 5120 radius used when the place is drawn.
    EXPECT_LE(int64_t{r.x >> 8} * (r.x >> 8) + int64_t{r.y >> 8} * (r.y >> 8), 5120 * 5120);
    // Thick gears are at least 3 * 65536 deep and thin ones at most 4 * 2048, so the depth alone
    // tells which branch made the gear.
    const bool thin = r.taso2 - r.taso1 <= 4 * 2048;
    if (thin) {
      EXPECT_TRUE(r.taso1 >= 131072 && r.taso1 <= 131072 + 99 * 4096 && r.taso1 % 4096 == 0) << r.taso1;
    } else {
      // The first draw for taso1 is modulo the gear count + 10, and the count is i before this
      // gear.
      EXPECT_TRUE(r.taso1 >= 0 && r.taso1 < (i + 10) * 128 && r.taso1 % 128 == 0) << r.taso1;
    }
    EXPECT_GE(r.fkoko - r.koko, 2 * 4096);
    EXPECT_LE(r.fkoko - r.koko, 6 * 4096);
    for (int j = 0; j < i; ++j) EXPECT_FALSE(Effect_1::Collides(*e.rattaat[j], r)) << "over gear " << j;
    // Texture coordinates stay inside the 100 x 100 texture.
    for (int p = 0; p < o.lastpoly; ++p) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(o.polys[p]->tx[c] >= 0 && o.polys[p]->tx[c] < 100 && o.polys[p]->ty[c] >= 0 &&
                    o.polys[p]->ty[c] < 100);
      }
    }
  }
}

TEST_F(GearsShow, KeyBeforeAnythingIsShownEndsThePart) {
  // Space and Esc both end the part before its first frame, after one gear and the full palette.
  // Only Esc also sets demoend.
  for (int code : {32, 27}) {
    ResetShowState();
    Hashes h(Keys({{0, code}}));
    Install(h);
    Effect_1 e;
    e.Show(1000);
    EXPECT_EQ(h.frames.size(), 0u) << code;
    EXPECT_EQ(e.lrat, 1) << code;
    EXPECT_EQ(h.palettes.size(), 1u) << code;
    EXPECT_FALSE(KeyWaiting()) << code;
    EXPECT_EQ(demoend, code == 27 ? 1 : 0) << code;
  }
}

TEST_F(GearsShow, KeyWhileShownEndsThePartAfterThatFrame) {
  Hashes h(Keys({{50, 'x'}}));
  Install(h);
  Effect_1 e;
  e.Show(0);
  // A key waiting from tick 50 ends the part after that frame is shown.
  EXPECT_EQ(h.frames.size(), 51u);  // frames 100..150; the key waits from tick 50
  EXPECT_EQ(e.frame, 151);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(demoend, 0);
}

// The part moves the generator, the camera, the palette and the screen; Restore() puts back exactly what Capture() took, and a second run
// from the show's start draws the first run's frames.
TEST_F(GearsShow, ShowStateComesBackAndASecondRunRepeatsTheFirst) {
  const ShowState start = Capture();
  Hashes first(Keys({{120, 'x'}}));
  Install(first);
  {
    Effect_1 e;
    e.Show(0);
  }
  const ShowState after = Capture();
  const std::vector<std::vector<uint8_t>> first_palettes = first.palettes;
  EXPECT_NE(after.random, start.random);
  EXPECT_NE(after.camera, start.camera);
  EXPECT_FALSE(after.palette == start.palette);
  EXPECT_FALSE(after.screen == start.screen);

  // Restore and Capture must round-trip both states, not just the starting one.
  Restore(start);
  EXPECT_TRUE(Capture() == start);
  Restore(after);
  EXPECT_TRUE(Capture() == after);
  EXPECT_TRUE(first.palettes.back() == std::vector<uint8_t>(after.palette.begin(), after.palette.end()));

  // Starts again from the show's start with a cleared screen. The second run must then give the
  // same hashes and palettes.
  ResetShowState();
  std::fill(screen_.begin(), screen_.end(), uint8_t{0});
  Hashes second(Keys({{120, 'x'}}));
  Install(second);
  {
    Effect_1 e;
    e.Show(0);
  }
  EXPECT_EQ(second.frames, first.frames);
  EXPECT_TRUE(second.palettes == first_palettes);
}

TEST_F(GearsShow, MissingAndDamagedFiles) {
  Quiet();
  struct Case {
    const char* file;
    std::vector<uint8_t> replacement;  // empty: the file is missing
    int w, h;
    const char* message;
  };
  const Case cases[] = {
      {"POHJAT.PZX", {}, 0, 0, "Tiedostoa POHJAT.PZX ei löydy!"},
      {"KUPARI.PZX", {}, 0, 0, "Tiedostoa KUPARI.PZX ei löydy!"},
      {"ROVAT.PZX", {}, 0, 0, "Tiedostoa ROVAT.PZX ei löydy."},
      {"rovat.dat", {}, 0, 0, "Virhe:\n\rrovat.dat puuttuu\n\r"},
      {"POHJAT.PZX", {1}, 319, 200, "POHJAT.PZX: must be 320 pixels wide and at least 200 high, is 319 x 200"},
      {"POHJAT.PZX", {1}, 320, 199, "POHJAT.PZX: must be 320 pixels wide and at least 200 high, is 320 x 199"},
      {"KUPARI.PZX", {1}, 399, 200, "KUPARI.PZX: must be at least 400 x 200 pixels, is 399 x 200"},
      {"ROVAT.PZX", {1}, 700, 150, "ROVAT.PZX: must be at least 700 x 200 pixels, is 700 x 150"},
  };
  // Each case moves the good file aside and, for a damaged case, writes a picture of the wrong
  // size in its place. The good file is put back afterwards for the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path kept = dir_ / "kept";
    std::filesystem::rename(dir_ / c.file, kept);
    if (!c.replacement.empty()) {
      WritePzx(c.file, std::vector<uint8_t>(size_t(c.w) * c.h, 1), c.w, c.h, palette8_);
    }
    ExpectFatalMentioning<Effect_1>(c.message);
    std::filesystem::remove(dir_ / c.file);
    std::filesystem::rename(kept, dir_ / c.file);
  }
}

TEST_F(GearsShow, RingThatCannotBeAllocatedSkipsThePart) {
  Hashes h;
  Install(h);
  for (int at : {0, 77, 127}) {
    // The ring buffer at index at fails to allocate. The part must free every buffer, set error,
    // and draw nothing when shown.
    Effect_1::ring_fail_at = at;
    Effect_1 e;
    EXPECT_EQ(e.error, 1) << at;
    for (int i = 0; i < Effect_1::kRing; ++i) EXPECT_FALSE(e.pusk[i] || e.zbufs[i]) << at;
    e.Show(1000);
  }
  EXPECT_TRUE(h.frames.empty());
  EXPECT_TRUE(h.palettes.empty());
}

// The show from the gears on, with the gears' ring refused: one line on
// stderr, and the creatures and the tunnel still play to the farewell.
TEST_F(GearsShow, ShowGoesOnWithoutTheGears) {
  // The other parts' files, as plain as the tests need: a table mapping every colour to 255, and
  // pictures of one value.
  std::vector<uint8_t> teccno(800 * 100, 255), brain(256 * 256, 3), tonto(320 * 200, 0);
  WritePzx("TECCNO.PZX", teccno, 800, 100, palette8_);
  Write("TECCNO.dat", std::vector<uint8_t>(32768, 255));
  WritePzx("BRAIN.PZX", brain, 256, 256, palette8_);
  WritePzx("TONTO.PZX", tonto, 320, 200, palette8_);
  Hashes h(Keys({{5, ' '}, {10, ' '}}));
  SetPlatform(&h);
  Effect_1::ring_fail_at = 3;
  testing::internal::CaptureStderr();
  // The stderr text shows the gears' ring allocation failed. The status of 0 and the farewell text
  // on the console show that the rest of the show still ran.
  const int status = RunShow(5);
  const std::string err = testing::internal::GetCapturedStderr();
  puskuri = nullptr;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "gears: not enough memory for the ring of frame buffers; the part is skipped\n");
  EXPECT_NE(h.Console().find("Loputtomaan suohautaan...\n\r"), std::string::npos) << h.Console();
  EXPECT_GT(h.frames.size(), 0u);  // the creatures and the tunnel
}

}  // namespace
