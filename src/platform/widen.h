// The show's 6-bit palette values widened to 8 bits, the one formula every
// picture, screenshot and material file uses.
#pragma once

#include <cstdint>

// 0..63 to 0..255: the six bits, then their top two bits again below them.
inline uint8_t Widen6(uint8_t v) { return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4); }

// Where the widened red, green and blue go in a 32-bit colour, and the bits
// (an opaque alpha) every colour has besides.
struct ColourLayout {
  int red = 0;
  int green = 0;
  int blue = 0;
  uint32_t fixed = 0;
};
inline constexpr ColourLayout kArgb{16, 8, 0, 0xFF000000u};
// R, G, B, A in memory on a little-endian machine.
inline constexpr ColourLayout kRgbaBytes{0, 8, 16, 0xFF000000u};

// The 256 entries of a 6-bit palette (768 values, red, green, blue) as
// 32-bit colours.
inline void WidenPalette(const uint8_t* palette, uint32_t* colours, ColourLayout layout) {
  for (int i = 0; i < 256; ++i) {
    colours[i] = layout.fixed | uint32_t{Widen6(palette[3 * i])} << layout.red |
                 uint32_t{Widen6(palette[3 * i + 1])} << layout.green | uint32_t{Widen6(palette[3 * i + 2])} << layout.blue;
  }
}
