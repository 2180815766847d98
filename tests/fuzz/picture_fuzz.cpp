// Fuzz target of the picture tool's reader (PNG and 256-colour PCX): a file is
// refused with one line of text naming its kind and leaves the picture as it was, or
// gives a whole picture; a PCX picture takes its colours from its palette;
// a picture of up to 256 colours written as a paletted PNG reads back the same.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "common.h"
#include "fuzz/fuzz_util.h"
#include "image/bitmap.h"
#include "picture_files.h"

namespace {

// PNG pictures are decoded up to this many pixels: larger ones only cost time
// (those over the tool's limit are refused from the header and still run).
constexpr int64_t kLargestDecoded = int64_t{1} << 16;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Sets the CRC of every whole chunk, so that a changed byte reaches the
// decoder instead of stopping at the checksum.
void MendChunkCrcs(std::vector<uint8_t>& png) {
  size_t at = 8;
  while (png.size() - at >= 12) {
    const uint32_t length = Be32(&png[at]);
    if (length > png.size() - at - 12) break;
    const uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(length + 4)));
    uint8_t* c = &png[at + 8 + length];
    c[0] = uint8_t(crc >> 24), c[1] = uint8_t(crc >> 16), c[2] = uint8_t(crc >> 8), c[3] = uint8_t(crc);
    at += 12 + size_t(length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  const bool png = size >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
  const bool pcx = !png && size >= 4 && data[0] == 0x0A;
  if (png) {
    if (size >= 24) {
      const uint64_t pixels = uint64_t{Be32(data + 16)} * Be32(data + 20);
      if (pixels > uint64_t(kLargestDecoded) && pixels <= uint64_t(kMaxPzxPixels)) return -1;
    }
    MendChunkCrcs(file);
  }

  // A picture from before, which a refused file leaves alone.
  material::Picture pic(1, 1, {1, 2, 3}, 4);
  const std::string problem = pzx::ReadPictureBytes(file.data(), file.size(), pic);
  if (!problem.empty()) {
    // One line of plain text, whatever bytes the file held.
    for (char c : problem) FUZZ_CHECK(c >= 0x20 && c < 0x7f);
    if (png) FUZZ_CHECK(problem.find("PNG") != std::string::npos);
    if (pcx) FUZZ_CHECK(problem.find("PCX") != std::string::npos);
    if (!png && !pcx) FUZZ_CHECK(problem == "neither a PNG nor a PCX picture");
    FUZZ_CHECK(pic.w == 1 && pic.h == 1 && pic.px.size() == 1 && pic.alpha.size() == 1);
    FUZZ_CHECK(pic.px[0] == (material::Rgb{1, 2, 3}) && pic.alpha[0] == 4);
    return 0;
  }
  FUZZ_CHECK(png || pcx);
  FUZZ_CHECK(pic.w > 0 && pic.h > 0 && pic.w <= pzx::kMaxSide && pic.h <= pzx::kMaxSide);
  FUZZ_CHECK(int64_t{pic.w} * pic.h <= kMaxPzxPixels);
  FUZZ_CHECK(pic.px.size() == size_t(pic.w) * pic.h && pic.alpha.size() == pic.px.size());

  // Colour to palette entry, in order of first use.
  std::unordered_map<uint32_t, int> entry;
  material::Palette palette{};
  std::vector<uint8_t> index(pic.px.size());
  for (size_t i = 0; i < pic.px.size(); ++i) {
    const material::Rgb c = pic.px[i];
    const auto [it, added] = entry.try_emplace(uint32_t(c.r) << 16 | c.g << 8 | c.b, int(entry.size()));
    if (added && it->second < 256) {
      palette[3 * it->second] = c.r >> 2, palette[3 * it->second + 1] = c.g >> 2, palette[3 * it->second + 2] = c.b >> 2;
    }
    index[i] = uint8_t(it->second);
  }

  if (pcx) {
    // The window of the header, opaque pixels, and only colours of the
    // palette at the file's end.
    FUZZ_CHECK(pic.w == (data[8] | data[9] << 8) - (data[4] | data[5] << 8) + 1);
    FUZZ_CHECK(pic.h == (data[10] | data[11] << 8) - (data[6] | data[7] << 8) + 1);
    for (uint8_t a : pic.alpha) FUZZ_CHECK(a == 255);
    const uint8_t* tail = data + size - 768;
    for (const auto& [rgb, n] : entry) {
      bool found = false;
      for (int i = 0; i < 256 && !found; ++i) {
        found = (uint32_t(tail[3 * i]) << 16 | tail[3 * i + 1] << 8 | tail[3 * i + 2]) == rgb;
      }
      FUZZ_CHECK(found);
    }
  }
  if (entry.size() > 256) return 0;

  // Through the tool's PNG writer and back: the same size, opaque, every
  // pixel the colour its palette entry shows.
  const std::vector<uint8_t> written = pzx::PalettedPng(index, pic.w, pic.h, palette);
  FUZZ_CHECK(!written.empty());
  material::Picture back;
  FUZZ_CHECK(pzx::ReadPictureBytes(written.data(), written.size(), back).empty());
  FUZZ_CHECK(back.w == pic.w && back.h == pic.h);
  for (size_t i = 0; i < back.px.size(); ++i) {
    FUZZ_CHECK(back.px[i] == material::PaletteRgb(palette, index[i]));
    FUZZ_CHECK(back.alpha[i] == 255);
  }
  return 0;
}
