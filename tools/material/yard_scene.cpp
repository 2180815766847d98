// The yard scene. Still parts (sky, hills, the red cottage, the lawn) are
// painted once; the moving parts are painted per frame from the time t.
#include "yard_scene.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "portraits_paint.h"

namespace material {
namespace {

using namespace paint;

constexpr double kTwoPi = 2 * M_PI;

// ---- Motion ------------------------------------------------------------------

double Sway(double t) { return 0.8 * std::sin(kTwoPi * t / 10 + 1.2) + 0.25 * std::sin(kTwoPi * t / 5 + 0.4); }

struct Pt {
  double x, y;
};

// The point at height s on the trunk, from 0 at the foot to 1 at the top. The foot is at (58, 160)
// and the top at y = −20, above the canvas. The sway term grows with s², so the foot stays put
// while the top moves up to 30·|Sway|. Sway never exceeds 1.05 in size, so that is at most about
// 31 px.
Pt Trunk(double s, double t) { return {58 + 10 * s + Sway(t) * 30 * s * s, 160 - 180 * s}; }

// s is where the branch leaves the trunk (0..1), side is +1 for right and −1 for left, len is its
// reach in pixels, and lift is its angle above the horizontal in radians.
struct Branch {
  double s, side, len, lift;
};
// Seven branches alternate sides, from s = 0.40 up to 0.88, with lift falling below zero towards
// the top.
const Branch kBranches[] = {{0.40, 1, 52, 0.30},  {0.48, -1, 40, 0.45}, {0.56, 1, 62, 0.10}, {0.64, -1, 44, 0.25},
                            {0.72, 1, 56, -0.05}, {0.80, -1, 38, 0.15}, {0.88, 1, 44, -0.25}};

// The branch's start, bend and end at time t.
void BranchCurve(const Branch& b, double t, Pt& p0, Pt& p1, Pt& p2) {
  // p0 starts on the trunk and so follows the trunk's sway. Example: for the first branch at Sway
  // 0, a = 0.30, so p2 is 52·cos 0.30 ≈ 49.7 px to the right and 52·sin 0.30 − 13 ≈ 2.4 px higher.
  // The len·0.25 term makes the tip droop back to almost level.
  p0 = Trunk(b.s, t);
  const double sway = Sway(t);
  const double a = b.lift - sway * 0.08 * b.side;
  p2 = {p0.x + b.side * b.len * std::cos(a) + sway * 14 * b.s, p0.y - b.len * std::sin(a) + b.len * 0.25};
  // The bend point lies halfway out and 0.35·len up, so the branch arches above the line from its
  // start to its tip.
  p1 = {p0.x + b.side * b.len * 0.5 + sway * 5 * b.s, p0.y - b.len * 0.35};
}
// Evaluates the quadratic Bézier through the three points: u = 0 gives p0 and u = 1 gives p2.
Pt OnCurve(Pt p0, Pt p1, Pt p2, double u) {
  const double v = 1 - u;
  return {v * v * p0.x + 2 * u * v * p1.x + u * u * p2.x, v * v * p0.y + 2 * u * v * p1.y + u * u * p2.y};
}

const Pt kPivot{168, 68};
constexpr double kRope = 62;
// The swing reaches at most 0.25 rad on each side and repeats every 10 time units.
double SwingAngle(double t) { return 0.25 * std::sin(kTwoPi * t / 10 + 0.3); }
Pt Seat(double t) {
  const double a = SwingAngle(t);
  // At angle 0 the seat hangs straight below the pivot, at (168, 130).
  return {kPivot.x + kRope * std::sin(a), kPivot.y + kRope * std::cos(a)};
}

// The cat walks left 11 px per time unit, from x = 292 at t = 0 to 83 at t = 19. yard.cpp paints
// frames t = 0..19.
double CatX(double t) { return 292 - 11 * t; }
constexpr double kCatBase = 157;

// Leaf k starts at x = 24 + 72k. It drifts 13 px right and 2.2 px down per time unit, with a 7-px
// sine wobble whose phase differs per leaf.
Pt BlowingLeaf(int k, double t) {
  return {24 + 13 * t + 72 * k, 62 + 22 * k + 7 * std::sin(t * 0.9 + k * 2.0) + 2.2 * t};
}

// ---- Still parts ------------------------------------------------------------------

Picture Sky() {
  // The gradient covers rows 0..104 of a full-canvas rectangle; Land paints over everything below
  // the hills.
  Canvas c(320, 200);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 320, 200);
  FillLinear(cr, 0, 0, 0, 104, {{0, Rgb{52, 108, 196}}, {0.6, Rgb{120, 172, 226}}, {1, Rgb{206, 226, 236}}});
  return c.ToPicture();
}

Picture Land() {
  Canvas c(320, 200);
  cairo_t* cr = c.cr();
  // The fixed seed makes Land the same on every run. Its draws are used first by the forest edge
  // and then by the flowers, so drawing more teeth moves every flower.
  Rng rng(21);
  // Far hills, then the forest edge.
  cairo_move_to(cr, 0, 104);
  // The far hills' ridge stays within rows 86..98, and the shape is closed down to row 104.
  for (int x = 0; x <= 320; x += 8) cairo_line_to(cr, x, 92 + 4 * std::sin(x * 0.021) + 2 * std::sin(x * 0.07));
  cairo_line_to(cr, 320, 104);
  cairo_close_path(cr);
  Set(cr, Rgb{108, 140, 150});
  cairo_fill(cr);
  cairo_move_to(cr, 0, 106);
  // A sawtooth of teeth 6 px apart with random heights. Starting at −4 and ending at 324 lets the
  // teeth overhang both edges.
  for (int x = -4; x <= 324; x += 6) {
    const double h = rng.Range(6, 16);
    cairo_line_to(cr, x, 103 - h * 0.3);
    cairo_line_to(cr, x + 3, 103 - h);
  }
  cairo_line_to(cr, 320, 106);
  cairo_close_path(cr);
  FillLinear(cr, 0, 86, 0, 106, {{0, Rgb{44, 78, 62}}, {1, Rgb{26, 52, 38}}});
  // Lawn.
  cairo_rectangle(cr, 0, 103, 320, 97);
  // The lawn starts at row 103, over the forest edge's lower border.
  FillLinear(cr, 0, 103, 0, 200, {{0, Rgb{122, 168, 70}}, {0.5, Rgb{92, 150, 52}}, {1, Rgb{58, 116, 38}}});
  // Gravel path from the cottage door.
  cairo_move_to(cr, 252, 120);
  cairo_curve_to(cr, 246, 140, 190, 160, 170, 200);
  cairo_line_to(cr, 212, 200);
  cairo_curve_to(cr, 226, 166, 262, 142, 262, 120);
  cairo_close_path(cr);
  FillLinear(cr, 0, 120, 0, 200, {{0, Rgb{196, 180, 144}}, {1, Rgb{160, 138, 104}}});

  // The red cottage.
  const Rgb red{150, 40, 30}, red_dark{96, 24, 20}, white{236, 232, 222};
  cairo_rectangle(cr, 220, 72, 80, 49);
  FillLinear(cr, 220, 0, 300, 0, {{0, red}, {1, red_dark}});
  // One vertical board line every 4 px. The 0.5 offset puts each 1-px line on pixel centres so it
  // stays sharp.
  for (int x = 222; x < 300; x += 4) {
    cairo_move_to(cr, x + 0.5, 72);
    cairo_line_to(cr, x + 0.5, 121);
  }
  Set(cr, Darker(red, 0.35), 0.5);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 212, 74);
  cairo_line_to(cr, 260, 44);
  cairo_line_to(cr, 308, 74);
  cairo_close_path(cr);
  FillLinear(cr, 0, 44, 0, 74, {{0, Rgb{74, 70, 76}}, {1, Rgb{44, 40, 46}}});
  // The chimney is drawn after the roof, so it stands in front of it.
  cairo_rectangle(cr, 280, 44, 7, 16);
  Set(cr, Rgb{120, 60, 50});
  cairo_fill(cr);
  for (double x : {220.0, 296.0}) {
    cairo_rectangle(cr, x, 74, 4, 47);
    Set(cr, white);
    cairo_fill(cr);
  }
  // Windows and the door.
  for (double x : {228.0, 276.0}) {
    // The fill uses up the path, so the same rectangle is added again for the white frame and the
    // cross bars.
    cairo_rectangle(cr, x, 82, 16, 18);
    FillLinear(cr, 0, 82, 0, 100, {{0, Rgb{160, 200, 230}}, {1, Rgb{60, 90, 120}}});
    cairo_rectangle(cr, x, 82, 16, 18);
    cairo_move_to(cr, x + 8, 82);
    cairo_line_to(cr, x + 8, 100);
    cairo_move_to(cr, x, 91);
    cairo_line_to(cr, x + 16, 91);
    Set(cr, white);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  // The door is also filled first and then traced again for its outline.
  cairo_rectangle(cr, 251, 92, 12, 29);
  FillLinear(cr, 251, 0, 263, 0, {{0, Rgb{70, 90, 60}}, {1, Rgb{40, 56, 36}}});
  cairo_rectangle(cr, 251, 92, 12, 29);
  Set(cr, white);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Flowers along the wall.
  for (int k = 0; k < 40; ++k) {
    const double x = rng.Range(222, 298), y = rng.Range(117, 124);
    // Flowers in the door's span 249..265 are skipped after their two draws, so the flowers after
    // them keep the same positions.
    if (x > 249 && x < 265) continue;
    Ellipse(cr, x, y, 1.6, 1.6);
    Set(cr, k % 3 == 0 ? Rgb{240, 220, 80} : k % 3 == 1 ? Rgb{230, 70, 90} : Rgb{250, 250, 250});
    cairo_fill(cr);
  }
  // The grass texture works on the finished pixels, not through cairo.
  Picture p = c.ToPicture();
  // Grass texture over the lawn.
  for (int y = 103; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      Rgb& px = p.at(x, y);
      // Only pixels whose green clearly leads are textured. Lawn (92, 150, 52) passes, since 150 >
      // 112 and 150 > 92; the path (196, 180, 144), the cottage and the flowers fail and are left
      // alone.
      if (!(px.g > px.r + 20 && px.g > px.b + 40)) continue;  // lawn only
      const double n = TileFbm(x / 6.0, y / 2.5, 64, 3, 77);
      // The brightness is scaled by 0.78 + 0.42·n, with noise stretched 6:2.5 so the streaks run
      // across.
      px = Scale(px, 0.78 + 0.42 * n);
    }
  return p;
}

// ---- Moving parts ----------------------------------------------------------------

void Clouds(cairo_t* cr, double t) {
  // Each row gives a cloud's x, y and scale. All three drift right 1.5 px per time unit.
  const double base[3][3] = {{40, 52, 1.0}, {168, 40, 0.8}, {262, 66, 0.7}};
  for (const auto& b : base) {
    const double x = b[0] + 1.5 * t, y = b[1], s = b[2];
    const double puffs[5][3] = {{0, 0, 14}, {-14, 4, 10}, {14, 3, 11}, {-5, -7, 10}, {7, -6, 9}};
    // Five puffs per cloud. Each Glow is 1.4 times wider in offset than in height, and its radii
    // scale with the cloud.
    for (const auto& p : puffs) Glow(cr, x + p[0] * s * 1.4, y + p[1] * s, p[2] * s * 1.6, p[2] * s * 1.1, Rgb{255, 255, 255}, 0.75);
  }
}

void Swing(cairo_t* cr, double t) {
  const Rgb wood{118, 78, 48};
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The far A-frame, then the near one.
  for (int pass = 0; pass < 2; ++pass) {
    // The far A-frame is moved 5 px right and 3 px up and darkened. It is drawn first, so the near
    // frame covers it.
    const double dx = pass == 0 ? 5 : 0, dy = pass == 0 ? -3 : 0;
    cairo_move_to(cr, 138 + dx, 154 + dy);
    cairo_line_to(cr, kPivot.x + dx, kPivot.y - 4 + dy);
    cairo_line_to(cr, 198 + dx, 154 + dy);
    Set(cr, pass == 0 ? Darker(wood, 0.35) : wood);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    if (pass == 0) {
      // The disc behind the pivot is drawn only on the far pass, so it sits behind the near frame.
      cairo_arc(cr, kPivot.x + 2, kPivot.y - 5, 4, 0, kTwoPi);
      Set(cr, Darker(wood, 0.3));
      cairo_fill(cr);
    }
  }
  const double a = SwingAngle(t);
  const Pt seat = Seat(t);
  cairo_move_to(cr, kPivot.x, kPivot.y);
  cairo_line_to(cr, seat.x, seat.y);
  // A second rope, offset (3, −2), gives the swing depth.
  cairo_move_to(cr, kPivot.x + 3, kPivot.y - 2);
  cairo_line_to(cr, seat.x + 3, seat.y - 2);
  Set(cr, Rgb{214, 200, 170});
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, seat.x, seat.y);
  // Rotating by −a keeps the seat square to the ropes as they swing.
  cairo_rotate(cr, -a);
  cairo_rectangle(cr, -9, 0, 18, 4);
  FillLinear(cr, 0, 0, 0, 4, {{0, Rgb{214, 120, 60}}, {1, Rgb{140, 60, 30}}});
  cairo_restore(cr);
}

