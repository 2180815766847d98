// Shared helpers of the material generator: true-colour pictures (drawn with
// Cairo or computed), a deterministic random generator, palette quantising
// with reserved entries, colour-mixing tables and the file writers.
// Everything here is deterministic: the same bytes on every run and machine.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "platform/widen.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace material {

namespace fs = std::filesystem;

// An 8-bit sRGB colour.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A true-colour picture with an alpha channel (255 opaque, 0 transparent).
struct Picture {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  std::vector<uint8_t> alpha;
  Picture() = default;
  Picture(int width, int height, Rgb fill = {}, uint8_t a = 255)
      : w(width), h(height), px(size_t(width) * height, fill), alpha(size_t(width) * height, a) {}
  Rgb& at(int x, int y) { return px[size_t(y) * w + x]; }
  const Rgb& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// A Cairo image surface (ARGB32) to draw on, and its conversion to a Picture
// (colours un-premultiplied).
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return w_; }
  int height() const { return h_; }
  Picture ToPicture() const;
  // Draws a picture onto the canvas at (x, y).
  void Paint(const Picture& picture, double x, double y);

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Text in DejaVu Sans (bold when asked) through Cairo, its baseline-left at (x, y).
void DrawText(cairo_t* cr, std::string_view utf8, double size, double x, double y, bool bold = true);
// Width of a text in the same font.
double TextWidth(cairo_t* cr, std::string_view utf8, double size, bool bold = true);

// A small deterministic generator (splitmix64/xorshift), the same numbers on
// every machine; never use <random> distributions for material.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint32_t Next();
  double Uniform();                       // [0, 1)
  double Range(double lo, double hi);     // [lo, hi)
  int Int(int lo, int hi);                // lo .. hi inclusive
 private:
  uint64_t s_;
};

// Smooth value noise in [0, 1], tiling with the given period (in lattice cells).
double TileNoise(double x, double y, int period, uint32_t seed);
// Fractal sum of TileNoise, octaves halving in amplitude and doubling in frequency.
double TileFbm(double x, double y, int period, int octaves, uint32_t seed);

// A palette as the show holds it: 256 entries of red, green, blue, 0..63.
using Palette = std::array<uint8_t, 768>;
inline Rgb PaletteRgb(const Palette& p, int i) {
  return {Widen6(p[3 * i]), Widen6(p[3 * i + 1]), Widen6(p[3 * i + 2])};
}

// Quantising a group of pictures to one palette.
struct QuantiseRequest {
  std::vector<const Picture*> pictures;  // transparent pixels (alpha < 128) are ignored
  // Entries with a fixed colour (6-bit values); they keep their index.
  std::vector<std::pair<int, std::array<uint8_t, 3>>> fixed;
  // The entries the quantiser may fill, inclusive; entries outside this
  // range that are not fixed are left black.
  int first = 0;
  int last = 255;
  uint32_t seed = 1;
};
// Returns a palette whose free entries have even 6-bit components, are
// distinct from each other and from the fixed entries, and are sorted so
// that neighbouring entries are similar colours.
Palette Quantise(const QuantiseRequest& request);

// Maps a picture to palette indices, using only entries first..last, with
// Floyd-Steinberg error diffusion when `dither`. Transparent pixels
// (alpha < 128) become `transparent`.
std::vector<uint8_t> MapPicture(const Picture& picture, const Palette& palette, int first, int last,
                                bool dither, uint8_t transparent = 0);

// The colour-mixing table of a palette: entry r * 1024 + g * 32 + b is the
// index of the palette colour nearest to (2r, 2g, 2b) in a perceptual
// distance, ties to the lowest index, restricted to entries first..last.
std::vector<uint8_t> ColourTable(const Palette& palette, int first = 0, int last = 255);

// Writers. Each throws std::runtime_error naming the file when it cannot write.
void WriteBytes(const fs::path& dir, std::string_view name, const std::vector<uint8_t>& bytes);
void WritePzx(const fs::path& dir, std::string_view name, const std::vector<uint8_t>& pixels, int w, int h,
              const Palette& palette);

}  // namespace material
