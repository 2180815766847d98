// Effect_1, the show's fifth part: copper gear wheels heaping up in a workshop.
//
// The gears: copper gear wheels heap up one after another under a circling
// camera, drawn through a ring of 128 frame buffers, with a mirrored portrait
// morphing in the upper right.
//
// The names are the show's own, many of them Finnish:
//   Ratas, rattaat  gear, gears;  LuoRatas  make a gear;  lrat  gears made
//   koko, fkoko   size now and final size;  hamp  teeth (hammas)
//   taso1, taso2  depth levels the gear lies between;  rad, orad  radius
//   kuvat         pictures;  paletti, pal  palette

#pragma once

#include <cstdint>
#include <memory>

#include "engine3d/engine3d.h"
#include "image/bitmap.h"
#include "morph/morph.h"

// One gear's animation record; it belongs to the mesh of the same index.
struct Eff1_Ratas {
  int32_t x = 0, y = 0;  // position
  int32_t koko = 0;      // radius of the tooth valleys
  int32_t fkoko = 0;     // radius of the tooth tips
  int32_t taso1 = 0;     // first depth level
  int32_t taso2 = 0;     // second depth level, above taso1
  int ang[3] = {};       // rotation about x, y, z
  int sang[3] = {};      // rotation per frame
  int rad = 0, orad = 0;
  int hamp = 0;          // number of teeth
  int lock = 0;          // frames the gear is still drawn
  int size = 0;          // growth step 1..100
};

class Effect_1 {
 public:
  static constexpr int kRing = 128;       // frame buffers, one per camera step
  static constexpr int kMaxGears = 1400;
  static constexpr int kLockFrames = 228;  // frames a new gear is drawn
  static constexpr int kPrecompute = 99;   // frames computed before any is shown
  static constexpr int kLastFrame = 2000;

  // For tests: the allocation of ring buffer pair number ring_fail_at fails
  // as if memory had run out (-1: none fails).
  inline static int ring_fail_at = -1;

  int faces = 0;  // triangles built by LuoRatas
  std::unique_ptr<Bitmap> kuvat[5];  // 140 x 200 portraits
  std::unique_ptr<Morph> mfs[4];     // mfs[i]: kuvat[i] into kuvat[i + 1]
  std::unique_ptr<Eff1_Ratas> rattaat[kMaxGears];
  Object* rat[kMaxGears] = {};       // owned; a plain table because it is drawn as one
  int lrat = 0;                      // gears made
  uint8_t pal[768] = {};
  int paletti[768] = {};
  std::unique_ptr<uint8_t[]> antialias;
  std::unique_ptr<Bitmap> text[8];   // 100 x 100 gear textures
  std::unique_ptr<uint8_t[]> pusk[kRing];
  std::unique_ptr<int32_t[]> zbufs[kRing];
  int error = 0;  // 1 when the ring could not be allocated

  // The frame loop's state: the frame number and the ring index.
  int frame = 1;
  int n = 0;

  Effect_1();
  ~Effect_1();
  Effect_1(const Effect_1&) = delete;
  Effect_1& operator=(const Effect_1&) = delete;

  // The whole part, to frame 2000 unless a key is waiting; the argument is
  // not used. Nothing happens when the ring could not be allocated.
  void Show(int frames);
  // Adds one gear at a free place; lrat must be below kMaxGears.
  void LuoRatas();
  // A new gear b may not be placed over an existing gear a: one of a's two
  // levels lies within b's range and their tip circles overlap.
  static bool Collides(const Eff1_Ratas& a, const Eff1_Ratas& b);

  // The pieces of Show: the start (palette, camera, first gear), one frame
  // of the precompute phase, and one shown frame drawn into puskuri without
  // presenting it.
  void Begin();
  void PrecomputeFrame();
  void ShownFrame();
  // The camera and gear step of ring index n: camera turn, growth, drawing of
  // the gears still locked into pusk[n], lock countdown.
  void Step();
};
