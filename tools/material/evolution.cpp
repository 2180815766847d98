// The evolution group: the height pictures of the cells and the worm, six
// framed cards from cell to human with their titles, the header, the shared
// palette (a water ramp in 0..127, the pictures in 128..255), its colour
// table and the five card-to-card meshes.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common.h"
#include "evolution_art.h"
#include "mesh_builder.h"

namespace material {

namespace {

// These must equal the canvas size DrawCard uses, because cards are stacked into one strip and the
// meshes take these as their bounds.
constexpr int kCardW = 140;
constexpr int kCardH = 115;

// ---- The heights of the cells (Cells.pzx) ----------------------------------------

struct HeightPicture {
  int w, h;
  std::vector<uint8_t> v;
  HeightPicture(int width, int height) : w(width), h(height), v(size_t(width) * height, 0) {}
  // Points outside the picture are dropped and values are clamped, so Set(x, y, 300) stores 255.
  void Set(int x, int y, int value) {
    if (x >= 0 && x < w && y >= 0 && y < h) v[size_t(y) * w + x] = uint8_t(std::clamp(value, 0, 255));
  }
};

// A round cell of radius r centred in a square of `size`: a pulsing membrane
// (value 1) around a grainy cytoplasm with a nucleus dome and a few organelles.
void DrawCell(HeightPicture& out, int ox, int oy, int size, double r, double squash, uint32_t seed) {
  // The fixed seed places each cell's nucleus and organelles the same on every run.
  Rng rng(seed);
  // The centre lies between pixel centres: size 50 gives 24.5.
  const double cx = size / 2.0 - 0.5, cy = size / 2.0 - 0.5;
  const double nx = cx + rng.Range(-0.25, 0.25) * r, ny = cy + rng.Range(-0.25, 0.25) * r;
  const double nr = r * rng.Range(0.3, 0.4);
  struct Blob { double x, y, r, h; };
  std::vector<Blob> blobs;
  // Large cells (size over 30) get six organelles, small ones two. Their offsets are scaled by
  // squash so they land inside the flattened cell.
  const int count = size > 30 ? 6 : 2;
  for (int i = 0; i < count; ++i) {
    const double a = rng.Range(0, 2 * M_PI), d = rng.Range(0.45, 0.75) * r;
    blobs.push_back({cx + d * std::cos(a), cy + d * std::sin(a) * squash, rng.Range(0.08, 0.14) * r,
                     rng.Range(30, 48)});
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Dividing by squash flattens the cell vertically: with squash 0.85, a pixel 17 rows below
      // centre counts as 20 away.
      const double dx = x - cx, dy = (y - cy) / squash;
      const double d = std::sqrt(dx * dx + dy * dy);
      // A slightly wavy outline.
      const double edge = r * (1 + 0.05 * std::sin(std::atan2(dy, dx) * 5 + seed));
      if (d > edge) continue;
      // A ring 2.6 wide (1.6 in small cells) just inside the edge becomes membrane, value 1.
      // Pixels outside the edge are never written.
      if (d > edge - (size > 30 ? 2.6 : 1.6)) {
        out.Set(ox + x, oy + y, 1);
        continue;
      }
      double hgt = 10 + 8 * TileFbm(x * 0.35, y * 0.35, 64, 2, seed);
      const double nd = std::hypot(x - nx, y - ny) / nr;
      // Inside the nucleus the dome replaces the grain, from 74 at its centre down to 40 at its
      // rim. Organelles only raise a pixel, so one lower than the dome leaves it as it is.
      if (nd < 1) hgt = 40 + 34 * std::sqrt(1 - nd * nd);
      for (const Blob& b : blobs) {
        const double bd = std::hypot(x - b.x, y - b.y) / b.r;
        if (bd < 1) hgt = std::max(hgt, b.h);
      }
      out.Set(ox + x, oy + y, int(hgt));
    }
  }
}

// The worm: a sinuous tube from top to bottom whose values run 2..255 along
// its body.
void DrawWorm(HeightPicture& out, int oy) {
  const int samples = 2000;
  auto centre = [](double t, double& x, double& y) {
    y = 6 + 88 * t;
    x = 25 + 13 * std::sin(t * 2.6 * M_PI) * (0.5 + 0.5 * t);
  };
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 50; ++x) {
      double best = 1e9, bestt = 0;
      // For each of the 50 × 100 pixels, a brute-force search over 501 samples (every fourth of
      // 2000) finds the nearest point on the centre line and its parameter t.
      for (int s = 0; s <= samples; s += 4) {
        double px, py;
        centre(s / double(samples), px, py);
        const double d = std::hypot(px - x, py - y);
        if (d < best) {
          best = d;
          bestt = s / double(samples);
        }
      }
      // The half-width is 2.2 at both ends and 5.8 at the middle.
      const double half = 2.2 + 3.6 * std::sin(M_PI * std::clamp(bestt, 0.0, 1.0));
      // Values start at 2, clear of 0 (empty) and 1 (membrane). t = 0 gives 2, t = 0.5 gives 129
      // and t = 1 gives 255.
      if (best <= half) out.Set(x, oy + y, 2 + int(std::lround(253 * bestt)));
    }
  }
}

