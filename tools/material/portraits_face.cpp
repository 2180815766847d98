// The painted face: drawn in head units (1 = half the width of the head)
// around the face centre, which lies between the eyes.
#include "portraits_face.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "portraits_paint.h"

namespace material {
namespace {

using namespace paint;

// Pure white, used for sclera tints, highlights, sheens and bead or earring glints.
const Rgb kWhite{255, 255, 255};

// Half-width of the hair silhouette in head units for each style, where the face edge sits at 1.0.
// Curly hair reaches furthest at 1.62, the radius of its back ellipse. The value after the switch
// covers a style outside the listed cases.
double HairSide(const FaceLook& f) {
  switch (f.hair_style) {
    case HairStyle::kShort: return 1.07;
    case HairStyle::kLong: return 1.27;
    case HairStyle::kBun: return 1.05;
    case HairStyle::kCurly: return 1.62;
    case HairStyle::kBob: return 1.24;
  }
  return 1.07;
}

// Y of the highest hair point (y grows downward, so the crown is negative). For a bun it is the
// bun ellipse centre (-hh - 0.08 - 0.36) minus its 0.36 vertical radius. Curly uses the back
// ellipse centre -0.42 minus 1.62. Other styles use the -hh - hair_volume crown that their paths
// start from.
double HairTop(const FaceLook& f) {
  switch (f.hair_style) {
    case HairStyle::kBun: return -f.head_h - 0.08 - 0.72;
    case HairStyle::kCurly: return -0.42 - 1.62;
    default: return -f.head_h - f.hair_volume;
  }
}

// Where the neck meets the clothes: 0.62 head units below the chin. The neck, clothes, long-hair
// length, necklace and landmarks are all measured from this.
double NeckBase(const FaceLook& f) { return f.chin_y + 0.62; }

// Builds the closed skin outline without filling it. It starts at the crown (0, -hh), runs down
// the right side to its widest point (1.0, -0.3), then to the jaw corner (jaw_w, mouth_y + 0.04),
// the chin point (0, chin_y), and back up the mirrored left side. The caller fills it and also
// clips to it.
void HeadPath(cairo_t* cr, const FaceLook& f) {
  const double hh = f.head_h, jw = f.jaw_w, ch = f.chin_y, jy = f.mouth_y + 0.04;
  cairo_move_to(cr, 0, -hh);
  cairo_curve_to(cr, 0.58, -hh, 1.0, -hh * 0.72, 1.0, -0.3);
  cairo_curve_to(cr, 1.0, 0.05, 0.99, 0.35, jw, jy);
  cairo_curve_to(cr, jw - 0.14, ch - 0.12, 0.34, ch, 0, ch);
  cairo_curve_to(cr, -0.34, ch, -(jw - 0.14), ch - 0.12, -jw, jy);
  cairo_curve_to(cr, -0.99, 0.35, -1.0, 0.05, -1.0, -0.3);
  cairo_curve_to(cr, -1.0, -hh * 0.72, -0.58, -hh, 0, -hh);
  cairo_close_path(cr);
}

// Fine strands over the current clip, flowing away from the parting.
void HairStrands(cairo_t* cr, const FaceLook& f, double x0, double y0, double x1, double y1, int count,
                 uint32_t seed) {
  // Each stroke starts at a random point in the box, curves outward and ends len lower. A start
  // left of x = 0 bends left, so strands fall away from a central parting. About 55% of strokes
  // use the light hair colour at alpha 0.22 and the rest a darkened hair colour at alpha 0.28.
  Rng rng(seed);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    const double x = rng.Range(x0, x1), y = rng.Range(y0, y1);
    const double dir = x < 0 ? -1 : 1;
    const double len = rng.Range(0.25, 0.6);
    const bool light = rng.Uniform() < 0.55;
    Set(cr, light ? f.hair_light : Darker(f.hair, 0.45), light ? 0.22 : 0.28);
    cairo_set_line_width(cr, rng.Range(0.012, 0.03));
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + dir * len * 0.3, y + len * 0.2, x + dir * len * 0.45, y + len * 0.6,
                   x + dir * len * 0.35, y + len);
    cairo_stroke(cr);
  }
}

// Scatters count small open arcs over a disc of radius r about (cx, cy). Taking d = r * sqrt(u)
// spreads them evenly by area rather than bunching them at the centre.
void Curls(cairo_t* cr, const FaceLook& f, double cx, double cy, double r, int count, uint32_t seed) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const double a = rng.Range(0, 2 * M_PI), d = r * std::sqrt(rng.Uniform());
    const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
    const double s = rng.Range(0.05, 0.1);
    // A fresh sub-path keeps cairo from joining each arc to the previous current point with a
    // straight line.
    cairo_new_sub_path(cr);
    // Start and end angles are drawn separately, and cairo adds 2π to an end below the start, so
    // each curl spans a different sweep.
    cairo_arc(cr, x, y, s, rng.Range(0, 6.28), rng.Range(0, 6.28) + 3.5);
    Set(cr, rng.Uniform() < 0.5 ? f.hair_light : Darker(f.hair, 0.5), 0.35);
    cairo_set_line_width(cr, 0.025);
    cairo_stroke(cr);
  }
}

