// The evolution cards, drawn with Cairo from a few hand-placed outlines. Each
// creature faces right; the same features (head top, eye, snout, throat,
// back, belly, rear, tail end, hand, foot, centre) sit on every card, so the
// meshes move each feature to its counterpart on the next card.
#include "evolution_art.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace material::evolution {

namespace {

using Pt = std::array<double, 2>;

// These must equal kCardW and kCardH of the evolution group.
constexpr int kW = 140;
constexpr int kH = 115;

// One row per card; anchor k of one card is paired with anchor k of the next. Index 1 sits on each
// eye or the nucleus: (78, 42) is the cell's nucleus, and (102, 44), (110, 33) and (84, 16) are
// the eyes of the fish, ape and human.
const Anchors kCardAnchors[6] = {
    // cell: points on the membrane and the nucleus
    {{{70, 14}, {78, 42}, {104, 48}, {100, 62}, {48, 22}, {60, 68}, {36, 50}, {44, 74}, {90, 76}, {68, 82},
      {62, 50}}},
    // jellyfish: bell top, rim, tentacle tips
    {{{70, 14}, {82, 34}, {100, 46}, {90, 56}, {48, 22}, {66, 56}, {40, 46}, {50, 88}, {94, 86}, {70, 90},
      {70, 36}}},
    // fish
    {{{84, 31}, {102, 44}, {118, 50}, {106, 60}, {62, 30}, {66, 68}, {30, 50}, {12, 66}, {86, 70}, {56, 72},
      {68, 50}}},
    // frog
    {{{90, 22}, {92, 30}, {116, 46}, {104, 60}, {62, 36}, {70, 76}, {34, 64}, {30, 80}, {100, 86}, {56, 90},
      {70, 56}}},
    // ape
    {{{106, 23}, {110, 33}, {123, 43}, {108, 50}, {66, 24}, {68, 56}, {32, 46}, {34, 72}, {102, 90}, {48, 92},
      {68, 46}}},
    // human: rising from the ape, its hand on the ground becomes the front
    // foot, the hind foot and far knee the back leg
    {{{80, 8}, {84, 16}, {89, 20}, {85, 30}, {71, 30}, {86, 48}, {71, 58}, {68, 76}, {92, 92}, {63, 92},
      {78, 44}}},
};

void Rgb3(cairo_t* cr, double r, double g, double b, double a = 1) { cairo_set_source_rgba(cr, r, g, b, a); }

// A smooth curve through the points (Catmull-Rom turned into Béziers).
void Smooth(cairo_t* cr, const std::vector<Pt>& p, bool closed = true) {
  const size_t n = p.size();
  const int count = int(n);
  auto at = [&](int i) -> const Pt& {
    // The double modulo maps −1 to count − 1; i % count alone would stay negative.
    if (closed) return p[size_t((i % count + count) % count)];
    return p[size_t(std::clamp(i, 0, count - 1))];
  };
  cairo_move_to(cr, p[0][0], p[0][1]);
  const int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    const Pt &a = at(i - 1), &b = at(i), &c = at(i + 1), &d = at(i + 2);
    cairo_curve_to(cr, b[0] + (c[0] - a[0]) / 6, b[1] + (c[1] - a[1]) / 6, c[0] - (d[0] - b[0]) / 6,
                   c[1] - (d[1] - b[1]) / 6, c[0], c[1]);
  }
  if (closed) cairo_close_path(cr);
}

// Cairo keeps its own reference to a pattern set as source, so the pattern stays in use until the
// source is replaced.
void Linear(cairo_t* cr, double x0, double y0, double x1, double y1, std::array<double, 3> c0,
            std::array<double, 3> c1) {
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, c0[0], c0[1], c0[2]);
  cairo_pattern_add_color_stop_rgb(g, 1, c1[0], c1[1], c1[2]);
  cairo_set_source(cr, g);
  cairo_pattern_destroy(g);
}