void Tree(cairo_t* cr, double t) {
  // Trunk: a white birch with dark marks.
  const int n = 24;
  std::vector<Pt> left, right;
  for (int i = 0; i <= n; ++i) {
    const double s = double(i) / n;
    const Pt p = Trunk(s, t), q = Trunk(std::min(1.0, s + 0.01), t);
    // Each half-width tapers from 6 px at the foot to 2.4 at the top, with 3 px extra at the very
    // foot for a flare.
    const double w = 6 * (1 - 0.6 * s) + (i == 0 ? 3 : 0);
    const double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
    // The edges are offset by ±w along the unit normal (dy, −dx)/l of the local tangent from p to
    // q.
    left.push_back({p.x + dy / l * w, p.y - dx / l * w});
    right.push_back({p.x - dy / l * w, p.y + dx / l * w});
  }
  cairo_move_to(cr, left[0].x, left[0].y);
  for (const Pt& p : left) cairo_line_to(cr, p.x, p.y);
  // The right edge is walked back down, so the outline closes into one polygon.
  for (int i = n; i >= 0; --i) cairo_line_to(cr, right[size_t(i)].x, right[size_t(i)].y);
  cairo_close_path(cr);
  FillLinear(cr, 50, 0, 76, 0, {{0, Rgb{250, 248, 240}}, {0.5, Rgb{224, 222, 212}}, {1, Rgb{130, 128, 124}}});
  // A fixed seed puts the marks at the same s every frame, so they ride along with the swaying
  // trunk.
  Rng marks(5);
  for (int k = 0; k < 26; ++k) {
    const double s = marks.Range(0.02, 0.9);
    const Pt p = Trunk(s, t);
    const double w = 6 * (1 - 0.6 * s);
    const double off = marks.Range(-0.8, 0.5);
    cairo_move_to(cr, p.x + off * w, p.y);
    cairo_line_to(cr, p.x + (off + marks.Range(0.3, 0.8)) * w, p.y + marks.Range(-1, 1));
    Set(cr, Rgb{30, 28, 26}, 0.9);
    cairo_set_line_width(cr, marks.Range(1, 2.2));
    cairo_stroke(cr);
  }
  // Branches with hanging twigs of small leaves.
  const double sway = Sway(t);
  int bi = 0;
  for (const Branch& b : kBranches) {
    Pt p0, p1, p2;
    BranchCurve(b, t, p0, p1, p2);
    cairo_move_to(cr, p0.x, p0.y);
    // Control points 2/3 of the way towards p1 turn the quadratic into an identical cubic, so the
    // twig roots from OnCurve lie on the stroked branch.
    cairo_curve_to(cr, (p0.x + 2 * p1.x) / 3, (p0.y + 2 * p1.y) / 3, (p2.x + 2 * p1.x) / 3, (p2.y + 2 * p1.y) / 3,
                   p2.x, p2.y);
    Set(cr, Rgb{70, 60, 54});
    cairo_set_line_width(cr, 2.2 * (1 - 0.5 * b.s));
    cairo_stroke(cr);
    // Each branch has its own seed, 100 + index, so its twigs and leaves are laid out the same way
    // every frame. Only lean and leaf angle change with t.
    Rng rng(100 + uint32_t(bi++));
    for (int tw = 0; tw < 9; ++tw) {
      const double u = rng.Range(0.25, 1.0);
      const Pt root = OnCurve(p0, p1, p2, u);
      const double len = rng.Range(10, 26);
      // Longer twigs lean further in the wind, plus a fixed random offset.
      const double lean = sway * 5 * (len / 26) + rng.Range(-3, 3);
      cairo_move_to(cr, root.x, root.y);
      cairo_curve_to(cr, root.x + lean * 0.2, root.y + len * 0.4, root.x + lean * 0.7, root.y + len * 0.8,
                     root.x + lean, root.y + len);
      Set(cr, Rgb{90, 70, 56}, 0.8);
      cairo_set_line_width(cr, 0.7);
      cairo_stroke(cr);
      for (int k = 0; k < 12; ++k) {
        const double v = rng.Uniform();
        // Using v² lets the leaves follow the twig's curve, which bends more towards its tip.
        const double x = root.x + lean * v * v + rng.Range(-3.5, 3.5), y = root.y + len * v + rng.Range(-2, 2);
        // A per-frame flutter is added on top of each leaf's fixed angle.
        const double ang = rng.Range(-0.9, 0.9) + 0.35 * std::sin(t * 2.1 + k + tw);
        const double shade = rng.Uniform();
        const Rgb col = shade < 0.25   ? Rgb{60, 110, 34}
                        : shade < 0.75 ? Mix(Rgb{100, 160, 48}, Rgb{150, 196, 70}, rng.Uniform())
                                       : Rgb{196, 222, 104};
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, ang);
        cairo_move_to(cr, 0, -3.2);
        cairo_curve_to(cr, 2.4, -1.2, 2, 1.8, 0, 3.2);
        cairo_curve_to(cr, -2, 1.8, -2.4, -1.2, 0, -3.2);
        // The path keeps its rotated coordinates once added, so restoring before the fill still
        // leaves the leaf turned.
        cairo_restore(cr);
        Set(cr, col);
        cairo_fill(cr);
      }
    }
  }
}

