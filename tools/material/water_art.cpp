// The lake at dusk: the far scenery (sky, setting sun, hills, the spruce line
// of the far shore), the near bank, the height map of where water may show,
// the water's reflection image and the text masks, all in true colour.
#include "water_art.h"

#include <cairo.h>

#include <numbers>
#include <string>
#include <string_view>

namespace material::water {

namespace {

double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

void Source(cairo_t* cr, Col c, double a = 1) { cairo_set_source_rgba(cr, c.r / 255, c.g / 255, c.b / 255, a); }

void AddStop(cairo_pattern_t* p, double at, Col c, double a = 1) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r / 255, c.g / 255, c.b / 255, a);
}

// A spruce: a spire of drooping branch tiers, widest at the foot.
void SprucePath(cairo_t* cr, Rng& rng, double x, double base, double h, double w) {
  const int tiers = std::max(3, int(h / 5));
  std::vector<double> reach(size_t(tiers) + 1), sag(size_t(tiers) + 1);
  for (int k = 1; k <= tiers; ++k) {
    const double t = double(k) / tiers;
    reach[size_t(k)] = w * (0.12 + 0.88 * t) * rng.Range(0.8, 1.15);
    sag[size_t(k)] = rng.Range(0.1, 0.35);
  }
  const double tier_h = h / tiers;
  auto tier_y = [&](int k) { return base - h + tier_h * k - 0.25 * tier_h; };
  cairo_move_to(cr, x, base - h - 0.3 * tier_h);
  for (int k = 1; k <= tiers; ++k) {
    cairo_line_to(cr, x + reach[size_t(k)], tier_y(k) + sag[size_t(k)] * tier_h);
    cairo_line_to(cr, x + 0.3 * reach[size_t(k)], tier_y(k) - 0.1 * tier_h);
  }
  cairo_line_to(cr, x + 0.08 * w + 0.4, base + 1);
  cairo_line_to(cr, x - 0.08 * w - 0.4, base + 1);
  for (int k = tiers; k >= 1; --k) {
    cairo_line_to(cr, x - 0.3 * reach[size_t(k)], tier_y(k) - 0.1 * tier_h);
    cairo_line_to(cr, x - reach[size_t(k)] * rng.Range(0.9, 1.1), tier_y(k) + sag[size_t(k)] * tier_h);
  }
  cairo_close_path(cr);
}

// A hill silhouette between the profile y(x) and the bottom row `to`.
template <typename Profile>
void HillPath(cairo_t* cr, Profile profile, double to) {
  cairo_move_to(cr, -2, to);
  for (int x = -2; x <= kW + 2; x += 2) cairo_line_to(cr, x, profile(double(x)));
  cairo_line_to(cr, kW + 2, to);
  cairo_close_path(cr);
}

const Col kTree{18, 13, 28};

