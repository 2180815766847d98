// Tests of Effect_2, the lake at dusk: the water, rain, clouds, texts and the closing grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/water.h"
#include "effects_fixture.h"

namespace {

// A recorder whose clock can run ahead of the frames (`ahead` extra ticks
// every time the keyboard is polled) so that every frame is late.
class WaterPlatform : public Recorder {
 public:
  WaterPlatform(std::vector<ScriptedKey> keys, int ahead, std::set<int> keep)
      : Recorder(std::move(keep), Options(std::move(keys))), ahead_(ahead) {}
  bool KeyWaiting() override {
    for (int i = 0; i < ahead_; ++i) TimerCallback();
    return HeadlessPlatform::KeyWaiting();
  }

 private:
  static HeadlessOptions Options(std::vector<ScriptedKey> keys) {
    HeadlessOptions o;
    o.keys = std::move(keys);
    return o;
  }
  int ahead_;
};

// Grey material: palette entry i is grey i / 4 (6-bit), so its 5-bit grey
// is i / 8, and the colour table maps a colour to 8 x its mean grey.
class WaterPart : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    NewDataDir("water");
    for (int i = 0; i < 768; ++i) palette_[i] = static_cast<uint8_t>(i / 3);

    std::vector<uint8_t> plain(64000, 0);
    Picture("Alkutxt.pzx", plain, 320, 200);
    // Texts: a band of columns 100..199 in every row.
    std::vector<uint8_t> text(320 * 70, 0);
    for (int y = 0; y < 70; ++y)
      for (int x = 100; x < 200; ++x) text[y * 320 + x] = 255;
    for (const char* name : {"Otsikko.pzx", "Otsikko2.pzx", "Otsikko3.pzx"}) Picture(name, text, 320, 70);
    std::vector<uint8_t> env(65536);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) env[y * 256 + x] = static_cast<uint8_t>(x + 3 * y);
    Picture("Fong.pzx", env, 256, 256);
    std::vector<uint8_t> back(64000);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) back[y * 320 + x] = static_cast<uint8_t>(8 * ((x / 10 + y / 10) % 32));
    Picture("Alkuk.pzx", back, 320, 200);
    // Height: columns 0..99 always water, 100..199 never, 200..259 at 128
    // (water only above 0) and 260..319 at 127 (above -2).
    std::vector<uint8_t> height(64000);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) height[y * 320 + x] = x < 100 ? 0 : x < 200 ? 255 : x < 260 ? 128 : 127;
    Picture("Height.pzx", height, 320, 200);
    std::vector<uint8_t> table(32768);
    for (int r = 0; r < 32; ++r)
      for (int g = 0; g < 32; ++g)
        for (int b = 0; b < 32; ++b) table[r * 1024 + g * 32 + b] = static_cast<uint8_t>(8 * ((r + g + b) / 3));
    Write("Alkutext.dat", table);

    platform_ = std::make_unique<WaterPlatform>(std::vector<ScriptedKey>{}, 0, std::set<int>{});
    Install(*platform_);
    // The driver's own buffer, which the part may exchange for one of its own.
    puskuri = new uint8_t[64000]();
    own_ = puskuri;
  }
  void TearDown() override {
    delete[] puskuri;
    EffectTest::TearDown();
  }
  void Picture(const char* name, const std::vector<uint8_t>& pixels, int w, int h) {
    WritePzx(name, pixels, w, h, palette_);
  }
  // Runs a fresh part on a platform of its own, from a fresh random
  // sequence.
  std::unique_ptr<WaterPlatform> Run(int frames, std::vector<ScriptedKey> keys, int ahead, std::set<int> keep) {
    auto p = std::make_unique<WaterPlatform>(std::move(keys), ahead, std::move(keep));
    Install(*p);
    ResetShowState();
    {
      Effect_2 e;
      e.Show(frames);
    }
    SetPlatform(platform_.get());
    return p;
  }

  uint8_t palette_[768];
  uint8_t* own_ = nullptr;
};

