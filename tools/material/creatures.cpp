// The creatures group: eight small bio-mechanical creatures of one family,
// seen from above, each a variation of its neighbours; entry 255 is the
// screen's background and every picture's own background.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common.h"
#include "creatures_art.h"
#include "mesh_builder.h"

namespace material {

namespace creatures {

namespace {

using Pt = std::array<double, 2>;

// Draws a closed smooth curve through every point of p. Segment b→c is a cubic with control points
// b + (c − a)/6 and c − (d − b)/6, so at each point the curve runs parallel to the chord between
// its neighbours. p must not be empty, since p[0] and i % n are used.
void Smooth(cairo_t* cr, const std::vector<Pt>& p) {
  const size_t n = p.size();
  auto at = [&](size_t i) -> const Pt& { return p[i % n]; };
  cairo_move_to(cr, p[0][0], p[0][1]);
  for (size_t i = 0; i < n; ++i) {
    // The previous point is taken at i + n − 1 because the index is unsigned: for i = 0 and n = 16
    // this gives 15, the last point.
    const Pt &a = at(i + n - 1), &b = at(i), &c = at(i + 1), &d = at(i + 2);
    cairo_curve_to(cr, b[0] + (c[0] - a[0]) / 6, b[1] + (c[1] - a[1]) / 6, c[0] - (d[0] - b[0]) / 6,
                   c[1] - (d[1] - b[1]) / 6, c[0], c[1]);
  }
  cairo_close_path(cr);
}

void Source(cairo_t* cr, const std::array<double, 3>& c, double a = 1) {
  cairo_set_source_rgba(cr, c[0], c[1], c[2], a);
}

std::array<double, 3> Lerp(const std::array<double, 3>& a, const std::array<double, 3>& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// cairo_stroke clears the current path, so a caller that strokes one outline twice must build it
// twice.
void Stroke(cairo_t* cr, const std::array<double, 3>& c, double width) {
  Source(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

}  // namespace

// The family goes round in a circle of seven: picture 7 is picture 0 again.
// A creature's picture jumps two steps when its type changes, and from type
// 6 to type 0 it jumps from picture 6 to picture 1, two steps round the
// circle like every other change.
double Phase(int k) { return 2 * M_PI * (k % 7) / 7; }

// Every parameter is a sinusoid of Phase(k), so k and k + 7 give identical shapes and neighbouring
// k differ only a little. Ranges follow from the amplitudes: tail 6..12, eye 3.5..5, spread
// 0.05..0.45, hue 0..1.
Shape ShapeOf(int k) {
  const double p = Phase(k);
  Shape s;
  s.body_w = 17.5 + 3 * std::sin(p) + 1.5 * std::cos(2 * p);
  s.body_h = 20 + 3 * std::sin(p + 1);
  s.cy = 54 + 2 * std::cos(p);
  s.head_r = 8.5 + 2 * std::cos(p + 2);
  s.leg = 20 + 4 * std::sin(p + 0.5);
  s.spread = 0.25 + 0.2 * std::sin(2 * p);
  s.antenna = 10 + 4 * std::cos(p + 3);
  s.tail = 6 + 6 * (0.5 + 0.5 * std::sin(p + 4));
  s.eye = 3.5 + 1.5 * (0.5 + 0.5 * std::sin(p + 1));
  s.hue = 0.5 - 0.5 * std::cos(p);
  // Four plates only where the sine exceeds 0.5: of k = 0..6 that is k = 1 (≈ 0.78) and k = 2 (≈
  // 0.97). k = 3 has ≈ 0.43 and keeps three.
  s.plates = std::sin(p) > 0.5 ? 4 : 3;
  return s;
}

// The push order is the same for every k and yields 23 points, so a mesh can pair feature i of one
// picture with feature i of the next. DrawCreature reads knees, feet, antenna tips, head and eye
// back by these indices.
Features FeaturesOf(int k) {
  const Shape s = ShapeOf(k);
  Features f;
  const double cx = 50;
  // For k = 0: body_h ≈ 22.5, cy = 56 and head_r ≈ 7.67, so the head centre is near row 28.9 and
  // overlaps the top of the body.
  const double hy = s.cy - s.body_h - s.head_r * 0.6;  // head centre
  f.push_back({cx, hy});                                 // head
  f.push_back({cx, hy - s.head_r * 0.2});                // eye
  for (int side : {-1, 1}) {
    const double lean = std::sin(0.5 + 0.1 * std::sin(Phase(k)));
    // This max, the min on the tail tip and the clamps on knees and feet keep those points within
    // 6..93 of the 100 × 100 picture.
    f.push_back({cx + side * (s.head_r * 0.5 + s.antenna * 0.3 * lean),
                 std::max(6.0, hy - s.head_r * 0.6 - s.antenna)});  // antenna tips
  }
  f.push_back({cx, std::min(93.0, s.cy + s.body_h + s.tail)});  // tail tip
  for (int side : {-1, 1}) {
    f.push_back({cx + side * s.body_w, s.cy});           // body sides
    f.push_back({cx + side * s.body_w * 0.7, s.cy - s.body_h * 0.7});
    f.push_back({cx + side * s.body_w * 0.7, s.cy + s.body_h * 0.7});
  }
  for (int side : {-1, 1}) {
    for (int i = 0; i < 3; ++i) {
      // Hips sit at cy − 0.55 body_h, cy and cy + 0.55 body_h. The angle (i − 1)(0.7 + spread)
      // tilts the front leg up, keeps the middle one level and tilts the rear one down.
      const double hipy = s.cy + (i - 1) * s.body_h * 0.55;
      const double ang = (i - 1) * (0.7 + s.spread);
      const double kx = cx + side * (s.body_w + s.leg * 0.55 * std::cos(ang));
      const double ky = hipy + s.leg * 0.55 * std::sin(ang) - 4;
      const double fx = kx + side * s.leg * 0.45 * std::cos(ang * 1.4);
      const double fy = ky + s.leg * 0.55 * std::sin(ang * 1.4) + 8;
      f.push_back({std::clamp(kx, 6.0, 93.0), std::clamp(ky, 6.0, 93.0)});  // knee
      f.push_back({std::clamp(fx, 6.0, 93.0), std::clamp(fy, 6.0, 93.0)});  // foot
    }
  }
  return f;
}

// Parts are painted back to front, so the body covers the leg roots and the head covers the
// antenna bases. Knees, feet, antenna tips, head row and eye come from FeaturesOf, so the picture
// matches the points its meshes move.
Picture DrawCreature(int k) {
  const Shape s = ShapeOf(k);
  const Features f = FeaturesOf(k);
  Canvas canvas(100, 100);
  cairo_t* cr = canvas.cr();
  const double cx = 50;
  // Each colour blends a copper end (hue 0) with a verdigris end (hue 1).
  const std::array<double, 3> metal_dark = Lerp({0.30, 0.16, 0.08}, {0.08, 0.22, 0.26}, s.hue);
  const std::array<double, 3> metal = Lerp({0.80, 0.48, 0.24}, {0.36, 0.70, 0.72}, s.hue);
  const std::array<double, 3> metal_hi = Lerp({1.00, 0.86, 0.60}, {0.80, 1.00, 0.96}, s.hue);
  const std::array<double, 3> flesh = Lerp({0.56, 0.80, 0.30}, {0.86, 0.36, 0.66}, s.hue);
  const std::array<double, 3> glow = Lerp({0.70, 1.00, 0.50}, {1.00, 0.70, 0.90}, s.hue);

  // Legs: rods with joints, a dark line under a bright one.
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 3; ++i) {
      const int sgn = side ? 1 : -1;
      // Knee and foot of leg i are at 11 + 6·side + 2i and the index after it. For the right rear
      // leg (side 1, i 2) these are 21 and 22, the last features.
      const Pt& knee = f[size_t(11 + 6 * side + 2 * i)];
      const Pt& foot = f[size_t(12 + 6 * side + 2 * i)];
      const double hipy = s.cy + (i - 1) * s.body_h * 0.55;
      const double hipx = cx + sgn * s.body_w * 0.8;
      cairo_move_to(cr, hipx, hipy);
      cairo_line_to(cr, knee[0], knee[1]);
      cairo_line_to(cr, foot[0], foot[1]);
      // The path is built twice because Stroke consumes it. The dark 5.0 line under the bright 2.6
      // one leaves a dark rim 1.2 wide on each side.
      Stroke(cr, metal_dark, 5.0);
      cairo_move_to(cr, hipx, hipy);
      cairo_line_to(cr, knee[0], knee[1]);
      cairo_line_to(cr, foot[0], foot[1]);
      Stroke(cr, metal, 2.6);
      cairo_arc(cr, knee[0], knee[1], 2.6, 0, 2 * M_PI);
      Source(cr, metal_hi);
      cairo_fill_preserve(cr);
      Stroke(cr, metal_dark, 1.0);
      cairo_arc(cr, foot[0], foot[1], 1.8, 0, 2 * M_PI);
      Source(cr, glow);
      cairo_fill(cr);
    }
  }
  // Tail: tapering segments.
  const double tail_top = s.cy + s.body_h * 0.8;
  const int segs = 4;
  // Painted from the farthest segment (i = 3) to the nearest, so each covers the one beyond it.
  // Radii shrink from 5.5 to about 2.53.
  for (int i = segs - 1; i >= 0; --i) {
    const double y = tail_top + (s.tail + s.body_h * 0.2) * (i + 0.5) / segs;
    const double r = 5.5 * (1 - 0.18 * i);
    cairo_save(cr);
    cairo_translate(cr, cx, y);
    cairo_scale(cr, r, r * 0.7);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Cairo keeps the path in device space, so restoring before filling keeps the ellipse and
    // leaves the 1.0 stroke width unscaled.
    cairo_restore(cr);
    Source(cr, i % 2 ? metal : metal_hi);
    cairo_fill_preserve(cr);
    Stroke(cr, metal_dark, 1.0);
  }
  // Antennae: cables with glowing tips.
  const double hy = f[0][1];
  for (int side = 0; side < 2; ++side) {
    const Pt& tip = f[size_t(2 + side)];
    const int sgn = side ? 1 : -1;
    cairo_move_to(cr, cx + sgn * s.head_r * 0.5, hy - s.head_r * 0.5);
    cairo_curve_to(cr, cx + sgn * s.head_r * 1.6, hy - s.head_r - 4, tip[0] - sgn * 6, tip[1] + 6, tip[0], tip[1]);
    Stroke(cr, metal_dark, 2.0);
    cairo_arc(cr, tip[0], tip[1], 2.8, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(tip[0] - 0.8, tip[1] - 0.8, 0, tip[0], tip[1], 3);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, glow[0], glow[1], glow[2]);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  // Body: fleshy core under a segmented shell.
  std::vector<Pt> outline;
  // Sixteen points on the body ellipse, each radius scaled by a three-lobed wobble of ±6 % whose
  // phase follows k.
  for (int i = 0; i < 16; ++i) {
    const double a = i * 2 * M_PI / 16;
    const double wob = 1 + 0.06 * std::sin(a * 3 + Phase(k));
    outline.push_back({cx + s.body_w * std::cos(a) * wob, s.cy + s.body_h * std::sin(a) * wob});
  }
  Smooth(cr, outline);
  cairo_pattern_t* body = cairo_pattern_create_radial(cx - 4, s.cy - 6, 2, cx, s.cy, s.body_h * 1.1);
  cairo_pattern_add_color_stop_rgb(body, 0, glow[0], glow[1], glow[2]);
  cairo_pattern_add_color_stop_rgb(body, 1, flesh[0] * 0.5, flesh[1] * 0.5, flesh[2] * 0.5);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  Stroke(cr, metal_dark, 1.6);
  // Shell plates with rivets.
  const int plates = s.plates;
  // Plates split cy − 0.85 body_h .. cy + 0.85 body_h into equal steps, with a gap of 2. For
  // body_h = 20 and 4 plates the tops are at cy − 17, −8.5, 0 and +8.5, each plate 6.5 tall.
  for (int p = 0; p < plates; ++p) {
    const double y0 = s.cy - s.body_h * 0.85 + p * (1.7 * s.body_h / plates);
    const double y1 = y0 + 1.7 * s.body_h / plates - 2;
    // This is 0.75 times the ellipse half-width at the plate's middle row. The floor of 0.1 keeps
    // the root positive. For plate 0 of 4 with body_h 20 the middle is 13.75 above cy, which gives
    // wm ≈ 0.55 body_w.
    const double wm = s.body_w * 0.75 * std::sqrt(std::max(0.1, 1 - std::pow((y0 + y1) / 2 - s.cy, 2) / (s.body_h * s.body_h)));
    cairo_move_to(cr, cx - wm, y0 + 2);
    cairo_curve_to(cr, cx - wm * 0.5, y0 - 2, cx + wm * 0.5, y0 - 2, cx + wm, y0 + 2);
    cairo_line_to(cr, cx + wm * 0.9, y1);
    cairo_curve_to(cr, cx + wm * 0.4, y1 - 3, cx - wm * 0.4, y1 - 3, cx - wm * 0.9, y1);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - wm, y0, cx + wm, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, metal_hi[0], metal_hi[1], metal_hi[2]);
    cairo_pattern_add_color_stop_rgb(g, 0.5, metal[0], metal[1], metal[2]);
    cairo_pattern_add_color_stop_rgb(g, 1, metal_dark[0], metal_dark[1], metal_dark[2]);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, metal_dark, 1.0);
    for (int side : {-1, 1}) {
      cairo_arc(cr, cx + side * wm * 0.7, (y0 + y1) / 2, 1.1, 0, 2 * M_PI);
      Source(cr, metal_dark);
      cairo_fill(cr);
    }
  }
  // Head with its lens.
  cairo_arc(cr, cx, hy, s.head_r, 0, 2 * M_PI);
  cairo_pattern_t* head = cairo_pattern_create_radial(cx - 3, hy - 3, 1, cx, hy, s.head_r);
  cairo_pattern_add_color_stop_rgb(head, 0, metal_hi[0], metal_hi[1], metal_hi[2]);
  cairo_pattern_add_color_stop_rgb(head, 1, metal_dark[0], metal_dark[1], metal_dark[2]);
  cairo_set_source(cr, head);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(head);
  Stroke(cr, metal_dark, 1.2);
  const Pt& eye = f[1];
  cairo_arc(cr, eye[0], eye[1], s.eye + 1.2, 0, 2 * M_PI);
  Source(cr, {0.04, 0.04, 0.06});
  cairo_fill(cr);
  cairo_arc(cr, eye[0], eye[1], s.eye, 0, 2 * M_PI);
  cairo_pattern_t* lens = cairo_pattern_create_radial(eye[0] - 1, eye[1] - 1, 0.3, eye[0], eye[1], s.eye);
  cairo_pattern_add_color_stop_rgb(lens, 0, 1, 1, 0.9);
  cairo_pattern_add_color_stop_rgb(lens, 0.4, 1.0, 0.5 + 0.3 * s.hue, 0.1);
  cairo_pattern_add_color_stop_rgb(lens, 1, 0.5, 0.06, 0.04);
  cairo_set_source(cr, lens);
  cairo_fill(cr);
  cairo_pattern_destroy(lens);
  return canvas.ToPicture();
}

}  // namespace creatures

// Pictures 0..7 are drawn. Picture 7 repeats picture 0, because Phase wraps at 7.
void MakeCreatures(const fs::path& dir) {
  const std::array<uint8_t, 3> background = {6, 8, 14};
  std::vector<Picture> layers;
  std::vector<Picture> composed;
  for (int k = 0; k < 8; ++k) {
    layers.push_back(creatures::DrawCreature(k));
    Picture over = layers.back();
    // Composite over the background colour so anti-aliased edges blend into it.
    const double br = Widen6(background[0]), bgc = Widen6(background[1]), bb = Widen6(background[2]);
    // Each colour is blended over the background by its alpha, and the alpha then becomes
    // all-or-nothing. Alpha 128 gives a half-and-half colour and becomes 255; alpha 8 or less
    // becomes 0.
    for (size_t i = 0; i < over.px.size(); ++i) {
      const double a = over.alpha[i] / 255.0;
      over.px[i] = {uint8_t(std::lround(over.px[i].r * a + br * (1 - a))),
                    uint8_t(std::lround(over.px[i].g * a + bgc * (1 - a))),
                    uint8_t(std::lround(over.px[i].b * a + bb * (1 - a)))};
      over.alpha[i] = over.alpha[i] > 8 ? 255 : 0;
    }
    composed.push_back(std::move(over));
  }
  QuantiseRequest request;
  // The request holds pointers into composed, which must not grow until Quantise returns.
  for (const Picture& p : composed) request.pictures.push_back(&p);
  // Entries 0 and 255 are fixed, 255 to the background, so only 1..254 are left to the quantiser.
  request.fixed.push_back({0, {0, 0, 0}});
  request.fixed.push_back({255, background});
  request.first = 1;
  request.last = 254;
  request.seed = 6;
  const Palette palette = Quantise(request);

  // The strip is prefilled with 255, the background entry. Pixel (x, y) of picture k lands in
  // column 100k + x of row y.
  std::vector<uint8_t> strip(size_t(800) * 100, 255);
  for (int k = 0; k < 8; ++k) {
    const std::vector<uint8_t> px = MapPicture(composed[size_t(k)], palette, 0, 255, true, 255);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) strip[size_t(y) * 800 + size_t(100 * k + x)] = px[size_t(y) * 100 + size_t(x)];
  }
  WritePzx(dir, "TECCNO.PZX", strip, 800, 100, palette);
  WriteBytes(dir, "TECCNO.dat", ColourTable(palette));

  // Seven meshes tie picture k to picture k + 1. For k = 6 the target, picture 7, has picture 0's
  // shape, which closes the circle. Files run from tecno1 to tecno7.
  for (int k = 0; k < 7; ++k) {
    MeshRequest mesh;
    mesh.maxx = 100;
    mesh.maxy = 100;
    const creatures::Features a = creatures::FeaturesOf(k), b = creatures::FeaturesOf(k + 1);
    for (size_t i = 0; i < a.size(); ++i) mesh.features.push_back({a[i][0], a[i][1], b[i][0], b[i][1]});
    const Mesh built = BuildMesh(mesh);
    WriteMesh(dir, "tecno" + std::to_string(k + 1) + ".DAT", built);
  }
}

}  // namespace material