// Sky, sun, hills and the far shore's tree line; everything down to the
// water line (the rows below repeat the shore's foot).
Picture FarScene() {
  Canvas canvas(kW, kH);
  cairo_t* cr = canvas.cr();
  Rng rng(0x1a4e);

  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kWaterLine);
  AddStop(sky, 0.00, {10, 14, 50});
  AddStop(sky, 0.28, {30, 36, 96});
  AddStop(sky, 0.52, {88, 62, 126});
  AddStop(sky, 0.70, {170, 92, 118});
  AddStop(sky, 0.85, {230, 128, 84});
  AddStop(sky, 1.00, {250, 182, 102});
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  // The sun's glow, wider than high.
  cairo_save(cr);
  cairo_translate(cr, kSunX, kSunY);
  cairo_scale(cr, 2.4, 1);
  cairo_pattern_t* glow = cairo_pattern_create_radial(0, 0, 0, 0, 0, 48);
  AddStop(glow, 0.0, {255, 232, 160}, 0.9);
  AddStop(glow, 0.25, {255, 178, 96}, 0.45);
  AddStop(glow, 1.0, {255, 140, 90}, 0.0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  cairo_restore(cr);

  // Thin high clouds, their undersides lit by the sun.
  {
    Picture streaks(kW, kH, Rgb{}, 0);
    for (int y = 8; y < 84; ++y) {
      const double band = Smooth(8, 26, y) * (1 - Smooth(60, 84, y));
      const Col lit = Mix({130, 90, 150}, {255, 176, 126}, Smooth(24, 74, y));
      for (int x = 0; x < kW; ++x) {
        const double n = TileFbm(x / 72.0 + y * 0.11, y / 4.5, 64, 4, 77);
        const double a = Smooth(0.5, 0.74, n) * band * 0.6;
        const double near_sun = std::exp(-std::pow((x - kSunX) / 90.0, 2));
        const size_t i = size_t(y) * kW + x;
        streaks.px[i] = ToRgb(lit + Col{30, 24, 10} * near_sun);
        streaks.alpha[i] = uint8_t(std::lround(255 * a));
      }
    }
    canvas.Paint(streaks, 0, 0);
  }

  // A few early stars high up.
  for (int s = 0; s < 26; ++s) {
    const int x = rng.Int(2, kW - 3), y = rng.Int(3, 40);
    Source(cr, {214, 222, 255}, rng.Range(0.35, 0.85) * (1 - y / 48.0));
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
  }

  // The sun.
  cairo_pattern_t* disc = cairo_pattern_create_radial(kSunX, kSunY, 0, kSunX, kSunY, kSunR);
  AddStop(disc, 0.0, {255, 250, 222});
  AddStop(disc, 0.7, {255, 232, 170});
  AddStop(disc, 1.0, {255, 206, 128});
  cairo_set_source(cr, disc);
  cairo_arc(cr, kSunX, kSunY, kSunR, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
  cairo_pattern_destroy(disc);

  // Far hills, hazy; the sun sets into the valley between them.
  auto far_hills = [](double x) {
    return 74 + 16 * (TileFbm(x / 70.0, 0.5, 16, 3, 11) - 0.5) + 13 * std::exp(-std::pow((x - kSunX) / 36, 2));
  };
  cairo_pattern_t* haze = cairo_pattern_create_linear(0, 64, 0, kWaterLine);
  AddStop(haze, 0, {104, 64, 108});
  AddStop(haze, 1, {150, 90, 110});
  cairo_set_source(cr, haze);
  HillPath(cr, far_hills, kWaterLine + 2);
  cairo_fill(cr);
  cairo_pattern_destroy(haze);

  auto near_hills = [](double x) {
    return 87 + 10 * (TileFbm(x / 44.0, 3.5, 16, 3, 23) - 0.5) + 6 * std::exp(-std::pow((x - kSunX) / 28, 2));
  };
  cairo_pattern_t* dark = cairo_pattern_create_linear(0, 78, 0, kWaterLine);
  AddStop(dark, 0, {58, 36, 72});
  AddStop(dark, 1, {70, 44, 78});
  cairo_set_source(cr, dark);
  HillPath(cr, near_hills, kWaterLine + 2);
  cairo_fill(cr);
  cairo_pattern_destroy(dark);

  // The far shore: a strip of ground and a ragged line of spruces, low
  // below the sun so that it stays in view.
  Source(cr, kTree);
  cairo_rectangle(cr, -1, kWaterLine - 3.5, kW + 2, 20);
  cairo_fill(cr);
  for (double x = -4; x < kW + 4; x += rng.Range(2.2, 4.6)) {
    const double gap = 1 - 0.7 * std::exp(-std::pow((x - kSunX) / 20, 2));
    const double h = (6 + 9 * TileFbm(x / 30.0, 7.5, 16, 2, 31) + rng.Range(-2, 2.5)) * gap;
    if (h < 2.5) continue;
    SprucePath(cr, rng, x, kWaterLine - 1.5, h, h * 0.3 + 0.6);
    cairo_fill(cr);
  }
  return canvas.ToPicture();
}

// The near bank on the right with its tall spruces and reeds, and a rock in
// the water on the left; alpha is the land's coverage.
Picture Foreground() {
  Canvas canvas(kW, kH);
  cairo_t* cr = canvas.cr();
  Rng rng(0xba4c);

  // The bank, lit faintly along its edge by the sky.
  cairo_move_to(cr, 246, kH + 2);
  cairo_curve_to(cr, 252, 178, 262, 158, 282, 142);
  cairo_curve_to(cr, 296, 131, 308, 124, kW + 2, 121);
  cairo_line_to(cr, kW + 2, kH + 2);
  cairo_close_path(cr);
  cairo_pattern_t* ground = cairo_pattern_create_linear(250, 125, 320, 200);
  AddStop(ground, 0, {52, 34, 40});
  AddStop(ground, 0.35, {28, 20, 28});
  AddStop(ground, 1, {14, 10, 18});
  cairo_set_source(cr, ground);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(ground);
  Source(cr, {150, 88, 70}, 0.55);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  // Reeds along the water's edge.
  for (int n = 0; n < 34; ++n) {
    const double t = rng.Uniform();
    // A point on the bank's edge, near enough the first curve.
    const double bx = 250 + 62 * t + rng.Range(-1, 1);
    const double by = 196 - 70 * std::sqrt(t) + rng.Range(0, 3);
    const double len = rng.Range(7, 17), lean = rng.Range(-3.5, 1.5);
    cairo_move_to(cr, bx, by);
    cairo_curve_to(cr, bx + lean * 0.2, by - len * 0.5, bx + lean * 0.6, by - len * 0.8, bx + lean, by - len);
    Source(cr, rng.Uniform() < 0.3 ? Col{96, 60, 52} : Col{24, 16, 24});
    cairo_set_line_width(cr, rng.Range(0.7, 1.2));
    cairo_stroke(cr);
  }

  // Tall spruces framing the right side of the picture.
  const Col spruce{11, 8, 17};
  const double trees[][3] = {{276, 160, 86}, {296, 140, 128}, {313, 131, 150}, {262, 178, 46}};
  for (const auto& t : trees) {
    Source(cr, spruce);
    SprucePath(cr, rng, t[0], t[1], t[2], t[2] * 0.2 + 2);
    cairo_fill(cr);
  }

  // A boulder in the water, a warm rim on its crown.
  cairo_move_to(cr, 44, 182);
  cairo_curve_to(cr, 46, 176, 52, 172, 60, 171);
  cairo_curve_to(cr, 66, 169.5, 72, 171, 76, 174);
  cairo_curve_to(cr, 80, 176, 83, 179, 85, 182);
  cairo_close_path(cr);
  cairo_pattern_t* stone = cairo_pattern_create_linear(70, 170, 60, 182);
  AddStop(stone, 0, {70, 50, 58});
  AddStop(stone, 0.3, {34, 26, 36});
  AddStop(stone, 1, {16, 12, 20});
  cairo_set_source(cr, stone);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(stone);
  cairo_new_path(cr);
  cairo_move_to(cr, 55, 172.2);
  cairo_curve_to(cr, 62, 170.2, 70, 170.6, 78, 175.2);
  Source(cr, {170, 100, 80}, 0.6);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  return canvas.ToPicture();
}

// Distance in pixels from each pixel to the nearest pixel of the other kind
// (land or water), up to `reach`.
std::vector<double> ShoreDistance(const std::vector<uint8_t>& land, int reach) {
  std::vector<double> out(land.size(), reach);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t self = land[size_t(y) * kW + x];
      int best = reach * reach;
      for (int dy = -reach; dy <= reach; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= kH || dy * dy >= best) continue;
        for (int dx = -reach; dx <= reach; ++dx) {
          const int xx = x + dx;
          if (xx < 0 || xx >= kW) continue;
          const int d = dx * dx + dy * dy;
          if (d < best && land[size_t(yy) * kW + xx] != self) best = d;
        }
      }
      out[size_t(y) * kW + x] = std::sqrt(double(best));
    }
  return out;
}

