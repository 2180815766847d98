// Effect_2, the show's second part: the title over a lake at dusk.
//
// The water part: a rippling water surface over a still picture, shaded
// from an environment image, disturbed by raindrops and a pulsing source,
// with soft trails, drifting clouds that whiten the picture, two waving
// texts and a waving title; at the end the last picture is torn into a
// wobbling brick grid of textured triangles while it smears.
//
// The screen is redrawn in a 2 x 2 interlace, one pixel of every block per
// frame.
//
// The names are the show's own, many of them Finnish:
//   Sade          rain;  pisaroita  drops;  Pulsari  the pulsing source
//   Piirra        draw;  teho  strength;  peite  cover (the cloud mask)
//   vaihe, maxvaihe  phase and its last value;  otsake  title
//   Alkutxt       the opening texts (alku: beginning)

#pragma once

#include <cstdint>
#include <memory>

#include "driver/driver.h"
#include "image/bitmap.h"

class Effect_2 {
 public:
  static constexpr int kMainFrames = 1800;
  static constexpr int kLastFrame = 1850;

  uint8_t pal[768] = {};               // palette of "Alkutxt.pzx", 6-bit
  int antipal[768] = {};               // the same, 5-bit
  std::unique_ptr<int16_t[]> bmp1;     // water heights, current generation
  std::unique_ptr<int16_t[]> bmp2;     // water heights, previous generation
  std::unique_ptr<int16_t[]> hr;       // water shows where it is above this
  std::unique_ptr<Bitmap> otsake;      // title
  std::unique_ptr<Bitmap> fong;        // environment, 256 x 256
  std::unique_ptr<Bitmap> peite;       // background, 320 x 200
  std::unique_ptr<Bitmap> tex1, tex2;  // the two texts
  std::unique_ptr<Bitmap> clouds[2];   // cloud densities 0..127
  std::unique_ptr<Bitmap> clouds2[2];  // their second buffers
  std::unique_ptr<uint8_t[]> antial;   // colour table of the palette
  std::unique_ptr<Timer> tim;
  // The smear's two mixes of colour pairs, a * 256 + b: the next index
  // after the mean of a and b, and four fifths of a with one of b.
  std::unique_ptr<uint8_t[]> smear_half, smear_fifth;
  bool exchanged = false;  // puskuri and clouds[0]->buf are exchanged

  Effect_2();
  ~Effect_2();
  Effect_2(const Effect_2&) = delete;
  Effect_2& operator=(const Effect_2&) = delete;

  // Runs the part. The final phase smears its picture only when `frames`
  // is a multiple of 8 (the show passes 0).
  void Show(int frames);

  // One generation of the water.
  void Bumpmap();
  // pisaroita raindrops, each stronger than the one before.
  void Sade(int pisaroita);
  // Adds teho to a disc of radius about 6 around (sadx, sady).
  void Pulsari(int sadx, int sady, int teho);
  // Draws water or background into the pixels of interlace phase p (0, 1,
  // 320 or 321) of rows 2..197.
  void Piirra(int p);
  // One step of cloud cl at frame fr: add blobs of growth and of erosion,
  // then the blur and the drift that frame asks for.
  void CountCloud(int cl, int fr, int add);
  // Tints text (320 wide, rows 1..68 used) towards palette entry 120 and
  // waves it over screen rows height..height+67: still and solid at
  // vaihe >= maxvaihe, untinted with the widest wave at 0, absent below 0.
  void WavyText(const Bitmap* text, int height, int vaihe, int maxvaihe, int frame);

  // One frame of the main phase (f = 1..1800, without palette, present or
  // wait) and of the final phase (f = 1801..1850). A final frame exchanges
  // the pixel buffers of puskuri and clouds[0]: the frame just shown
  // becomes the texture, the old cloud buffer the drawing target.
  void MainFrame(int f);
  void FinalFrame(int f, bool smear);
  // After an odd number of exchanges, gives the driver its own buffer back,
  // holding the last frame drawn. Show and the destructor call it.
  void RestorePuskuri();

 private:
  uint8_t MixColour(int r, int g, int b) const { return antial[(r << 10) + (g << 5) + b]; }
  const int* Rgb(uint8_t c) const { return antipal + 3 * c; }
};