void Cat(cairo_t* cr, double t) {
  const double x = CatX(t), base = kCatBase;
  const Rgb fur{222, 134, 52}, stripe{164, 82, 30}, belly{246, 210, 160};
  // One phase drives both the tail's wag and the legs' step.
  const double phase = t * M_PI * 0.9;
  // Tail.
  cairo_move_to(cr, x + 22, base - 12);
  cairo_curve_to(cr, x + 32, base - 12, x + 31, base - 22, x + 36 + 2 * std::sin(phase), base - 25);
  Set(cr, fur);
  cairo_set_line_width(cr, 3.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // Legs (far pair darker), paws on the ground.
  for (int k = 0; k < 4; ++k) {
    const bool far = k % 2 == 1;
    const double hx = (k < 2 ? x + 2 : x + 18) + (far ? 2 : 0);
    // Legs 0 and 3 swing together and 1 and 2 opposite them, giving a diagonal gait.
    const double swing = 4 * std::sin(phase + (k == 0 || k == 3 ? 0 : M_PI));
    cairo_move_to(cr, hx, base - 8);
    cairo_line_to(cr, hx + swing, base - 1);
    Set(cr, far ? Darker(fur, 0.3) : fur);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Ellipse(cr, hx + swing - 0.8, base - 0.8, 2, 1.2);
    Set(cr, belly);
    cairo_fill(cr);
  }
  // Body.
  Ellipse(cr, x + 10, base - 11, 14, 6.5);
  FillLinear(cr, 0, base - 18, 0, base - 4, {{0, Lighter(fur, 0.15)}, {0.7, fur}, {1, belly}}, true);
  // Clears the path before the stripes are built, so the fill's path is not stroked with them.
  cairo_new_path(cr);
  for (int k = 0; k < 4; ++k) {
    const double sx = x + 6 + 5 * k;
    cairo_move_to(cr, sx, base - 17);
    cairo_line_to(cr, sx + 1.5, base - 11);
  }
  Set(cr, stripe, 0.8);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // Head, ears, eye, nose.
  const double hx = x - 4, hy = base - 17;
  cairo_move_to(cr, hx - 4, hy - 3);
  cairo_line_to(cr, hx - 3, hy - 10);
  cairo_line_to(cr, hx + 1, hy - 5);
  cairo_move_to(cr, hx + 1, hy - 5);
  cairo_line_to(cr, hx + 4, hy - 10);
  cairo_line_to(cr, hx + 5, hy - 3);
  Set(cr, Darker(fur, 0.1));
  cairo_fill(cr);
  Ellipse(cr, hx, hy, 6.2, 5.6);
  FillRadial(cr, hx - 2, hy - 2, 8, {{0, Lighter(fur, 0.2)}, {1, Darker(fur, 0.15)}});
  Ellipse(cr, hx - 2.5, hy - 0.8, 1.3, 1.1);
  Set(cr, Rgb{60, 140, 60});
  cairo_fill(cr);
  Ellipse(cr, hx - 6, hy + 1, 1, 0.8);
  Set(cr, Rgb{200, 90, 100});
  cairo_fill(cr);
  Ellipse(cr, hx - 3, hy + 2.8, 3, 1.6);
  Set(cr, belly, 0.8);
  cairo_fill(cr);
}

void Leaves(cairo_t* cr, double t) {
  for (int k = 0; k < 3; ++k) {
    const Pt p = BlowingLeaf(k, t);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, t * 0.8 + k);
    cairo_move_to(cr, 0, -4.5);
    cairo_curve_to(cr, 3.2, -1.8, 2.8, 2.4, 0, 4.5);
    cairo_curve_to(cr, -2.8, 2.4, -3.2, -1.8, 0, -4.5);
    cairo_restore(cr);
    // Leaf 1 is yellow and the other two green.
    Set(cr, k == 1 ? Rgb{236, 196, 64} : Rgb{176, 206, 70});
    cairo_fill(cr);
  }
}