HeightPicture MakeCells() {
  // The 50 × 310 picture holds large cells at rows 0, 50 and 100, the worm in rows 150..249, then
  // a 3 × 2 grid of 20 × 20 cells.
  HeightPicture cells(50, 310);
  DrawCell(cells, 0, 0, 50, 22, 1.0, 11);
  DrawCell(cells, 0, 50, 50, 21, 0.85, 12);
  DrawCell(cells, 0, 100, 50, 20, 0.95, 13);
  DrawWorm(cells, 150);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) DrawCell(cells, 20 * j, 250 + 20 * i, 20, 8.0 + j, 0.8 + 0.1 * i, 20 + 2 * i + j);
  return cells;
}

// ---- The palette's water ramp ----------------------------------------------------

std::array<uint8_t, 3> Ramp(int i) {
  // Entries interpolate linearly between stops on a 0..63 channel scale. For i = 20, between stops
  // 16 and 28, t = 1/3 and the entry is about (9, 29, 47).
  struct Stop { int at; double r, g, b; };
  // Quiet water is a few steps above 0, ripples a few tens, cell rims more.
  static const Stop stops[] = {{0, 0, 2, 6},     {3, 0, 6, 16},    {8, 2, 13, 30},   {16, 6, 24, 44},
                               {28, 14, 38, 54}, {44, 30, 51, 60}, {70, 48, 60, 63}, {127, 63, 63, 63}};
  for (size_t s = 1; s < std::size(stops); ++s) {
    if (i <= stops[s].at) {
      const Stop& a = stops[s - 1];
      const Stop& b = stops[s];
      const double t = double(i - a.at) / (b.at - a.at);
      return {uint8_t(std::lround(a.r + (b.r - a.r) * t)), uint8_t(std::lround(a.g + (b.g - a.g) * t)),
              uint8_t(std::lround(a.b + (b.b - a.b) * t))};
    }
  }
  // Reached only when i is above the last stop, 127.
  return {63, 63, 63};
}

// ---- Titles and header ------------------------------------------------------------

void OutlinedText(cairo_t* cr, const char* text, const char* face, double size, double x, double y,
                  double line, Rgb top, Rgb bottom, Rgb outline) {
  cairo_save(cr);
  cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  // Shadow, outline, then a gradient fill.
  cairo_move_to(cr, x + 1.5, y + 1.5);
  cairo_text_path(cr, text);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.9);
  cairo_set_line_width(cr, line * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text);
  cairo_set_source_rgb(cr, outline.r / 255.0, outline.g / 255.0, outline.b / 255.0);
  cairo_set_line_width(cr, line * 2);
  // stroke_preserve keeps the glyph path for the gradient fill.
  cairo_stroke_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y - size * 0.75, 0, y);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

double FaceWidth(cairo_t* cr, const char* text, const char* face, double size) {
  // Measuring through the shared text helper first also has the font caches
  // released at exit, as for every other text of the material.
  TextWidth(cr, "", size);
  cairo_save(cr);
  cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  cairo_restore(cr);
  // This is the ink width from the text extents, not the advance.
  return e.width;
}

