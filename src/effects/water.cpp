// Effect_2, the show's second part: the title over a lake at dusk.
#include "effects/water.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "raster/raster.h"

namespace {

constexpr int kW = 320;
constexpr int kScreen = 64000;

// A corner of a grid quad: where it lands on the screen and which texel it
// shows.
struct GridPoint {
  int32_t sx, sy, tx, ty;
};

// Quad corners c[l][m], l across and m down, drawn opaque as the triangles
// (0,0), (1,0), (0,1) and (0,1), (1,0), (1,1).
void DrawQuad(const GridPoint (&c)[2][2], uint8_t* target, const Bitmap* texture) {
  const GridPoint& a = c[0][0];
  const GridPoint& b = c[1][0];
  const GridPoint& d = c[0][1];
  const GridPoint& e = c[1][1];
  // The second triangle uses d, b, e, so the quad is split along the diagonal from c[1][0] to
  // c[0][1], and the two triangles share that edge.
  DrawPolyText(a.sx, a.sy, a.tx, a.ty, b.sx, b.sy, b.tx, b.ty, d.sx, d.sy, d.tx, d.ty, target, texture, -1,
               nullptr, 0, 0, 0);
  DrawPolyText(d.sx, d.sy, d.tx, d.ty, b.sx, b.sy, b.tx, b.ty, e.sx, e.sy, e.tx, e.ty, target, texture, -1,
               nullptr, 0, 0, 0);
}

// Each call builds a new 320 x 200 Bitmap from the same zero-filled static vector, which is
// allocated on the first call.
std::unique_ptr<Bitmap> EmptyScreen() {
  static const std::vector<uint8_t> zeros(kScreen, 0);
  return std::make_unique<Bitmap>(0, 0, kW - 1, 199, zeros.data());
}

}  // namespace

Effect_2::Effect_2() {
  Paletti("Alkutxt.pzx", pal, antipal);
  otsake = LoadPicture("Otsikko.pzx", kW, 70, PictureFit::ExactWidth);
  tex1 = LoadPicture("Otsikko2.pzx", kW, 70, PictureFit::ExactWidth);
  tex2 = LoadPicture("Otsikko3.pzx", kW, 70, PictureFit::ExactWidth);
  fong = LoadPicture("Fong.pzx", 256, 256, PictureFit::ExactWidth);
  peite = LoadPicture("Alkuk.pzx", kW, 200, PictureFit::ExactWidth);
  // Only needed to build hr; it is released once the thresholds are computed.
  std::unique_ptr<Bitmap> height = LoadPicture("Height.pzx", kW, 200, PictureFit::ExactWidth);

  bmp1 = std::make_unique<int16_t[]>(kScreen);
  bmp2 = std::make_unique<int16_t[]>(kScreen);
  hr = std::make_unique<int16_t[]>(kScreen);

  clouds[0] = EmptyScreen();
  clouds2[0] = EmptyScreen();
  clouds[1] = EmptyScreen();
  clouds2[1] = EmptyScreen();

  // 0: water always shows, 255: never; between, the water must rise above
  // 2a - 256.
  for (int k = 0; k < kScreen; ++k) {
    const int a = height->buf[k];
    // Piirra shows water where the sum of four neighbouring heights exceeds this threshold. For
    // example, a = 128 gives 0, a = 200 gives 144 and a = 1 gives -254.
    hr[k] = static_cast<int16_t>(a == 0 ? -10000 : a == 255 ? 10000 : 2 * a - 256);
  }
  height.reset();

  antial = LoadColourTable("Alkutext.dat", "Alkutext.dat puuttuu\n\r");

  smear_half = std::make_unique<uint8_t[]>(65536);
  smear_fifth = std::make_unique<uint8_t[]>(65536);
  // Both 65536-entry tables are indexed a * 256 + b. Rgb components are 5-bit, and every mean here
  // stays within 0..31, so MixColour's index stays inside antial.
  for (int a = 0; a < 256; ++a) {
    const int* x = Rgb(static_cast<uint8_t>(a));
    for (int b = 0; b < 256; ++b) {
      const int* y = Rgb(static_cast<uint8_t>(b));
      smear_half[a * 256 + b] =
          static_cast<uint8_t>(MixColour((x[0] + y[0]) / 2, (x[1] + y[1]) / 2, (x[2] + y[2]) / 2) + 1);
      smear_fifth[a * 256 + b] = MixColour((4 * x[0] + y[0]) / 5, (4 * x[1] + y[1]) / 5, (4 * x[2] + y[2]) / 5);
    }
  }
}