TEST_F(WaterPart, MissingOrWrongMaterialIsFatal) {
  struct Case {
    const char* file;
    bool remove;  // else replaced by a 16 x 16 picture
    std::string message;
    bool text_mode;
  };
  const Case cases[] = {
      {"Alkutxt.pzx", true, "Tiedostoa Alkutxt.pzx ei löydy.\n", false},
      {"Alkutext.dat", true, "Virhe:\n\rAlkutext.dat puuttuu\n\r", true},
      {"Height.pzx", true, "Virhe tiedoston avauksessa: Tiedostoa Height.pzx ei löydy!\n", true},
      {"Fong.pzx", false, "Fong.pzx", true},
      {"Otsikko3.pzx", false, "Otsikko3.pzx", true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    if (c.remove) {
      std::filesystem::remove(dir_ / c.file);
    } else {
      std::vector<uint8_t> small(256, 1);
      Picture(c.file, small, 16, 16);
    }
    try {
      Effect_2 e;
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const FatalError& err) {
      EXPECT_EQ(std::string(err.what()).rfind(c.message, 0), 0u) << c.file << ": " << err.what();
      EXPECT_EQ(err.text_mode_first, c.text_mode) << c.file;
    }
  }
}

TEST_F(WaterPart, OneWaterGeneration) {
  Effect_2 e;
  auto at = [&](int x, int y) { return e.bmp1[y * 320 + x]; };
  // The current heights become the previous ones.
  e.bmp1[50 * 320 + 50] = 1000;
  e.bmp2[50 * 320 + 51] = 64;  // two generations ago
  e.bmp2[60 * 320 + 60] = 1;
  // Two neighbours of (80, 80) at the top of the range: the 16-bit sum
  // wraps before it is damped.
  e.bmp1[80 * 320 + 79] = 32767;
  e.bmp1[80 * 320 + 81] = 32767;
  e.bmp2[80 * 320 + 80] = -32768;
  // Next to the edges.
  e.bmp1[1 * 320 + 1] = 1000;
  e.bmp1[198 * 320 + 318] = 1000;
  e.Bumpmap();

  EXPECT_EQ(at(50, 49), 500 * 63 >> 6);
  EXPECT_EQ(at(49, 50), 492);
  EXPECT_EQ(at(51, 50), (500 - 64) * 63 >> 6);
  EXPECT_EQ(at(50, 50), 0);
  EXPECT_EQ(at(60, 60), -1);  // -63 >> 6 rounds down
  EXPECT_EQ(at(80, 80), -1);  // 32767 + 32768 wraps to -1, then -63 >> 6
  EXPECT_EQ(at(2, 1), 492);
  EXPECT_EQ(at(1, 2), 492);
  for (int x = 0; x < 320; ++x) EXPECT_TRUE(at(x, 0) == 0 && at(x, 199) == 0) << x;
  for (int y = 0; y < 200; ++y) EXPECT_TRUE(at(0, y) == 0 && at(319, y) == 0) << y;
  EXPECT_EQ(at(318, 197), 492);
}

TEST_F(WaterPart, WaterOrBackgroundAndTheReflection) {
  Effect_2 e;
  std::memset(puskuri, 0xEE, 64000);
  const uint8_t* env = e.fong->buf;
  const uint8_t* back = e.peite->buf;
  auto reflect = [&](int dx, int dy) { return env[(dy + 128) * 256 + dx + 128]; };

  // Flat water: the environment's centre at screen (200, 90), clamped far off.
  e.Piirra(0);
  EXPECT_EQ(puskuri[90 * 320 + 60], reflect(127, 0));
  EXPECT_EQ(puskuri[2 * 320 + 0], reflect(127, 88));
  EXPECT_EQ(puskuri[196 * 320 + 98], reflect(102, -106));
  // Never water where the height is 255 or (flat) 128; water at 127.
  EXPECT_EQ(puskuri[90 * 320 + 150], back[90 * 320 + 150]);
  EXPECT_EQ(puskuri[90 * 320 + 230], back[90 * 320 + 230]);
  EXPECT_EQ(puskuri[90 * 320 + 280], reflect(-80, 0));

  // Slopes move the reflection by half the height difference; a rise of
  // the four-pixel sum above the threshold shows the water at 128.
  e.bmp1[40 * 320 + 201] = 20;
  e.bmp1[41 * 320 + 200] = 8;
  e.bmp1[39 * 320 + 200] = -8;
  e.bmp1[40 * 320 + 230] = 1;
  e.Piirra(0);
  EXPECT_EQ(puskuri[40 * 320 + 200], reflect(0 + 10, 50 + 8));
  EXPECT_EQ(puskuri[40 * 320 + 230], reflect(-30, 50));

  // One phase draws one pixel of every 2 x 2 block of rows 2..197.
  std::memset(puskuri, 0xEE, 64000);
  e.Piirra(321);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool drawn = y >= 3 && y <= 197 && y % 2 == 1 && x % 2 == 1;
      if (!drawn) {
        ASSERT_EQ(puskuri[y * 320 + x], 0xEE) << x << "," << y;
      }
    }
  }
}