void Radial(cairo_t* cr, double x, double y, double r, std::array<double, 4> c0, std::array<double, 4> c1) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c0[0], c0[1], c0[2], c0[3]);
  cairo_pattern_add_color_stop_rgba(g, 1, c1[0], c1[1], c1[2], c1[3]);
  cairo_set_source(cr, g);
  cairo_pattern_destroy(g);
}

// Four disks: a pale white, an iris of 0.7r, a pupil of 0.35r, and a highlight up and to the left.
// Iris and pupil are shifted right, the way every creature faces. For r = 4.4 the iris has radius
// 3.08 and sits 0.66 right of x.
void Eye(cairo_t* cr, double x, double y, double r, std::array<double, 3> iris) {
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  Rgb3(cr, 0.95, 0.93, 0.85);
  cairo_fill(cr);
  cairo_arc(cr, x + r * 0.15, y, r * 0.7, 0, 2 * M_PI);
  Rgb3(cr, iris[0], iris[1], iris[2]);
  cairo_fill(cr);
  cairo_arc(cr, x + r * 0.2, y, r * 0.35, 0, 2 * M_PI);
  Rgb3(cr, 0.02, 0.02, 0.02);
  cairo_fill(cr);
  cairo_arc(cr, x - r * 0.2, y - r * 0.3, r * 0.2, 0, 2 * M_PI);
  Rgb3(cr, 1, 1, 1);
  cairo_fill(cr);
}

