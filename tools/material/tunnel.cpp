// The tunnel's material: BRAIN.PZX, a seamless 256 x 256 texture of brain
// folds grown by Gray-Scott reaction-diffusion on a torus, and TONTO.PZX, the
// dark frame the tunnel is seen through: the silhouette of a head whose
// inside is the window.
//
// The tunnel reads texels as signed bytes and blurs by averaging them, so
// the palette is one ramp in signed order: entry 128 (-128) darkest, through
// 255 and 0, to entry 127 brightest. Entry 64 is where the far end settles.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common.h"
#include "generators.h"
#include "quantise_lab.h"

namespace material {

namespace {

constexpr int kSize = 256;
// The gyri's cross-section: blur radius (texels along the tunnel) and the
// exponent that widens the crests (below 1) or the grooves (above 1).
constexpr int kGyrusRound = 3;
constexpr double kGroove = 0.6;
// Where the median texel sits on the ramp.
constexpr double kMedian = 0.5;

// Ramp position of a palette entry: 0 for entry 128, 1 for entry 127.
double RampPosition(int index) { return (int(int8_t(uint8_t(index))) + 128) / 255.0; }
// The palette entry at ramp position t (0 ... 1).
uint8_t RampIndex(double t) {
  const int s = std::clamp(int(std::lround(t * 255.0)), 0, 255) - 128;
  return uint8_t(s);
}

Palette TunnelPalette() {
  // Deep violet through magenta and flesh pink to warm white, interpolated
  // in OKLab so that lightness climbs evenly.
  struct Stop {
    double t;
    Rgb c;
  };
  const Stop stops[] = {
      {0.00, {3, 0, 8}},       {0.16, {26, 6, 52}},     {0.34, {72, 16, 98}},
      {0.52, {148, 34, 118}},  {0.66, {214, 82, 128}},  {RampPosition(64), {250, 138, 140}},
      {0.88, {255, 196, 168}}, {1.00, {255, 248, 230}},
  };
  Palette palette{};
  for (int i = 0; i < 256; ++i) {
    const double t = RampPosition(i);
    size_t s = 0;
    while (s + 2 < std::size(stops) && t > stops[s + 1].t) ++s;
    const double u = std::clamp((t - stops[s].t) / (stops[s + 1].t - stops[s].t), 0.0, 1.0);
    const Lab a = ToLab(stops[s].c), b = ToLab(stops[s + 1].c);
    const Rgb c = FromLab({a.l + (b.l - a.l) * u, a.a + (b.a - a.a) * u, a.b + (b.b - a.b) * u});
    auto six = [](uint8_t v) { return uint8_t(std::min(63, int(std::lround(v * 63.0 / 255.0)))); };
    palette[size_t(3 * i)] = six(c.r);
    palette[size_t(3 * i + 1)] = six(c.g);
    palette[size_t(3 * i + 2)] = six(c.b);
  }
  return palette;
}

// Gray-Scott reaction-diffusion on a wrapping nx x ny grid; returns the
// concentration of the second substance, which forms winding stripes. The
// pattern amplifies the smallest difference, so it runs in fixed point
// (1.0 = 65536): the same stripes whatever the compiler does with floats.
std::vector<float> GrowFolds(int nx, int ny, int steps, uint32_t seed) {
  constexpr int64_t one = 65536;
  const size_t cells = size_t(nx) * ny;
  std::vector<int32_t> u(cells, int32_t(one)), v(cells, 0), u2(cells), v2(cells);
  Rng rng(seed);
  // Scattered seeds so that the pattern fills the grid quickly and evenly.
  for (size_t s = 0; s < cells / 600; ++s) {
    const int cx = rng.Int(0, nx - 1), cy = rng.Int(0, ny - 1), r = rng.Int(2, 4);
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        if (dx * dx + dy * dy > r * r) continue;
        const size_t i = size_t((cy + dy + ny) % ny) * nx + size_t((cx + dx + nx) % nx);
        u[i] = int32_t(one / 2);
        v[i] = int32_t(one / 4 + rng.Int(0, int(one / 20)));
      }
  }
  // Diffusion 1 and 1/2, feed 0.0545, kill 0.062; the Laplacian weighs the
  // four sides 0.2 and the corners 0.05, computed here times 20.
  const int64_t feed = 3572, kill = 4063;
  std::vector<int> left(static_cast<size_t>(nx)), right(static_cast<size_t>(nx));
  for (int x = 0; x < nx; ++x) {
    left[size_t(x)] = (x + nx - 1) % nx;
    right[size_t(x)] = (x + 1) % nx;
  }
  for (int step = 0; step < steps; ++step) {
    for (int y = 0; y < ny; ++y) {
      const size_t up = size_t((y + ny - 1) % ny) * nx, row = size_t(y) * nx, down = size_t((y + 1) % ny) * nx;
      const int32_t *uu = &u[up], *uc = &u[row], *ud = &u[down];
      const int32_t *vu = &v[up], *vc = &v[row], *vd = &v[down];
      int32_t* uo = &u2[row];
      int32_t* vo = &v2[row];
      for (int x = 0; x < nx; ++x) {
        const int l = left[size_t(x)], r = right[size_t(x)];
        const int64_t lu = 4 * (int64_t(uu[x]) + ud[x] + uc[l] + uc[r]) + uu[l] + uu[r] + ud[l] + ud[r] - 20 * int64_t(uc[x]);
        const int64_t lv = 4 * (int64_t(vu[x]) + vd[x] + vc[l] + vc[r]) + vu[l] + vu[r] + vd[l] + vd[r] - 20 * int64_t(vc[x]);
        const int64_t a = uc[x], b = vc[x], abb = (a * b / one) * b / one;
        uo[x] = int32_t(std::clamp<int64_t>(a + lu / 20 - abb + feed * (one - a) / one, 0, 2 * one));
        vo[x] = int32_t(std::clamp<int64_t>(b + lv / 40 + abb - (kill + feed) * b / one, 0, 2 * one));
      }
    }
    std::swap(u, u2);
    std::swap(v, v2);
  }
  std::vector<float> out(cells);
  for (size_t i = 0; i < cells; ++i) out[i] = float(v[i]) / float(one);
  return out;
}

// Three box blurs (close to a Gaussian) of a wrapping n x n grid, with
// radii rx across columns and ry across rows.
void BlurWrapped(std::vector<double>& f, int n, int rx, double ry) {
  std::vector<double> tmp(f.size());
  const int ryi = int(std::lround(ry));
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        double sum = 0;
        for (int k = -rx; k <= rx; ++k) sum += f[size_t(y) * n + size_t((x + k + n) % n)];
        tmp[size_t(y) * n + x] = sum / (2 * rx + 1);
      }
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        double sum = 0;
        for (int k = -ryi; k <= ryi; ++k) sum += tmp[size_t((y + k + n) % n) * n + x];
        f[size_t(y) * n + x] = sum / (2 * ryi + 1);
      }
  }
}

