// The material's file writers: raw bytes and PZX pictures with their palette.
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "common.h"
#include "image/bitmap.h"

namespace material {

// ---- Writers ----------------------------------------------------------------------

void WriteBytes(const fs::path& dir, std::string_view name, const std::vector<uint8_t>& bytes) {
  const fs::path path = dir / fs::path(std::string(name));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (out) out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WritePzx(const fs::path& dir, std::string_view name, const std::vector<uint8_t>& pixels, int w, int h,
              const Palette& palette) {
  if (w < 1 || h < 1 || w > 65536 || h > 65536 || pixels.size() != size_t(w) * size_t(h))
    throw std::invalid_argument("picture " + std::string(name) + ": size does not match its pixels");
  std::array<uint8_t, 768> palette8;
  for (size_t i = 0; i < 768; ++i) {
    palette8[i] = Widen6(std::min<uint8_t>(palette[i], 63));
  }
  WriteBytes(dir, name, EncodePzx(pixels.data(), w, h, palette8.data()));
}

}  // namespace material
