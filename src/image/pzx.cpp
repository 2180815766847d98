// The PZX codec: a 4-byte size header (or a 128-byte PCX header), PCX-style
// run-length coded pixels, and a 768-byte palette at the end of the file.
#include <algorithm>
#include <cstring>

#include "driver/driver.h"
#include "image/bitmap.h"

namespace {
constexpr int kPcxHeader = 128;
}

std::string DecodePzx(const std::vector<uint8_t>& file, int filetype, PzxImage& out, PzxUse* use) {
  const size_t size_at = filetype == 0 ? 8 : 0;
  const size_t data_at = filetype == 0 ? kPcxHeader : 4;
  if (file.size() < data_at) {
    return filetype == 0 ? "shorter than its 128-byte header" : "shorter than its 4-byte header";
  }
  const int w = (file[size_at] | file[size_at + 1] << 8) + 1;
  const int h = (file[size_at + 2] | file[size_at + 3] << 8) + 1;
  if (int64_t{w} * h > kMaxPzxPixels) {
    return "its size " + std::to_string(w) + " x " + std::to_string(h) + " asks for more than 64 MiB of pixels";
  }
  out.w = w;
  out.h = h;
  out.missing = 0;
  out.pixels.assign(size_t(w) * h, 255);
  // Pixels the file ends before stay 255; a run whose value byte is cut off
  // counts among them.
  const PzxCodes codes = WalkPzxCodes(file, data_at, out.pixels.size(), out.pixels.data());
  out.missing = static_cast<int64_t>(out.pixels.size() - codes.pixels);
  if (use) *use = {codes.end, codes.pixels};
  return {};
}

std::vector<uint8_t> EncodePzx(const uint8_t* pixels, int w, int h, const uint8_t* palette8) {
  std::vector<uint8_t> out;
  out.reserve(size_t(w) * h / 2 + 800);
  out.push_back(uint8_t((w - 1) & 0xff));
  out.push_back(uint8_t((w - 1) >> 8));
  out.push_back(uint8_t((h - 1) & 0xff));
  out.push_back(uint8_t((h - 1) >> 8));
  const size_t total = size_t(w) * h;
  size_t i = 0;
  while (i < total) {
    const uint8_t v = pixels[i];
    size_t run = 1;
    while (i + run < total && run < 63 && pixels[i + run] == v) ++run;
    if (run == 1 && v <= 192) {
      out.push_back(v);
    } else if (run == 2 && v <= 192) {
      out.push_back(v);
      out.push_back(v);
    } else {
      out.push_back(uint8_t(192 + run));
      out.push_back(v);
    }
    i += run;
  }
  out.insert(out.end(), palette8, palette8 + 768);
  return out;
}