struct Still {
  Picture sky = Sky();
  Picture land = Land();
};
// The sky and land are painted once, on the first call, and shared by every frame after it.
const Still& StillParts() {
  static const Still still;
  return still;
}

}  // namespace

// A foreground of dark foliage: opaque bands above row 40, below row 160 and
// beside columns 10 .. 310, with leaves and twigs reaching into the picture.
Picture YardForeground() {
  const Rgb dark{22, 40, 20}, mid{44, 74, 34}, light{96, 128, 60};
  const uint32_t seed = 41;
  Canvas c(320, 200);
  cairo_t* cr = c.cr();
  // The bands themselves, fully opaque.
  cairo_rectangle(cr, 0, 0, 320, 40);
  cairo_rectangle(cr, 0, 161, 320, 39);
  cairo_rectangle(cr, 0, 0, 10, 200);
  cairo_rectangle(cr, 311, 0, 9, 200);
  FillLinear(cr, 0, 0, 0, 200, {{0, Darker(dark, 0.3)}, {0.5, dark}, {1, Darker(dark, 0.4)}});

  // One generator drives all the drawing below in order, so changing any loop's count moves
  // everything drawn after it.
  Rng rng(seed);
  // A pointed leaf made of two cubic curves, `size` long on each side of its centre and turned by
  // `angle`.
  auto leaf = [&](double x, double y, double size, double angle, Rgb col) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, -size);
    cairo_curve_to(cr, size * 0.7, -size * 0.4, size * 0.6, size * 0.5, 0, size);
    cairo_curve_to(cr, -size * 0.6, size * 0.5, -size * 0.7, -size * 0.4, 0, -size);
    cairo_close_path(cr);
    cairo_restore(cr);
    Set(cr, col);
    cairo_fill(cr);
  };
  // Hanging twigs from the top band, with leaves along them.
  for (int k = 0; k < 9; ++k) {
    // Nine twigs hang from row 30, inside the top band, 14..34 px long, so they reach rows 44..64
    // of the picture.
    const double x0 = rng.Range(5, 315), len = rng.Range(14, 34);
    const double bend = rng.Range(-8, 8);
    cairo_move_to(cr, x0, 30);
    cairo_curve_to(cr, x0 + bend * 0.3, 30 + len * 0.4, x0 + bend, 30 + len * 0.8, x0 + bend * 1.2, 30 + len);
    Set(cr, Darker(dark, 0.4));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (int j = 0; j < 10; ++j) {
      const double t = rng.Uniform();
      const double x = x0 + bend * 1.2 * t + rng.Range(-5, 5), y = 30 + len * t + rng.Range(-3, 3);
      leaf(x, y, rng.Range(2.5, 4.5), rng.Range(-0.8, 0.8),
           Mix(dark, rng.Uniform() < 0.3 ? light : mid, rng.Range(0.2, 0.9)));
    }
  }
  // Leaf masses along the top band's lower edge.
  for (int k = 0; k < 260; ++k) {
    // The upper bound of 44 − 8·u falls between 36 and 44, so the leaf masses cluster just over
    // the band's edge at row 40.
    const double x = rng.Range(0, 320), y = rng.Range(6, 44 - 8 * rng.Uniform());
    leaf(x, y, rng.Range(3, 6), rng.Range(-1.2, 1.2), Mix(dark, rng.Uniform() < 0.2 ? light : mid, rng.Range(0.1, 0.8)));
  }
  // Grass and flowers along the bottom band.
  for (int k = 0; k < 220; ++k) {
    const double x = rng.Range(0, 320), h = rng.Range(6, 26);
    const double lean = rng.Range(-5, 5);
    cairo_move_to(cr, x - 1.2, 200);
    // Blades rise from the bottom edge with tips at 166 − h, that is rows 140..160, just above the
    // bottom band.
    cairo_curve_to(cr, x - 1, 200 - h * 0.5, x + lean * 0.5, 166 - h * 0.8, x + lean, 166 - h);
    cairo_curve_to(cr, x + lean * 0.5 + 0.6, 166 - h * 0.8, x + 1, 200 - h * 0.5, x + 1.2, 200);
    cairo_close_path(cr);
    Set(cr, Mix(dark, mid, rng.Range(0.1, 0.9)));
    cairo_fill(cr);
  }
  for (int k = 0; k < 7; ++k) {
    const double x = rng.Range(20, 300), y = rng.Range(150, 162);
    cairo_move_to(cr, x, 200);
    cairo_line_to(cr, x + 1, y);
    Set(cr, Darker(dark, 0.2));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (int p = 0; p < 5; ++p) {
      // Five petals on a ring of radius 2.6 around the flower's centre.
      const double a = p * 2 * M_PI / 5;
      Ellipse(cr, x + 1 + 2.6 * std::cos(a), y + 2.6 * std::sin(a), 1.8, 1.8);
      Set(cr, Mix(Rgb{210, 205, 190}, dark, 0.45));
      cairo_fill(cr);
    }
    Ellipse(cr, x + 1, y, 1.4, 1.4);
    Set(cr, Mix(Rgb{230, 180, 40}, dark, 0.35));
    cairo_fill(cr);
  }
  // Foliage down the sides.
  for (int k = 0; k < 60; ++k) {
    // The leaves alternate between the left and right edges.
    const bool left = k % 2 == 0;
    const double x = left ? rng.Range(0, 16) : rng.Range(304, 320), y = rng.Range(30, 170);
    leaf(x, y, rng.Range(3, 5.5), rng.Range(-1.5, 1.5), Mix(dark, mid, rng.Range(0.1, 0.7)));
  }
  Picture p = c.ToPicture();
  // Keep the bands opaque whatever the drawing left there.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Anti-aliasing and translucent drawing can leave partial alpha, so every pixel in a band is
      // set to full alpha.
      const bool band = y < 40 || y > 160 || x < 10 || x > 310;
      if (band && p.alpha[size_t(y) * 320 + x] < 255) {
        p.alpha[size_t(y) * 320 + x] = 255;
      }
    }
  return p;
}

