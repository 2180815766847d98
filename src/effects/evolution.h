// Effect_3, the show's third part: evolution from cell to human over a living sea.
//
// The evolution part: a rippling water height map kept in motion by pulsing
// cell pictures and a worm, shaded as a relief, with six titled pictures
// morphing into each other in front of it and a header over everything.
//
// The names are the show's own, many of them Finnish:
//   Bakteeri      bacterium (a pulsing cell);  Sukkulamato  roundworm
//   sykays        pulse;  ekav, vikav  first and last value of the window
//   Vaihe         phase;  kuva, kuvat  picture(s);  titlet  titles
//   otsake        header;  hmap, hm2  the newest and the previous height map

#pragma once

#include <cstdint>
#include <memory>

#include "image/bitmap.h"
#include "morph/morph.h"

// Top-left positions in the height map of the ten cell pictures (indexed like
// Effect_3::bmps). The pulses jiggle eff3_y and the show never resets them.
extern int eff3_x[10];
extern int eff3_y[10];
// Puts the cells back where they stand at program start (for tests and
// benchmarks that run the part more than once).
void Eff3_ResetCells();

// What one frame shows in front of the water: either a still picture k with
// its title, or the morph of picture j into picture j + 1.
struct Eff3_Vaihe {
  bool morph = false;
  int kuva = 0;     // still: the picture and title shown; morph: j
  int percent = 0;  // morph: the progress handed to the renderer (1000 - v)
};

// The phase arithmetic of frame f of a part of `frames` frames. vleast (the
// progress reached in the current morph) and l (the last morph target) carry
// over from frame to frame and start at 0.
Eff3_Vaihe Eff3_Phase(int f, int frames, int& vleast, int& l);

class Effect_3 {
 public:
  static constexpr int kHeights = 64000;

  uint8_t pal[768] = {};
  std::unique_ptr<int16_t[]> hmap;  // the heights of the step before (after a step: the newest)
  std::unique_ptr<int16_t[]> hm2;
  std::unique_ptr<Bitmap> kuvat[6];
  std::unique_ptr<Bitmap> titlet[6];
  std::unique_ptr<Bitmap> otsake;
  std::unique_ptr<Morph> mfs[5];
  std::unique_ptr<uint8_t[]> antialias;
  // 0..2 large cells, 3 the worm, 4..9 small cells.
  std::unique_ptr<Bitmap> bmps[10];

  Effect_3();
  ~Effect_3();
  Effect_3(const Effect_3&) = delete;
  Effect_3& operator=(const Effect_3&) = delete;

  void Show(int frames);
  // Draws frame f of a part of `frames` frames into puskuri (vleast and l
  // carry over from frame to frame, starting at 0).
  void Frame(int f, int frames, int& vleast, int& l);
  // One step of the water and the cells for frame fr.
  void CreateHeightMap(int fr);
  // Shades the height map into puskuri (rows 1..198).
  void DrawBumpMap();
  // Stamps a cell: value 0 leaves the height, 1 sets sykays, others themselves.
  void Bakteeri(const Bitmap* bmp, int x, int y, int sykays);
  // Raises the worm's pixels whose values lie in the window ekav .. vikav - 1
  // (modulo 256, never 0) to sykays.
  void Sukkulamato(const Bitmap* bmp, int x, int y, int ekav, int vikav, int sykays);
};