// Paints the hair that lies behind the head and neck. It must run before the neck and head so they
// cover it. Short hair has no back part and returns before any save or clip.
void BackHair(cairo_t* cr, const FaceLook& f, double detail) {
  const double hh = f.head_h;
  cairo_new_path(cr);
  switch (f.hair_style) {
    case HairStyle::kShort:
      return;
    case HairStyle::kLong: {
      // Long hair drops 0.55 below the neck base, flaring slightly past HairSide toward the
      // bottom.
      const double s = HairSide(f), bottom = NeckBase(f) + 0.55;
      cairo_move_to(cr, 0, -hh - f.hair_volume);
      cairo_curve_to(cr, 0.8, -hh - f.hair_volume, s, -hh * 0.6, s, 0.0);
      cairo_curve_to(cr, s + 0.05, 0.8, s + 0.15, bottom - 0.4, s + 0.1, bottom);
      cairo_curve_to(cr, 0.6, bottom + 0.15, -0.6, bottom + 0.15, -s - 0.1, bottom);
      cairo_curve_to(cr, -s - 0.15, bottom - 0.4, -s - 0.05, 0.8, -s, 0.0);
      cairo_curve_to(cr, -s, -hh * 0.6, -0.8, -hh - f.hair_volume, 0, -hh - f.hair_volume);
      cairo_close_path(cr);
      break;
    }
    case HairStyle::kBun:
      // The bun is an ellipse sitting 0.08 above the crown, with radii 0.46 by 0.36.
      Ellipse(cr, 0, -hh - 0.08 - 0.36, 0.46, 0.36);
      break;
    case HairStyle::kCurly: {
      const double r = 1.62;
      Ellipse(cr, 0, -0.42, r, r * 0.98);
      break;
    }
    case HairStyle::kBob: {
      // The bob is cut straight across just below the mouth.
      const double s = HairSide(f), bottom = f.mouth_y + 0.2;
      cairo_move_to(cr, 0, -hh - f.hair_volume);
      cairo_curve_to(cr, 0.8, -hh - f.hair_volume, s, -hh * 0.6, s, 0.0);
      cairo_curve_to(cr, s, 0.4, s - 0.02, bottom - 0.1, s - 0.1, bottom);
      cairo_line_to(cr, -s + 0.1, bottom);
      cairo_curve_to(cr, -s + 0.02, bottom - 0.1, -s, 0.4, -s, 0.0);
      cairo_curve_to(cr, -s, -hh * 0.6, -0.8, -hh - f.hair_volume, 0, -hh - f.hair_volume);
      cairo_close_path(cr);
      break;
    }
  }
  // The clip keeps the gradient and strands inside the hair shape. The save and restore pair
  // confines that clip to this function.
  cairo_save(cr);
  cairo_clip_preserve(cr);
  FillRadial(cr, -0.4, -0.9, 2.6, {{0, f.hair_light}, {0.45, f.hair}, {1, Darker(f.hair, 0.55)}});
  // Texture count scales with detail, e.g. detail 2 gives 320 back strands. The +1 seed offset
  // keeps these strands apart from the front hair (+2) and the beard (+3).
  if (f.hair_style == HairStyle::kCurly)
    Curls(cr, f, 0, -0.42, 1.6, int(260 * detail), f.seed * 7 + 1);
  else
    HairStrands(cr, f, -1.6, -hh - 0.9, 1.6, 2.4, int(160 * detail), f.seed * 7 + 1);
  cairo_restore(cr);
}

// Builds, without filling, the hair that falls in front of the head. Each shape follows the outer
// edge over the crown, then the inner edge back along the hairline, leaving the face open. Short
// and bun share one shape; the bun's is slightly narrower at 1.03 against 1.06.
void FrontHairPath(cairo_t* cr, const FaceLook& f) {
  const double hh = f.head_h, v = f.hair_volume, hl = f.hairline;
  cairo_new_path(cr);
  switch (f.hair_style) {
    case HairStyle::kShort:
    case HairStyle::kBun: {
      const double s = f.hair_style == HairStyle::kBun ? 1.03 : 1.06;
      // The side locks end just above eye level.
      const double side_bottom = f.eye_y - 0.08;
      cairo_move_to(cr, -s + 0.06, side_bottom);
      cairo_curve_to(cr, -s - 0.04, -0.5, -s + 0.02, -hh - v * 0.8, 0, -hh - v);
      cairo_curve_to(cr, s - 0.02, -hh - v * 0.8, s + 0.04, -0.5, s - 0.06, side_bottom);
      cairo_curve_to(cr, 0.93, -0.25, 0.88, hl + 0.12, 0.6, hl + 0.04);
      cairo_curve_to(cr, 0.35, hl - 0.03, 0.15, hl + 0.04, 0, hl);
      cairo_curve_to(cr, -0.2, hl - 0.05, -0.5, hl + 0.02, -0.7, hl + 0.1);
      cairo_curve_to(cr, -0.9, hl + 0.2, -0.93, -0.25, -s + 0.06, side_bottom);
      cairo_close_path(cr);
      break;
    }
    case HairStyle::kLong: {
      const double s = HairSide(f);
      // Long hair frames the face down to y = 0.5, with an inner edge at ±0.93 that is narrower
      // than the outer edge.
      cairo_move_to(cr, -s, 0.5);
      cairo_curve_to(cr, -s - 0.05, -0.6, -0.8, -hh - v, 0.1, -hh - v);
      cairo_curve_to(cr, 0.9, -hh - v, s + 0.05, -0.6, s, 0.5);
      cairo_line_to(cr, 0.93, 0.45);
      cairo_curve_to(cr, 0.95, -0.1, 0.8, hl + 0.05, 0.15, hl);
      cairo_curve_to(cr, -0.3, hl + 0.15, -0.85, hl + 0.35, -0.93, 0.45);
      cairo_close_path(cr);
      break;
    }
    case HairStyle::kCurly: {
      cairo_move_to(cr, -1.05, 0.05);
      cairo_curve_to(cr, -1.1, -0.8, -0.7, -hh - v, 0, -hh - v);
      cairo_curve_to(cr, 0.7, -hh - v, 1.1, -0.8, 1.05, 0.05);
      // A scalloped hairline of small curls.
      const int n = 9;
      // Ten points run from x = 0.98 to -0.98, rising toward the temples on a 2.2 power curve and
      // alternating +0.05 and -0.02 to form scallops. For i = 0: x = 0.98, so y = hl + 0.66 - 0.02
      // - 0.02 = hl + 0.62. Near the middle the curve term is close to zero, so y stays near the
      // hairline.
      for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double x = 0.98 - 1.96 * t;
        const double y = hl + 0.55 * std::pow(std::abs(x) / 0.98, 2.2) * 1.2 - 0.02;
        cairo_line_to(cr, x, y + (i % 2 ? 0.05 : -0.02));
      }
      cairo_close_path(cr);
      break;
    }
    case HairStyle::kBob: {
      // The bob's fringe ends 0.28 below the hairline, lower than the other styles' inner edge.
      const double s = HairSide(f), fringe = hl + 0.28;
      cairo_move_to(cr, -s + 0.02, f.mouth_y + 0.2);
      cairo_curve_to(cr, -s - 0.04, -0.6, -0.8, -hh - v, 0, -hh - v);
      cairo_curve_to(cr, 0.8, -hh - v, s + 0.04, -0.6, s - 0.02, f.mouth_y + 0.2);
      cairo_line_to(cr, 0.9, f.mouth_y + 0.2);
      cairo_curve_to(cr, 0.93, 0.2, 0.95, fringe + 0.1, 0.85, fringe);
      cairo_curve_to(cr, 0.4, fringe + 0.04, -0.4, fringe + 0.04, -0.85, fringe);
      cairo_curve_to(cr, -0.95, fringe + 0.1, -0.93, 0.2, -0.9, f.mouth_y + 0.2);
      cairo_close_path(cr);
      break;
    }
  }
}