// If the destructor ran after an odd number of exchanges, the driver's buffer would stay owned by
// a cloud bitmap; restoring it first prevents that.
Effect_2::~Effect_2() { RestorePuskuri(); }

void Effect_2::RestorePuskuri() {
  if (!exchanged) return;
  // After an odd number of exchanges, puskuri points at the cloud bitmap's old storage, which
  // holds the last frame. Swapping puts each buffer back with its owner, and the copy then brings
  // that frame along.
  std::swap(puskuri, clouds[0]->buf);
  exchanged = false;
  // The last frame drawn stays on the driver's buffer.
  if (puskuri && clouds[0]->buf) std::memcpy(puskuri, clouds[0]->buf, kScreen);
}

void Effect_2::Bumpmap() {
  // After the swap, bmp2 is the latest generation and bmp1 the one before it. The new heights
  // overwrite bmp1 in place, and that is valid because each k reads only its own old b1[k].
  std::swap(bmp1, bmp2);
  int16_t* b1 = bmp1.get();
  const int16_t* b2 = bmp2.get();
  for (int k = kW; k < kScreen - kW; ++k) {
    const int32_t sum = int32_t{b2[k - 1]} + b2[k + 1] + b2[k - kW] + b2[k + kW];
    const int16_t v = static_cast<int16_t>((sum >> 1) - b1[k]);
    // The 63/64 damping makes ripples fade. For example, 100 becomes 98, since 6300 >> 6 = 98.
    b1[k] = static_cast<int16_t>((v * 63) >> 6);
  }
  // The loop also computes columns 0 and 319, whose side neighbours lie on the adjacent rows.
  // Zeroing every border row and column afterwards keeps a still rim.
  std::fill(b1, b1 + kW, int16_t{0});
  std::fill(b1 + kScreen - kW, b1 + kScreen, int16_t{0});
  for (int k = 0; k < kScreen; k += kW) {
    b1[k] = 0;
    b1[k + kW - 1] = 0;
  }
}

void Effect_2::Sade(int pisaroita) {
  for (int s = 1; s <= pisaroita; ++s) {
    // Centres lie in 10..309 x 10..189, so the radius-3 disc never leaves the screen. Drop s adds
    // (18 - d2) * s, so with five drops the last centre gains 90.
    const int x = show::random(300) + 10;
    const int y = show::random(180) + 10;
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        const int d2 = dx * dx + dy * dy;
        if (d2 > 17) continue;
        int16_t& h = bmp1[(y + dy) * kW + x + dx];
        h = static_cast<int16_t>(h + (18 - d2) * s);
      }
    }
  }
}

void Effect_2::Pulsari(int sadx, int sady, int teho) {
  for (int dy = -6; dy <= 6; ++dy) {
    for (int dx = -6; dx <= 6; ++dx) {
      if (dx * dx + dy * dy > 35) continue;
      const int x = sadx + dx, y = sady + dy;
      // Unlike raindrops, the pulse may sit near the edge, such as at (10, 190), so its disc is
      // clipped to the screen.
      if (x < 0 || x >= kW || y < 0 || y >= 200) continue;
      int16_t& h = bmp1[y * kW + x];
      h = static_cast<int16_t>(h + teho);
    }
  }
}

