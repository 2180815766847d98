// The portraits' material: five painted people in one strip, the gallery
// wall they hang on, the workshop wall and the copper textures of the gears,
// all in one palette, with the colour table and the four morph meshes.
#include <cairo.h>

#include <cmath>
#include <string>

#include "common.h"
#include "generators.h"
#include "mesh_builder.h"
#include "portraits_face.h"
#include "portraits_paint.h"

namespace material {
namespace {

using namespace paint;

// Paints every picture of the portrait effect with cairo and procedural noise, quantises them
// together into one palette, and writes them as PZX files along with the colour table and four
// morph meshes. The five FaceLook descriptions from People drive both the painted strip and the
// mesh features. Because both receive the same PortraitFrame, mesh points land on the painted
// features. The metal textures are painted once and used twice: LitVariants derives seven lit
// levels from them for palette fitting, and a darkened copy is stored for the gears.
constexpr int kW = 140, kH = 200;

// Strip order matters: mesh k morphs person k into person k + 1, so reordering changes which faces
// blend. Fields not set here keep FaceLook's own defaults, and each person has a distinct seed.
std::vector<FaceLook> People() {
  std::vector<FaceLook> p(5);
  {  // Young woman, auburn hair, green dress.
    FaceLook& f = p[0];
    f.skin = {236, 196, 170}, f.skin_shadow = {170, 112, 94}, f.hair = {140, 56, 28}, f.hair_light = {214, 120, 62};
    f.iris = {64, 132, 84}, f.lips = {198, 78, 92}, f.clothes = {36, 104, 76}, f.clothes_light = {92, 172, 124};
    f.background = {22, 50, 58}, f.background_light = {74, 112, 106};
    f.hair_style = HairStyle::kLong, f.neckline = Neckline::kVee, f.necklace = true, f.jewel = {222, 190, 90};
    f.head_h = 1.3, f.jaw_w = 0.74, f.chin_y = 1.14, f.eye_w = 0.2, f.eye_open = 0.092, f.lip_full = 1.15;
    f.mouth_w = 0.25, f.nose_w = 0.11, f.smile = 0.03, f.hairline = -0.74, f.brow_w = 0.04, f.neck_w = 0.38;
    f.seed = 11;
  }
  {  // Older man, grey hair and beard, brown jacket.
    FaceLook& f = p[1];
    f.skin = {206, 150, 112}, f.skin_shadow = {136, 86, 58}, f.hair = {128, 124, 120}, f.hair_light = {214, 210, 204};
    f.iris = {104, 66, 34}, f.lips = {168, 98, 88}, f.clothes = {92, 62, 42}, f.clothes_light = {150, 110, 74};
    f.background = {58, 38, 24}, f.background_light = {132, 96, 60};
    f.hair_style = HairStyle::kShort, f.neckline = Neckline::kCollar, f.beard = true, f.wrinkles = true;
    f.head_h = 1.26, f.jaw_w = 0.85, f.chin_y = 1.2, f.eye_open = 0.07, f.eye_w = 0.18, f.mouth_w = 0.28;
    f.lip_full = 0.75, f.hairline = -0.58, f.brow_w = 0.07, f.nose_y = 0.47, f.nose_w = 0.15, f.neck_w = 0.48;
    f.hair_volume = 0.08, f.shoulder_w = 2.45, f.seed = 12;
  }
  {  // Woman with dark skin and a cloud of curls, orange top.
    FaceLook& f = p[2];
    f.skin = {132, 84, 56}, f.skin_shadow = {70, 40, 26}, f.hair = {30, 22, 20}, f.hair_light = {92, 72, 58};
    f.iris = {62, 36, 20}, f.lips = {124, 58, 58}, f.clothes = {214, 128, 36}, f.clothes_light = {250, 196, 92};
    f.background = {20, 28, 70}, f.background_light = {62, 82, 142};
    f.hair_style = HairStyle::kCurly, f.neckline = Neckline::kRound, f.earrings = true, f.jewel = {236, 196, 80};
    f.head_h = 1.3, f.jaw_w = 0.78, f.chin_y = 1.15, f.eye_open = 0.095, f.eye_w = 0.2, f.lip_full = 1.3;
    f.mouth_w = 0.29, f.nose_w = 0.17, f.smile = 0.04, f.hairline = -0.7, f.neck_w = 0.4, f.seed = 13;
  }
  {  // Young man, dark hair, blue shirt.
    FaceLook& f = p[3];
    f.skin = {226, 180, 140}, f.skin_shadow = {156, 106, 76}, f.hair = {44, 30, 22}, f.hair_light = {118, 84, 56};
    f.iris = {70, 112, 172}, f.lips = {182, 102, 96}, f.clothes = {48, 78, 148}, f.clothes_light = {112, 150, 212};
    f.background = {70, 20, 24}, f.background_light = {142, 62, 56};
    f.hair_style = HairStyle::kShort, f.neckline = Neckline::kCollar;
    f.head_h = 1.3, f.jaw_w = 0.83, f.chin_y = 1.18, f.eye_open = 0.08, f.mouth_w = 0.27, f.lip_full = 0.9;
    f.hair_volume = 0.24, f.hairline = -0.68, f.brow_w = 0.06, f.smile = 0.045, f.neck_w = 0.47;
    f.shoulder_w = 2.4, f.seed = 14;
  }
  {  // Elderly woman, white hair in a bun, pearls.
    FaceLook& f = p[4];
    f.skin = {240, 206, 190}, f.skin_shadow = {182, 138, 128}, f.hair = {206, 206, 214}, f.hair_light = {252, 252, 255};
    f.iris = {116, 148, 182}, f.lips = {184, 108, 118}, f.clothes = {98, 58, 118}, f.clothes_light = {160, 120, 182};
    f.background = {44, 54, 34}, f.background_light = {110, 122, 80};
    f.hair_style = HairStyle::kBun, f.neckline = Neckline::kRound, f.necklace = true, f.jewel = {240, 236, 226};
    f.wrinkles = true, f.head_h = 1.28, f.jaw_w = 0.76, f.chin_y = 1.12, f.eye_open = 0.068, f.eye_w = 0.18;
    f.mouth_w = 0.25, f.lip_full = 0.8, f.hairline = -0.76, f.brow_w = 0.035, f.smile = 0.03, f.neck_w = 0.38;
    f.seed = 15;
  }
  return p;
}

// Used both for painting and for computing mesh features; the two must agree, or the morph points
// miss the faces.
FaceFrame PortraitFrame() { return {70, 84, 31}; }

// Each face is painted on its own kW × kH canvas and copied to column i × kW, so face i spans x =
// 140i to 140i + 139 of a 700-pixel strip.
Picture Portraits(const std::vector<FaceLook>& people) {
  Picture strip(5 * kW, kH);
  for (int i = 0; i < 5; ++i) {
    Canvas c(kW, kH);
    PaintFace(c.cr(), kW, kH, people[size_t(i)], PortraitFrame());
    Blit(strip, c.ToPicture(), i * kW, 0);
  }
  return strip;
}

// A carved, gilded frame bar from x0 to x1 over the full height.
void GildedBar(cairo_t* cr, double x0, double x1, bool left) {
  const Rgb gold{196, 150, 62}, dark{92, 60, 22}, light{250, 224, 140};
  cairo_rectangle(cr, x0, 0, x1 - x0, 200);
  // The two stop lists mirror each other, so the left and right bars shade as reflections.
  FillLinear(cr, x0, 0, x1, 0,
             left ? std::vector<GradStop>{{0, dark}, {0.3, light}, {0.55, gold}, {0.8, dark}, {1, Darker(dark, 0.5)}}
                  : std::vector<GradStop>{{0, Darker(dark, 0.5)}, {0.2, dark}, {0.45, gold}, {0.7, light}, {1, dark}});
  // Carved beads down the bar.
  for (int y = 4; y < 200; y += 9) {
    // Beads fall at y = 4, 13, …, 193, which is 22 per bar, centred on the bar. The height of 200
    // is fixed to match the gallery picture.
    const double x = (x0 + x1) / 2;
    Ellipse(cr, x, y, 2.2, 3.2);
    FillRadial(cr, x - 0.8, y - 1.2, 3.5, {{0, light}, {0.6, gold}, {1, dark}});
  }
}

Picture Gallery() {
  Canvas c(320, 200);
  cairo_t* cr = c.cr();
  const Rgb wall{96, 28, 34}, wall_dark{40, 10, 16};
  cairo_rectangle(cr, 0, 0, 320, 200);
  FillLinear(cr, 0, 0, 0, 200, {{0, wall_dark}, {0.4, wall}, {1, Darker(wall, 0.3)}});
  // Damask: rows of soft lozenges.
  for (int y = 10; y < 150; y += 24) {
    // Rows alternate their first column between 12 and 0; the first row at y = 10 has y / 24 = 0
    // and starts at 12. This staggers the lozenges half a step.
    for (int x = (y / 24) % 2 ? 0 : 12; x < 320; x += 24) {
      cairo_move_to(cr, x, y - 8);
      cairo_curve_to(cr, x + 5, y - 4, x + 5, y + 4, x, y + 8);
      cairo_curve_to(cr, x - 5, y + 4, x - 5, y - 4, x, y - 8);
      cairo_close_path(cr);
      Set(cr, Lighter(wall, 0.12), 0.35);
      cairo_fill(cr);
    }
  }
  // Wainscot.
  cairo_rectangle(cr, 0, 150, 320, 50);
  FillLinear(cr, 0, 150, 0, 200, {{0, Rgb{84, 52, 30}}, {1, Rgb{36, 20, 12}}});
  for (int x = 6; x < 320; x += 38) {
    // The half-pixel offset centres the strokes of the panel outlines on pixel rows and columns.
    cairo_rectangle(cr, x + 0.5, 160.5, 30, 32);
    Set(cr, Rgb{24, 12, 6}, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  cairo_rectangle(cr, 0, 148, 320, 4);
  FillLinear(cr, 0, 148, 0, 152, {{0, Rgb{150, 104, 60}}, {1, Rgb{60, 36, 20}}});
  // Lamps over the side walls and their light.
  for (double x : {40.0, 280.0}) {
    Glow(cr, x, 40, 60, 70, Rgb{255, 210, 150}, 0.35);
    cairo_rectangle(cr, x - 12, 14, 24, 5);
    FillLinear(cr, 0, 14, 0, 19, {{0, Rgb{240, 210, 130}}, {1, Rgb{110, 80, 30}}});
    cairo_rectangle(cr, x - 1.5, 0, 3, 14);
    Set(cr, Rgb{70, 50, 20});
    cairo_fill(cr);
  }
  // Small dark paintings on the side walls.
  for (double x : {18.0, 254.0}) {
    cairo_rectangle(cr, x, 62, 48, 60);
    Set(cr, Rgb{150, 112, 50});
    cairo_fill(cr);
    cairo_rectangle(cr, x + 5, 67, 38, 50);
    FillLinear(cr, x, 67, x + 40, 117, {{0, Rgb{40, 60, 50}}, {0.6, Rgb{90, 100, 60}}, {1, Rgb{20, 24, 20}}});
    Glow(cr, x + 24, 84, 10, 8, Rgb{230, 200, 140}, 0.6);
  }
  // Spot light on the middle and the gilded frame around columns 90..229.
  Glow(cr, 160, 60, 110, 150, Rgb{255, 230, 190}, 0.25);
  // The bars cover 76..90 and 230..244, and the dark 2-pixel strips at 88..90 and 230..232 form
  // the inner edge. The opening between them is 140 columns, one portrait's width kW.
  GildedBar(cr, 76, 90, true);
  GildedBar(cr, 230, 244, false);
  cairo_rectangle(cr, 88, 0, 2, 200);
  cairo_rectangle(cr, 230, 0, 2, 200);
  Set(cr, Rgb{30, 16, 6});
  cairo_fill(cr);
  return c.ToPicture();
}

Picture Workshop() {
  Canvas c(320, 200);
  cairo_t* cr = c.cr();
  // Plank wall.
  Rng rng(77);
  // Planks are 22 pixels wide from column 0. The last one starts at 308 and runs past 320, and
  // cairo clips it.
  for (int x = 0; x < 320; x += 22) {
    const Rgb plank = Mix(Rgb{70, 46, 30}, Rgb{98, 66, 40}, rng.Uniform());
    cairo_rectangle(cr, x, 0, 22, 200);
    FillLinear(cr, x, 0, x + 22, 0, {{0, Darker(plank, 0.2)}, {0.5, plank}, {1, Darker(plank, 0.35)}});
    for (int k = 0; k < 6; ++k) {
      const double gx = x + rng.Range(3, 19);
      cairo_move_to(cr, gx, 0);
      cairo_curve_to(cr, gx + rng.Range(-3, 3), 60, gx + rng.Range(-3, 3), 130, gx, 200);
      Set(cr, Darker(plank, 0.5), 0.25);
      cairo_set_line_width(cr, 0.8);
      cairo_stroke(cr);
    }
    // A 1-pixel seam on each plank's left edge separates it from the previous plank.
    cairo_rectangle(cr, x, 0, 1, 200);
    Set(cr, Rgb{20, 12, 8});
    cairo_fill(cr);
  }
  // Pegboard with tools on the left.
  cairo_rectangle(cr, 8, 20, 110, 90);
  FillLinear(cr, 8, 20, 118, 110, {{0, Rgb{150, 120, 80}}, {1, Rgb{96, 72, 44}}});
  for (int y = 26; y < 110; y += 8)
    for (int x = 14; x < 118; x += 8) {
      cairo_arc(cr, x, y, 1.1, 0, 2 * M_PI);
      Set(cr, Rgb{40, 28, 18});
      cairo_fill(cr);
    }
  const Rgb steel{150, 156, 160};
  // Wrench.
  cairo_save(cr);
  cairo_translate(cr, 30, 64);
  cairo_rotate(cr, 0.2);
  cairo_rectangle(cr, -3, -30, 6, 52);
  FillLinear(cr, -3, 0, 3, 0, {{0, Lighter(steel, 0.4)}, {1, Darker(steel, 0.4)}});
  cairo_arc(cr, 0, -32, 8, 0, 2 * M_PI);
  FillRadial(cr, -2, -34, 9, {{0, Lighter(steel, 0.4)}, {1, Darker(steel, 0.4)}});
  cairo_rectangle(cr, -3, -42, 6, 10);
  Set(cr, Rgb{120, 94, 60});
  cairo_fill(cr);
  cairo_restore(cr);
  // Hammer.
  cairo_rectangle(cr, 58, 40, 5, 58);
  FillLinear(cr, 58, 0, 63, 0, {{0, Rgb{200, 150, 90}}, {1, Rgb{110, 70, 40}}});
  cairo_rectangle(cr, 48, 32, 26, 11);
  FillLinear(cr, 0, 32, 0, 43, {{0, Lighter(steel, 0.3)}, {1, Darker(steel, 0.5)}});
  // Saw.
  cairo_move_to(cr, 84, 36);
  cairo_line_to(cr, 112, 46);
  cairo_line_to(cr, 110, 100);
  cairo_line_to(cr, 88, 92);
  cairo_close_path(cr);
  FillLinear(cr, 84, 36, 112, 100, {{0, Lighter(steel, 0.5)}, {1, Darker(steel, 0.3)}});
  cairo_rectangle(cr, 80, 28, 14, 14);
  Set(cr, Rgb{140, 40, 30});
  cairo_fill(cr);
  // A window high on the right, light falling in.
  cairo_rectangle(cr, 196, 6, 90, 40);
  FillLinear(cr, 0, 6, 0, 46, {{0, Rgb{180, 210, 230}}, {1, Rgb{240, 230, 200}}});
  for (double x : {226.0, 256.0}) {
    cairo_rectangle(cr, x, 6, 3, 40);
    Set(cr, Rgb{50, 34, 22});
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 194, 4, 94, 44);
  Set(cr, Rgb{50, 34, 22});
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // A shaft of light from the window's lower edge widens to the floor, its alpha fading from 0.22
  // to 0.
  cairo_move_to(cr, 196, 46);
  cairo_line_to(cr, 286, 46);
  cairo_line_to(cr, 250, 200);
  cairo_line_to(cr, 120, 200);
  cairo_close_path(cr);
  FillLinear(cr, 0, 46, 0, 200, {{0, Rgb{255, 240, 200}, 0.22}, {1, Rgb{255, 240, 200}, 0.0}});
  // Workbench.
  cairo_rectangle(cr, 0, 150, 320, 12);
  FillLinear(cr, 0, 150, 0, 162, {{0, Rgb{170, 120, 70}}, {1, Rgb{90, 58, 32}}});
  cairo_rectangle(cr, 0, 162, 320, 38);
  FillLinear(cr, 0, 162, 0, 200, {{0, Rgb{40, 26, 16}}, {1, Rgb{14, 8, 6}}});
  for (double x : {20.0, 150.0, 290.0}) {
    cairo_rectangle(cr, x, 162, 12, 38);
    Set(cr, Rgb{60, 40, 24});
    cairo_fill(cr);
  }
  // A vice on the bench.
  cairo_rectangle(cr, 130, 132, 30, 18);
  FillLinear(cr, 130, 132, 130, 150, {{0, Rgb{90, 110, 100}}, {1, Rgb{30, 40, 36}}});
  cairo_rectangle(cr, 122, 138, 46, 3);
  Set(cr, steel);
  cairo_fill(cr);
  // Vignette.
  cairo_rectangle(cr, 0, 0, 320, 200);
  // The vignette stays clear out to 60 % of the 220-pixel radius, then darkens to alpha 0.55 at
  // the rim.
  FillRadial(cr, 160, 100, 220, {{0, Rgb{}, 0}, {0.6, Rgb{}, 0.0}, {1, Rgb{}, 0.55}});
  return c.ToPicture();
}

// ---- Copper textures ----------------------------------------------------------

struct Metal {
  Rgb base;
  Rgb dark;
};

Rgb Shade(Rgb c, double f) { return Scale(c, f); }

// The brightness at which the gear textures are stored (see MakePortraits).
constexpr double kGearTextureLevel = 0.6;

// An atlas of eight 100 × 100 tiles in four columns and two rows: tile k sits at (100 × (k % 4),
// 100 × (k / 4)), as put places it. Every case mixes the tile's base fbm value n into its
// brightness.
Picture Textures() {
  Picture t(400, 200);
  const Metal copper{{196, 112, 60}, {92, 40, 20}};
  const Metal brass{{204, 168, 82}, {96, 70, 26}};
  const Metal bronze{{150, 110, 64}, {66, 44, 24}};
  auto put = [&](int k, int x, int y, Rgb c) { t.at(100 * (k % 4) + x, 100 * (k / 4) + y) = c; };
  for (int k = 0; k < 8; ++k) {
    const uint32_t seed = 500 + uint32_t(k);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        // Coordinates are divided by 25 with period 4, so the noise repeats exactly every 100
        // pixels and the base variation tiles with the tile.
        const double n = TileFbm(x / 25.0, y / 25.0, 4, 4, seed);
        const double fx = x - 49.5, fy = y - 49.5, r = std::hypot(fx, fy);
        Rgb c;
        switch (k) {
          case 0:  // brushed copper
          case 1: {  // brushed brass
            const Metal& m = k == 0 ? copper : brass;
            // Fine streaks along the brushing, a few deeper scratches.
            const double streak = TileFbm(x / 50.0, y / 1.5, 2, 3, seed + 9);
            // The darkest scratch factor is 0.75, applied only where the stretched noise exceeds
            // 0.8.
            const double scratch = TileNoise(x / 40.0, y / 0.8, 256, seed + 11) > 0.8 ? 0.75 : 1.0;
            c = Shade(Mix(m.dark, m.base, 0.3 + 0.7 * streak), (0.8 + 0.35 * n) * scratch);
            break;
          }
          case 2: {  // engraved copper: concentric grooves
            const double g = 0.5 + 0.5 * std::cos(r * 1.3);
            // Every 12 pixels of radius, a ring 1.5 pixels wide is darkened to 0.55 on top of the
            // cosine grooves.
            const double ring = std::fmod(r, 12.0) < 1.5 ? 0.55 : 1.0;
            c = Shade(Mix(copper.dark, copper.base, 0.4 + 0.6 * g), (0.75 + 0.3 * n) * ring);
            break;
          }
          case 3:  // riveted bronze plates
          case 6: {  // riveted copper plates
            const Metal& m = k == 3 ? bronze : copper;
            // Each tile holds four 50-pixel plates. Their first two rows and columns are darkened
            // as seams, and row or column 2 is brightened as the plate's edge.
            const int px = x % 50, py = y % 50;
            double f = 0.8 + 0.35 * n;
            if (px < 2 || py < 2) f *= 0.45;
            if (px == 2 || py == 2) f *= 1.25;
            Rgb col = Shade(Mix(m.dark, m.base, 0.7), f);
            for (int ry : {8, 42})
              for (int rx : {8, 42}) {
                const double d = std::hypot(px - rx, py - ry);
                if (d < 4.2) {
                  // The brightness falls along the diagonal, so the upper-left of each rivet is
                  // lit. At offset (−3, −3) it is 1.25 + 2 × 0.09 = 1.43, and at (3, 3) it is
                  // 0.35, clamped to 0.4. Within 1.5 pixels of the centre the colour is mixed 35 %
                  // toward a pale tint. The band from 4.2 to 5.2 becomes a dark rim.
                  const double l = std::clamp(1.25 - (px - rx + py - ry + 4) * 0.09, 0.4, 1.5);
                  col = Shade(Mix(m.base, Rgb{255, 230, 200}, d < 1.5 ? 0.35 : 0.0), l);
                } else if (d < 5.2) {
                  col = Shade(m.dark, 0.6);
                }
              }
            c = col;
            break;
          }
          case 4: {  // hammered copper: dimples
            // Each 14-pixel cell has one dimple centre, offset 2..12 pixels from the cell corner
            // by an Rng seeded from the cell's wrapped index. The pixel takes the nearest centre
            // among the 3 × 3 neighbouring cells. Its offset from that centre shades it as a
            // slope: bx = by = 5 gives 0.95 + 0.35 = 1.3.
            double best = 1e9, bx = 0, by = 0;
            for (int cy = -1; cy <= 1; ++cy)
              for (int cx = -1; cx <= 1; ++cx) {
                const int gx = (x / 14 + cx + 8) % 8, gy = (y / 14 + cy + 8) % 8;
                Rng rng(seed * 1000 + uint32_t(gx * 8 + gy));
                const double ox = (x / 14 + cx) * 14 + rng.Range(2, 12), oy = (y / 14 + cy) * 14 + rng.Range(2, 12);
                const double d = std::hypot(x - ox, y - oy);
                if (d < best) best = d, bx = x - ox, by = y - oy;
              }
            const double l = std::clamp(0.95 + (bx + by) * 0.035, 0.5, 1.4);
            c = Shade(Mix(copper.dark, copper.base, 0.75 + 0.25 * n), l);
            break;
          }
          case 5: {  // engraved brass: cross-hatched guilloche
            // Two sine fields along the diagonals multiply into a lattice, and the inner sin(y ×
            // 0.12) term bends its lines.
            const double a = std::sin((x + y) * 0.6 + 3 * std::sin(y * 0.12)) * std::sin((x - y) * 0.6);
            c = Shade(Mix(brass.dark, brass.base, 0.55 + 0.35 * a), 0.8 + 0.3 * n);
            break;
          }
          default: {  // bronze with verdigris
            const double v = TileFbm(x / 20.0, y / 20.0, 5, 4, seed + 3);
            c = Shade(Mix(bronze.dark, bronze.base, 0.5 + 0.5 * n), 0.85 + 0.2 * n);
            // Verdigris starts above 0.58 and is fully green from about 0.75, where (v − 0.58) × 6
            // reaches 1.
            if (v > 0.58) c = Mix(c, Rgb{70, 150, 120}, std::min(1.0, (v - 0.58) * 6));
            break;
          }
        }
        put(k, x, y, c);
      }
    }
  }
  return t;
}

// The gears show a texel lit by the table of lit colours: up to twice its
// brightness plus a white highlight that peaks at the middle level.
Picture LitVariants(const Picture& textures) {
  // Seven copies of the texture atlas at half resolution, one per light level, are laid side by
  // side (1400 × 100). They give the quantiser the colours the lit gears will show.
  const int levels[] = {24, 56, 88, 128, 168, 208, 248};
  const int w = textures.w / 2, h = textures.h / 2;
  Picture out(w * 7, h);
  for (int li = 0; li < 7; ++li) {
    const int l = levels[li];
    const double a = 3.1415926 * l / 256;
    // The highlight peaks at the middle level: l = 128 gives sin = 1 and 24 + 128 = 152, while l =
    // 24 gives about 10.
    const int hl = std::max(0, int(24 * std::sin(a) + 128 * std::pow(std::sin(a), 3.0)));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb c = textures.at(2 * x, 2 * y);
        // (v >> 2) × l >> 5 is about v × l / 128. Level 128 keeps the texel's brightness and 248
        // nearly doubles it, and adding the highlight is clamped to 255.
        auto lit = [&](uint8_t v) { return uint8_t(std::min(255, (((v >> 2) * l) >> 5) + hl)); };
        out.at(li * w + x, y) = {lit(c.r), lit(c.g), lit(c.b)};
      }
  }
  return out;
}

}  // namespace