// Fills the front hair path inside its own clip, adds strands or curls and a crown sheen, then
// restores the clip. It runs after the eyes and brows so side locks and fringes can overlap them.
void FrontHair(cairo_t* cr, const FaceLook& f, double detail) {
  FrontHairPath(cr, f);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  FillRadial(cr, -0.35, -1.0, 2.2, {{0, Lighter(f.hair_light, 0.1)}, {0.5, f.hair}, {1, Darker(f.hair, 0.5)}});
  if (f.hair_style == HairStyle::kCurly)
    Curls(cr, f, 0, -0.9, 1.1, int(140 * detail), f.seed * 7 + 2);
  else
    HairStrands(cr, f, -1.3, -f.head_h - 0.3, 1.3, 0.6, int(140 * detail), f.seed * 7 + 2);
  // A sheen across the crown.
  Glow(cr, -0.25, -f.head_h + 0.25, 0.55, 0.16, kWhite, 0.18);
  cairo_restore(cr);
  // The swept lock is drawn after the restore, so it is not clipped to the front hair shape. It is
  // added only for short hair with at least 0.2 of volume.
  if (f.hair_style == HairStyle::kShort && f.hair_volume >= 0.2) {
    // A lock swept across the forehead from a parting on the left.
    const double hl = f.hairline, hh = f.head_h;
    cairo_new_path(cr);
    cairo_move_to(cr, -0.45, -hh - f.hair_volume * 0.6);
    cairo_curve_to(cr, 0.1, -hh - 0.05, 0.7, hl - 0.25, 0.9, hl + 0.22);
    cairo_curve_to(cr, 0.6, hl + 0.02, 0.1, hl - 0.05, -0.55, hl - 0.02);
    cairo_curve_to(cr, -0.6, hl - 0.3, -0.55, -hh + 0.1, -0.45, -hh - f.hair_volume * 0.6);
    cairo_close_path(cr);
    // A gradient from the light colour at the parting to a darker colour near the hairline. A
    // single lighter stroke then traces the lock's upper edge.
    FillLinear(cr, -0.5, -hh, 0.8, hl, {{0, f.hair_light}, {0.5, f.hair}, {1, Darker(f.hair, 0.35)}});
    cairo_move_to(cr, -0.3, -hh + 0.02);
    cairo_curve_to(cr, 0.15, -hh + 0.1, 0.55, hl - 0.15, 0.75, hl + 0.1);
    Set(cr, Lighter(f.hair_light, 0.2), 0.35);
    cairo_set_line_width(cr, 0.03);
    cairo_stroke(cr);
  }
}

