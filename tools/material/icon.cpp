// The desktop icon, drawn with Cairo: a rounded dark square, the tunnel's
// rings of brain-fold violet narrowing to a glowing far end, and a 7 there.
#include "icon.h"

#include <cairo.h>

#include <cmath>

#include "common.h"
#include "files/safe_file.h"

namespace material {

std::string MakeIcon(const std::filesystem::path& file, int size) {
  Canvas canvas(size, size);
  cairo_t* cr = canvas.cr();
  const double s = size;
  const double c = s / 2;

  // The tile: a rounded square, deep violet.
  const double r = s * 0.18;
  const double m = s * 0.03;
  cairo_new_sub_path(cr);
  cairo_arc(cr, s - m - r, m + r, r, -M_PI / 2, 0);
  cairo_arc(cr, s - m - r, s - m - r, r, 0, M_PI / 2);
  cairo_arc(cr, m + r, s - m - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, m + r, m + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_pattern_t* ground = cairo_pattern_create_radial(c, c, 0, c, c, s * 0.72);
  cairo_pattern_add_color_stop_rgb(ground, 0.0, 0.98, 0.72, 0.55);
  cairo_pattern_add_color_stop_rgb(ground, 0.22, 0.80, 0.32, 0.52);
  cairo_pattern_add_color_stop_rgb(ground, 0.6, 0.30, 0.08, 0.30);
  cairo_pattern_add_color_stop_rgb(ground, 1.0, 0.07, 0.02, 0.09);
  cairo_set_source(cr, ground);
  cairo_fill(cr);
  cairo_pattern_destroy(ground);

  // The tunnel's rings, closer together toward the far end.
  for (int i = 1; i <= 9; ++i) {
    const double t = i / 9.0;
    const double radius = s * 0.06 + s * 0.62 * t * t;
    cairo_arc(cr, c, c, radius, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.10, 0.02, 0.12, 0.25 + 0.4 * t);
    cairo_set_line_width(cr, s * (0.006 + 0.03 * t));
    cairo_stroke(cr);
  }
  cairo_restore(cr);

  // The 7, light on the glow, with a dark edge so it reads when small.
  const double text = s * 0.62;
  const double w = TextWidth(cr, "7", text);
  const double x = c - w / 2;
  const double y = c + text * 0.36;
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, text);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, "7");
  cairo_set_source_rgb(cr, 0.12, 0.03, 0.12);
  cairo_set_line_width(cr, s * 0.03);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 1.0, 0.93, 0.82);
  cairo_fill(cr);
  cairo_restore(cr);

  cairo_surface_flush(canvas.surface());
  SafeFile out(file);
  const auto write = [](void* to, const unsigned char* data, unsigned int size) {
    return static_cast<SafeFile*>(to)->Write(data, size) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  };
  const cairo_status_t status = cairo_surface_write_to_png_stream(canvas.surface(), write, &out);
  if (!out.ok()) return out.problem();
  if (status != CAIRO_STATUS_SUCCESS) return file.string() + ": " + cairo_status_to_string(status);
  return out.Commit();
}

}  // namespace material
