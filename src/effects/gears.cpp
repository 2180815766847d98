// Effect_1, the show's fifth part: gear generation, the ring of frame buffers and the frame loop.
#include "effects/gears.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "driver/driver.h"

namespace {

constexpr int kScreen = 64000;
constexpr int32_t kFarthest = -1000000000;

}  // namespace

Effect_1::Effect_1() {
  error = 0;
  faces = 0;

  // The ring: every buffer starts as the background with empty depth.
  {
    const auto pohjat = LoadPicture("POHJAT.PZX", 320, 200, PictureFit::ExactWidth);
    for (int i = 0; i < kRing; ++i) {
      if (i != ring_fail_at) {
        pusk[i].reset(new (std::nothrow) uint8_t[kScreen]);
        if (pusk[i]) zbufs[i].reset(new (std::nothrow) int32_t[kScreen]);
      }
      if (!pusk[i] || !zbufs[i]) {
        error = 1;
        break;
      }
      std::memcpy(pusk[i].get(), pohjat->buf, kScreen);
      std::fill_n(zbufs[i].get(), kScreen, kFarthest);
    }
    // A ring that is not whole is given back at once: the part will not run.
    if (error) {
      for (int i = 0; i < kRing; ++i) {
        pusk[i].reset();
        zbufs[i].reset();
      }
    }
  }
  lrat = 0;

  antialias = LoadColourTable("rovat.dat", "rovat.dat puuttuu\n\r");
  Paletti("ROVAT.PZX", pal, paletti);

  {
    const auto kupari = LoadPicture("KUPARI.PZX", 400, 200);
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 4; ++j) {
        text[4 * i + j] = std::make_unique<Bitmap>(100 * j, 100 * i, 100 * j + 99, 100 * i + 99, kupari.get());
      }
    }
  }
  CutMorphChain(*LoadPicture("ROVAT.PZX", 5 * 140, 200), 140, 200, true, "rova", kuvat, mfs, ConsoleText);

  show::_3DInit();
}

Effect_1::~Effect_1() {
  for (Object*& o : rat) {
    delete o;
    o = nullptr;
  }
}

void Effect_1::LuoRatas() {
  RandomNext();  // one value is drawn and not used
  rattaat[lrat] = std::make_unique<Eff1_Ratas>();
  Eff1_Ratas& b = *rattaat[lrat];

  // Placement: draw until the gear clashes with no gear of its depth range.
  int32_t kx = 0, ky = 0;
  for (bool rejected = true; rejected;) {
    do {
      b.x = show::random(10240) - 5120;
      b.y = show::random(10240) - 5120;
    } while (b.x * b.x + b.y * b.y > 5120 * 5120);
    b.x *= 256;
    b.y *= 256;
    kx = 4 * show::random(131072) - 262144;
    ky = 4 * show::random(131072) - 262144;
    b.fkoko = show::random(131072) + 32768;
    b.koko = b.fkoko - (show::random(5) + 2) * 4096;
    b.taso1 = show::random(lrat + 10) * 128;
    b.taso2 = b.taso1 + (show::random(2) + 3) * 65536;
    if (show::random(3) == 0) {
      // A thin gear, high up, with its hub off centre.
      b.taso1 = show::random(100) * 4096 + 131072;
      b.taso2 = b.taso1 + (show::random(2) + 3) * 2048;
    } else {
      kx = ky = 0;
    }
    b.hamp = 10 + 2 * show::random(5);

    rejected = false;
    for (int i = 0; i < lrat && !rejected; ++i) rejected = Collides(*rattaat[i], b);
  }

  // The mesh: two hub points, then per tooth two tips and two valley points
  // (two at each place, so that the two sides get their own normals).
  Object* o = new Object(0, 0, 0);
  rat[lrat] = o;
  const int ham = b.hamp;
  const float halfham = static_cast<float>(3.141592653 / ham);
  const int32_t mid = (b.taso1 + b.taso2) >> 1;
  o->AddPoint(kx, ky, b.taso1, 0);
  o->AddPoint(kx, ky, b.taso2, 0);
  int k[4] = {};
  for (int i = 0; i <= ham; ++i) {
    const double a = 2.0 * halfham * i;
    const auto tx = static_cast<int32_t>(kx + static_cast<int32_t>(std::cos(a) * b.fkoko));
    const auto ty = static_cast<int32_t>(ky + static_cast<int32_t>(std::sin(a) * b.fkoko));
    k[0] = o->AddPoint(tx, ty, b.taso1 + 10000, 0);
    k[1] = o->AddPoint(tx, ty, b.taso2 - 10000, 0);
    if (i > 0) {
      o->AddPoly(0, k[0], k[2]);
      o->AddPoly(k[1], 1, k[3]);
      o->AddPoly(k[2], k[0], k[1]);
      o->AddPoly(k[2], k[1], k[3]);
      faces += 4;
    }
    if (i < ham) {
      const double c = halfham + 2.0 * halfham * i;
      const auto vx = static_cast<int32_t>(kx + static_cast<int32_t>(std::cos(c) * b.koko));
      const auto vy = static_cast<int32_t>(ky + static_cast<int32_t>(std::sin(c) * b.koko));
      k[2] = o->AddPoint(vx, vy, mid, 0);
      k[3] = o->AddPoint(vx, vy, mid, 0);
      o->AddPoly(k[0], 0, k[2]);
      o->AddPoly(1, k[1], k[3]);
      o->AddPoly(k[0], k[3], k[1]);
      o->AddPoly(k[0], k[2], k[3]);
      faces += 4;
    }
  }

  // Copper, lit from one side; the texture is projected while the gear still
  // stands at the origin at full size.
  const int t = show::random(8);
  o->ChooseFillShadedTexture(text[t].get(), 0, 256, 0, antialias.get(), pal, 7, -3, 2);

  o->center->x = b.x;
  o->center->y = b.y;
  o->center->z = mid;
  b.lock = kLockFrames;
  for (int j = 0; j < 3; ++j) b.ang[j] = b.sang[j] = 0;
  show::random(3);  // drawn and not used
  b.size = 1;
  o->SIZER = 163;
  ++lrat;
}