void Effect_2::Piirra(int p) {
  const int16_t* b = bmp1.get();
  const uint8_t* env = fong->buf;
  const uint8_t* back = peite->buf;
  // p / kW picks row 2 or 3, and p % 2 picks the column parity. Stepping by two then covers one
  // pixel of every 2 x 2 block.
  for (int j = p / kW + 2; j <= 197; j += 2) {
    for (int i = p % 2; i < kW; i += 2) {
      const int k = j * kW + i;
      const int32_t s = int32_t{b[k]} + b[k - 1] + b[k + 1] + b[k + kW];
      if (s > hr[k]) {
        // Flat water at column i looks up env column 328 - i, clamped to 0..255. For example, i =
        // 200 gives 128, and i = 0 clamps to 255. The row works the same way around row 90.
        const int dx = std::clamp(((b[k + 1] - b[k - 1]) >> 1) - i + 200, -128, 127);
        const int dy = std::clamp(((b[k + kW] - b[k - kW]) >> 1) - j + 90, -128, 127);
        puskuri[k] = env[(dy + 128) * 256 + dx + 128];
      } else {
        puskuri[k] = back[k];
      }
    }
  }
}

void Effect_2::CountCloud(int cl, int fr, int add) {
  uint8_t* d = clouds[cl]->buf;
  // Densities stay within 0..127 and a step is at most 25. Growth therefore never wraps past 255,
  // and erosion below 0 wraps to at least 231. Either case reads above 127 and is clamped to 127
  // or 0.
  auto blob = [d](int x, int y, int sign) {
    for (int dy = -5; dy <= 4; ++dy) {
      for (int dx = -5; dx <= 4; ++dx) {
        const int d2 = dx * dx + dy * dy;
        if (d2 > 24) continue;
        uint8_t& v = d[(y + dy) * kW + x + dx];
        v = static_cast<uint8_t>(v + sign * (25 - d2));
        if (v > 127) v = sign > 0 ? 127 : 0;
      }
    }
  };
  for (int n = 0; n < add; ++n) {
    RandomNext();
    // Growth centres lie in x 190..229, y 80..119. Erosion, below, covers the wider x 90..229, y
    // 60..139.
    const int x = show::random(40) + 190;
    const int y = show::random(40) + 80;
    blob(x, y, 1);
  }
  for (int n = 0; n < add; ++n) {
    RandomNext();
    const int x = show::random(140) + 90;
    const int y = show::random(80) + 60;
    blob(x, y, -1);
  }

  if (fr % 3 != 0) {
    for (int y = 50; y <= 149; ++y) {
      for (int x = 80; x <= 239; ++x) {
        const int k = y * kW + x;
        // The weights 4 + 1 + 1 + 1 + 1 sum to 8, so the blur keeps values at or below 127.
        // Because it runs in place, the left and upper neighbours are already blurred.
        d[k] = static_cast<uint8_t>((4 * d[k] + d[k + 1] + d[k - 1] + d[k + kW] + d[k - kW]) >> 3);
      }
    }
  }

  if (fr % 4 == 0) {
    // Redraw the cloud window as a slightly wobbling grid, a little to the
    // left each time.
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 12; ++j) {
        GridPoint c[2][2];
        for (int l = 0; l < 2; ++l) {
          for (int m = 0; m < 2; ++m) {
            // The 12 x 8 quads span texture x 80..240 and y 50..150. For example, j = 3 gives tx =
            // 120. Outside that window, clouds2 keeps its old contents.
            const int tx = (j + l) * 160 / 12 + 80;
            const int ty = (i + m) * 100 / 8 + 50;
            c[l][m].tx = tx;
            c[l][m].ty = ty;
            c[l][m].sx = static_cast<int32_t>(tx + 1.4 * std::sin(((i + l) * 17 + fr) / 27.0) - 2.4);
            c[l][m].sy = static_cast<int32_t>(ty + 1.4 * std::sin(((j + m) * 17 + fr + 13) / 27.0));
          }
        }
        DrawQuad(c, clouds2[cl]->buf, clouds[cl].get());
      }
    }
    // The redrawn buffer becomes current, and the old one is the next target.
    std::swap(clouds[cl], clouds2[cl]);
  }
}