void MakePortraits(const std::filesystem::path& dir) {
  const auto people = People();
  const Picture strip = Portraits(people);
  const Picture gallery = Gallery();
  const Picture workshop = Workshop();
  const Picture textures = Textures();
  const Picture lit = LitVariants(textures);

  QuantiseRequest q;
  // All pictures are quantised together, so every file written below shares one palette.
  q.pictures = {&strip, &strip, &gallery, &workshop, &textures, &lit};
  // Palette index 0 is held at black.
  q.fixed = {{0, {0, 0, 0}}};
  q.seed = 4;
  const Palette pal = Quantise(q);

  WritePzx(dir, "ROVAT.PZX", MapPicture(strip, pal, 0, 255, true), strip.w, strip.h, pal);
  WritePzx(dir, "ROVATAUS.pZX", MapPicture(gallery, pal, 0, 255, true), 320, 200, pal);
  WritePzx(dir, "POHJAT.PZX", MapPicture(workshop, pal, 0, 255, true), 320, 200, pal);
  // The gears light a texel up to twice its brightness, so the textures are
  // stored darker than they look: fully lit faces show the metal's own
  // colour instead of washing out to yellow. They are mapped onto the shared
  // palette (whose dark copper shades come from the lit variants) without
  // dithering, which would speckle the few dark shades.
  Picture stored = textures;
  // Scaled to 0.6, the brightest lit level of about 1.94 brings a stored texel to roughly 1.16
  // times its painted colour before the highlight.
  for (Rgb& c : stored.px) c = Scale(c, kGearTextureLevel);
  WritePzx(dir, "KUPARI.PZX", MapPicture(stored, pal, 1, 255, false), textures.w, textures.h, pal);
  WriteBytes(dir, "rovat.dat", ColourTable(pal));

  // Mesh k morphs person k into person k + 1, each over one portrait cell of kW × kH, giving
  // rova1.DAT to rova4.DAT with one fixed point on each side.
  for (int k = 0; k < 4; ++k) {
    MeshRequest req;
    req.maxx = kW;
    req.maxy = kH;
    req.border_x = 1;
    req.border_y = 1;
    req.features = FaceMeshFeatures(people[size_t(k)], PortraitFrame(), people[size_t(k) + 1], PortraitFrame(), kW, kH);
    WriteMesh(dir, "rova" + std::to_string(k + 1) + ".DAT", BuildMesh(req));
  }
}

}  // namespace material