// Samples a wrapping nx x ny grid at (x, y) in grid units, bicubic.
double SampleWrapped(const std::vector<float>& f, int nx, int ny, double x, double y) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto cubic = [](double p0, double p1, double p2, double p3, double t) {
    return p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
  };
  double rows[4];
  for (int j = 0; j < 4; ++j) {
    const size_t row = size_t(((y0 + j - 1) % ny + ny) % ny) * nx;
    double p[4];
    for (int i = 0; i < 4; ++i) p[i] = f[row + size_t(((x0 + i - 1) % nx + nx) % nx)];
    rows[j] = cubic(p[0], p[1], p[2], p[3], fx);
  }
  return cubic(rows[0], rows[1], rows[2], rows[3], fy);
}

// The brain texture as signed texel values (-128 ... 127) in bytes. Rows
// run round the tunnel and columns along it; the tunnel stretches columns
// more than rows, so the folds are grown longer across the rows, and wide
// enough along them that the far end does not shimmer too much.
std::vector<uint8_t> BrainTexture() {
  constexpr int nx = 128, ny = 80;
  const std::vector<float> v = GrowFolds(nx, ny, 2500, 0x5eed7a11u);

  // The stripes and the gaps between them both become gyri; the grooves run
  // along the borders between the two, where the concentration crosses its
  // middle value.
  std::vector<double> height(size_t(kSize) * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      height[size_t(y) * kSize + x] = SampleWrapped(v, nx, ny, x * double(nx) / kSize, y * double(ny) / kSize);
  {
    std::vector<double> sorted = height;
    std::sort(sorted.begin(), sorted.end());
    const double p10 = sorted[sorted.size() / 10], p90 = sorted[sorted.size() * 9 / 10];
    const double mid = (p10 + p90) / 2, half = std::max((p90 - p10) / 2, 1e-9);
    // Which side of the border a texel lies on, softened, then blurred: its
    // size grows with the distance from the border, rounding each gyrus.
    for (double& h : height) h = std::tanh(3 * (h - mid) / half);
    BlurWrapped(height, kSize, kGyrusRound, kGyrusRound * 1.5);
    for (double& h : height) h = std::abs(h);
    sorted = height;
    std::sort(sorted.begin(), sorted.end());
    const double top = std::max(sorted[sorted.size() * 98 / 100], 1e-9);
    for (double& h : height) h = std::pow(std::min(1.0, h / top), kGroove);
  }

  // Shade: light from above-left on the ridges, deep grooves dark, a wet
  // highlight on the crests, a slow mottling so the walls are not uniform.
  std::vector<double> shade(height.size());
  auto at = [&](int x, int y) { return height[size_t((y + kSize) % kSize) * kSize + size_t((x + kSize) % kSize)]; };
  const double lx = -0.5, ly = -0.6, lz = 0.62;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double gx = (at(x + 1, y) - at(x - 1, y)) * 2.2, gy = (at(x, y + 1) - at(x, y - 1)) * 2.2;
      const double len = std::sqrt(gx * gx + gy * gy + 1);
      const double nx_ = -gx / len, ny_ = -gy / len, nz = 1 / len;
      const double diffuse = std::max(0.0, nx_ * lx + ny_ * ly + nz * lz);
      const double gloss = std::pow(std::max(0.0, nz * 0.92 + (nx_ * lx + ny_ * ly) * 0.4), 24);
      const double h = at(x, y);
      const double mottle = TileFbm(x / 32.0, y / 32.0, 8, 3, 77) - 0.5;
      shade[size_t(y) * kSize + x] = 0.55 * h + 0.45 * h * diffuse + 0.35 * gloss + 0.18 * mottle;
    }
  // Stretch over the whole signed range, clipping the extreme half percent,
  // and bend it so that the median lands at kMedian.
  std::vector<double> sorted = shade;
  std::sort(sorted.begin(), sorted.end());
  const double s0 = sorted[sorted.size() / 200], s1 = sorted[sorted.size() - 1 - sorted.size() / 200];
  const double range = std::max(s1 - s0, 1e-9);
  const double median = std::clamp((sorted[sorted.size() / 2] - s0) / range, 0.05, 0.95);
  const double gamma = std::log(kMedian) / std::log(median);
  std::vector<uint8_t> texels(shade.size());
  for (size_t i = 0; i < shade.size(); ++i) {
    const double t = std::clamp((shade[i] - s0) / range, 0.0, 1.0);
    texels[i] = RampIndex(std::pow(t, gamma));
  }
  return texels;
}

