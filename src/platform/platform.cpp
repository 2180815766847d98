// Helpers shared by the platforms: palette conversion and PNG writing.
#include <png.h>

#include <string>

#include "files/safe_file.h"
#include "platform/platform.h"

void ScreenToRgb(const uint8_t* screen, const uint8_t* palette, uint8_t* rgb) {
  uint32_t colours[256];
  WidenPalette(palette, colours, kArgb);
  for (int i = 0; i < kScreenBytes; ++i) {
    const uint32_t c = colours[screen[i]];
    rgb[3 * i] = uint8_t(c >> 16);
    rgb[3 * i + 1] = uint8_t(c >> 8);
    rgb[3 * i + 2] = uint8_t(c);
  }
}

namespace {

// libpng reports through these instead of printing: the message is kept for
// the caller's one line, and writes go to the SafeFile.
struct PngSink {
  SafeFile* out;
  std::string error;
};

void PngError(png_structp png, png_const_charp message) {
  static_cast<PngSink*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, size_t size) {
  if (!static_cast<PngSink*>(png_get_io_ptr(png))->out->Write(data, size)) png_error(png, "cannot write");
}

void PngFlush(png_structp) {}

}  // namespace

std::string WritePng(const std::filesystem::path& file, const uint8_t* rgb, int width, int height,
                     Durability durability) {
  SafeFile out(file, durability);
  if (!out.ok()) return out.problem();
  PngSink sink{&out, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return file.string() + ": out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // A failed write has its own reason; anything else is libpng's.
    return out.ok() ? file.string() + ": " + sink.error : out.problem();
  }
  png_set_write_fn(png, &sink, PngWrite, PngFlush);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + size_t(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.Commit();
}