// The layer order matters: land hides the clouds below the horizon, the tree stands in front of
// the swing, and the cat and the blowing leaves are in front of both.
Picture PaintYard(double t) {
  Canvas c(320, 200);
  cairo_t* cr = c.cr();
  c.Paint(StillParts().sky, 0, 0);
  Clouds(cr, t);
  c.Paint(StillParts().land, 0, 0);
  Swing(cr, t);
  Tree(cr, t);
  Cat(cr, t);
  Leaves(cr, t);
  return c.ToPicture();
}

std::vector<MeshFeature> YardFeatures(double a, double b) {
  std::vector<MeshFeature> out;
  // A point at time a paired with the same point at time b. A pair is dropped if either end lies
  // within 2 px of the picture's edge.
  auto add = [&](Pt pa, Pt pb) {
    auto inside = [](Pt p) { return p.x >= 2 && p.y >= 2 && p.x <= 317 && p.y <= 197; };
    if (inside(pa) && inside(pb)) out.push_back({pa.x, pa.y, pb.x, pb.y});
  };
  // A point mapped to itself pins the area around it.
  auto still = [&](Pt p) { add(p, p); };
  auto cat = [&](double t, double dx, double dy) { return Pt{CatX(t) + dx, kCatBase + dy}; };
  // What moves most, then the still points that keep the cottage, the swing
  // frame and the horizon from being dragged along, then the finer motion.
  add(Seat(a), Seat(b));
  still(kPivot);
  // Two points along the rope, halfway and 78% of the way from the pivot to the seat.
  for (double u : {0.5, 0.78}) {  // along the rope
    const Pt sa = Seat(a), sb = Seat(b);
    add({kPivot.x + (sa.x - kPivot.x) * u, kPivot.y + (sa.y - kPivot.y) * u},
        {kPivot.x + (sb.x - kPivot.x) * u, kPivot.y + (sb.y - kPivot.y) * u});
  }
  add(cat(a, -4, -17), cat(b, -4, -17));  // head
  add(cat(a, 18, -10), cat(b, 18, -10));  // hip
  // The tail tip repeats Cat's formula for the end of the tail curve.
  add({CatX(a) + 36 + 2 * std::sin(a * M_PI * 0.9), kCatBase - 25},
      {CatX(b) + 36 + 2 * std::sin(b * M_PI * 0.9), kCatBase - 25});  // tail tip
  // The feet of the near A-frame.
  still({138, 154});
  still({198, 154});
  // Five points along the cottage wall's foot at row 121, x = 220, 240, 260, 280 and 300.
  for (int x = 220; x <= 300; x += 20) still({double(x), 121});  // the cottage's foot
  add(Trunk(0.04, a), Trunk(0.04, b));
  add(Trunk(0.3, a), Trunk(0.3, b));
  add(Trunk(0.55, a), Trunk(0.55, b));
  add(Trunk(0.75, a), Trunk(0.75, b));
  for (const Branch& br : kBranches) {
    Pt a0, a1, a2, b0, b1, b2;
    BranchCurve(br, a, a0, a1, a2);
    BranchCurve(br, b, b0, b1, b2);
    // Only the branch tips are followed; the other curve points are not used here.
    add(a2, b2);
  }
  still({153, 111});
  still({183, 111});
  // The roof's lower corners.
  still({212, 74});
  still({308, 74});
  still({110, 101});
  still({205, 101});
  // The blowing leaves come last.
  for (int k = 0; k < 3; ++k) add(BlowingLeaf(k, a), BlowingLeaf(k, b));
  return out;
}

}  // namespace material
