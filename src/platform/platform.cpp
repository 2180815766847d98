// Helpers shared by the platforms: palette conversion and PNG writing.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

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

std::string WritePng(const std::filesystem::path& file, const uint8_t* rgb, int width, int height) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return file.string() + ": cannot write (" + std::strerror(errno) + ")";
  // A file that could not be written whole is not left behind.
  const auto failed = [&file](const char* why) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return file.string() + ": " + why;
  };
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return failed("out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return failed("cannot write");
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + size_t(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  const bool written = std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !written) return failed("cannot write");
  return {};
}
