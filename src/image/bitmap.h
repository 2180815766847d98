// Bitmap, the show's only image type: a rectangle of 8-bit palette indices,
// loaded from PZX files, cut from other images and drawn by the blits.
//
// The names are the show's own, many of them Finnish:
//   Ruudulle              to the screen (a blit)
//   RajatenRuudulle       to the screen, limited to a band of picture rows
//   RuudulleRaja          to the screen, limited to a band of screen rows
//   RuudulleKokoon        to a screen of another width
//   TaytaRuutu            fill the screen
//   PiirraPaalle          draw on top (colours added)
//   PiirraLapikuultavana  draw translucent
//   LisaaRuudulle         add to the screen
//   tiedosto file, lahde source, taso level (a row bound), kuva picture
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Bytes of pixel memory held by all live bitmaps, and its high-water mark.
extern int32_t BytesReserved;
extern int32_t LargestReserved;

class Bitmap {
 public:
  uint8_t* buf = nullptr;     // w * h pixels, row-major
  uint8_t** bufs = nullptr;   // pre-scaled square copies, or null
  int numbufs = 0;
  int w = 0;
  int h = 0;

  // Loads a PZX file (filetype != 0) or the same coding behind a 128-byte
  // PCX header (filetype 0).
  Bitmap(const char* tiedosto, int filetype);
  // Cuts the inclusive rectangle from a 320-wide buffer.
  Bitmap(int x1, int y1, int x2, int y2, const uint8_t* buffer);
  // Cuts the inclusive rectangle from another bitmap.
  Bitmap(int x1, int y1, int x2, int y2, const Bitmap* lahde);
  Bitmap();
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // Blits into 320-wide destinations. tr == 0: index 0 is transparent.
  // (Morph::Ruudulle and Object::Ruudulle are other operations of the same name.)
  void Ruudulle(int x, int y, uint8_t* buffer, int tr);
  void RajatenRuudulle(int x, int y, uint8_t* buffer, int ytaso1, int ytaso2, int tr);
  void RuudulleRaja(int x, int y, uint8_t* buffer, int taso1, int taso2, int tr);
  void Ruudulle(int x1, int y1, int x2, int y2, int x, int y, uint8_t* buffer, int tr);
  // Rows `width` bytes apart; the destination holds dest_bytes bytes.
  void RuudulleKokoon(int x, int y, uint8_t* buffer, int width, int tr, int dest_bytes = 64000);
  void TaytaRuutu(uint8_t* buffer);
  void PiirraPaalle(int x, int y, uint8_t* buffer, const uint16_t* pal, const uint8_t* lookup);
  void PiirraLapikuultavana(int x, int y, uint8_t* buffer, const uint16_t* pal, const uint8_t* lookup,
                            int perc);
  void LisaaRuudulle(int x1, int y1, int x2, int y2, int x, int y, uint8_t* buffer, const uint16_t* pal,
                     const uint8_t* lookup);

  // Refills this bitmap with the inclusive rectangle of a 320 x 200 buffer or
  // of another bitmap; the pixel array is kept when the pixel count stays.
  // Pixels outside the source read as 0.
  void OtaNaytolta(int x1, int y1, int x2, int y2, const uint8_t* buffer);
  void OtaNaytolta(int x1, int y1, int x2, int y2, const Bitmap* lahde);
  // The same with every row reversed; always a new pixel array.
  void Mirror(int x1, int y1, int x2, int y2, const uint8_t* buffer);
  void Mirror(int x1, int y1, int x2, int y2, const Bitmap* lahde);
  // Draws at percent of the natural size, index 0 transparent, clipped to
  // the 320 x 200 destination.
  void Scale(int x1, int y1, int percent, uint8_t* buffer);
  // Square bitmaps only: bufs[i] becomes the picture sampled down to i x i.
  void PreScales();
  // Draws the pre-scaled copy of side `size`, clipped to the screen.
  void PreSize(int x, int y, uint8_t* buffer, int size, int tr);
  // 1 when this bitmap at (x1, y1) and vert at (x2, y2) have non-zero pixels
  // at a common position.
  int Osuuko(int x1, int y1, int x2, int y2, const Bitmap* vert) const;

 private:
  void Allocate(int width, int height);
  void Grab(int x1, int y1, int x2, int y2, const uint8_t* src, int sw, int sh, bool mirror);
  void FreeScales();
};

// How a part reads a picture, for the size check after loading: as at least
// w x h pixels; with rows w pixels apart (exactly w wide, at least h high);
// or as one run of w * h pixels whatever its width.
enum class PictureFit { AtLeast, ExactWidth, PixelCount };

// Loads a PZX picture (filetype 1) and makes sure it is as large as its part
// reads it: a smaller one is a damaged file, named with the size it must have.
std::unique_ptr<Bitmap> LoadPicture(const char* tiedosto, int w, int h, PictureFit fit = PictureFit::AtLeast);
// The check alone: an empty string, or what the picture must be and what it is.
std::string PictureSizeProblem(int have_w, int have_h, int w, int h, PictureFit fit);

// ---- The PZX codec --------------------------------------------------------

struct PzxImage {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> pixels;
  int64_t missing = 0;  // pixels the file ended before (they read as 255)
};

// Largest picture a PZX file may ask for.
inline constexpr int64_t kMaxPzxPixels = int64_t{64} << 20;

// How far the pixel codes of a file went: the bytes they took from the
// start of the file (header included) and the pixels they produced.
struct PzxUse {
  size_t bytes = 0;
  size_t pixels = 0;
};

// Decodes PZX bytes (filetype != 0) or PCX-header bytes (filetype 0). Missing
// bytes read as 255 (counted in `missing`); surplus run pixels are dropped. Returns an empty string
// or the problem (shorter than its header, too large).
std::string DecodePzx(const std::vector<uint8_t>& file, int filetype, PzxImage& out, PzxUse* use = nullptr);
// Encodes pixels and a 768-byte palette (8-bit values) into a PZX file.
std::vector<uint8_t> EncodePzx(const uint8_t* pixels, int w, int h, const uint8_t* palette8);