void Effect_2::WavyText(const Bitmap* text, int height, int vaihe, int maxvaihe, int frame) {
  if (vaihe < 0 || maxvaihe <= 0) return;
  // With |shift| at most 30, the last read is 68 * 320 + 349 = 22109, which is below 70 * 320. A
  // height of at least 70 rows keeps every read inside the text.
  if (text->w != kW || text->h < 70) return;
  if (vaihe > maxvaihe) vaihe = maxvaihe;
  // For example, vaihe 75 of 150 gives perc 25 and keep 25, so the result is half the screen
  // colour and half the tint, with a wave amplitude of 15.
  const int perc = vaihe * 50 / maxvaihe;
  const int amp = (maxvaihe - vaihe) * 30 / maxvaihe;
  const int* tint = Rgb(120);
  const int tr = perc * tint[0], tg = perc * tint[1], tb = perc * tint[2];
  const int keep = 50 - perc;
  for (int r = 1; r <= 68; ++r) {
    const int y = height + r - 1;
    if (y < 0 || y >= 200) continue;
    const int shift = static_cast<int>(std::sin((frame + 2 * r) / 5.0) * amp);
    const uint8_t* src = text->buf + r * kW + shift;
    uint8_t* dst = puskuri + y * kW;
    for (int x = 0; x < kW; ++x) {
      if (src[x] == 0) continue;
      const int* c = Rgb(dst[x]);
      dst[x] = MixColour((keep * c[0] + tr) / 50, (keep * c[1] + tg) / 50, (keep * c[2] + tb) / 50);
    }
  }
}

void Effect_2::MainFrame(int f) {
  Bumpmap();
  if (f <= 1199) {
    // add = 4 + f % 3 - f / 240 falls from 5 at f = 1 to 0..2 after f = 960. Frames 1200..1299
    // still blur and drift but add nothing, and after frame 1299 the clouds stay still.
    CountCloud(0, f, 4 + f % 3 - f / 240);
  } else if (f < 1300) {
    CountCloud(0, f, 0);
  }
  static constexpr int kPhase[4] = {0, 1, 320, 321};
  // Over four frames, p visits each pixel of a 2 x 2 block once.
  const int p = kPhase[f % 4];
  // k - 321 is the pixel one row up and one column left, 641 is two rows up and one left, and 322
  // is one row up and two left.
  const int o = f >= 1251 ? 321 : (f % 2 ? 641 : 322);
  if (f % 3 == 0) Sade(5);
  // The pulse at (10, 190) is on for 18 frames, then off for 18.
  if ((f / 18) % 2 == 1) Pulsari(10, 190, 80);
  Piirra(p);

  // Trail: every redrawn pixel of rows 4..197 takes two thirds of an older
  // neighbour; while there are clouds they whiten it.
  const bool cloudy = f <= 1249;
  const uint8_t* cloud = clouds[0]->buf;
  const int* white = Rgb(127);
  for (int r = 0; r <= 96; ++r) {
    for (int c = 0; c < 160; ++c) {
      // k covers exactly the pixels Piirra just drew, starting at row 4, so k - o never goes below
      // 0.
      const int k = p + 1280 + 640 * r + 2 * c;
      const int* a = Rgb(puskuri[k - o]);
      const int* b = Rgb(puskuri[k]);
      uint8_t m = MixColour((2 * a[0] + b[0]) / 3, (2 * a[1] + b[1]) / 3, (2 * a[2] + b[2]) / 3);
      if (cloudy) {
        // 16080 = 50 * 320 + 80. Each screen pixel reads cloud row 50 + r and column 80 + c, so
        // the 160 x 97 cloud window is stretched by two.
        const int u = cloud[16080 + kW * r + c];
        const int* mc = Rgb(m);
        // The white weight is u / (u + 60). For example, u = 60 gives half white, and u = 0 leaves
        // m as it is.
        m = MixColour((60 * mc[0] + u * white[0]) / (u + 60), (60 * mc[1] + u * white[1]) / (u + 60),
                      (60 * mc[2] + u * white[2]) / (u + 60));
      }
      puskuri[k] = m;
    }
  }

  if (cloudy) {
    // The first text shows from f = 350 to 850 and is solid from 500 to 700. The second shows from
    // 650 to 1150 and is solid from 800 to 1000. The title starts at 1250 and is solid from 1450.
    WavyText(tex1.get(), 10, 250 - std::abs(f - 600), 150, f);
    WavyText(tex2.get(), 70, 250 - std::abs(f - 900), 150, f);
  } else {
    WavyText(otsake.get(), 128, f - 1250, 200, f);
  }
}