// The calm lake as it shows at screen (i, j): the far scene mirrored in the
// water line, darker and bluer toward the viewer, with wavelets and the sun's
// glitter path. Rows above the water line (reached only by steep ripples)
// show the foot of the far shore.
Col Water(const Picture& far, double i, double j) {
  const int row = std::clamp(int(std::lround(2 * kWaterLine + 1 - j)), 0, kWaterLine);
  const int col = std::clamp(int(std::lround(i)), 0, kW - 1);
  const Col mirrored = FromRgb(far.at(col, row));
  const double depth = Smooth(kWaterLine, kH, j);
  const double reflect = 0.84 - 0.4 * depth;
  Col c = mirrored * Col{0.8, 0.85, 0.98} * reflect + Col{8, 18, 32} * (1 - reflect);
  if (j > kWaterLine) {
    const double waves = TileFbm(i / 26.0, j / 1.7, 64, 3, 5) - 0.5;
    c = c * (1 + 0.22 * waves * std::sqrt(depth));
    const double from_shore = j - kWaterLine;
    const double sigma = 1.2 + 0.11 * from_shore;
    const double core = std::exp(-0.5 * std::pow((i - kSunX) / sigma, 2));
    const double dash = Smooth(0.42, 0.64, TileFbm(i / 4.0, j / 0.9, 256, 3, 9));
    c = c + Col{255, 214, 140} * (core * std::exp(-from_shore / 48) * (0.3 + 0.7 * dash));
    const double wide = std::exp(-0.5 * std::pow((i - kSunX) / (8 + 0.5 * from_shore), 2));
    c = c + Col{255, 150, 80} * (0.32 * wide * std::exp(-from_shore / 30));
  }
  return c;
}

