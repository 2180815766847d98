// The desktop icon, drawn with Cairo: a rounded dark square, the tunnel's
// rings of brain-fold violet narrowing to a glowing far end, and a 7 there.
// One drawing on an image surface for the PNG sizes and on an SVG surface
// for the scalable icon (the 7 as a path, so no font is embedded).
#include "icon.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <exception>
#include <map>
#include <cctype>
#include <cstring>
#include <vector>

#include "common.h"
#include "files/safe_file.h"

namespace material {

namespace {

// Cairo numbers some SVG ids (surfaces) from counters shared by the whole
// process: each id is renamed to its stem and the order of its first
// definition, so the file does not depend on what was drawn before it.
// The end of a name of letters, '_' and '-' followed by digits that starts
// at `at` and is followed by one of `then`, or npos; `digits` is where its
// number begins.
size_t NumberedName(const std::string& s, size_t at, const char* then, size_t& digits) {
  size_t i = at;
  while (i < s.size() && (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '-')) ++i;
  if (i == at) return std::string::npos;
  digits = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i == digits || i == s.size() || !std::strchr(then, s[i])) return std::string::npos;
  return i;
}

std::string StableIds(const std::string& svg) {
  std::map<std::string, std::string> renamed;
  std::map<std::string, int> count;
  for (size_t at = svg.find("id=\""); at != std::string::npos; at = svg.find("id=\"", at + 1)) {
    size_t digits = 0;
    const size_t end = NumberedName(svg, at + 4, "\"", digits);
    if (end == std::string::npos) continue;
    const std::string old = svg.substr(at + 4, end - at - 4);
    const std::string stem = svg.substr(at + 4, digits - at - 4);
    if (!renamed.count(old)) renamed[old] = stem + std::to_string(++count[stem]);
  }
  // Every definition and every reference (#name) of a renamed id.
  std::string out;
  size_t copied = 0;
  for (size_t at = 0; at < svg.size(); ++at) {
    size_t name = std::string::npos;
    if (svg.compare(at, 4, "id=\"") == 0) name = at + 4;
    else if (svg[at] == '#') name = at + 1;
    if (name == std::string::npos) continue;
    size_t digits = 0;
    const size_t end = NumberedName(svg, name, "\")", digits);
    if (end == std::string::npos) continue;
    const auto found = renamed.find(svg.substr(name, end - name));
    if (found == renamed.end()) continue;
    out.append(svg, copied, name - copied);
    out += found->second;
    copied = end;
    at = end - 1;
  }
  out.append(svg, copied, std::string::npos);
  return out;
}

// Draws the icon on cr, size x size units from the origin.
void DrawIcon(cairo_t* cr, double s) {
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
}

}  // namespace

std::string MakeIcon(const std::filesystem::path& file, int size) {
  if (file.extension() == ".svg") {
    std::string svg;
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(
        [](void* into, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &svg, size, size);
    cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    cairo_t* cr = cairo_create(surface);
    DrawIcon(cr, size);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return file.string() + ": " + cairo_status_to_string(status);
    const std::string bytes = StableIds(svg);
    return WriteFileSafely(file, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  Canvas canvas(size, size);
  DrawIcon(canvas.cr(), size);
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

std::string MakeIconTheme(const std::filesystem::path& dir) {
  auto make = [&](const std::string& folder, const char* name, int size) -> std::string {
    const std::filesystem::path apps = dir / "hicolor" / folder / "apps";
    std::error_code ec;
    std::filesystem::create_directories(apps, ec);
    if (ec) return apps.string() + ": " + ec.message();
    if (std::string p = MakeIcon(apps / name, size); !p.empty()) return p;
    return {};
  };
  for (int size : kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    if (std::string p = make(folder, "seitseman.png", size); !p.empty()) return p;
  }
  return make("scalable", "seitseman.svg", 256);
}

}  // namespace material