Picture MakeTitles() {
  static const char* names[6] = {"SOLU", "MEDUUSA", "KALA", "SAMMAKKO", "APINA", "IHMINEN"};
  Canvas canvas(100, 240);
  cairo_t* cr = canvas.cr();
  const char* face = "DejaVu Sans Condensed";
  for (int i = 0; i < 6; ++i) {
    double size = 19;
    while (FaceWidth(cr, names[i], face, size) > 92) size -= 0.5;
    const double w = FaceWidth(cr, names[i], face, size);
    OutlinedText(cr, names[i], face, size, 50 - w / 2, 40 * i + 29, 1.6, {255, 246, 200}, {236, 170, 60},
                 {60, 26, 8});
  }
  return canvas.ToPicture();
}

Picture MakeHeader() {
  Canvas canvas(320, 200);
  cairo_t* cr = canvas.cr();
  // Bronze bands over the top and bottom rows (the shading never redraws them).
  auto band = [&](double y0, double y1, bool top) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    // The stops are swapped for the bottom band, so both bands are darkest at the picture's outer
    // edge.
    cairo_pattern_add_color_stop_rgb(g, top ? 0 : 1, 0.16, 0.09, 0.03);
    cairo_pattern_add_color_stop_rgb(g, top ? 1 : 0, 0.62, 0.42, 0.16);
    cairo_rectangle(cr, 0, y0, 320, y1 - y0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  };
  band(0, 3, true);
  band(197, 200, false);
  const char* face = "DejaVu Sans";
  const char* text = "EVOLUUTIO";
  const double size = 30;
  const double w = FaceWidth(cr, text, face, size);
  // The title is right-aligned to column 312 with its baseline on row 186.
  OutlinedText(cr, text, face, size, 312 - w, 186, 2.0, {255, 250, 214}, {214, 130, 34}, {50, 20, 4});
  return canvas.ToPicture();
}

}  // namespace

void MakeEvolution(const fs::path& dir) {
  const HeightPicture cells = MakeCells();
  std::vector<Picture> cards;
  for (int i = 0; i < 6; ++i) cards.push_back(evolution::DrawCard(i));
  const Picture titles = MakeTitles();
  const Picture header = MakeHeader();

  QuantiseRequest request;
  // The request keeps pointers to cards, titles and header, which must stay where they are until
  // Quantise returns.
  for (const Picture& card : cards) request.pictures.push_back(&card);
  request.pictures.push_back(&titles);
  request.pictures.push_back(&header);
  // Entries 0..127 are fixed to the water ramp, leaving 128..255 for the pictures.
  for (int i = 0; i < 128; ++i) request.fixed.push_back({i, Ramp(i)});
  request.first = 128;
  request.last = 255;
  request.seed = 3;
  const Palette palette = Quantise(request);

  // Card i starts at row 115i of the 140-wide strip.
  std::vector<uint8_t> strip(size_t(kCardW) * kCardH * 6);
  for (int i = 0; i < 6; ++i) {
    const std::vector<uint8_t> px = MapPicture(cards[size_t(i)], palette, 128, 255, true);
    std::copy(px.begin(), px.end(), strip.begin() + ptrdiff_t(i) * kCardW * kCardH);
  }
  WritePzx(dir, "EVOLUUT.PZX", strip, kCardW, kCardH * 6, palette);
  WritePzx(dir, "TITLES.pzx", MapPicture(titles, palette, 128, 255, false), 100, 240, palette);
  WritePzx(dir, "evolots.pzx", MapPicture(header, palette, 128, 255, false), 320, 200, palette);
  // The cell heights are written unchanged as pixel bytes and read against the same palette.
  WritePzx(dir, "Cells.pzx", cells.v, cells.w, cells.h, palette);
  WriteBytes(dir, "Cells.dat", ColourTable(palette));

  // Mesh i ties card i to card i + 1, written as evol1 to evol5.
  for (int i = 0; i < 5; ++i) {
    MeshRequest mesh;
    mesh.maxx = kCardW;
    mesh.maxy = kCardH;
    mesh.features = evolution::CardFeatures(i, i + 1);
    const Mesh built = BuildMesh(mesh);
    WriteMesh(dir, "evol" + std::to_string(i + 1) + ".DAT", built);
  }
}

}  // namespace material
