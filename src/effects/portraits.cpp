// Effect_5, the show's fourth part: portraits morphing in a gallery.
#include "effects/portraits.h"

#include <algorithm>

#include "driver/driver.h"

Eff5_Vaihe Eff5_Phase(int frame, int frames) {
  if (frames <= 0) return {};
  const auto v = static_cast<int>(std::clamp<int64_t>(int64_t{4000} * frame / frames, 0, 3999));
  return {v / 1000, 1000 - v % 1000};
}

Effect_5::Effect_5() {
  // The five portraits side by side.
  CutMorphChain(*LoadPicture("ROVAT.PZX", 5 * 140, 200), 140, 200, true, "rova", kuvat, mfs, ConsoleText);
  rovataus = LoadPicture("ROVATAUS.pZX", 320, 200, PictureFit::ExactWidth);
  MorphWindowWholeScreen();
  Paletti("ROVAT.pZx", pal, nullptr);
  antialias = LoadColourTable("ROVAT.dat", "Rovat.dat puuttuu\n\r");
}

Effect_5::~Effect_5() = default;

void Effect_5::Show(int frames) {
  VaihdaPaletti(pal);
  Timer tim;
  for (int frame = 1; frame <= frames && !KeyWaiting(); frame++) {
    Frame(frame, frames);
    Present();
    tim.WaitUntil(frame);
    if (frames > 100 && frame > frames - 100) VaalennettuPaletti(pal, frame - frames + 100);
  }
}

void Effect_5::Frame(int frame, int frames) {
  // A background of another size is not drawn: the morph goes over the
  // previous frame.
  rovataus->TaytaRuutu(puskuri);
  const Eff5_Vaihe v = Eff5_Phase(frame, frames);
  mfs[v.stage]->Ruudulle(90, 0, kuvat[v.stage].get(), kuvat[v.stage + 1].get(), v.percent, puskuri, pal,
                         antialias.get(), 100, 1);
}