void Effect_2::FinalFrame(int f, bool smear) {
  // The frame just shown becomes the texture; the old cloud buffer is the
  // new drawing target.
  std::swap(puskuri, clouds[0]->buf);
  // The parity of exchanged tells RestorePuskuri whether the buffers must be swapped back.
  exchanged = !exchanged;
  uint8_t* t = clouds[0]->buf;

  // Smear in place: each pixel takes a fifth of the colour after the mean
  // of its left and upper right neighbours.
  if (smear) {
    const uint8_t* half = smear_half.get();
    const uint8_t* fifth = smear_fifth.get();
    for (int k = kW; k < 199 * kW; ++k) {
      // k - 319 is one row up and one column right. Because the smear runs in place, it carries
      // colours downward and leftward through the frame.
      const uint8_t a = half[t[k - 1] * 256 + t[k - 319]];
      t[k] = fifth[t[k] * 256 + a];
    }
  }

  // A brick grid: every other row of quads is offset by half a quad.
  const int g = 3 * f;
  for (int j = 0; j < 10; ++j) {
    for (int k = 0; k < 18; ++k) {
      GridPoint c[2][2];
      for (int l = 0; l < 2; ++l) {
        for (int m = 0; m < 2; ++m) {
          const int sh = m - j % 2;
          const int tx = std::clamp((k + l) * 20 - 10 * sh, 0, 319);
          // The clamps keep texture coordinates inside the picture. For example, j = 0, k = 0
          // gives a top edge of 0..20 and a bottom edge of 0..10.
          const int ty = std::clamp((j + m) * 20, 0, 199);
          c[l][m].tx = tx;
          c[l][m].ty = ty;
          c[l][m].sx = static_cast<int32_t>(tx + 2 * std::sin((17 * (k + l - sh) + g) / 17.0));
          // The vertical wobble depends only on j + m, so a row's lower corners and the next row's
          // upper corners move together.
          c[l][m].sy = static_cast<int32_t>(ty + 2 * std::sin((g + 13 + 17 * (j + m)) / 17.0));
        }
      }
      DrawQuad(c, puskuri, clouds[0].get());
    }
  }
}

void Effect_2::Show(int frames) {
  // The heights are cleared along with the screen, so each Show starts with still water.
  std::memset(puskuri, 0, kScreen);
  TummennettuPaletti(pal, 0);
  std::fill(bmp1.get(), bmp1.get() + kScreen, int16_t{0});
  std::fill(bmp2.get(), bmp2.get() + kScreen, int16_t{0});
  tim = std::make_unique<Timer>();
  // Whatever ends the final phase, the driver gets its own buffer back.
  struct Restore {
    Effect_2* e;
    // The guard also restores the buffer when Show is left by an exception.
    ~Restore() { e->RestorePuskuri(); }
  } restore{this};

  for (int f = 1; f <= kMainFrames && !KeyWaiting(); ++f) {
    MainFrame(f);
    // Late frames skip that frame's TummennettuPaletti call, but frame 100 still sets pal.
    if (tim->NeedToSkip(f)) {
      ++skiptry;
    } else if (f < 100) {
      TummennettuPaletti(pal, f);
    }
    if (f == 100) VaihdaPaletti(pal);
    Present();
    tim->WaitUntil(f);
  }

  for (int f = kMainFrames + 1; f <= kLastFrame && !KeyWaiting(); ++f) {
    const bool late = tim->NeedToSkip(f);
    if (late) ++skiptry;
    // Late frames are drawn without the smear.
    FinalFrame(f, !late && frames % 8 == 0);
    Present();
    tim->WaitUntil(f);
  }

  // This restores the buffer before the key check. The guard's later call finds exchanged false
  // and does nothing.
  RestorePuskuri();
  if (KeyWaiting()) Nappi();
  tim.reset();
}