// Strokes the current path, which consumes it, with round joins and caps.
void Outline(cairo_t* cr, double r, double g, double b, double width) {
  Rgb3(cr, r, g, b);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// ---- Backgrounds -----------------------------------------------------------------

void Background(cairo_t* cr, int card) {
  // Every case first paints the whole card, so nothing from an earlier card remains. Cards 0..4
  // each have a scene; any other number gets the dawn.
  switch (card) {
    case 0:  // microscope: a bright round field in darkness
      Rgb3(cr, 0.05, 0.06, 0.04);
      cairo_paint(cr);
      // The gradient's radius of 62 is a little larger than the disk's 60, so the outer stop lies
      // just beyond the field's edge.
      Radial(cr, 70, 50, 62, {0.93, 0.92, 0.70, 1}, {0.30, 0.38, 0.22, 1});
      cairo_arc(cr, 70, 50, 60, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case 1:  // deep water with light from above
      Linear(cr, 0, 0, 0, kH, {0.10, 0.26, 0.48}, {0.01, 0.03, 0.12});
      cairo_paint(cr);
      // Four light shafts, 12 wide at the top and 14 at the bottom, each leaning 15 to the right
      // over the card's height. At 8 % opacity they only tint the water.
      for (int i = 0; i < 4; ++i) {
        const double x = 20 + 34 * i;
        cairo_move_to(cr, x - 6, 0);
        cairo_line_to(cr, x + 6, 0);
        cairo_line_to(cr, x + 22, kH);
        cairo_line_to(cr, x + 8, kH);
        cairo_close_path(cr);
        Rgb3(cr, 0.6, 0.8, 1.0, 0.08);
        cairo_fill(cr);
      }
      break;
    case 2: {  // open sea, bubbles
      Linear(cr, 0, 0, 0, kH, {0.20, 0.62, 0.70}, {0.04, 0.20, 0.34});
      cairo_paint(cr);
      // A fixed seed places the twelve bubbles the same on every run.
      Rng rng(5);
      for (int i = 0; i < 12; ++i) {
        cairo_arc(cr, rng.Range(8, 132), rng.Range(6, 90), rng.Range(1.0, 2.6), 0, 2 * M_PI);
        Rgb3(cr, 0.85, 0.97, 1.0, 0.55);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
      }
      // Sand and weed at the bottom.
      Linear(cr, 0, 84, 0, kH, {0.56, 0.52, 0.34}, {0.30, 0.26, 0.16});
      // Smooth rounds the polygon's corners. Rows from 95 down are covered later by the title
      // plate and the frame.
      Smooth(cr, {{0, 90}, {40, 84}, {90, 88}, {140, 82}, {140, 115}, {0, 115}});
      cairo_fill(cr);
      break;
    }
    case 3:  // pond: reeds and a lily pad
      Linear(cr, 0, 0, 0, kH, {0.52, 0.70, 0.56}, {0.10, 0.26, 0.20});
      cairo_paint(cr);
      // Seven reeds 20 apart, their tips reaching rows 4, 14 and 24 in turn by i % 3.
      for (int i = 0; i < 7; ++i) {
        const double x = 8 + 20 * i;
        cairo_move_to(cr, x, kH);
        cairo_curve_to(cr, x + 2, 70, x - 4, 40, x + 3 * std::sin(i * 1.7), 4 + 10 * (i % 3));
        Outline(cr, 0.22, 0.40, 0.20, 2.2);
      }
      Radial(cr, 66, 92, 52, {0.36, 0.62, 0.24, 1}, {0.12, 0.30, 0.10, 1});
      // The unit circle scaled 54 × 9 makes a flat pad. The gradient was set before the save, so
      // it stays in card coordinates.
      cairo_save(cr);
      cairo_translate(cr, 66, 92);
      cairo_scale(cr, 54, 9);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_fill(cr);
      break;
    case 4: {  // jungle floor in warm light
      Linear(cr, 0, 0, 0, kH, {0.62, 0.70, 0.36}, {0.20, 0.24, 0.10});
      cairo_paint(cr);
      Rng rng(9);
      // Fourteen seeded leaves in the top 60 rows, each a rotated ellipse 8..14 by 3..5 with a
      // slightly varied green.
      for (int i = 0; i < 14; ++i) {
        const double x = rng.Range(0, 140), y = rng.Range(0, 60);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rng.Range(-1, 1));
        cairo_scale(cr, rng.Range(8, 14), rng.Range(3, 5));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        Rgb3(cr, 0.16 + rng.Range(0, 0.1), 0.36 + rng.Range(0, 0.16), 0.10, 0.8);
        cairo_fill(cr);
      }
      Linear(cr, 0, 86, 0, kH, {0.44, 0.32, 0.16}, {0.24, 0.16, 0.08});
      cairo_rectangle(cr, 0, 88, kW, kH - 88);
      cairo_fill(cr);
      break;
    }
    default:  // dawn over the savanna
      Linear(cr, 0, 0, 0, 92, {0.36, 0.42, 0.70}, {0.98, 0.70, 0.40});
      cairo_paint(cr);
      // The outer stop is fully transparent, so painting the whole card only adds a glow of radius
      // 30 around (108, 80).
      Radial(cr, 108, 80, 30, {1.0, 0.94, 0.70, 1}, {1.0, 0.80, 0.50, 0});
      cairo_paint(cr);
      Linear(cr, 0, 88, 0, kH, {0.50, 0.36, 0.20}, {0.26, 0.18, 0.10});
      cairo_rectangle(cr, 0, 92, kW, kH - 92);
      cairo_fill(cr);
      break;
  }
}

// ---- Creatures ---------------------------------------------------------------------

void Cell(cairo_t* cr) {
  // The outline passes through card 0 anchors (70, 14), (104, 48), (44, 74), (36, 50) and (48,
  // 22), so those mesh points sit on the membrane.
  Smooth(cr, {{70, 14}, {100, 26}, {104, 48}, {96, 70}, {84, 80}, {62, 82}, {44, 74}, {36, 50}, {48, 22}});
  Radial(cr, 66, 44, 40, {0.70, 0.86, 0.56, 0.95}, {0.36, 0.58, 0.30, 0.95});
  cairo_fill_preserve(cr);
  Outline(cr, 0.16, 0.30, 0.12, 2.4);
  // Seven seeded organelles lie 12..24 from (64, 50), each an 8 × 4.4 ellipse turned along its
  // radius.
  Rng rng(17);
  for (int i = 0; i < 7; ++i) {
    const double a = rng.Range(0, 2 * M_PI), d = rng.Range(12, 24);
    const double x = 64 + d * std::cos(a), y = 50 + d * std::sin(a);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a);
    cairo_scale(cr, 4, 2.2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    Rgb3(cr, 0.22, 0.52, 0.18);
    cairo_fill(cr);
  }
  // The nucleus is centred on anchor 1, (78, 42).
  cairo_arc(cr, 78, 42, 10, 0, 2 * M_PI);
  Radial(cr, 75, 39, 12, {0.80, 0.56, 0.76, 1}, {0.42, 0.22, 0.46, 1});
  cairo_fill_preserve(cr);
  Outline(cr, 0.28, 0.12, 0.30, 1.2);
  cairo_arc(cr, 80, 44, 3, 0, 2 * M_PI);
  Rgb3(cr, 0.26, 0.08, 0.28);
  cairo_fill(cr);
  // A flagellum trailing to the left.
  cairo_move_to(cr, 38, 56);
  cairo_curve_to(cr, 26, 62, 24, 48, 12, 58);
  Outline(cr, 0.20, 0.34, 0.14, 1.4);
}

void Jellyfish(cairo_t* cr) {
  // Tentacles first, behind the bell.
  const double rim[6] = {44, 54, 62, 76, 86, 96};
  // Tentacles start on the rim at row 50 and end near row 88 or 91. The left three drift 2 to the
  // left, the right three 2 to the right.
  for (int i = 0; i < 6; ++i) {
    const double x = rim[i];
    cairo_move_to(cr, x, 50);
    cairo_curve_to(cr, x - 8, 62, x + 8, 76, x + 4 * std::sin(i * 2.1) - (i < 3 ? 2 : -2), 88 + (i % 2) * 3);
    Outline(cr, 0.86, 0.62, 0.90, 1.4);
  }
  cairo_move_to(cr, 66, 52);
  cairo_curve_to(cr, 60, 66, 74, 76, 68, 90);
  Outline(cr, 0.95, 0.70, 0.86, 3.2);
  // The bell's lower edge zigzags between rows 48 and 53. Its side and top points are anchors (40,
  // 46), (70, 14) and (100, 46).
  Smooth(cr, {{40, 46}, {42, 28}, {54, 18}, {70, 14}, {86, 18}, {98, 28}, {100, 46}, {92, 52}, {84, 48}, {76, 53},
              {70, 49}, {62, 53}, {54, 48}, {46, 52}});
  Radial(cr, 68, 26, 36, {1.0, 0.86, 0.96, 0.95}, {0.72, 0.38, 0.74, 0.90});
  cairo_fill_preserve(cr);
  Outline(cr, 0.98, 0.80, 1.0, 1.2);
  const double gonads[4][2] = {{58, 34}, {70, 30}, {82, 34}, {70, 40}};
  for (const auto& g : gonads) {
    cairo_arc(cr, g[0], g[1], 3.6, 0, 2 * M_PI);
    Rgb3(cr, 0.96, 0.56, 0.66);
    cairo_fill(cr);
  }
}

void Fish(cairo_t* cr) {
  // Tail and fins behind the body.
  cairo_move_to(cr, 32, 50);
  cairo_line_to(cr, 12, 32);
  cairo_curve_to(cr, 18, 44, 18, 56, 12, 66);
  cairo_close_path(cr);
  Linear(cr, 12, 32, 32, 66, {0.96, 0.62, 0.22}, {0.70, 0.30, 0.10});
  cairo_fill(cr);
  cairo_move_to(cr, 52, 34);
  cairo_curve_to(cr, 58, 22, 66, 18, 76, 20);
  cairo_line_to(cr, 80, 32);
  cairo_close_path(cr);
  Rgb3(cr, 0.90, 0.54, 0.20);
  cairo_fill(cr);
  // The body outline starts at the snout (118, 50), anchor 2. The tail above ends at (12, 66),
  // anchor 7.
  Smooth(cr, {{118, 50}, {110, 40}, {96, 33}, {80, 30}, {62, 31}, {46, 37}, {34, 44}, {30, 50}, {34, 56}, {46, 63},
              {62, 68}, {80, 69}, {96, 66}, {110, 59}});
  Linear(cr, 0, 30, 0, 70, {0.64, 0.78, 0.86}, {0.96, 0.92, 0.80});
  cairo_fill_preserve(cr);
  Outline(cr, 0.18, 0.26, 0.34, 1.2);
  // Stripes and scales.
  for (int i = 0; i < 4; ++i) {
    const double x = 52 + 14 * i;
    cairo_move_to(cr, x, 33);
    cairo_curve_to(cr, x + 4, 44, x + 4, 56, x, 67);
    Outline(cr, 0.30, 0.44, 0.58, 1.6);
  }
  cairo_move_to(cr, 96, 36);
  cairo_curve_to(cr, 92, 44, 92, 56, 98, 64);
  Outline(cr, 0.30, 0.40, 0.50, 1.0);
  cairo_move_to(cr, 86, 58);
  cairo_curve_to(cr, 84, 64, 86, 68, 86, 70);
  cairo_line_to(cr, 78, 62);
  cairo_close_path(cr);
  Rgb3(cr, 0.96, 0.60, 0.24);
  cairo_fill(cr);
  cairo_move_to(cr, 58, 66);
  cairo_line_to(cr, 52, 72);
  cairo_line_to(cr, 66, 68);
  cairo_close_path(cr);
  Rgb3(cr, 0.90, 0.54, 0.20);
  cairo_fill(cr);
  // The eye sits on anchor 1.
  Eye(cr, 102, 44, 4.4, {0.80, 0.60, 0.10});
  cairo_move_to(cr, 112, 54);
  cairo_line_to(cr, 118, 51);
  Outline(cr, 0.20, 0.20, 0.24, 1.0);
}

void Frog(cairo_t* cr) {
  // Far hind leg and front leg.
  Smooth(cr, {{94, 60}, {100, 70}, {100, 86}, {106, 88}, {94, 88}, {92, 72}}, true);
  Rgb3(cr, 0.22, 0.48, 0.16);
  cairo_fill(cr);
  Smooth(cr, {{34, 64}, {40, 48}, {56, 38}, {76, 34}, {86, 26}, {94, 24}, {102, 30}, {110, 38}, {116, 46}, {112, 52},
              {102, 58}, {94, 64}, {86, 72}, {70, 77}, {52, 76}, {40, 72}});
  Linear(cr, 0, 26, 0, 78, {0.46, 0.74, 0.24}, {0.24, 0.50, 0.14});
  cairo_fill_preserve(cr);
  Outline(cr, 0.10, 0.24, 0.06, 1.2);
  Smooth(cr, {{104, 56}, {96, 64}, {84, 72}, {70, 74}, {74, 64}, {92, 58}});
  Rgb3(cr, 0.86, 0.86, 0.52);
  cairo_fill(cr);
  // Spots.
  const double spots[5][3] = {{60, 46, 3}, {72, 42, 2.4}, {50, 56, 2.6}, {82, 38, 2}, {64, 60, 2.2}};
  for (const auto& s : spots) {
    cairo_arc(cr, s[0], s[1], s[2], 0, 2 * M_PI);
    Rgb3(cr, 0.16, 0.34, 0.10);
    cairo_fill(cr);
  }
  // Near hind leg: thigh, shin folded forward, webbed foot.
  cairo_save(cr);
  cairo_translate(cr, 46, 68);
  cairo_rotate(cr, -0.35);
  cairo_scale(cr, 16, 10);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  Linear(cr, 0, 58, 0, 78, {0.42, 0.70, 0.22}, {0.26, 0.50, 0.14});
  cairo_fill_preserve(cr);
  Outline(cr, 0.10, 0.24, 0.06, 1.0);
  Smooth(cr, {{32, 74}, {50, 84}, {66, 86}, {56, 92}, {40, 88}, {28, 80}});
  Rgb3(cr, 0.34, 0.60, 0.18);
  cairo_fill_preserve(cr);
  Outline(cr, 0.10, 0.24, 0.06, 1.0);
  // Near front leg.
  Smooth(cr, {{90, 62}, {98, 72}, {100, 84}, {106, 88}, {92, 88}, {90, 74}});
  Rgb3(cr, 0.36, 0.62, 0.20);
  cairo_fill_preserve(cr);
  Outline(cr, 0.10, 0.24, 0.06, 1.0);
  // A green bump of radius 7.5 lifts the eye above the head line.
  cairo_arc(cr, 92, 30, 7.5, 0, 2 * M_PI);
  Rgb3(cr, 0.40, 0.68, 0.22);
  cairo_fill(cr);
  Eye(cr, 93, 29, 5.6, {0.86, 0.64, 0.12});
  cairo_move_to(cr, 104, 50);
  cairo_curve_to(cr, 108, 52, 112, 50, 115, 47);
  Outline(cr, 0.10, 0.24, 0.06, 1.0);
}

void Ape(cairo_t* cr) {
  const std::array<double, 3> fur_hi = {0.44, 0.31, 0.20}, fur_lo = {0.22, 0.15, 0.09};
  // Fills the path just built with a vertical fur gradient from row y0 to y1, then outlines it.
  // Every call follows a Smooth that supplies the path.
  auto fur = [&](double y0, double y1) {
    Linear(cr, 0, y0, 0, y1, fur_hi, fur_lo);
    cairo_fill_preserve(cr);
    Outline(cr, 0.10, 0.06, 0.03, 1.1);
  };
  // Far arm and leg in shadow.
  Smooth(cr, {{82, 40}, {90, 56}, {90, 84}, {94, 90}, {84, 90}, {82, 66}, {76, 48}});
  Rgb3(cr, 0.16, 0.11, 0.07);
  cairo_fill(cr);
  Smooth(cr, {{40, 54}, {34, 72}, {30, 88}, {38, 90}, {42, 74}, {50, 58}});
  Rgb3(cr, 0.16, 0.11, 0.07);
  cairo_fill(cr);
  // Torso: the back slopes down from high shoulders to the rump.
  Smooth(cr, {{30, 46}, {36, 34}, {50, 28}, {66, 24}, {84, 18}, {96, 21}, {104, 30}, {100, 44}, {92, 52},
              {76, 56}, {60, 56}, {46, 56}, {36, 54}});
  fur(18, 58);
  // Near leg, then the long near arm over the body.
  Smooth(cr, {{36, 44}, {52, 48}, {56, 66}, {52, 86}, {56, 92}, {42, 93}, {42, 78}, {34, 60}});
  fur(44, 94);
  Smooth(cr, {{84, 34}, {96, 32}, {101, 50}, {104, 70}, {106, 86}, {109, 92}, {96, 92}, {96, 76}, {90, 58}});
  fur(32, 94);
  // Head: skull, a bare muzzle, brow and ear.
  Smooth(cr, {{98, 26}, {106, 23}, {113, 27}, {116, 34}, {112, 44}, {104, 46}, {97, 40}, {95, 32}});
  fur(22, 46);
  Smooth(cr, {{106, 30}, {114, 31}, {120, 37}, {123, 43}, {116, 49}, {107, 47}, {104, 39}});
  Rgb3(cr, 0.74, 0.58, 0.46);
  cairo_fill_preserve(cr);
  Outline(cr, 0.30, 0.18, 0.12, 0.8);
  cairo_move_to(cr, 104, 29);
  cairo_curve_to(cr, 108, 27, 113, 28, 115, 31);
  Outline(cr, 0.14, 0.09, 0.05, 2.2);
  Eye(cr, 110, 33, 2.2, {0.36, 0.20, 0.08});
  cairo_move_to(cr, 115, 45);
  cairo_line_to(cr, 122, 43);
  Outline(cr, 0.30, 0.18, 0.12, 1.0);
  cairo_arc(cr, 100, 34, 3.0, 0, 2 * M_PI);
  Rgb3(cr, 0.62, 0.46, 0.36);
  cairo_fill(cr);
  // A few strokes of fur.
  for (int i = 0; i < 9; ++i) {
    const double x = 44 + 6 * i, y = 30 - 1.2 * i + (i % 2) * 2;
    cairo_move_to(cr, x, y + 6);
    cairo_line_to(cr, x + 3, y + 12);
    Outline(cr, 0.50, 0.36, 0.24, 0.8);
  }
}

void Human(cairo_t* cr) {
  // Striding to the right: far limbs in shade, then the body, then the near limbs.
  auto limb = [&](std::vector<Pt> p, double width, std::array<double, 3> c) {
    cairo_move_to(cr, p[0][0], p[0][1]);
    for (size_t i = 1; i + 1 < p.size(); i += 2) cairo_curve_to(cr, p[i][0], p[i][1], p[i][0], p[i][1], p[i + 1][0], p[i + 1][1]);
    Outline(cr, 0.30, 0.18, 0.10, width + 1.6);
    cairo_move_to(cr, p[0][0], p[0][1]);
    for (size_t i = 1; i + 1 < p.size(); i += 2) cairo_curve_to(cr, p[i][0], p[i][1], p[i][0], p[i][1], p[i + 1][0], p[i + 1][1]);
    Outline(cr, c[0], c[1], c[2], width);
  };
  const std::array<double, 3> shade = {0.58, 0.38, 0.26}, skin = {0.82, 0.60, 0.44};
  limb({{76, 35}, {72, 48}, {68, 62}}, 4.2, shade);                       // far arm, swung back
  limb({{75, 60}, {70, 76}, {63, 90}}, 6.0, shade);                       // far leg, behind
  Smooth(cr, {{60, 90}, {66, 89}, {68, 93}, {58, 93}});
  Rgb3(cr, 0.50, 0.32, 0.22);
  cairo_fill(cr);
  // Torso and neck.
  Smooth(cr, {{74, 26}, {81, 27}, {82, 31}, {86, 37}, {87, 45}, {84, 54}, {85, 61}, {72, 62}, {71, 52},
              {70, 40}, {72, 32}});
  // A horizontal gradient from shade at column 66 to skin at column 90 lights the body from the
  // front.
  Linear(cr, 66, 0, 90, 0, shade, skin);
  cairo_fill_preserve(cr);
  Outline(cr, 0.30, 0.18, 0.10, 1.0);
  limb({{81, 60}, {85, 76}, {88, 90}}, 6.2, skin);                        // near leg, forward
  Smooth(cr, {{86, 89}, {93, 90}, {95, 93}, {85, 93}});
  Rgb3(cr, 0.66, 0.44, 0.30);
  cairo_fill(cr);
  // A wrap round the hips.
  Smooth(cr, {{70, 55}, {86, 54}, {87, 62}, {82, 67}, {72, 66}});
  Linear(cr, 0, 54, 0, 67, {0.40, 0.52, 0.70}, {0.22, 0.30, 0.46});
  cairo_fill(cr);
  limb({{78, 35}, {82, 48}, {86, 62}}, 4.4, skin);                        // near arm, forward
  // Head: skull, brow, nose, chin; hair on top.
  Smooth(cr, {{80, 8}, {86, 10}, {88, 15}, {89, 20}, {87, 22}, {87, 25}, {83, 28}, {77, 27}, {73, 22}, {73, 13}});
  Linear(cr, 72, 0, 90, 0, shade, skin);
  cairo_fill_preserve(cr);
  Outline(cr, 0.30, 0.18, 0.10, 1.0);
  Smooth(cr, {{73, 12}, {78, 7}, {85, 8}, {88, 13}, {82, 12}, {78, 15}, {76, 20}, {73, 20}});
  Rgb3(cr, 0.16, 0.09, 0.05);
  cairo_fill(cr);
  Eye(cr, 84, 16, 1.4, {0.20, 0.14, 0.08});
  cairo_move_to(cr, 84, 24);
  cairo_line_to(cr, 86, 24);
  Outline(cr, 0.40, 0.20, 0.14, 0.8);
}

void Frame(cairo_t* cr) {
  // The title plate at the bottom, then the frame.
  Linear(cr, 0, 94, 0, 111, {0.10, 0.08, 0.06}, {0.22, 0.16, 0.10});
  cairo_rectangle(cr, 4, 95, kW - 8, 16);
  cairo_fill(cr);
  cairo_rectangle(cr, 4, 94, kW - 8, 1);
  Rgb3(cr, 0.70, 0.52, 0.24);
  cairo_fill(cr);
  // An even-odd fill of the outer and inner rectangles paints only the 4-wide border. The rule is
  // reset to winding so later fills on this context are unaffected.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, kW, kH);
  cairo_rectangle(cr, 4, 4, kW - 8, kH - 8);
  Linear(cr, 0, 0, kW, kH, {0.86, 0.66, 0.30}, {0.36, 0.22, 0.08});
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Half-pixel offsets centre each 1-wide line on a pixel, so it covers exactly the outermost ring
  // and the frame's innermost ring.
  cairo_rectangle(cr, 0.5, 0.5, kW - 1, kH - 1);
  Outline(cr, 0.16, 0.09, 0.03, 1.0);
  cairo_rectangle(cr, 3.5, 3.5, kW - 7, kH - 7);
  Outline(cr, 0.20, 0.12, 0.05, 1.0);
}

}  // namespace

