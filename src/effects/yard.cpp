// Effect_4, the show's first part: the yard in the wind and the faces.
#include "effects/yard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "driver/driver.h"

Eff4_Vaihe Eff4_Phase(int frame, int frames) {
  Eff4_Vaihe v;
  if (frames <= 0) return v;
  const int64_t f = frame;
  const int64_t p1 = int64_t{2} * frames / 3;
  const int64_t p2 = int64_t{5} * frames / 6;
  // Parts shorter than six ticks have no sixth: a tick stands in for it.
  const int64_t s = std::max<int64_t>(frames / 6, 1);
  const auto wobble = static_cast<int64_t>(std::sin(frame / 10.0) * 100);

  if (f < p2) {
    int64_t m;
    if (f < p1) {
      v.phase = 1;
      m = std::clamp<int64_t>(wobble + 19000 * f / p1, 0, 18999);
    } else {
      v.phase = 2;
      // Stepping back stays within the last three morphs, whatever the length.
      m = std::clamp<int64_t>(wobble + 19000 - 3000 * (f - p1) / s, 16000, 18999);
    }
    v.stage = static_cast<int>(m / 1000);
    v.percent = 1000 - static_cast<int>(m % 1000);
    v.under = v.phase == 2 && v.stage == 17;
  } else {
    v.phase = 3;
    v.stage = 19;
    v.percent = 1000 - static_cast<int>(std::clamp<int64_t>(4000 * (f - p2) / s, 0, 999));
  }
  const int64_t q = 12 * f / frames;
  if (q % 2 == 1 && q / 2 <= 4) v.overlay = static_cast<int>(q / 2);
  return v;
}

Effect_4::Effect_4() {
  // The 20 frames stacked vertically.
  CutMorphChain(*LoadPicture("PIHA.PZX", 320, 20 * 200), 320, 200, false, "fram", std::span(kuvat).first(20),
                std::span(mfs).first(19), ConsoleText);
  kuvat[20] = LoadPicture("NAAMA1.PZX", 320, 200);
  kuvat[21] = LoadPicture("NAAMA2.PZX", 320, 200);
  pihap[0] = LoadPicture("PIHAPUU1.PZX", 320, 200);
  pihap[1] = LoadPicture("PIHAPUU2.PZX", 320, 200);
  for (int i = 0; i < 5; i++) {
    pihat[i] = LoadPicture(("PIHAT" + std::to_string(i + 1) + ".PZX").c_str(), 320, 200);
  }
  mfs[19] = std::make_unique<Morph>("FACETRAN.DAT", 320, 200, ConsoleText);
  // The show makes this part first and the evolution and portrait parts
  // after it, and their constructors open the morph window to the whole
  // screen again, so the yard is drawn with the whole screen, not with this
  // band. Its frames depend on that order; keep it.
  SetMorphWindow({.left = 10, .right = 310, .up = 40, .down = 160});
  Paletti("piha.pzx", pal, nullptr);
  Paletti("naama1.pzx", facepal, nullptr);
  antialias = LoadColourTable("eff4al1.dat", "eff4al1.dat puuttuu\n\r");
  facealias = LoadColourTable("eff4al2.dat", "eff4al2.dat puuttuu\n\r");
}

Effect_4::~Effect_4() = default;

void Effect_4::Show(int frames) {
  const int p2 = 5 * frames / 6;
  TummennettuPaletti(pal, 0);
  Timer tim;
  // The only clearing: outside the morph window the screen keeps whatever
  // the foregrounds and overlays have left there.
  std::memset(puskuri, 0, kScreenBytes);
  for (int frame = 1; frame <= frames && !KeyWaiting(); frame++) {
    if (frame <= 99) {
      TummennettuPaletti(pal, frame);
    } else if (frame == 100) {
      VaihdaPaletti(pal);
    }
    if (Eff4_Phase(frame, frames).phase == 3) {
      if (frame == p2) VaihdaPaletti(facepal);
      if (frames - frame <= 99) TummennettuPaletti(facepal, frames - frame);
    }
    Frame(frame, frames);
    Present();
    tim.WaitUntil(frame);
  }
  while (KeyWaiting()) Nappi();
}

void Effect_4::Frame(int frame, int frames) {
  const Eff4_Vaihe v = Eff4_Phase(frame, frames);
  if (v.phase < 3) {
    if (v.under) kuvat[17]->Ruudulle(MLEFTX, MUPY, MRIGHTX, MDOWNY, 0, 0, puskuri, -1);
    mfs[v.stage]->Ruudulle(0, 0, kuvat[v.stage].get(), kuvat[v.stage + 1].get(), v.percent, puskuri, pal,
                           antialias.get(), 100, 1);
    pihap[0]->Ruudulle(0, 0, puskuri, 0);
  } else {
    mfs[19]->Ruudulle(0, 0, kuvat[20].get(), kuvat[21].get(), v.percent, puskuri, facepal, facealias.get(), 100, 1);
    pihap[1]->Ruudulle(0, 0, puskuri, 0);
  }
  if (v.overlay >= 0) pihat[v.overlay]->Ruudulle(0, 0, puskuri, 0);
}
