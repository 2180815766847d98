// Effect_4, the show's first part: the yard in the wind and the faces.
//
// The yard and the faces: a 20-frame yard animation played as a chain of
// morphs whose progress wobbles on a sine, under a foreground picture; after
// two thirds it steps back over its last three frames, in the last sixth one
// face morphs into another under a second foreground, and five overlay
// pictures each show for a twelfth of the part.
//
// The names are the show's own, many of them Finnish:
//   Vaihe         phase;  kuvat  pictures (the yard's frames and the faces)
//   pihap         the yard's trees in the foreground (piha: yard, puu: tree)
//   pihat         the five overlay pictures of the yard

#pragma once

#include <cstdint>
#include <memory>

#include "image/bitmap.h"
#include "morph/morph.h"

// What frame f of a part of `frames` frames draws.
struct Eff4_Vaihe {
  int phase = 1;        // 1 the animation, 2 the animation stepping back, 3 the faces
  int stage = 0;        // phases 1 and 2: mesh and first picture (0..18)
  int percent = 1000;   // progress handed to the renderer
  bool under = false;   // phase 2 at stage 17: picture 17 drawn first under the morph
  int overlay = -1;     // overlay picture shown (0..4), or -1
};
Eff4_Vaihe Eff4_Phase(int frame, int frames);

class Effect_4 {
 public:
  uint8_t pal[768] = {};      // the yard
  uint8_t facepal[768] = {};  // the faces
  std::unique_ptr<uint8_t[]> antialias;  // made for pal
  std::unique_ptr<uint8_t[]> facealias;  // made for facepal
  std::unique_ptr<Bitmap> kuvat[22];     // 0..19 the animation, 20 and 21 the faces
  std::unique_ptr<Bitmap> pihap[2];      // foregrounds of the yard and of the faces
  std::unique_ptr<Bitmap> pihat[5];      // the overlays
  std::unique_ptr<Morph> mfs[20];        // 0..18 frame i into i + 1, 19 the faces

  Effect_4();
  ~Effect_4();
  Effect_4(const Effect_4&) = delete;
  Effect_4& operator=(const Effect_4&) = delete;

  // The whole part over `frames` ticks; every buffered key is read at the end.
  void Show(int frames);
  // Draws frame `frame` of a part of `frames` ticks into puskuri; the
  // palette, presenting and waiting are Show()'s.
  void Frame(int frame, int frames);
};