TEST_F(WaterPart, WavyTextAtItsLimits) {
  Effect_2 e;
  std::vector<uint8_t> screen(64000);
  for (int i = 0; i < 64000; ++i) screen[i] = static_cast<uint8_t>(8 * (i % 29));
  auto fresh = [&] { std::memcpy(puskuri, screen.data(), 64000); };
  auto same = [&] { return std::memcmp(puskuri, screen.data(), 64000) == 0; };

  fresh();
  e.WavyText(e.tex1.get(), 10, -1, 150, 7);
  EXPECT_TRUE(same());
  // At 0 it waves but, through this table, changes no colour.
  fresh();
  e.WavyText(e.tex1.get(), 10, 0, 150, 7);
  EXPECT_TRUE(same());

  // Solid and still at maxvaihe and above: the text's rows 1..68 in entry
  // 120 on rows height..height+67, exactly over the band.
  for (int vaihe : {150, 400}) {
    fresh();
    e.WavyText(e.tex2.get(), 70, vaihe, 150, 7);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool text = y >= 70 && y <= 137 && x >= 100 && x < 200;
        ASSERT_EQ(puskuri[y * 320 + x], text ? 120 : screen[y * 320 + x]) << vaihe << ": " << x << "," << y;
      }
    }
  }

  // Half way: amplitude 15 and half the tint. Each row is the band moved
  // by the wave; a shift to the right reads text further left.
  fresh();
  e.WavyText(e.otsake.get(), 128, 100, 200, 33);
  for (int r = 1; r <= 68; ++r) {
    const int y = 128 + r - 1;
    const int shift = static_cast<int>(std::sin((33 + 2 * r) / 5.0) * 15);
    for (int x = 0; x < 320; ++x) {
      const bool text = x + shift >= 100 && x + shift < 200;
      const uint8_t c = screen[y * 320 + x];
      const uint8_t want = text ? static_cast<uint8_t>(8 * ((25 * (c / 8) + 25 * 15) / 50)) : c;
      ASSERT_EQ(puskuri[y * 320 + x], want) << x << "," << y;
    }
  }
}

TEST_F(WaterPart, CloudsStayInRangeAndDriftLeft) {
  Effect_2 e;
  uint8_t* d = e.clouds[0]->buf;
  // Growth against a full cloud and erosion against an empty one clamp.
  for (uint8_t start : {uint8_t{127}, uint8_t{0}, uint8_t{120}}) {
    std::memset(e.clouds[0]->buf, start, 64000);
    e.CountCloud(0, 3, 6);
    for (int i = 0; i < 64000; ++i) ASSERT_LE(e.clouds[0]->buf[i], 127) << int{start} << " at " << i;
  }

  // Frame 12 drifts without blurring: a stripe in the cloud window moves
  // 2.4 +- 1.4 columns left (whole columns: one to four), and the two
  // buffers change places.
  std::memset(d, 0, 64000);
  for (int y = 50; y < 150; ++y) d[y * 320 + 160] = 100;
  const Bitmap* before = e.clouds[0].get();
  e.CountCloud(0, 12, 0);
  EXPECT_EQ(e.clouds2[0].get(), before);
  const uint8_t* moved = e.clouds[0]->buf;
  for (int y = 60; y < 140; ++y) {
    int col = -1;
    for (int x = 80; x < 240; ++x)
      if (moved[y * 320 + x] == 100) col = x;
    EXPECT_GE(col, 156) << y;
    EXPECT_LE(col, 159) << y;
  }
}

TEST_F(WaterPart, WholeRunOnTimeLateAndCutShort) {
  uint8_t full[768];
  std::memcpy(full, Effect_2().pal, 768);

  // On time, without the smear.
  auto a = Run(1, {}, 0, {1800, 1801, 1850});
  EXPECT_EQ(a->Presents(), 1850);
  ASSERT_EQ(a->palettes.size(), 101u);
  EXPECT_EQ(a->palettes[0], std::vector<uint8_t>(768, 0));
  for (int f = 1; f < 100; ++f) EXPECT_EQ(a->palettes[f][765], full[765] * f / 100) << f;
  EXPECT_EQ(a->palettes[100], std::vector<uint8_t>(full, full + 768));
  // The edge rows keep index 0 through the main phase.
  const std::vector<uint8_t>& last = a->frames[1800];
  for (int x = 0; x < 320; ++x) {
    for (int y : {0, 1, 198, 199}) ASSERT_EQ(last[y * 320 + x], 0) << x << "," << y;
  }
  EXPECT_EQ(puskuri, own_);
  EXPECT_EQ(std::memcmp(puskuri, a->frames[1850].data(), 64000), 0);

  // Every frame late: no fade steps, the full palette at frame 100, and no
  // smear in the final phase, so the last frame is that of the run above.
  const int skipped = skiptry;
  auto b = Run(0, {}, 2, {1850});
  EXPECT_EQ(b->palettes.size(), 2u);
  EXPECT_EQ(b->palettes.back(), std::vector<uint8_t>(full, full + 768));
  EXPECT_EQ(skiptry - skipped, 1850);
  EXPECT_EQ(b->frames[1850], a->frames[1850]);

  // A key after the first exchange of the final phase: the frame was
  // smeared, the driver's buffer is back holding it, and the key is read.
  auto c = Run(0, {{1801, ' '}}, 0, {1800, 1801});
  EXPECT_EQ(c->Presents(), 1801);
  EXPECT_EQ(c->frames[1800], a->frames[1800]);
  EXPECT_NE(c->frames[1801], a->frames[1801]);
  EXPECT_EQ(puskuri, own_);
  EXPECT_EQ(std::memcmp(puskuri, c->frames[1801].data(), 64000), 0);
  EXPECT_FALSE(c->KeyWaiting());
  EXPECT_EQ(demoend, 0);
}

}  // namespace