// Paints the garment and its neckline below the neck base. It runs after the neck, so the garment
// overlaps the neck's lower end. The outline reaches down to y = 6 head units.
void Clothes(cairo_t* cr, const FaceLook& f) {
  const double nb = NeckBase(f), nw = f.neck_w, sw = f.shoulder_w;
  cairo_new_path(cr);
  cairo_move_to(cr, -nw * 1.15, nb - 0.05);
  cairo_curve_to(cr, -nw * 2.2, nb + 0.05, -sw * 0.7, nb + 0.2, -sw * 0.85, nb + 0.45);
  cairo_curve_to(cr, -sw * 1.0, nb + 0.7, -sw * 1.05, nb + 1.2, -sw * 1.1, 6);
  cairo_line_to(cr, sw * 1.1, 6);
  cairo_curve_to(cr, sw * 1.05, nb + 1.2, sw * 1.0, nb + 0.7, sw * 0.85, nb + 0.45);
  cairo_curve_to(cr, sw * 0.7, nb + 0.2, nw * 2.2, nb + 0.05, nw * 1.15, nb - 0.05);
  // The neckline closes the top of the outline. Round and collar dip in a curve to nb + 0.35. The
  // vee runs a line down to a point at nb + 0.85.
  switch (f.neckline) {
    case Neckline::kRound:
    case Neckline::kCollar:
      cairo_curve_to(cr, nw * 1.1, nb + 0.35, -nw * 1.1, nb + 0.35, -nw * 1.15, nb - 0.05);
      break;
    case Neckline::kVee:
      cairo_line_to(cr, 0, nb + 0.85);
      cairo_close_path(cr);
      break;
  }
  cairo_close_path(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  FillLinear(cr, -sw * 1.5, nb - 0.5, sw * 0.6, nb + 2.0, {{0, f.clothes_light}, {0.5, f.clothes}, {1, Darker(f.clothes, 0.5)}});
  // Folds and the shade of the far shoulder.
  Rng rng(f.seed * 13 + 5);
  for (int i = 0; i < 10; ++i) {
    const double x = rng.Range(-sw, sw);
    Set(cr, Darker(f.clothes, 0.5), 0.25);
    cairo_set_line_width(cr, rng.Range(0.03, 0.07));
    cairo_move_to(cr, x, nb + rng.Range(0.4, 0.9));
    cairo_curve_to(cr, x + 0.1, nb + 1.2, x - 0.05, nb + 1.6, x + rng.Range(-0.2, 0.2), nb + 2.6);
    cairo_stroke(cr);
  }
  // The first glow shades the right (far) shoulder. The second shades just below the neckline.
  Glow(cr, sw * 0.8, nb + 1.0, 0.9, 1.3, Darker(f.clothes, 0.7), 0.45);
  Glow(cr, 0, nb + 0.2, 1.0, 0.35, Darker(f.clothes, 0.6), 0.35);
  cairo_restore(cr);
  // The collar flaps are painted after the clip is restored, so they may extend past the garment
  // outline. The loop mirrors one four-point shape with s = -1 and s = 1.
  if (f.neckline == Neckline::kCollar) {
    const Rgb white{236, 232, 222};
    for (int s = -1; s <= 1; s += 2) {
      cairo_move_to(cr, s * nw * 1.2, nb - 0.1);
      cairo_line_to(cr, s * nw * 1.45, nb + 0.3);
      cairo_line_to(cr, s * 0.05, nb + 0.42);
      cairo_line_to(cr, s * 0.02, nb + 0.22);
      cairo_close_path(cr);
      FillLinear(cr, 0, nb - 0.1, 0, nb + 0.4, {{0, white}, {1, Darker(white, 0.25)}});
    }
  }
}

// Paints one eye, where side is -1 for the left and +1 for the right. ox, oy is the outer corner
// and ix, iy the inner one. The outer corner sits 0.01 higher, which gives the eye its upward
// tilt.
void Eye(cairo_t* cr, const FaceLook& f, int side) {
  const double ex = side * f.eye_gap, ey = f.eye_y, ew = f.eye_w, eo = f.eye_open;
  const double ox = ex + side * ew, oy = ey + 0.01, ix = ex - side * ew, iy = ey + 0.02;
  // Socket shade and the lid crease.
  Glow(cr, ex, ey - 0.04, ew * 1.6, eo * 3.2, f.skin_shadow, 0.35);
  cairo_new_path(cr);
  cairo_move_to(cr, ix, iy - 0.02);
  // The lid crease curve reaches up to about 2.9 times eye_open above the eye line.
  cairo_curve_to(cr, ix + side * ew * 0.5, ey - eo * 2.9, ox - side * ew * 0.4, ey - eo * 2.6, ox + side * 0.02,
                 oy - 0.01);
  Set(cr, Darker(f.skin_shadow, 0.2), 0.45);
  cairo_set_line_width(cr, 0.018);
  cairo_stroke(cr);

  // The almond outline is shared by the clip and, through the same control points, by the lid
  // strokes drawn later. A change here should be copied to both places.
  auto almond = [&]() {
    cairo_new_path(cr);
    cairo_move_to(cr, ix, iy);
    cairo_curve_to(cr, ix + side * ew * 0.45, ey - eo * 1.9, ox - side * ew * 0.55, ey - eo * 1.75, ox, oy);
    cairo_curve_to(cr, ox - side * ew * 0.4, ey + eo * 1.3, ix + side * ew * 0.45, ey + eo * 1.2, ix, iy);
    cairo_close_path(cr);
  };
  almond();
  cairo_save(cr);
  cairo_clip_preserve(cr);
  // The white of the eye is tinted toward the skin colour rather than left pure white.
  Set(cr, Mix(kWhite, f.skin, 0.18));
  cairo_fill(cr);
  // The iris radius is 1.35 times eye_open and is nudged 0.005 outward. The pupil's radius is 0.45
  // of the iris.
  const double r = eo * 1.35, irx = ex + side * 0.005, iry = ey + 0.005;
  cairo_arc(cr, irx, iry, r, 0, 2 * M_PI);
  FillRadial(cr, irx, iry, r, {{0, Lighter(f.iris, 0.35)}, {0.6, f.iris}, {1, Darker(f.iris, 0.6)}});
  cairo_arc(cr, irx, iry, r * 0.45, 0, 2 * M_PI);
  Set(cr, Rgb{12, 10, 10});
  cairo_fill(cr);
  // The catchlight sits up and to the left of the iris centre for both eyes, because its x offset
  // does not use side.
  cairo_arc(cr, irx - r * 0.32, iry - r * 0.35, r * 0.22, 0, 2 * M_PI);
  Set(cr, kWhite, 0.95);
  cairo_fill(cr);
  // The upper lid's shadow on the eyeball.
  cairo_rectangle(cr, ex - ew * 1.2, ey - eo * 2.2, ew * 2.4, eo * 4);
  FillLinear(cr, 0, ey - eo * 1.6, 0, ey + 0.02, {{0, Darker(f.skin_shadow, 0.3), 0.7}, {1, f.skin_shadow, 0}});
  // The restore lifts the almond clip so the lid lines can lie on its edge.
  cairo_restore(cr);
  // Lid lines and lashes.
  cairo_new_path(cr);
  cairo_move_to(cr, ix, iy);
  cairo_curve_to(cr, ix + side * ew * 0.45, ey - eo * 1.9, ox - side * ew * 0.55, ey - eo * 1.75, ox, oy);
  // The upper lid line ends with a short flick past the outer corner, 0.045 outward and 0.03 up.
  cairo_line_to(cr, ox + side * 0.045, oy - 0.03);
  Set(cr, Rgb{28, 20, 18}, 0.9);
  cairo_set_line_width(cr, 0.032);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_move_to(cr, ox, oy);
  cairo_curve_to(cr, ox - side * ew * 0.4, ey + eo * 1.3, ix + side * ew * 0.45, ey + eo * 1.2, ix, iy);
  // The lower lid is thinner and fainter than the upper one.
  Set(cr, Darker(f.skin_shadow, 0.3), 0.55);
  cairo_set_line_width(cr, 0.014);
  cairo_stroke(cr);
}

// The brow sits brow_lift above the eye line. The upper edge runs from just inside the inner eye
// corner to 0.12 past the outer corner. The lower edge returns offset by brow_w, scaled 0.8 and
// 1.1 at its two control points, so the shape thickens toward the inner end.
void Brow(cairo_t* cr, const FaceLook& f, int side) {
  const double ex = side * f.eye_gap, by = f.eye_y - f.brow_lift;
  // When wrinkles are on, the brow colour is mixed with a grey instead of being a darker hair
  // colour.
  const Rgb c = f.wrinkles ? Mix(f.hair, Rgb{120, 110, 100}, 0.3) : Darker(f.hair, 0.35);
  cairo_new_path(cr);
  cairo_move_to(cr, ex - side * (f.eye_w + 0.03), by + 0.05);
  cairo_curve_to(cr, ex - side * 0.08, by - 0.04, ex + side * 0.08, by - 0.06, ex + side * (f.eye_w + 0.12),
                 by + 0.04);
  cairo_curve_to(cr, ex + side * 0.08, by - 0.06 + f.brow_w * 0.8, ex - side * 0.08,
                 by - 0.04 + f.brow_w * 1.1, ex - side * (f.eye_w + 0.03), by + 0.05 + f.brow_w);
  cairo_close_path(cr);
  Set(cr, c, 0.85);
  cairo_fill(cr);
}

void Nose(cairo_t* cr, const FaceLook& f) {
  const double ny = f.nose_y, nw = f.nose_w;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Shade down the right of the bridge, light down the left.
  cairo_new_path(cr);
  cairo_move_to(cr, 0.1, f.eye_y + 0.06);
  cairo_curve_to(cr, 0.1, ny - 0.25, 0.13, ny - 0.12, 0.12, ny - 0.04);
  Set(cr, f.skin_shadow, 0.45);
  cairo_set_line_width(cr, 0.07);
  cairo_stroke(cr);
  Glow(cr, -0.03, ny - 0.18, 0.05, 0.2, Lighter(f.skin, 0.35), 0.45);
  Glow(cr, 0.07, ny - 0.01, 0.09, 0.08, f.skin_shadow, 0.45);
  Glow(cr, -0.01, ny - 0.03, 0.08, 0.06, Lighter(f.skin, 0.45), 0.6);
  Glow(cr, 0.0, ny + 0.07, 0.18, 0.045, Darker(f.skin_shadow, 0.15), 0.55);
  Glow(cr, 0.0, ny + 0.1, 0.22, 0.05, f.skin_shadow, 0.5);
  for (int s = -1; s <= 1; s += 2) {
    // A small nostril ellipse on each side at ±0.55 of nose_w, with its last argument sign-flipped
    // per side.
    Ellipse(cr, s * nw * 0.55, ny + 0.035, 0.048, 0.024, s * 0.3);
    Set(cr, Darker(f.skin_shadow, 0.55), 0.75);
    cairo_fill(cr);
    cairo_new_path(cr);
    // The wing arcs sit at ±0.8 of nose_w. The right one sweeps from -1.4 to 1.2 rad and the left
    // from 1.4 to 4.5 rad, so each opens toward the nose centre.
    cairo_arc(cr, s * nw * 0.8, ny - 0.005, 0.06, s > 0 ? -1.4 : 1.4 + M_PI * 0.0, s > 0 ? 1.2 : 4.5);
    Set(cr, Darker(f.skin_shadow, 0.25), 0.4);
    cairo_set_line_width(cr, 0.02);
    cairo_stroke(cr);
  }
}

// cy is the height of the mouth corners. Because y grows downward, a positive smile lifts them.
// lip_full scales every vertical lip extent around mouth_y.
void Mouth(cairo_t* cr, const FaceLook& f) {
  const double my = f.mouth_y, mw = f.mouth_w, lf = f.lip_full, cy = my - f.smile;
  const Rgb dark = Darker(f.lips, 0.25);
  // Upper lip.
  cairo_new_path(cr);
  cairo_move_to(cr, -mw, cy);
  // The upper lip rises to peaks at x = ±0.07 (0.075 * lf above mouth_y) with a shallow dip at the
  // centre (0.058 * lf), forming the bow.
  cairo_curve_to(cr, -mw * 0.6, my - 0.03 * lf, -0.16, my - 0.085 * lf, -0.07, my - 0.075 * lf);
  cairo_curve_to(cr, -0.03, my - 0.07 * lf, -0.01, my - 0.06 * lf, 0, my - 0.058 * lf);
  cairo_curve_to(cr, 0.01, my - 0.06 * lf, 0.03, my - 0.07 * lf, 0.07, my - 0.075 * lf);
  cairo_curve_to(cr, 0.16, my - 0.085 * lf, mw * 0.6, my - 0.03 * lf, mw, cy);
  // The seam between the lips bulges 0.012 below mouth_y. The lower lip reuses the same curve so
  // the two fills meet without a gap.
  cairo_curve_to(cr, mw * 0.5, my + 0.012, -mw * 0.5, my + 0.012, -mw, cy);
  cairo_close_path(cr);
  FillLinear(cr, 0, my - 0.08, 0, my, {{0, f.lips}, {1, dark}});
  // Lower lip.
  cairo_new_path(cr);
  cairo_move_to(cr, -mw, cy);
  cairo_curve_to(cr, -mw * 0.5, my + 0.012, mw * 0.5, my + 0.012, mw, cy);
  cairo_curve_to(cr, mw * 0.7, my + 0.09 * lf, 0.12, my + 0.115 * lf, 0, my + 0.115 * lf);
  cairo_curve_to(cr, -0.12, my + 0.115 * lf, -mw * 0.7, my + 0.09 * lf, -mw, cy);
  cairo_close_path(cr);
  FillLinear(cr, 0, my, 0, my + 0.12 * lf, {{0, dark}, {0.4, f.lips}, {1, Darker(f.lips, 0.1)}});
  Glow(cr, -0.04, my + 0.05 * lf, 0.1, 0.025, kWhite, 0.35);
  // The line between the lips and the shade under the lower lip.
  cairo_new_path(cr);
  // The dark parting line runs 0.01 past each corner, so the corners read as closed.
  cairo_move_to(cr, -mw - 0.01, cy - 0.005);
  cairo_curve_to(cr, -mw * 0.5, my + 0.015, mw * 0.5, my + 0.015, mw + 0.01, cy - 0.005);
  Set(cr, Darker(f.lips, 0.65), 0.85);
  cairo_set_line_width(cr, 0.018);
  cairo_stroke(cr);
  Glow(cr, 0, my + 0.17 * lf, 0.16, 0.04, f.skin_shadow, 0.45);
}

// Builds one closed shape. Its outer edge runs from the left sideburn at (-0.98, 0.1) round the
// chin and up the right side. Its inner edge comes back under the nose at nose_y + 0.05 to 0.1.
// The mouth lies inside the shape and is painted over it afterwards.
void Beard(cairo_t* cr, const FaceLook& f, double detail) {
  const double jw = f.jaw_w, ch = f.chin_y, my = f.mouth_y, ny = f.nose_y;
  cairo_new_path(cr);
  cairo_move_to(cr, -0.98, 0.1);
  cairo_curve_to(cr, -0.98, 0.45, -jw - 0.05, 0.9, -0.45, ch + 0.05);
  cairo_curve_to(cr, -0.2, ch + 0.2, 0.2, ch + 0.2, 0.45, ch + 0.05);
  cairo_curve_to(cr, jw + 0.05, 0.9, 0.98, 0.45, 0.98, 0.1);
  cairo_curve_to(cr, 0.9, 0.35, 0.7, 0.45, f.mouth_w + 0.08, ny + 0.1);
  cairo_curve_to(cr, 0.2, ny + 0.05, -0.2, ny + 0.05, -f.mouth_w - 0.08, ny + 0.1);
  cairo_curve_to(cr, -0.7, 0.45, -0.9, 0.35, -0.98, 0.1);
  cairo_close_path(cr);
  // Painted as a group and faded in from the cheeks down, so the beard
  // grows out of the skin instead of sitting on it.
  cairo_push_group(cr);
  // The save and restore inside the group confine the clip to the group's own drawing.
  cairo_save(cr);
  cairo_clip_preserve(cr);
  FillRadial(cr, -0.2, my, 1.3, {{0, f.hair_light}, {0.6, f.hair}, {1, Darker(f.hair, 0.4)}});
  HairStrands(cr, f, -1.0, 0.0, 1.0, ch + 0.2, int(220 * detail), f.seed * 7 + 3);
  cairo_restore(cr);
  // The group becomes the source, and the mask applies it through a vertical alpha ramp. The ramp
  // is transparent at y = 0.1 and opaque from nose_y + 0.25 down. A cairo linear gradient pads by
  // default, so everything below that is fully opaque.
  cairo_pop_group_to_source(cr);
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0.1, 0, f.nose_y + 0.25);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 1);
  cairo_mask(cr, fade);
  cairo_pattern_destroy(fade);
}