bool Effect_1::Collides(const Eff1_Ratas& a, const Eff1_Ratas& b) {
  // A gear whose range strictly holds b's does not clash.
  const bool levels = (a.taso1 >= b.taso1 && b.taso2 >= a.taso1) || (a.taso2 >= b.taso1 && b.taso2 >= a.taso2);
  if (!levels) return false;
  const int32_t dx = (a.x - b.x) >> 16;
  const int32_t dy = (a.y - b.y) >> 16;
  const int32_t rr = (a.fkoko + b.fkoko) >> 16;
  return dx * dx + dy * dy < rr * rr;
}

void Effect_1::Step() {
  cx = 128;
  cy = (4 * n + 25) & 1023;
  cz = 25;
  MakeCamera();

  int first = -1;
  for (int i = 0; i < lrat && first < 0; ++i) {
    if (rattaat[i]->lock > 0) first = i;
  }
  if (first < 0) return;

  // Growth; the rates are all 0, so the angles stay where they are.
  for (int i = 0; i < lrat; ++i) {
    Eff1_Ratas& r = *rattaat[i];
    for (int j = 0; j < 3; ++j) r.ang[j] = (r.ang[j] + r.sang[j] + 512) % 512;
    if (r.size <= 99) {
      r.size += 1;
      rat[i]->SIZER = r.size * 65536 / 100;
    }
    rat[i]->x[0] = (r.ang[0] + 1024) % 1024;
    rat[i]->y[0] = (r.ang[1] + 1024) % 1024;
    rat[i]->z[0] = (r.ang[2] + 1024) % 1024;
  }
  // Gears are made in order with the same lock, so the locked ones are the
  // gears from the first locked one on.
  DrawFrame(&rat[first], lrat - first, pusk[n].get(), zbufs[n].get(), camera, 160, 100, 16384, 0, 0, 319, 199);
  for (int i = first; i < lrat; ++i) {
    if (rattaat[i]->lock > 0) rattaat[i]->lock -= 1;
  }
}

void Effect_1::Begin() {
  VaihdaPaletti(pal);
  camx = 65536;
  camy = -688128;
  camz = -802816;
  n = 0;
  frame = 1;
  LuoRatas();
}

void Effect_1::PrecomputeFrame() {
  if (frame % 4 == 3 && lrat < kMaxGears) LuoRatas();
  camz = static_cast<int32_t>(38 * std::sin(2 * 3.1415 * n / 128) - 40) * 16384;
  camx = 65536;
  camy = -688128;
  n = (n + 1) % kRing;
  Step();
  frame += 1;
}

void Effect_1::ShownFrame() {
  if (frame <= 199) TummennettuPaletti(pal, frame - 100);
  if (frame > 1900) {
    TummennettuPaletti(pal, 2000 - frame);
  } else if (frame % 8 == 3 && lrat < kMaxGears) {
    LuoRatas();
  }
  n = (n + 1) % kRing;
  camz = static_cast<int32_t>(28 * std::sin(2 * 3.1415 * n / 128) - 60) * 16384;
  camx = 65536;
  camy = -688128;
  Step();
  std::memcpy(puskuri, pusk[n].get(), kScreen);

  // The portrait, mirrored at 70 %, morphs through the five faces and is
  // then wiped away from its left side. (It is drawn over this frame only:
  // the next one starts from the ring again.)
  const int o = std::clamp(frame - 100, 0, 1199);
  const int idx = o / 300;
  const int r = o % 300 + 1;
  if (frame > 1300) {
    MorphWindow w = CurrentMorphWindow();
    w.left = frame - 1120;
    SetMorphWindow(w);
  }
  if (!FrameSeen()) return;
  mfs[idx]->Ruudulle(180, 10, kuvat[idx].get(), kuvat[idx + 1].get(), 1000 * (300 - r) / 300, puskuri, pal,
                     antialias.get(), 70, -1);
}

void Effect_1::Show(int /*frames*/) {
  if (error != 0) return;
  Begin();
  while (frame <= kPrecompute && !KeyWaiting()) PrecomputeFrame();
  {
    Timer tim;
    while (frame <= kLastFrame && !KeyWaiting()) {
      ShownFrame();
      Present();
      tim.WaitUntil(frame - 100);
      frame += 1;
    }
  }
  if (KeyWaiting()) Nappi();
}
