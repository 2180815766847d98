// Fuzz target of the PZX decoder: both header layouts give the same picture,
// a short file shows as 255 and is counted, and encode-decode gives the
// pixels back.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "image/bitmap.h"

namespace {

// Pictures up to 4096 pixels: the decoder's paths do not depend on the size,
// and larger ones only cost time.
constexpr int64_t kLargestDecoded = int64_t{1} << 12;

void CheckDecoded(const std::vector<uint8_t>& file, int filetype, const std::string& problem, const PzxImage& img) {
  const size_t data_at = filetype == 0 ? 128 : 4;
  const size_t size_at = filetype == 0 ? 8 : 0;
  if (file.size() < data_at) {
    FUZZ_CHECK(!problem.empty());
    return;
  }
  const int w = (file[size_at] | file[size_at + 1] << 8) + 1;
  const int h = (file[size_at + 2] | file[size_at + 3] << 8) + 1;
  if (int64_t{w} * h > kMaxPzxPixels) {
    FUZZ_CHECK(!problem.empty());
    return;
  }
  FUZZ_CHECK(problem.empty());
  FUZZ_CHECK(img.w == w && img.h == h);
  FUZZ_CHECK(img.pixels.size() == size_t(w) * h);
  FUZZ_CHECK(img.missing >= 0 && img.missing <= int64_t{w} * h);
  // Every pixel the file did not reach is 255.
  for (size_t i = img.pixels.size() - size_t(img.missing); i < img.pixels.size(); ++i) FUZZ_CHECK(img.pixels[i] == 255);
  // Every code of one or two bytes gives at least one pixel: a file with two
  // bytes per pixel after its header never runs out.
  if (file.size() >= data_at + 2 * img.pixels.size()) FUZZ_CHECK(img.missing == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> pzx(data, data + size);
  if (size >= 4) {
    const int64_t pixels = int64_t((data[0] | data[1] << 8) + 1) * ((data[2] | data[3] << 8) + 1);
    if (pixels > kLargestDecoded && pixels <= kMaxPzxPixels) return -1;
  }
  PzxImage a;
  const std::string problem = DecodePzx(pzx, 1, a);
  CheckDecoded(pzx, 1, problem, a);

  // The same coding behind a 128-byte header, and the input read as one.
  std::vector<uint8_t> pcx(128, 0x5a);
  if (size >= 4) {
    std::copy(data, data + 4, pcx.begin() + 8);
    pcx.insert(pcx.end(), data + 4, data + size);
    PzxImage b;
    FUZZ_CHECK(DecodePzx(pcx, 0, b) == problem);
    FUZZ_CHECK(b.w == a.w && b.h == a.h && b.missing == a.missing && b.pixels == a.pixels);
  }
  if (size < 12 || int64_t((data[8] | data[9] << 8) + 1) * ((data[10] | data[11] << 8) + 1) <= kLargestDecoded) {
    PzxImage c;
    CheckDecoded(pzx, 0, DecodePzx(pzx, 0, c), c);
  }
  if (!problem.empty()) return 0;

  // Encoding the picture with a palette and decoding it gives it back whole,
  // with the palette at the end of the file.
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = size ? data[i % size] : 0;
  const std::vector<uint8_t> file = EncodePzx(a.pixels.data(), a.w, a.h, palette);
  PzxImage d;
  FUZZ_CHECK(DecodePzx(file, 1, d).empty());
  FUZZ_CHECK(d.w == a.w && d.h == a.h && d.missing == 0 && d.pixels == a.pixels);
  FUZZ_CHECK(file.size() >= 768 && std::equal(palette, palette + 768, file.end() - 768));
  // Runs cost two bytes, literals one: never more than two per pixel.
  FUZZ_CHECK(file.size() <= 4 + 2 * a.pixels.size() + 768);
  return 0;
}