// Paints age lines. It is called inside the head clip, so strokes cannot leave the skin. Three
// forehead lines start 0.18 below the hairline, each one 0.11 lower and 0.05 shorter at each end:
// the first spans x = ±0.45 and the third ±0.35, 0.40 below the hairline.
void Wrinkles(cairo_t* cr, const FaceLook& f) {
  Set(cr, Darker(f.skin_shadow, 0.3), 0.35);
  cairo_set_line_width(cr, 0.016);
  for (int i = 0; i < 3; ++i) {
    const double y = f.hairline + 0.18 + 0.11 * i;
    cairo_move_to(cr, -0.45 + 0.05 * i, y);
    cairo_curve_to(cr, -0.15, y - 0.04, 0.15, y - 0.04, 0.45 - 0.05 * i, y);
    cairo_stroke(cr);
  }
  for (int s = -1; s <= 1; s += 2) {
    // Folds run from beside each nose wing down to just past each mouth corner, ending 0.06 below
    // mouth_y.
    cairo_move_to(cr, s * (f.nose_w + 0.06), f.nose_y - 0.02);
    cairo_curve_to(cr, s * (f.nose_w + 0.16), f.nose_y + 0.1, s * (f.mouth_w + 0.08), f.mouth_y - 0.1,
                   s * (f.mouth_w + 0.06), f.mouth_y + 0.06);
    cairo_stroke(cr);
    // Three short strokes fan out from 0.05 beyond each outer eye corner; k = -1, 0, 1 spreads
    // them by 0.035 in slope.
    for (int k = -1; k <= 1; ++k) {
      const double x = s * (f.eye_gap + f.eye_w + 0.05), y = f.eye_y + 0.04 * k;
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + s * 0.09, y + 0.035 * k - 0.01);
      cairo_stroke(cr);
    }
  }
}

}  // namespace

