// Effect_5, the show's fourth part: portraits morphing in a gallery.
//
// The portrait chain: five portraits, cut side by side from one picture,
// morph into each other in a column in front of a background; each call of
// Show() runs the whole chain once over its ticks, and a long call ends with
// a fade to white.
//
// The names are the show's own, many of them Finnish:
//   Vaihe         phase;  kuvat  pictures (the portraits)
//   rovataus      the portraits' background (tausta: background)

#pragma once

#include <cstdint>
#include <memory>

#include "image/bitmap.h"
#include "morph/morph.h"

// Which morph frame f of a call of `frames` shows: mesh and first picture
// `stage` (0..3), and the progress handed to the renderer (1000 = all of
// picture stage, 1 = nearly all of picture stage + 1).
struct Eff5_Vaihe {
  int stage = 0;
  int percent = 1000;
};
Eff5_Vaihe Eff5_Phase(int frame, int frames);

class Effect_5 {
 public:
  uint8_t pal[768] = {};
  std::unique_ptr<uint8_t[]> antialias;
  std::unique_ptr<Bitmap> kuvat[5];  // 140 x 200 each
  std::unique_ptr<Bitmap> rovataus;  // the background
  std::unique_ptr<Morph> mfs[4];     // mfs[i]: kuvat[i] into kuvat[i + 1]

  Effect_5();
  ~Effect_5();
  Effect_5(const Effect_5&) = delete;
  Effect_5& operator=(const Effect_5&) = delete;

  // One run of the chain; a waiting key ends it and stays buffered.
  void Show(int frames);
  // Draws frame `frame` of a call of `frames` ticks into puskuri.
  void Frame(int frame, int frames);
};
