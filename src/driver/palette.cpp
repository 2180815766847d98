// Palettes, fades and colour-mixing tables.
#include <algorithm>
#include <cstring>

#include "driver/driver.h"

void Paletti(const char* tiedosto, uint8_t* palette, int* antipal) {
  DataFile f = OpenDataFile(tiedosto);
  if (!f) MissingPalette(tiedosto);
  uint8_t raw[kPaletteBytes];
  if (std::fseek(f.get(), -kPaletteBytes, SEEK_END) != 0 ||
      std::fread(raw, 1, kPaletteBytes, f.get()) != kPaletteBytes) {
    DamagedFile(tiedosto, "shorter than the 768-byte palette at its end");
  }
  for (int i = 0; i < kPaletteBytes; ++i) palette[i] = raw[i] / 4;
  if (antipal) {
    for (int i = 0; i < kPaletteBytes; ++i) antipal[i] = palette[i] >> 1;
  }
}

void VaihdaPaletti(const uint8_t* paletti) { WritePalette(paletti); }

void TummennettuPaletti(const uint8_t* paletti, int perc) {
  perc = std::clamp(perc, 0, 100);
  uint8_t out[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) out[i] = static_cast<uint8_t>(paletti[i] * perc / 100);
  WritePalette(out);
}

void VaalennettuPaletti(const uint8_t* paletti, int perc) {
  perc = std::clamp(perc, 0, 100);
  uint8_t out[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) {
    const int v = paletti[i];
    out[i] = static_cast<uint8_t>(63 - (63 - v) * (100 - perc) / 100);
  }
  WritePalette(out);
}

uint8_t Mix(uint8_t _v1, uint8_t _v2, int s1, int s2, const uint8_t* antialias, const int* antipal) {
  const int sum = s1 + s2;
  if (sum == 0) return _v1;  // no weights: nothing to mix
  int m[3];
  for (int c = 0; c < 3; ++c) {
    m[c] = (s1 * antipal[3 * _v1 + c] + s2 * antipal[3 * _v2 + c]) / sum;
    m[c] &= 31;
  }
  return antialias[m[0] * 1024 + m[1] * 32 + m[2]];
}

uint8_t show::_mix(int32_t perc, uint8_t c1, uint8_t c2, const uint8_t* antialias, const uint8_t* pal) {
  int m[3];
  for (int c = 0; c < 3; ++c) {
    m[c] = (perc * pal[3 * c1 + c] + (100 - perc) * pal[3 * c2 + c]) / 200;
    m[c] &= 31;
  }
  return antialias[m[0] * 1024 + m[1] * 32 + m[2]];
}

std::unique_ptr<uint8_t[]> LoadColourTable(const char* tiedosto, const char* whine) {
  DataFile f = OpenDataFile(tiedosto);
  if (!f) Whine(whine);
  auto table = std::make_unique<uint8_t[]>(kColourTableBytes);
  if (std::fread(table.get(), 1, kColourTableBytes, f.get()) != kColourTableBytes) {
    DamagedFile(tiedosto, "shorter than a 32768-byte colour table");
  }
  return table;
}
