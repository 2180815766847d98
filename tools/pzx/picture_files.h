// Picture files of other programs (PNG, 256-colour PCX) and the show's PZX
// files as the picture tool reads and writes them. Every reader returns an
// empty string or one line saying what is wrong with the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common.h"

namespace pzx {

namespace fs = std::filesystem;

// A PZX file: its pixels, the 768 palette bytes of its tail as stored
// (8-bit values; the show divides them by 4), and how its pixel codes fit.
struct PzxFile {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> palette8{};
  bool whole = true;       // every pixel comes from a code, and the palette begins where they end
  size_t missing = 0;      // pixels that read as 255 for want of codes
  std::string palette_off; // how far the palette lies from the end of the codes, or ""
};

// The largest picture the tool takes in (the PZX header holds 16-bit sizes).
inline constexpr int kMaxSide = 65536;

// Reads a PNG (any colour type) or a 256-colour PCX picture, told apart by
// their contents.
std::string ReadPicture(const fs::path& file, material::Picture& out);
// The same from a file's bytes in memory.
std::string ReadPictureBytes(const uint8_t* bytes, size_t size, material::Picture& out);
// Reads a PZX file; one too short to hold its header and palette is damaged.
std::string ReadPzxFile(const fs::path& file, PzxFile& out);

// The 6-bit palette the show sets from a palette tail, and back.
material::Palette SixBit(const std::array<uint8_t, 768>& palette8);
std::array<uint8_t, 768> EightBit(const material::Palette& palette);

// An 8-bit paletted PNG file's bytes; empty when libpng cannot make them.
std::vector<uint8_t> PalettedPng(const std::vector<uint8_t>& pixels, int w, int h, const material::Palette& palette);
// Writes those bytes to a file through a SafeFile; the problem names the file.
std::string WritePalettedPng(const fs::path& file, const std::vector<uint8_t>& pixels, int w, int h,
                             const material::Palette& palette);

}  // namespace pzx