// Paints a whole portrait onto a width-by-height surface. The outer save and restore keep the face
// transform and colours from leaking to the caller. The background is drawn in pixels; everything
// after the translate and scale is in head units centred on fr.cx, fr.cy. Layers run from back to
// front, so reordering these calls changes what covers what.
void PaintFace(cairo_t* cr, int width, int height, const FaceLook& f, const FaceFrame& fr) {
  cairo_save(cr);
  // Background: a dark painted field lit from the upper left.
  cairo_rectangle(cr, 0, 0, width, height);
  // The gradient is centred at 30% across and 25% down, with a radius of 0.85 times the surface
  // diagonal, so it always spans the whole frame.
  FillRadial(cr, width * 0.3, height * 0.25, std::hypot(width, height) * 0.85,
             {{0, f.background_light}, {0.55, f.background}, {1, Darker(f.background, 0.55)}});
  {
    // Soft blotches of paint, like light through leaves far behind.
    Rng rng(f.seed * 31 + 9);
    // 70 blotches, each with a radius of 4–16% of the shorter side, so the pattern scales with the
    // image.
    const double size = std::min(width, height);
    for (int i = 0; i < 70; ++i) {
      const double x = rng.Range(0, width), y = rng.Range(0, height), r = rng.Range(0.04, 0.16) * size;
      const bool light = rng.Uniform() < 0.55;
      Glow(cr, x, y, r, r * rng.Range(0.8, 1.2), light ? Lighter(f.background_light, 0.2) : Darker(f.background, 0.4),
           light ? 0.18 : 0.22);
    }
  }

  // From here on, one head unit equals fr.unit pixels, e.g. unit 40 maps x = -0.5 to fr.cx - 20.
  cairo_translate(cr, fr.cx, fr.cy);
  cairo_scale(cr, fr.unit, fr.unit);

  // Finer strands where the face is drawn larger.
  const double detail = std::max(1.0, fr.unit / 31.0);
  BackHair(cr, f, detail);

  // Neck.
  const double nb = NeckBase(f), nw = f.neck_w;
  cairo_new_path(cr);
  // The neck starts at y = 0.5, hidden under the head, and flares out to 1.3 times neck_w below
  // the neck base, where the clothes cover it.
  cairo_move_to(cr, -nw, 0.5);
  cairo_curve_to(cr, -nw, nb - 0.3, -nw * 1.05, nb, -nw * 1.3, nb + 0.6);
  cairo_line_to(cr, nw * 1.3, nb + 0.6);
  cairo_curve_to(cr, nw * 1.05, nb, nw, nb - 0.3, nw, 0.5);
  cairo_close_path(cr);
  // Horizontal shading from the lit left edge to skin_shadow on the right. The glow below it
  // darkens the throat under the chin.
  FillLinear(cr, -nw, 0, nw, 0, {{0, f.skin}, {0.6, Mix(f.skin, f.skin_shadow, 0.5)}, {1, f.skin_shadow}});
  Glow(cr, 0, f.chin_y + 0.1, 0.55, 0.28, Darker(f.skin_shadow, 0.3), 0.6);

  Clothes(cr, f);
  if (f.necklace) {
    // Seventeen beads at t = -1 to 1 in steps of 1/8 hang on a parabola. The middle bead sits at
    // nb + 0.33 and the two end beads at nb + 0.05.
    Rng rng(f.seed);
    for (int i = 0; i < 17; ++i) {
      const double t = (i - 8) / 8.0;
      const double x = t * nw * 1.25, y = nb + 0.05 + 0.28 * (1 - t * t);
      cairo_arc(cr, x, y, 0.045, 0, 2 * M_PI);
      FillRadial(cr, x - 0.015, y - 0.015, 0.05, {{0, kWhite}, {0.6, f.jewel}, {1, Darker(f.jewel, 0.5)}});
    }
  }

  // Ears.
  for (int s = -1; s <= 1; s += 2) {
    // The ears are drawn before the head at x = ±0.99, so the head outline hides their inner part.
    // The smaller ellipse is the shadowed inner ear.
    Ellipse(cr, s * 0.99, f.eye_y + 0.2, 0.13, 0.25, s * 0.15);
    FillRadial(cr, s * 0.97, f.eye_y + 0.16, 0.3, {{0, f.skin}, {1, f.skin_shadow}});
    Ellipse(cr, s * 1.01, f.eye_y + 0.2, 0.06, 0.15, s * 0.15);
    Set(cr, Darker(f.skin_shadow, 0.2), 0.5);
    cairo_fill(cr);
  }

  // Head.
  HeadPath(cr, f);
  // The skin shading, cheek blush, right-side shadow, forehead light and wrinkles are all clipped
  // to the head outline.
  cairo_save(cr);
  cairo_clip_preserve(cr);
  FillRadial(cr, -0.32, -0.35, 2.0,
             {{0, Lighter(f.skin, 0.22)}, {0.45, f.skin}, {0.8, Mix(f.skin, f.skin_shadow, 0.6)}, {1, f.skin_shadow}});
  for (int s = -1; s <= 1; s += 2)
    Glow(cr, s * 0.55, f.nose_y + 0.02, 0.3, 0.2, Mix(f.skin, Rgb{220, 90, 90}, 0.5), 0.28);
  Glow(cr, 0.85, 0.2, 0.35, 0.9, f.skin_shadow, 0.35);
  Glow(cr, -0.2, f.hairline + 0.3, 0.45, 0.2, Lighter(f.skin, 0.4), 0.35);
  if (f.wrinkles) Wrinkles(cr, f);
  cairo_restore(cr);

  // The beard goes over the skin but under the nose and mouth. The moustache is painted after the
  // mouth so it can cover the top of the upper lip.
  if (f.beard) Beard(cr, f, detail);
  Nose(cr, f);
  Mouth(cr, f);
  if (f.beard) {
    // Moustache over the upper lip.
    cairo_new_path(cr);
    cairo_move_to(cr, -f.mouth_w - 0.06, f.mouth_y + 0.03);
    cairo_curve_to(cr, -f.mouth_w, f.nose_y + 0.12, -0.15, f.nose_y + 0.06, 0, f.nose_y + 0.1);
    cairo_curve_to(cr, 0.15, f.nose_y + 0.06, f.mouth_w, f.nose_y + 0.12, f.mouth_w + 0.06, f.mouth_y + 0.03);
    cairo_curve_to(cr, f.mouth_w * 0.6, f.mouth_y - 0.06, -f.mouth_w * 0.6, f.mouth_y - 0.06, -f.mouth_w - 0.06,
                   f.mouth_y + 0.03);
    cairo_close_path(cr);
    FillLinear(cr, 0, f.nose_y, 0, f.mouth_y, {{0, f.hair}, {1, f.hair_light}});
  }
  // Each eye is painted before its brow, and both before the front hair, which may overlap them.
  for (int s = -1; s <= 1; s += 2) {
    Eye(cr, f, s);
    Brow(cr, f, s);
  }
  FrontHair(cr, f, detail);
  // Earrings are painted last, at x = ±1 and 0.5 below the eye line, so no hair covers them.
  if (f.earrings) {
    for (int s = -1; s <= 1; s += 2) {
      const double x = s * 1.0, y = f.eye_y + 0.5;
      cairo_arc(cr, x, y, 0.08, 0, 2 * M_PI);
      FillRadial(cr, x - 0.03, y - 0.03, 0.1, {{0, kWhite}, {0.5, f.jewel}, {1, Darker(f.jewel, 0.5)}});
    }
  }
  cairo_restore(cr);
}

