// Palettes, fades and colour-mixing tables.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"

// A code up to 192 is one pixel, and a higher code c is a run of c - 192 copies of the next byte.
// For example, codes {5, 195, 7} with total 10 make 5 and then 7,7,7: 4 pixels, ending 3 bytes
// past `from`.
PzxCodes WalkPzxCodes(const std::vector<uint8_t>& file, size_t from, size_t total, uint8_t* out) {
  size_t pos = from, made = 0;
  while (made < total && pos < file.size()) {
    const uint8_t c = file[pos++];
    if (c <= 192) {
      if (out) out[made] = c;
      ++made;
      continue;
    }
    // A run code that is the file's last byte makes no pixels and ends the walk.
    if (pos >= file.size()) break;
    const uint8_t v = file[pos++];
    // Clipping to total - made means `out` is never written past `total`.
    const size_t run = std::min<size_t>(c - 192, total - made);
    if (out) std::memset(out + made, v, run);
    made += run;
  }
  return {std::min(pos, file.size()), made};
}

std::string PzxPaletteProblem(size_t file_size, size_t codes_end) {
  // In a file shorter than the palette, the palette is taken to begin at byte 0.
  const size_t palette_at = file_size < size_t(kPaletteBytes) ? 0 : file_size - kPaletteBytes;
  if (codes_end == palette_at) return {};
  if (codes_end < palette_at) {
    // For example, a file of 1000 bytes has its palette at 232. Codes ending at 200 give "32 bytes
    // lie between ...".
    return std::to_string(palette_at - codes_end) + " bytes lie between its pixel codes and its palette (the last " +
           std::to_string(kPaletteBytes) + " bytes), so its colours are read shifted";
  }
  return "its pixel codes run " + std::to_string(codes_end - palette_at) + " bytes into its palette (the last " +
         std::to_string(kPaletteBytes) + " bytes), so its colours are read shifted";
}

void Paletti(const char* tiedosto, uint8_t* palette, int* antipal) {
  DataFile f = OpenDataFile(tiedosto);
  if (!f) MissingPalette(tiedosto);
  std::vector<uint8_t> file;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) file.insert(file.end(), chunk, chunk + n);
  // This check also makes the header bytes file[0..3], which are read below, safe to read.
  if (file.size() < size_t(kPaletteBytes)) DamagedFile(tiedosto, "shorter than the 768-byte palette at its end");
  const uint8_t* raw = file.data() + file.size() - kPaletteBytes;
  // Dividing by 4 turns 8-bit colour values into the 0..63 range the platform palette uses.
  for (int i = 0; i < kPaletteBytes; ++i) palette[i] = raw[i] / 4;
  if (antipal) {
    // Halving again gives 0..31: five bits, matching one axis of the 32 x 32 x 32 mixing table.
    for (int i = 0; i < kPaletteBytes; ++i) antipal[i] = palette[i] >> 1;
  }
  // Taken as the format says, but a file that is no picture is worth a word.
  const size_t w = size_t(file[0] | file[1] << 8) + 1, h = size_t(file[2] | file[3] << 8) + 1;
  const size_t pixels = w * h;
  const PzxCodes codes = WalkPzxCodes(file, 4, pixels, nullptr);
  // A shortage of pixels is reported instead of the palette's offset. Only one problem is ever
  // named.
  std::string problem = codes.pixels < pixels ? "its pixel codes end " + std::to_string(pixels - codes.pixels) +
                                                    " pixels short of its size"
                                              : PzxPaletteProblem(file.size(), codes.end);
  if (!problem.empty()) {
    std::fprintf(stderr, "seitseman: %s: not a picture file of the show's format (%s); its last 768 bytes are taken "
                 "as its palette all the same\n", tiedosto, problem.c_str());
  }
}

void VaihdaPaletti(const uint8_t* paletti) { WritePalette(paletti); }

void TummennettuPaletti(const uint8_t* paletti, int perc) {
  perc = std::clamp(perc, 0, 100);
  uint8_t out[kPaletteBytes];
  // Scales toward black. For example, 63 at perc 50 gives 31, and perc 0 gives an all-black
  // palette.
  for (int i = 0; i < kPaletteBytes; ++i) out[i] = static_cast<uint8_t>(paletti[i] * perc / 100);
  WritePalette(out);
}

void VaalennettuPaletti(const uint8_t* paletti, int perc) {
  perc = std::clamp(perc, 0, 100);
  uint8_t out[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) {
    const int v = paletti[i];
    // Moves toward white (63). For example, v = 0 at perc 50 gives 63 - 63 * 50 / 100 = 32, and
    // perc 100 gives 63.
    out[i] = static_cast<uint8_t>(63 - (63 - v) * (100 - perc) / 100);
  }
  WritePalette(out);
}

uint8_t Mix(uint8_t _v1, uint8_t _v2, int s1, int s2, const uint8_t* antialias, const int* antipal) {
  const int sum = s1 + s2;
  if (sum == 0) return _v1;  // no weights: nothing to mix
  int m[3];
  for (int c = 0; c < 3; ++c) {
    // A weighted average of the two colours' five-bit components. For example, s1 = 1, s2 = 3,
    // with components 8 and 16, gives (8 + 48) / 4 = 14.
    m[c] = (s1 * antipal[3 * _v1 + c] + s2 * antipal[3 * _v2 + c]) / sum;
    m[c] &= 31;
  }
  // The index is red * 1024 + green * 32 + blue over 0..31 each: 32768 entries, the size
  // LoadColourTable() reads.
  return antialias[m[0] * 1024 + m[1] * 32 + m[2]];
}

uint8_t show::_mix(int32_t perc, uint8_t c1, uint8_t c2, const uint8_t* antialias, const uint8_t* pal) {
  int m[3];
  for (int c = 0; c < 3; ++c) {
    // The two weights sum to 100, and the extra halving turns 0..63 palette values into 0..31. For
    // example, perc 100 with a value of 63 gives 6300 / 200 = 31.
    m[c] = (perc * pal[3 * c1 + c] + (100 - perc) * pal[3 * c2 + c]) / 200;
    m[c] &= 31;
  }
  return antialias[m[0] * 1024 + m[1] * 32 + m[2]];
}

std::unique_ptr<uint8_t[]> LoadColourTable(const char* tiedosto, const char* whine) {
  DataFile f = OpenDataFile(tiedosto);
  if (!f) Whine(whine);
  auto table = std::make_unique<uint8_t[]>(kColourTableBytes);
  // A missing file is Whine(whine) and a short one is DamagedFile(). In both cases the partly read
  // table is never returned.
  if (std::fread(table.get(), 1, kColourTableBytes, f.get()) != kColourTableBytes) {
    DamagedFile(tiedosto, "shorter than a 32768-byte colour table");
  }
  return table;
}
