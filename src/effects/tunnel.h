// Effect_7, the show's seventh and last part: a ride down a tunnel walled with brain folds.
//
// The tunnel: a texture wrapped round a tunnel seen end-on, scrolling and
// swinging, seen through a wandering window, blurred, under a foreground.
//
// The names are the show's own, many of them Finnish:
//   tonto         the foreground picture;  etak, eta  distance (etäisyys)
//   suun, suu     angle round the tunnel (suunta: direction)

#pragma once

#include <cstdint>
#include <memory>

#include "image/bitmap.h"

class Effect_7 {
 public:
  static constexpr int kTable = 500;  // the tables are 500 x 500, centred on (250, 250)

  int Sin[256];
  uint8_t pal[768];
  std::unique_ptr<Bitmap> brain;
  std::unique_ptr<Bitmap> tonto;
  std::unique_ptr<int32_t[]> etak;  // distance
  std::unique_ptr<uint8_t[]> suun;  // angle

  Effect_7();
  ~Effect_7();

  static void CreateBuffs(int32_t* eta, uint8_t* suu);
  static void Line(int x1, int y1, int x2, int y2, int col, uint8_t* buf);
  void Show(int frames);
  // One frame into puskuri: the tunnel, the blur and the foreground.
  void DrawFrame(int frame);
};
