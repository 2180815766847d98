// Effect_6, the show's sixth part: creatures that beat, change, die and divide.
//
// The creatures part: a 5 x 3 grid of small creatures, each a picture drawn
// through a morph mesh at about 60 % size, that beat, change their picture,
// die and divide into empty neighbouring cells.
//
// The names are the show's own, many of them Finnish:
//   Otus, otuk    creature, the creatures (the grid's contents)
//   Ruudukko      grid;  Luo  create (the starting grid)
//   Paivita       update (one cell);  Asettele  place (where a cell draws)
//   Piirto        a drawing (one picture to draw);  Piirra  draw
//   olem          "is": the cell holds a creature;  jalj  ticks left
//   vaihe         phase;  kuvat  pictures;  pal  palette

#pragma once

#include <cstdint>
#include <memory>

#include "image/bitmap.h"
#include "morph/morph.h"

// One creature (one cell of the grid).
struct Eff6_Otus {
  int type = 0;   // 0..6: mesh type, pictures type and type + 1
  int vaihe = 0;  // 0 idle, 1 dividing left, 2 dividing right, 3 dying, 4 being born
  int jalj = 0;   // ticks left in the phase
  int olem = 0;   // 1 when the cell holds a creature in any phase
  int pulse = 0;  // heartbeat period in ticks
};

inline constexpr int kEff6Cols = 5;
inline constexpr int kEff6Rows = 3;
// otuk[col][row]
using Eff6_Ruudukko = Eff6_Otus[kEff6Cols][kEff6Rows];

// The starting grid: every cell occupied, fates drawn from random().
void Eff6_Luo(Eff6_Ruudukko& otuk);
// One tick of the creature in (col, row).
void Eff6_Paivita(Eff6_Ruudukko& otuk, int col, int row);

// One morph draw of a creature: where, with what progress and size, and the
// morph clip window bounds it is drawn with.
struct Eff6_Piirto {
  int x = 0, y = 0;
  int percent = 0;
  int percenti = 60;
  int mleftx = 0, mrightx = 319, mdowny = 199;
};
// The draws (0, 1 or 2) of creature c in (col, row) at frame f.
int Eff6_Asettele(const Eff6_Otus& c, int col, int row, int f, Eff6_Piirto out[2]);

class Effect_6 {
 public:
  uint8_t pal[768] = {};
  std::unique_ptr<uint8_t[]> antialias;
  std::unique_ptr<Bitmap> kuvat[8];
  std::unique_ptr<Morph> mfs[7];
  Eff6_Ruudukko otuk;

  Effect_6();
  ~Effect_6();
  Effect_6(const Effect_6&) = delete;
  Effect_6& operator=(const Effect_6&) = delete;

  void Show(int frames);
  // Frame f of a part of `frames` frames: the fades, the updates and the
  // drawing into puskuri.
  void Frame(int f, int frames);
  // Draws the creature in (col, row) for frame f into puskuri.
  void Piirra(int col, int row, int f);
};
