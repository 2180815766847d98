// Effect_3, the show's third part: evolution from cell to human over a living sea.
#include "effects/evolution.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"

namespace {
constexpr int kCellX[10] = {20, 70, 90, 30, 280, 270, 70, 10, 220, 190};
constexpr int kCellY[10] = {20, 100, 10, 100, 10, 70, 160, 40, 2, 170};
}  // namespace

int eff3_x[10] = {kCellX[0], kCellX[1], kCellX[2], kCellX[3], kCellX[4],
                  kCellX[5], kCellX[6], kCellX[7], kCellX[8], kCellX[9]};
int eff3_y[10] = {kCellY[0], kCellY[1], kCellY[2], kCellY[3], kCellY[4],
                  kCellY[5], kCellY[6], kCellY[7], kCellY[8], kCellY[9]};

void Eff3_ResetCells() {
  std::copy_n(kCellX, 10, eff3_x);
  std::copy_n(kCellY, 10, eff3_y);
}

namespace {

constexpr int kW = 320;
constexpr int kFirst = kW;             // first index of row 1
constexpr int kEnd = kW * 199;         // one past the last index of row 198

// A picture stamped into the height map with its top-left at (x, y):
// put(i, v) for every non-zero pixel v, at height map index i. The stamps
// are placed by linear index, so a picture reaching past the right edge
// continues on the next row; only what would fall outside the height map
// altogether is left out.
template <class Put>
void Stamp(const Bitmap* bmp, int x, int y, Put put) {
  for (int row = 0; row < bmp->h; ++row) {
    const uint8_t* src = bmp->buf + row * bmp->w;
    const int64_t start = int64_t{y + row} * kW + x;
    for (int col = 0; col < bmp->w; ++col) {
      const int64_t i = start + col;
      if (src[col] != 0 && i >= 0 && i < Effect_3::kHeights) put(i, src[col]);
    }
  }
}

}  // namespace

Eff3_Vaihe Eff3_Phase(int f, int frames, int& vleast, int& l) {
  Eff3_Vaihe out;
  const int s = f * 17 / frames;
  const int j = s / 3;
  if (s % 3 == 2) {
    // Parts shorter than 17 frames have no whole frame per phase; keep the
    // division defined (the progress then stays at 0).
    const int q = std::max(frames / 17, 1);
    int v = std::clamp((f % q) * 1000 / q, 0, 999);
    if (v > vleast) {
      vleast = v;
    } else {
      v = vleast;
    }
    l = j + 1;
    out.morph = true;
    out.kuva = j;
    out.percent = 1000 - v;
  } else {
    vleast = 0;
    out.kuva = std::max(std::min(j, 5), l);
  }
  return out;
}

Effect_3::Effect_3() {
  otsake = LoadPicture("evolots.pzx", 320, 200);
  {
    const auto strip = LoadPicture("TITLES.pzx", 100, 6 * 40);
    for (int i = 0; i < 6; ++i) titlet[i] = std::make_unique<Bitmap>(0, 40 * i, 99, 40 * i + 39, strip.get());
  }
  Paletti("Cells.pzx", pal, nullptr);
  hmap = std::make_unique<int16_t[]>(kHeights);
  hm2 = std::make_unique<int16_t[]>(kHeights);
  {
    const auto cells = LoadPicture("Cells.pzx", 50, 310);
    for (int i = 0; i < 3; ++i) bmps[i] = std::make_unique<Bitmap>(0, 50 * i, 49, 50 * i + 49, cells.get());
    bmps[3] = std::make_unique<Bitmap>(0, 150, 49, 249, cells.get());
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 2; ++j) {
        bmps[4 + j + 2 * i] =
            std::make_unique<Bitmap>(20 * j, 250 + 20 * i, 20 * j + 19, 250 + 20 * i + 19, cells.get());
      }
    }
  }
  std::fill_n(hmap.get(), kHeights, int16_t{0});
  std::fill_n(hm2.get(), kHeights, int16_t{0});
  if (puskuri) std::memset(puskuri, 0, kHeights);
  CutMorphChain(*LoadPicture("EVOLUUT.PZX", 140, 6 * 115), 140, 115, false, "evol", kuvat, mfs, ConsoleText);
  MorphWindowWholeScreen();
  antialias = LoadColourTable("Cells.dat", "Cells.dat puuttuu\n\r");
}

Effect_3::~Effect_3() = default;