// The frame: a dark surround with a head in profile cut out of it, facing
// right, its crown and brow above the wandering far end of the tunnel.
Picture Frame() {
  Canvas canvas(320, 200);
  cairo_t* cr = canvas.cr();
  auto head = [cr] {
    cairo_move_to(cr, 84, 200);          // back of the neck
    cairo_curve_to(cr, 80, 182, 70, 168, 52, 156);
    cairo_curve_to(cr, 24, 136, 14, 98, 22, 66);  // back of the skull
    cairo_curve_to(cr, 34, 20, 84, 2, 136, 4);    // crown
    cairo_curve_to(cr, 190, 6, 232, 30, 240, 62); // forehead
    cairo_curve_to(cr, 243, 72, 244, 80, 250, 86);  // brow
    cairo_curve_to(cr, 262, 98, 274, 108, 272, 116);  // nose
    cairo_curve_to(cr, 270, 122, 262, 122, 256, 124);
    cairo_curve_to(cr, 262, 130, 264, 134, 258, 138);  // upper lip
    cairo_curve_to(cr, 262, 142, 260, 148, 254, 150);  // lower lip
    cairo_curve_to(cr, 258, 160, 256, 168, 244, 172);  // chin
    cairo_curve_to(cr, 226, 176, 212, 176, 206, 182);  // jaw
    cairo_curve_to(cr, 200, 188, 200, 196, 200, 200);  // throat
    cairo_close_path(cr);
  };
  // The surround: near black at the edges, a violet haze toward the head.
  cairo_pattern_t* haze = cairo_pattern_create_radial(140, 90, 60, 140, 90, 260);
  cairo_pattern_add_color_stop_rgb(haze, 0.0, 0.11, 0.03, 0.21);
  cairo_pattern_add_color_stop_rgb(haze, 0.5, 0.05, 0.01, 0.11);
  cairo_pattern_add_color_stop_rgb(haze, 1.0, 0.01, 0.0, 0.03);
  cairo_rectangle(cr, 0, 0, 320, 200);
  head();
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source(cr, haze);
  cairo_fill(cr);
  cairo_pattern_destroy(haze);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, 320, 200);
  head();
  cairo_clip(cr);
  // Faint nerve fibres branching out from the head into the dark.
  Rng rng(0x7e417e5u);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  struct Fibre {
    double x, y, angle, width, alpha;
    int depth;
  };
  std::vector<Fibre> fibres;
  for (int i = 0; i < 56; ++i) {
    const double a = i * 6.283185307 / 56 + rng.Range(-0.05, 0.05);
    fibres.push_back({140 + 112 * std::cos(a), 100 + 92 * std::sin(a), a + rng.Range(-0.3, 0.3),
                      rng.Range(0.8, 1.6), rng.Range(0.25, 0.45), 0});
  }
  while (!fibres.empty()) {
    Fibre f = fibres.back();
    fibres.pop_back();
    const int segments = rng.Int(3, 6);
    cairo_move_to(cr, f.x, f.y);
    for (int k = 0; k < segments; ++k) {
      f.angle += rng.Range(-0.45, 0.45);
      const double len = rng.Range(6, 12);
      const double mx = f.x + std::cos(f.angle) * len * 0.5 + rng.Range(-2, 2);
      const double my = f.y + std::sin(f.angle) * len * 0.5 + rng.Range(-2, 2);
      f.x += std::cos(f.angle) * len;
      f.y += std::sin(f.angle) * len;
      cairo_curve_to(cr, mx, my, mx, my, f.x, f.y);
    }
    cairo_set_line_width(cr, f.width);
    cairo_set_source_rgba(cr, 0.36, 0.12, 0.50, f.alpha);
    cairo_stroke(cr);
    cairo_arc(cr, f.x, f.y, f.width * 1.1, 0, 6.283185307);
    cairo_set_source_rgba(cr, 0.50, 0.20, 0.62, f.alpha);
    cairo_fill(cr);
    if (f.depth < 2)
      for (int b = rng.Int(1, 2); b > 0; --b)
        fibres.push_back({f.x, f.y, f.angle + rng.Range(-0.8, 0.8), f.width * 0.7, f.alpha * 0.8, f.depth + 1});
  }
  // A glow round the outline and a thin rim on it, so the profile reads.
  for (const auto& [width, alpha] : {std::pair{22.0, 0.06}, {14.0, 0.08}, {8.0, 0.12}, {4.0, 0.2}}) {
    head();
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, 0.42, 0.14, 0.58, alpha);
    cairo_stroke(cr);
  }
  head();
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgba(cr, 0.62, 0.30, 0.70, 0.8);
  cairo_stroke(cr);
  cairo_restore(cr);
  return canvas.ToPicture();
}

}  // namespace

void MakeTunnel(const fs::path& dir) {
  const Palette palette = TunnelPalette();
  WritePzx(dir, "BRAIN.PZX", BrainTexture(), kSize, kSize, palette);

  // Edge pixels are laid over a dark wall colour before mapping, so that the
  // anti-aliased rim lands in the dark end of the ramp; faint ones vanish.
  Picture frame = Frame();
  const Rgb wall = PaletteRgb(palette, RampIndex(0.3));
  for (size_t i = 0; i < frame.px.size(); ++i) {
    const int a = frame.alpha[i];
    if (a < 64) {
      frame.alpha[i] = 0;
      continue;
    }
    auto over = [a](int fg, int bg) { return uint8_t((fg * a + bg * (255 - a) + 127) / 255); };
    frame.px[i] = {over(frame.px[i].r, wall.r), over(frame.px[i].g, wall.g), over(frame.px[i].b, wall.b)};
    frame.alpha[i] = 255;
  }
  // The frame keeps to the dark half of the ramp (entries 128 ... 255, the
  // negative values), which also leaves index 0 to mean transparent.
  WritePzx(dir, "TONTO.PZX", MapPicture(frame, palette, 128, 255, true, 0), 320, 200, palette);
}

}  // namespace material
