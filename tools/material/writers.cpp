// The material's file writers: raw bytes and PZX pictures with their palette.
#include <algorithm>
#include <stdexcept>

#include "common.h"
#include "files/safe_file.h"
#include "image/bitmap.h"

namespace material {

// ---- Writers ----------------------------------------------------------------------

void WriteBytes(const fs::path& dir, std::string_view name, const std::vector<uint8_t>& bytes) {
  // The name is joined onto the directory and written with WriteFileSafely. That call reports a
  // failure as a non-empty message instead of throwing, so the message is rethrown here as
  // std::runtime_error.
  const std::string problem = WriteFileSafely(dir / fs::path(std::string(name)), bytes);
  if (!problem.empty()) throw std::runtime_error(problem);
}

void WritePzx(const fs::path& dir, std::string_view name, const std::vector<uint8_t>& pixels, int w, int h,
              const Palette& palette) {
  // The check runs before anything is encoded. The product is taken in size_t so that large sizes
  // do not overflow int, and the pixel count must be exactly w * h.
  if (w < 1 || h < 1 || w > 65536 || h > 65536 || pixels.size() != size_t(w) * size_t(h))
    throw std::invalid_argument("picture " + std::string(name) + ": size does not match its pixels");
  std::array<uint8_t, 768> palette8;
  for (size_t i = 0; i < 768; ++i) {
    // Each of the 768 palette entries (256 colours × three channels) is capped at 63 before Widen6
    // turns it into the 8-bit table that EncodePzx takes.
    palette8[i] = Widen6(std::min<uint8_t>(palette[i], 63));
  }
  WriteBytes(dir, name, EncodePzx(pixels.data(), w, h, palette8.data()));
}

}  // namespace material