void Effect_3::Bakteeri(const Bitmap* bmp, int x, int y, int sykays) {
  const auto pulse = static_cast<int16_t>(sykays);
  int16_t* h = hmap.get();
  Stamp(bmp, x, y, [&](int64_t i, uint8_t v) { h[i] = v == 1 ? pulse : int16_t{v}; });
}

void Effect_3::Sukkulamato(const Bitmap* bmp, int x, int y, int ekav, int vikav, int sykays) {
  // The window counts modulo 256; a negative remainder names the same value.
  ekav = ((ekav % 256) + 256) % 256;
  vikav = ((vikav % 256) + 256) % 256;
  bool marked[256] = {};
  for (int a = ekav; a != vikav; a = (a + 1) % 256) marked[a] = true;
  marked[0] = false;
  const auto height = static_cast<int16_t>(sykays);
  int16_t* h = hmap.get();
  Stamp(bmp, x, y, [&](int64_t i, uint8_t v) {
    if (marked[v]) h[i] = height;
  });
}

void Effect_3::CreateHeightMap(int fr) {
  std::swap(hmap, hm2);
  // hm2 now holds the newest heights and hmap those of the step before; the
  // new heights replace the older ones in hmap.
  const int16_t* cur = hm2.get();
  int16_t* old = hmap.get();
  for (int i = kFirst; i < kEnd; ++i) {
    const int32_t sum = int32_t{cur[i - 1]} + cur[i + 1] + cur[i - kW] + cur[i + kW];
    const auto next = static_cast<int16_t>((sum >> 1) - old[i]);
    old[i] = static_cast<int16_t>((int32_t{next} * 63) >> 6);
  }

  for (int n = 0; n < 3; ++n) {
    int pulse = 0;
    switch ((fr + 15 * n) % (40 + 17 * n)) {
      case 0: pulse = 15; eff3_y[n] -= 1; break;
      case 1: pulse = 30; eff3_y[n] -= 1; break;
      case 2: pulse = 35; eff3_y[n] += 2; break;
      default: break;
    }
    Bakteeri(bmps[n].get(), eff3_x[n], eff3_y[n], pulse);
  }
  Sukkulamato(bmps[3].get(), eff3_x[3], eff3_y[3], 7 * fr, 7 * fr + 150, 40);
  for (int n = 4; n < 10; ++n) {
    int pulse = 0;
    switch ((fr + 60 + 15 * (n - 4)) % (38 + 7 * (n - 4))) {
      case 0: pulse = 4; eff3_y[n] -= 1; break;
      case 1: pulse = 7; break;
      case 2: pulse = 10; eff3_y[n] += 1; break;
      default: break;
    }
    Bakteeri(bmps[n].get(), eff3_x[n], eff3_y[n], pulse);
  }

  std::fill_n(old, kW, int16_t{0});
  std::fill_n(old + 199 * kW, kW, int16_t{0});
  for (int row = 1; row < 199; ++row) {
    old[row * kW] = 0;
    old[row * kW + kW - 1] = 0;
  }
}

void Effect_3::DrawBumpMap() {
  const int16_t* h = hmap.get();
  for (int i = kFirst; i < kEnd; ++i) {
    const int v = std::abs(h[i + 1] - h[i - 1]) + std::abs(h[i + kW] - h[i - kW]) + 1;
    puskuri[i] = static_cast<uint8_t>(v >> 2);
  }
}

void Effect_3::Frame(int f, int frames, int& vleast, int& l) {
  CreateHeightMap(f);
  CreateHeightMap(f);
  DrawBumpMap();
  const Eff3_Vaihe vaihe = Eff3_Phase(f, frames, vleast, l);
  // Frames past the part's end (never shown) stay on the last picture.
  const int kuva = std::min(vaihe.kuva, 5);
  if (vaihe.morph && kuva < 5) {
    mfs[kuva]->Ruudulle(120, 20, kuvat[kuva].get(), kuvat[kuva + 1].get(), vaihe.percent, puskuri, pal,
                        antialias.get(), 100, 1);
  } else {
    kuvat[kuva]->Ruudulle(120, 20, puskuri, 0);
    titlet[kuva]->Ruudulle(140, 100, puskuri, 0);
  }
  otsake->Ruudulle(0, 0, puskuri, 0);
}

void Effect_3::Show(int frames) {
  VaihdaPaletti(pal);
  int l = 0;
  int vleast = 0;
  auto tim = std::make_unique<Timer>();
  for (int f = 1; f < frames && !KeyWaiting(); ++f) {
    Frame(f, frames, vleast, l);
    Present();
    tim->WaitUntil(f);
  }
  tim.reset();
  if (KeyWaiting()) Nappi();
}
