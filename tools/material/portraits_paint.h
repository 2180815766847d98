// Small Cairo conveniences shared by the painted pictures of the yard, the
// faces and the portraits.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common.h"

namespace material::paint {

inline Rgb Mix(Rgb a, Rgb b, double t) {
  auto m = [t](uint8_t x, uint8_t y) {
    return uint8_t(std::clamp(std::lround(x + (double(y) - x) * t), 0L, 255L));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}
inline Rgb Scale(Rgb a, double f) {
  auto s = [f](uint8_t x) { return uint8_t(std::clamp(std::lround(x * f), 0L, 255L)); };
  return {s(a.r), s(a.g), s(a.b)};
}
inline Rgb Lighter(Rgb a, double t) { return Mix(a, Rgb{255, 255, 255}, t); }
inline Rgb Darker(Rgb a, double t) { return Mix(a, Rgb{0, 0, 0}, t); }

inline void Set(cairo_t* cr, Rgb c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}
inline void Stop(cairo_pattern_t* p, double at, Rgb c, double alpha = 1.0) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// Fills the current path with a radial gradient (stops: position, colour,
// alpha) and keeps nothing of it.
struct GradStop {
  double at;
  Rgb c;
  double alpha = 1.0;
};
// Fills the path with the gradient p given the stops, and releases p.
inline void FillGradient(cairo_t* cr, cairo_pattern_t* p, const std::vector<GradStop>& stops, bool preserve) {
  for (const auto& s : stops) Stop(p, s.at, s.c, s.alpha);
  cairo_set_source(cr, p);
  if (preserve)
    cairo_fill_preserve(cr);
  else
    cairo_fill(cr);
  cairo_pattern_destroy(p);
}
inline void FillRadial(cairo_t* cr, double x, double y, double r, const std::vector<GradStop>& stops,
                       bool preserve = false) {
  FillGradient(cr, cairo_pattern_create_radial(x, y, 0, x, y, r), stops, preserve);
}
inline void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1,
                       const std::vector<GradStop>& stops, bool preserve = false) {
  FillGradient(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops, preserve);
}
// A soft round glow or shade: radial from colour at alpha to transparent.
inline void Glow(cairo_t* cr, double x, double y, double rx, double ry, Rgb c, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  FillRadial(cr, 0, 0, 1, {{0, c, alpha}, {1, c, 0}});
  cairo_restore(cr);
}
inline void Ellipse(cairo_t* cr, double x, double y, double rx, double ry, double angle = 0) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Copies a picture into a larger one at (x, y).
inline void Blit(Picture& to, const Picture& from, int x, int y) {
  for (int j = 0; j < from.h; ++j) {
    for (int i = 0; i < from.w; ++i) {
      const int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= to.w || ty >= to.h) continue;
      to.px[size_t(ty) * to.w + tx] = from.px[size_t(j) * from.w + i];
      to.alpha[size_t(ty) * to.w + tx] = from.alpha[size_t(j) * from.w + i];
    }
  }
}

}  // namespace material::paint