// There is no bounds check, so i must be 0..5.
const Anchors& CardAnchors(int i) { return kCardAnchors[i]; }

Picture DrawCard(int i) {
  Canvas canvas(kW, kH);
  cairo_t* cr = canvas.cr();
  // Card numbers above 4 get the dawn background and the human.
  Background(cr, i);
  switch (i) {
    case 0: Cell(cr); break;
    case 1: Jellyfish(cr); break;
    case 2: Fish(cr); break;
    case 3: Frog(cr); break;
    case 4: Ape(cr); break;
    default: Human(cr); break;
  }
  Frame(cr);
  Picture p = canvas.ToPicture();
  // Alpha is forced to 255, so the whole card counts as opaque whatever the drawing left.
  std::fill(p.alpha.begin(), p.alpha.end(), uint8_t{255});
  return p;
}

// Returns the 12 fixed points and then each anchor of card a paired with the same anchor of card
// b. For CardFeatures(4, 5), anchor 1 moves the ape's eye at (110, 33) to the human's at (84, 16).
std::vector<MeshFeature> CardFeatures(int a, int b) {
  std::vector<MeshFeature> out;
  // The frame and the title plate stay put: points along the inside of the
  // frame and along the top of the plate, the same in both planes.
  // (Few enough that the mesh's lines stay within its 100 slots.)
  for (double x : {4.0, 37.0, 70.0, 103.0, 135.0}) {
    out.push_back({x, 4, x, 4});
    out.push_back({x, 94, x, 94});
  }
  // Points at mid-height on the inner left and right edges complete the 12 fixed points.
  out.push_back({4, 49, 4, 49});
  out.push_back({135, 49, 135, 49});
  const Anchors& p = kCardAnchors[a];
  const Anchors& q = kCardAnchors[b];
  for (int k = 0; k < kAnchors; ++k) {
    out.push_back({p[size_t(k)][0], p[size_t(k)][1], q[size_t(k)][0], q[size_t(k)][1]});
  }
  return out;
}

}  // namespace material::evolution
