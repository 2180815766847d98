// The show's 6-bit palette values widened to 8 bits, the one formula every
// picture, screenshot and material file uses.
#pragma once

#include <cstdint>

// 0..63 to 0..255: the six bits, then their top two bits again below them.
inline uint8_t Widen6(uint8_t v) { return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4); }
