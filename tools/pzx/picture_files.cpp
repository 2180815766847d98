// Reading PNG, PCX and PZX pictures and writing PNG files.
#include "picture_files.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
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

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// What a PNG file's chunks hold beyond the header libpng has checked.
struct PngChunks {
  bool gamma = false;  // a gAMA or sRGB chunk says how its values are coded
  std::string problem; // why its pixel data cannot fill its size, or ""
};

// Walks the chunks and inflates the pixel data into a small scratch buffer,
// following its rows, before the picture's memory is taken: a header that
// promises more than the data holds costs a few kilobytes, not the size it
// declares. Checks what libpng would refuse later: the checksums of the
// pixel data, each row's filter and the amount of data.
PngChunks CheckPng(const uint8_t* b, size_t size) {
  PngChunks out;
  const uint32_t w = Be32(b + 16), h = Be32(b + 20);
  const int depth = b[24], type = b[25];
  const bool interlaced = b[28] != 0;
  const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  const uint64_t bits = uint64_t(channels) * depth;
  // Rows of each pass (one pass, or the seven of Adam7), each a filter byte
  // and its pixels.
  struct Pass {
    uint64_t rows, length;
  };
  std::vector<Pass> passes;
  auto add = [&](uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy) {
    const uint64_t pw = w > x0 ? (w - x0 + dx - 1) / dx : 0, ph = h > y0 ? (h - y0 + dy - 1) / dy : 0;
    if (pw > 0 && ph > 0) passes.push_back({ph, 1 + (pw * bits + 7) / 8});
  };
  if (interlaced) {
    static const uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : kAdam7) add(p[0], p[1], p[2], p[3]);
  } else {
    add(0, 0, 1, 1);
  }

  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    out.problem = "a PNG picture that cannot be read: out of memory";
    return out;
  }
  uint8_t scratch[1 << 16];
  size_t pass = 0;
  uint64_t row = 0, in_row = 0;  // where the next inflated byte falls
  bool ended = false;
  for (size_t at = 8; !ended && out.problem.empty() && size - at >= 12;) {
    const uint32_t length = Be32(b + at);
    const uint8_t* type_and_data = b + at + 4;
    if (length > size - at - 12) break;
    const bool idat = std::memcmp(type_and_data, "IDAT", 4) == 0;
    if (std::memcmp(type_and_data, "gAMA", 4) == 0 || std::memcmp(type_and_data, "sRGB", 4) == 0) out.gamma = true;
    if (std::memcmp(type_and_data, "IEND", 4) == 0) break;
    if (idat && pass < passes.size()) {
      if (uint32_t(crc32(0, type_and_data, uInt(length + 4))) != Be32(type_and_data + 4 + length)) {
        out.problem = "a damaged PNG picture: its pixel data fails its checksum";
        break;
      }
      z.next_in = const_cast<uint8_t*>(type_and_data + 4);
      z.avail_in = length;
      while (z.avail_in > 0 && pass < passes.size() && out.problem.empty()) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
          out.problem = "a damaged PNG picture: its pixel data cannot be inflated";
          break;
        }
        // Walks the inflated bytes row by row: each row opens with a filter.
        for (const uint8_t* p = scratch; p < z.next_out && pass < passes.size();) {
          if (in_row == 0 && *p > 4) {
            out.problem = "a damaged PNG picture: a row with an unknown filter";
            break;
          }
          const uint64_t take = std::min<uint64_t>(uint64_t(z.next_out - p), passes[pass].length - in_row);
          p += take;
          in_row += take;
          if (in_row == passes[pass].length) {
            in_row = 0;
            if (++row == passes[pass].rows) row = 0, ++pass;
          }
        }
        if (r == Z_STREAM_END) {
          ended = true;
          break;
        }
        if (r == Z_BUF_ERROR && z.avail_out > 0) break;
      }
    }
    at += 12 + size_t(length);
  }
  inflateEnd(&z);
  if (out.problem.empty() && pass < passes.size()) {
    out.problem = "a damaged PNG picture: its pixel data ends before its " + std::to_string(w) + " x " +
                  std::to_string(h) + " pixels";
  }
  // The chunks after the pixel data are whole up to IEND, and the critical
  // ones pass their checksums: otherwise the picture would be refused only
  // after its memory is taken.
  for (size_t at = 8; out.problem.empty();) {
    const uint32_t length = size - at >= 12 ? Be32(b + at) : 0;
    if (size - at < 12 || length > size - at - 12) {
      out.problem = "a damaged PNG picture: it ends before its last chunk";
      break;
    }
    const uint8_t* type_and_data = b + at + 4;
    const bool critical = type_and_data[0] >= 'A' && type_and_data[0] <= 'Z';
    if (critical && uint32_t(crc32(0, type_and_data, uInt(length + 4))) != Be32(type_and_data + 4 + length)) {
      out.problem = "a damaged PNG picture: its " + std::string(reinterpret_cast<const char*>(type_and_data), 4) +
                    " chunk fails its checksum";
      break;
    }
    if (std::memcmp(type_and_data, "IEND", 4) == 0) break;
    at += 12 + size_t(length);
  }
  return out;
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
  const PngChunks chunks = CheckPng(bytes, size);
  if (!chunks.problem.empty()) {
    png_image_free(&image);
    return chunks.problem;
  }
  const size_t pixels = size_t(image.width) * image.height;
  // 16-bit values without a gamma chunk are taken as they are, as sRGB,
  // and scaled to 8 bits (libpng would take them as linear and brighten
  // them). Its 16-bit output comes with the colours multiplied by alpha.
  const bool plain16 = (image.format & PNG_FORMAT_FLAG_LINEAR) && !chunks.gamma;
  std::vector<uint8_t> rgba;
  std::vector<uint16_t> rgba16;
  image.format = plain16 ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_RGBA;
  const bool read = plain16 ? (rgba16.resize(4 * pixels), png_image_finish_read(&image, nullptr, rgba16.data(), 0, nullptr))
                            : (rgba.resize(4 * pixels), png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  if (!read) {
    const std::string problem = std::string("a damaged PNG picture: ") + image.message;
    png_image_free(&image);
    return problem;
  }
  if (plain16) {
    rgba.resize(4 * pixels);
    auto to8 = [](uint32_t v) { return uint8_t((v * 255 + 32767) / 65535); };
    for (size_t i = 0; i < pixels; ++i) {
      const uint32_t a = rgba16[4 * i + 3];
      for (int c = 0; c < 3; ++c) {
        const uint32_t v = a == 0 ? 0 : std::min<uint32_t>(65535, (uint32_t(rgba16[4 * i + c]) * 65535 + a / 2) / a);
        rgba[4 * i + c] = to8(v);
      }
      rgba[4 * i + 3] = to8(a);
    }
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
