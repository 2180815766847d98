// Cairo canvases for the material's pictures, their conversion to true-colour
// pictures, and text in the show's typeface.
#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common.h"

namespace material {

// ---- Canvas ----------------------------------------------------------------

// Cairo and fontconfig keep font caches for the life of the process; free
// them at exit so that leak checkers see a clean end.
static void ReleaseFontCaches() {
  cairo_debug_reset_static_data();
  // fontconfig is loaded with Cairo; it is looked up rather than linked.
  if (auto fini = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "FcFini"))) fini();
}

Canvas::Canvas(int width, int height) : w_(width), h_(height) {
  // Whoever draws on a canvas may draw text, with Cairo's own calls too.
  static const bool registered = [] { return std::atexit(ReleaseFontCaches) == 0; }();
  (void)registered;
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw std::runtime_error("cannot make a Cairo canvas");
  }
  // The same glyph shapes whatever the machine's font configuration says.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

Picture Canvas::ToPicture() const {
  cairo_surface_flush(surface_);
  Picture picture(w_, h_, Rgb{}, 0);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < h_; ++y) {
    const unsigned char* row = data + size_t(y) * stride;
    for (int x = 0; x < w_; ++x) {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      const uint32_t a = v >> 24;
      auto un = [a](uint32_t c) -> uint8_t {
        if (a == 0) return 0;
        return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      const size_t i = size_t(y) * w_ + x;
      picture.px[i] = {un(v >> 16 & 255), un(v >> 8 & 255), un(v & 255)};
      picture.alpha[i] = uint8_t(a);
    }
  }
  return picture;
}

void Canvas::Paint(const Picture& picture, double x, double y) {
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.w, picture.h);
  cairo_surface_flush(source);
  unsigned char* data = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (int py = 0; py < picture.h; ++py) {
    for (int px = 0; px < picture.w; ++px) {
      const size_t i = size_t(py) * picture.w + px;
      const uint32_t a = picture.alpha[i];
      const Rgb c = picture.px[i];
      auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
      const uint32_t v = a << 24 | pre(c.r) << 16 | pre(c.g) << 8 | pre(c.b);
      std::memcpy(data + size_t(py) * stride + 4 * px, &v, 4);
    }
  }
  cairo_surface_mark_dirty(source);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, source, x, y);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(source);
}

// ---- Text --------------------------------------------------------------------

static void SelectFont(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void DrawText(cairo_t* cr, std::string_view utf8, double size, double x, double y, bool bold) {
  const std::string text(utf8);
  cairo_save(cr);
  SelectFont(cr, size, bold);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
  cairo_new_path(cr);
  cairo_restore(cr);
}

double TextWidth(cairo_t* cr, std::string_view utf8, double size, bool bold) {
  const std::string text(utf8);
  cairo_save(cr);
  SelectFont(cr, size, bold);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_restore(cr);
  return extents.x_advance;
}

}  // namespace material
