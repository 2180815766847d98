// Bitmap construction, loading and destruction, with the image-memory count.
#include <algorithm>
#include <cstdio>
#include <new>

#include "driver/driver.h"
#include "image/bitmap.h"

// Pixel bytes held by all live bitmaps; LargestReserved is the highest that count has reached.
int32_t BytesReserved = 0;
int32_t LargestReserved = 0;

void Bitmap::Allocate(int width, int height) {
  w = width;
  h = height;
  // Taken in 64 bits so a large width times height cannot wrap before the limit check.
  const int64_t bytes = int64_t{w} * h;
  if (w <= 0 || h <= 0 || bytes > kMaxPzxPixels) OutOfImageMemory();
  // The trailing () zero-fills the pixels.
  buf = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]();
  if (!buf) OutOfImageMemory();
  BytesReserved += static_cast<int32_t>(bytes);
  LargestReserved = std::max(LargestReserved, BytesReserved);
}

Bitmap::Bitmap(const char* tiedosto, int filetype) {
  DataFile f = OpenDataFile(tiedosto);
  if (!f) MissingImage(tiedosto);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  f.reset();
  PzxImage image;
  PzxUse used;
  const std::string problem = DecodePzx(bytes, filetype, image, &used);
  if (!problem.empty()) DamagedFile(tiedosto, "not a usable picture: " + problem);
  // Image memory is taken only after the file has decoded.
  Allocate(image.w, image.h);
  std::copy(image.pixels.begin(), image.pixels.end(), buf);
  // Shown as the format says, but not in silence: a cut file is worth a word.
  if (image.missing > 0) {
    std::fprintf(stderr, "seitseman: %s ends before its last %lld pixels; they show as colour 255\n", tiedosto,
                 static_cast<long long>(image.missing));
  } else if (filetype != 0) {
    if (const std::string off = PzxPaletteProblem(bytes.size(), used.bytes); !off.empty()) {
      std::fprintf(stderr, "seitseman: %s: %s\n", tiedosto, off.c_str());
    }
  }
}

std::string PictureSizeProblem(int have_w, int have_h, int w, int h, PictureFit fit) {
  const std::string is = ", is " + std::to_string(have_w) + " x " + std::to_string(have_h);
  switch (fit) {
    // AtLeast needs both sides big enough, ExactWidth an exact width and enough height; PixelCount
    // compares areas in 64 bits, so 256 x 250 meets 320 x 200 at 64000 pixels each.
    case PictureFit::AtLeast:
      if (have_w >= w && have_h >= h) return {};
      return "must be at least " + std::to_string(w) + " x " + std::to_string(h) + " pixels" + is;
    case PictureFit::ExactWidth:
      if (have_w == w && have_h >= h) return {};
      return "must be " + std::to_string(w) + " pixels wide and at least " + std::to_string(h) + " high" + is;
    case PictureFit::PixelCount:
      if (int64_t{have_w} * have_h >= int64_t{w} * h) return {};
      return "must hold at least " + std::to_string(int64_t{w} * h) + " pixels (" + std::to_string(w) + " x " +
             std::to_string(h) + ")" + is;
  }
  // Reached only for a value outside the three fits.
  return {};
}

std::unique_ptr<Bitmap> LoadPicture(const char* tiedosto, int w, int h, PictureFit fit) {
  // Always decoded as type 1; a picture that misses the fit is reported as a damaged file.
  auto b = std::make_unique<Bitmap>(tiedosto, 1);
  const std::string problem = PictureSizeProblem(b->w, b->h, w, h, fit);
  if (!problem.empty()) DamagedFile(tiedosto, problem);
  return b;
}

Bitmap::Bitmap(int x1, int y1, int x2, int y2, const uint8_t* buffer) {
  // Both corners are inclusive: x1 = 10, x2 = 19 gives a width of 10.
  Allocate(x2 - x1 + 1, y2 - y1 + 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = x1 + x, sy = y1 + y;
      // Pixels outside the 320 x 200 buffer read as 0.
      const bool inside = sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight;
      buf[y * w + x] = inside ? buffer[sy * kScreenWidth + sx] : 0;
    }
  }
}

Bitmap::Bitmap(int x1, int y1, int x2, int y2, const Bitmap* lahde) {
  Allocate(x2 - x1 + 1, y2 - y1 + 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = x1 + x, sy = y1 + y;
      // A source smaller than asked for (a damaged or foreign picture file)
      // reads as 0 outside its pixels.
      const bool inside = sx >= 0 && sx < lahde->w && sy >= 0 && sy < lahde->h;
      buf[y * w + x] = inside ? lahde->buf[sy * lahde->w + sx] : 0;
    }
  }
}

Bitmap::Bitmap() = default;

Bitmap::~Bitmap() {
  FreeScales();
  if (buf) {
    delete[] buf;
    // Gives back to the count what Allocate added.
    BytesReserved -= w * h;
  }
}
