// Reading PNG, PCX and PZX pictures and writing PNG files.
#include "picture_files.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "driver/driver.h"
#include "files/safe_file.h"
#include "image/bitmap.h"
#include "platform/widen.h"

namespace pzx {

namespace {

// Reads a whole file, up to a limit well above any picture the tool takes.
std::string ReadAll(const fs::path& file, std::vector<uint8_t>& out) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return fs::exists(file, ec) ? "not a regular file" : "no such file";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot be read";
  out.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return "cannot be read";
  return {};
}

std::string ReadPng(const uint8_t* bytes, size_t size, material::Picture& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) {
    return std::string("not a usable PNG picture: ") + image.message;
  }
  if (image.width > kMaxSide || image.height > kMaxSide ||
      int64_t{image.width} * image.height > kMaxPzxPixels) {
    png_image_free(&image);
    return "a PNG picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
           " pixels is too large";
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    const std::string problem = std::string("a damaged PNG picture: ") + image.message;
    png_image_free(&image);
    return problem;
  }
  out = material::Picture(int(image.width), int(image.height));
  for (size_t i = 0; i < out.px.size(); ++i) {
    out.px[i] = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]};
    out.alpha[i] = rgba[4 * i + 3];
  }
  return {};
}

int U16(const uint8_t* b, size_t at) { return b[at] | b[at + 1] << 8; }

// A 256-colour PCX file: the 128-byte header, run-length coded scan lines
// of `bytes per line` bytes each, and the palette behind a byte 12 at the end.
std::string ReadPcx(const uint8_t* b, size_t size, material::Picture& out) {
  constexpr size_t kHeader = 128, kTail = 769;
  if (size < kHeader + kTail) return "a PCX file too short to hold its header and palette";
  if (b[2] != 1) return "a PCX file that is not run-length coded";
  if (b[3] != 8 || b[65] != 1) {
    return "a PCX file of " + std::to_string(b[65]) + " plane(s) of " + std::to_string(b[3]) +
           " bits; only 256-colour PCX (one plane of 8 bits) is read";
  }
  const int xmin = U16(b, 4), ymin = U16(b, 6), xmax = U16(b, 8), ymax = U16(b, 10);
  const int w = xmax - xmin + 1, h = ymax - ymin + 1, line = U16(b, 66);
  if (w < 1 || h < 1) return "a PCX header whose window is empty";
  if (line < w) return "a PCX header whose scan lines are shorter than the picture";
  if (int64_t{w} * h > kMaxPzxPixels) {
    return "a PCX picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
  }
  if (b[size - kTail] != 12) return "a PCX file without a 256-colour palette at its end";
  const uint8_t* pal = b + size - 768;
  const size_t end = size - kTail, total = size_t(line) * h;
  // Two bytes give at most 63 pixels: a header asking for more than the
  // codes can give is refused before its scan lines are made.
  if (total > (end - kHeader) / 2 * 63 + (end - kHeader) % 2) return "a PCX file whose pixel data ends early";
  std::vector<uint8_t> index(total);
  size_t pos = kHeader, got = 0;
  while (got < total && pos < end) {
    const uint8_t c = b[pos++];
    if (c >= 0xC0) {
      if (pos >= end) break;
      const uint8_t v = b[pos++];
      const size_t run = std::min<size_t>(c & 0x3F, total - got);
      std::memset(&index[got], v, run);
      got += run;
    } else {
      index[got++] = c;
    }
  }
  if (got < total) return "a PCX file whose pixel data ends early";
  out = material::Picture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t i = index[size_t(y) * line + x];
      out.at(x, y) = {pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]};
    }
  }
  return {};
}

}  // namespace

std::string ReadPicture(const fs::path& file, material::Picture& out) {
  std::vector<uint8_t> bytes;
  if (std::string p = ReadAll(file, bytes); !p.empty()) return p;
  return ReadPictureBytes(bytes.data(), bytes.size(), out);
}

std::string ReadPictureBytes(const uint8_t* bytes, size_t size, material::Picture& out) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return ReadPng(bytes, size, out);
  if (size >= 4 && bytes[0] == 0x0A) return ReadPcx(bytes, size, out);
  return "neither a PNG nor a PCX picture";
}

std::string ReadPzxFile(const fs::path& file, PzxFile& out) {
  std::vector<uint8_t> bytes;
  if (std::string p = ReadAll(file, bytes); !p.empty()) return p;
  if (bytes.size() < 4 + 768) {
    return "a file of " + std::to_string(bytes.size()) + " bytes is too short for a PZX picture";
  }
  PzxImage image;
  PzxUse used;
  if (std::string p = DecodePzx(bytes, 1, image, &used); !p.empty()) return "not a usable PZX picture: " + p;
  out.w = image.w;
  out.h = image.h;
  out.pixels = std::move(image.pixels);
  std::copy(bytes.end() - 768, bytes.end(), out.palette8.begin());
  out.missing = size_t(out.w) * out.h - used.pixels;
  out.palette_off = PzxPaletteProblem(bytes.size(), used.bytes);
  out.whole = out.missing == 0 && out.palette_off.empty();
  return {};
}

material::Palette SixBit(const std::array<uint8_t, 768>& palette8) {
  material::Palette p;
  for (size_t i = 0; i < 768; ++i) p[i] = palette8[i] >> 2;
  return p;
}

std::array<uint8_t, 768> EightBit(const material::Palette& palette) {
  std::array<uint8_t, 768> p;
  for (size_t i = 0; i < 768; ++i) {
    p[i] = Widen6(std::min<uint8_t>(palette[i], 63));
  }
  return p;
}

std::vector<uint8_t> PalettedPng(const std::vector<uint8_t>& pixels, int w, int h, const material::Palette& palette) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w);
  image.height = png_uint_32(h);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  std::array<uint8_t, 768> colours;
  for (int i = 0; i < 256; ++i) {
    const material::Rgb c = material::PaletteRgb(palette, i);
    colours[3 * i] = c.r, colours[3 * i + 1] = c.g, colours[3 * i + 2] = c.b;
  }
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), w, colours.data())) {
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), w, colours.data())) png.clear();
    png.resize(std::min<size_t>(png.size(), size));
  }
  png_image_free(&image);
  return png;
}

std::string WritePalettedPng(const fs::path& file, const std::vector<uint8_t>& pixels, int w, int h,
                             const material::Palette& palette) {
  const std::vector<uint8_t> png = PalettedPng(pixels, w, h, palette);
  if (png.empty()) return file.string() + ": cannot be made into a PNG picture";
  return WriteFileSafely(file, png);
}

}  // namespace pzx