// Returns the face's landmark points in pixels. Every FaceLook yields the same 30 points in the
// same order, so points from two faces can be matched by index. Each point is listed in head units
// and converted at the end.
std::vector<FacePoint> FaceFeatures(const FaceLook& f, const FaceFrame& fr) {
  std::vector<FacePoint> u;
  const double ey = f.eye_y, eg = f.eye_gap, ew = f.eye_w;
  // The four eye corners, left outer to right outer, use the same y offsets as the corners in Eye.
  u.push_back({-(eg + ew), ey + 0.01});
  u.push_back({-(eg - ew), ey + 0.02});
  u.push_back({eg - ew, ey + 0.02});
  u.push_back({eg + ew, ey + 0.01});
  u.push_back({-f.mouth_w, f.mouth_y - f.smile});
  u.push_back({f.mouth_w, f.mouth_y - f.smile});
  u.push_back({0, f.nose_y});
  u.push_back({0, f.chin_y});
  u.push_back({-eg, ey - f.brow_lift - 0.03});
  u.push_back({eg, ey - f.brow_lift - 0.03});
  // The hair landmarks come from the same HairTop and HairSide helpers that the drawing uses.
  u.push_back({0, HairTop(f)});
  u.push_back({-f.jaw_w, f.mouth_y + 0.04});
  u.push_back({f.jaw_w, f.mouth_y + 0.04});
  u.push_back({-HairSide(f), ey});
  u.push_back({HairSide(f), ey});
  u.push_back({-1.1, ey + 0.2});
  u.push_back({1.1, ey + 0.2});
  u.push_back({0, f.mouth_y - 0.06 * f.lip_full});
  u.push_back({0, f.mouth_y + 0.115 * f.lip_full});
  u.push_back({-f.neck_w, NeckBase(f) - 0.25});
  u.push_back({f.neck_w, NeckBase(f) - 0.25});
  u.push_back({-f.shoulder_w * 0.85, NeckBase(f) + 0.45});
  u.push_back({f.shoulder_w * 0.85, NeckBase(f) + 0.45});
  {
    // The lowest point of the hair at each side.
    double hx = 1.0, hy = f.eye_y - 0.08;
    switch (f.hair_style) {
      case HairStyle::kLong: hx = HairSide(f) + 0.1, hy = NeckBase(f) + 0.55; break;
      case HairStyle::kBob: hx = HairSide(f) - 0.1, hy = f.mouth_y + 0.2; break;
      case HairStyle::kCurly: hx = 1.3, hy = 0.45; break;
      default: break;
    }
    u.push_back({-hx, hy});
    u.push_back({hx, hy});
  }
  u.push_back({0, f.hairline});
  u.push_back({-f.nose_w * 0.8, f.nose_y});
  u.push_back({f.nose_w * 0.8, f.nose_y});
  u.push_back({-0.99, 0.3});
  u.push_back({0.99, 0.3});
  // Pixel position = frame centre + head units × fr.unit. For example, with cx 200 and unit 40, a
  // corner at -0.5 maps to x 180.
  for (auto& p : u) p = {fr.cx + p.x * fr.unit, fr.cy + p.y * fr.unit};
  return u;
}

std::vector<MeshFeature> FaceMeshFeatures(const FaceLook& a, const FaceFrame& fa, const FaceLook& b,
                                          const FaceFrame& fb, int width, int height) {
  // Both lists come from FaceFeatures, so they have the same length and entry i means the same
  // landmark in both faces.
  const auto pa = FaceFeatures(a, fa), pb = FaceFeatures(b, fb);
  // A point counts as inside only when it lies at least 2 pixels from the left and top edges and 3
  // from the right and bottom. For a width of 256 that means x from 2 to 253.
  auto inside = [&](FacePoint p) { return p.x >= 2 && p.y >= 2 && p.x <= width - 3 && p.y <= height - 3; };
  std::vector<MeshFeature> out;
  // A pair is kept only if both points are inside, so dropping one face's off-frame landmark also
  // drops its partner. Each entry holds the position in face a followed by the position in face b.
  for (size_t i = 0; i < pa.size(); ++i)
    if (inside(pa[i]) && inside(pb[i])) out.push_back({pa[i].x, pa[i].y, pb[i].x, pb[i].y});
  return out;
}

}  // namespace material