// A text picture: white text on transparent ground; alpha is the coverage.
Picture Lines(std::string_view first, double first_size, double first_base, std::string_view second,
              double second_size, double second_base) {
  Canvas canvas(kW, kTextRows);
  cairo_t* cr = canvas.cr();
  cairo_set_source_rgb(cr, 1, 1, 1);
  const std::pair<std::string_view, std::array<double, 2>> lines[] = {{first, {first_size, first_base}},
                                                                      {second, {second_size, second_base}}};
  for (const auto& [text, where] : lines) {
    double size = where[0];
    const double width = TextWidth(cr, text, size);
    if (width > 250) size *= 250 / width;
    DrawText(cr, text, size, 160 - TextWidth(cr, text, size) / 2, where[1]);
  }
  return canvas.ToPicture();
}

// The show's title, filling the mask's width, with a thin outline that makes
// the bold letters heavier still.
Picture Title(std::string_view text) {
  Canvas canvas(kW, kTextRows);
  cairo_t* cr = canvas.cr();
  const std::string s(text);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 40);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  const double want_w = 252, want_h = 52;
  const double sx = want_w / e.width, sy = std::min(want_h / e.height, sx * 1.25);
  cairo_save(cr);
  cairo_translate(cr, 160 - (e.x_bearing + e.width / 2) * sx, kTextRows / 2.0 - (e.y_bearing + e.height / 2) * sy);
  cairo_scale(cr, sx, sy);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, s.c_str());
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  return canvas.ToPicture();
}

}  // namespace

Art DrawArt() {
  Art art;
  const Picture far = FarScene();
  const Picture front = Foreground();

  // Where the water may show: the lake below the far shore, less the bank
  // and the rock; a band across each shore whose width grows toward the
  // viewer, its edge roughened a little.
  std::vector<uint8_t> land(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y) * kW + x;
      land[i] = y <= kWaterLine || front.alpha[i] >= 128;
    }
  constexpr int kReach = 14;
  const std::vector<double> distance = ShoreDistance(land, kReach);
  art.height.resize(land.size());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y) * kW + x;
      const double band = 1.0 + 0.075 * std::max(0, y - kWaterLine);
      const double rough = 0.8 * (TileFbm(x / 5.0, y / 3.0, 64, 2, 41) - 0.5);
      const double signed_distance = (land[i] ? 1 : -1) * (distance[i] - 0.5) + rough;
      const double v = 128 + 128 * signed_distance / band;
      art.height[i] = distance[i] >= kReach ? (land[i] ? 255 : 0) : uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
    }

  // The reflection image: flat water at screen (i, j) looks up (328 - i, 218 - j).
  art.reflection = Picture(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) art.reflection.at(x, y) = ToRgb(Water(far, 328 - x, 218 - y));

  // The background: the far scene above the water line, the calm water
  // below it, wet sand where only a trough uncovers the shore, the bank over all.
  art.background = Picture(kW, kH);
  const Col sand{32, 24, 30};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y) * kW + x;
      Col c;
      if (y <= kWaterLine) {
        c = FromRgb(far.at(x, y));
      } else {
        c = FromRgb(art.reflection.at(std::clamp(328 - x, 0, 255), 218 - y));
        c = Mix(c, sand, std::min(1.0, art.height[i] / 128.0) * 0.85);
      }
      c = Mix(c, FromRgb(front.px[i]), front.alpha[i] / 255.0);
      art.background.px[i] = ToRgb(c);
    }

  art.title = Title("SEITSEMÄN");
  art.text1 = Lines("Kesäilta järvellä", 27, 30, "seitsemän näkyä", 23, 60);
  art.text2 = Lines("elämästä koneeseen,", 25, 30, "koneesta mieleen", 25, 60);
  return art;
}

}  // namespace material::water
