// Bitmap, the show's only image type: a rectangle of 8-bit palette indices,
// loaded from PZX files, cut from other images and drawn by the blits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Bytes of pixel memory held by all live bitmaps, and its high-water mark.
extern int32_t BytesReserved;
extern int32_t LargestReserved;

// The rasterizer's clip window (inclusive) and destination row width.
extern int LEFTX, RIGHTX, UPY, DOWNY, LEVX;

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

 private:
  void Allocate(int width, int height);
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

// Decodes PZX bytes (filetype != 0) or PCX-header bytes (filetype 0). Missing
// bytes read as 255 (counted in `missing`); surplus run pixels are dropped. Returns an empty string
// or the problem (shorter than its header, too large).
std::string DecodePzx(const std::vector<uint8_t>& file, int filetype, PzxImage& out);
// Encodes pixels and a 768-byte palette (8-bit values) into a PZX file.
std::vector<uint8_t> EncodePzx(const uint8_t* pixels, int w, int h, const uint8_t* palette8);
