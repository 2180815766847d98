// The palette quantiser, the picture mapper and colour-mixing tables, all
// measuring colour distance in OKLab.
#include "common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "quantise_lab.h"

namespace material {

// ---- Quantising -----------------------------------------------------------------

namespace {

double Dist(const Lab& a, const Lab& b) {
  const double dl = a.l - b.l, da = a.a - b.a, db = a.b - b.b;
  return dl * dl + da * da + db * db;
}

// The index of the entry of `labs` nearest to p, the first of equals.
int Nearest(const std::vector<Lab>& labs, const Lab& p) {
  double bestd = std::numeric_limits<double>::max();
  int best = 0;
  for (size_t i = 0; i < labs.size(); ++i) {
    const double d = Dist(p, labs[i]);
    if (d < bestd) {
      bestd = d;
      best = int(i);
    }
  }
  return best;
}

// A 5-bit colour (the even 6-bit value divided by two) and its OKLab.
struct Grid {
  int r, g, b;
};

Lab GridLab(const Grid& c) {
  auto w = [](int v5) { return Widen6(uint8_t(2 * v5)); };
  return ToLab(Rgb{w(c.r), w(c.g), w(c.b)});
}

// The even 6-bit colour (as 5-bit steps) nearest to an OKLab point: rounds
// each channel in sRGB, then looks at the neighbours in OKLab.
Grid NearestGrid(const Lab& lab) {
  const Rgb c = FromLab(lab);
  auto to5 = [](int v) { return std::clamp(int(std::lround(v * 31.0 / 255.0)), 0, 31); };
  Grid best{to5(c.r), to5(c.g), to5(c.b)};
  double bestd = Dist(GridLab(best), lab);
  const Grid centre = best;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dg = -1; dg <= 1; ++dg)
      for (int db = -1; db <= 1; ++db) {
        const Grid g{centre.r + dr, centre.g + dg, centre.b + db};
        if (g.r < 0 || g.g < 0 || g.b < 0 || g.r > 31 || g.g > 31 || g.b > 31) continue;
        const double d = Dist(GridLab(g), lab);
        if (d < bestd) {
          bestd = d;
          best = g;
        }
      }
  return best;
}

struct Sample {
  Lab lab;
  double weight;
};


// The steps of Quantise(), in order.

// A histogram over 15-bit colours keeps the work bounded whatever the
// pictures' size; each bin gives one sample, the mean of its pixels weighted
// by their count.
std::vector<Sample> Histogram(const std::vector<const Picture*>& pictures) {
  std::vector<double> sr(32768), sg(32768), sb(32768), count(32768);
  for (const Picture* picture : pictures) {
    if (!picture) continue;
    const size_t n = picture->px.size();
    for (size_t i = 0; i < n; ++i) {
      if (picture->alpha[i] < 128) continue;
      const Rgb c = picture->px[i];
      const size_t bin = size_t(c.r >> 3) << 10 | size_t(c.g >> 3) << 5 | size_t(c.b >> 3);
      sr[bin] += c.r;
      sg[bin] += c.g;
      sb[bin] += c.b;
      count[bin] += 1;
    }
  }
  std::vector<Sample> samples;
  for (size_t bin = 0; bin < 32768; ++bin) {
    if (count[bin] == 0) continue;
    const double n = count[bin];
    const Rgb mean{uint8_t(std::lround(sr[bin] / n)), uint8_t(std::lround(sg[bin] / n)),
                   uint8_t(std::lround(sb[bin] / n))};
    samples.push_back({ToLab(mean), n});
  }
  return samples;
}

// k-means++ seeding (weighted by pixel count) of up to k centres; the
// anchors (fixed entries) count as centres already taken.
std::vector<Lab> SeedCentres(const std::vector<Sample>& samples, const std::vector<Lab>& anchors, int k, Rng& rng) {
  std::vector<Lab> centres;
  centres.reserve(size_t(k));
  if (samples.empty()) return centres;
  std::vector<double> nearest(samples.size(), std::numeric_limits<double>::max());
  auto update = [&](const Lab& c) {
    for (size_t s = 0; s < samples.size(); ++s) nearest[s] = std::min(nearest[s], Dist(samples[s].lab, c));
  };
  for (const Lab& a : anchors) update(a);
  if (anchors.empty()) {
    // Start from the heaviest bin.
    size_t best = 0;
    for (size_t s = 1; s < samples.size(); ++s)
      if (samples[s].weight > samples[best].weight) best = s;
    centres.push_back(samples[best].lab);
    update(centres.back());
  }
  while (int(centres.size()) < k) {
    double total = 0;
    for (size_t s = 0; s < samples.size(); ++s) total += nearest[s] * samples[s].weight;
    if (total <= 0) break;  // every sample is already a centre
    double pick = rng.Uniform() * total;
    size_t chosen = samples.size() - 1;
    for (size_t s = 0; s < samples.size(); ++s) {
      pick -= nearest[s] * samples[s].weight;
      if (pick < 0 && nearest[s] > 0) {
        chosen = s;
        break;
      }
    }
    centres.push_back(samples[chosen].lab);
    update(centres.back());
  }
  return centres;
}

// Lloyd iterations: every sample goes to its nearest centre or anchor, and
// every centre moves to the weighted mean of its samples (anchors stay).
void Refine(const std::vector<Sample>& samples, const std::vector<Lab>& anchors, std::vector<Lab>& centres) {
  const size_t nc = centres.size();
  std::vector<int> owner(samples.size(), -1);
  for (int iteration = 0; iteration < 12; ++iteration) {
    std::vector<double> ml(nc), ma(nc), mb(nc), mw(nc);
    bool changed = false;
    for (size_t s = 0; s < samples.size(); ++s) {
      const Lab& p = samples[s].lab;
      double bestd = std::numeric_limits<double>::max();
      int best = -1;
      for (const Lab& a : anchors) bestd = std::min(bestd, Dist(p, a));
      for (size_t c = 0; c < nc; ++c) {
        const double d = Dist(p, centres[c]);
        if (d < bestd) {
          bestd = d;
          best = int(c);
        }
      }
      if (best != owner[s]) changed = true;
      owner[s] = best;
      if (best >= 0) {
        const double w = samples[s].weight;
        ml[size_t(best)] += p.l * w;
        ma[size_t(best)] += p.a * w;
        mb[size_t(best)] += p.b * w;
        mw[size_t(best)] += w;
      }
    }
    for (size_t c = 0; c < nc; ++c)
      if (mw[c] > 0) centres[c] = {ml[c] / mw[c], ma[c] / mw[c], mb[c] / mw[c]};
    if (!changed) break;
  }
}

// Rounds the centres to even 6-bit colours, distinct from each other and
// from every fixed entry: a colour already taken moves to the nearest free
// grid colour.
std::vector<Grid> RoundToGrid(const std::vector<Lab>& centres, const Palette& palette,
                              const std::array<bool, 256>& fixed) {
  std::vector<bool> taken(32768);
  // A fixed colour blocks its grid cell only when it lies on the grid.
  for (int i = 0; i < 256; ++i) {
    if (!fixed[size_t(i)]) continue;
    const uint8_t* p = &palette[size_t(3 * i)];
    if ((p[0] | p[1] | p[2]) & 1) continue;
    taken[size_t(p[0] >> 1) << 10 | size_t(p[1] >> 1) << 5 | size_t(p[2] >> 1)] = true;
  }
  std::vector<Grid> colours;
  for (const Lab& c : centres) {
    Grid g = NearestGrid(c);
    auto key = [](const Grid& q) { return size_t(q.r) << 10 | size_t(q.g) << 5 | size_t(q.b); };
    if (taken[key(g)]) {
      double bestd = std::numeric_limits<double>::max();
      Grid best = g;
      for (int radius = 1; radius < 32 && bestd == std::numeric_limits<double>::max(); ++radius) {
        for (int dr = -radius; dr <= radius; ++dr)
          for (int dg = -radius; dg <= radius; ++dg)
            for (int db = -radius; db <= radius; ++db) {
              if (std::max({std::abs(dr), std::abs(dg), std::abs(db)}) != radius) continue;
              const Grid q{g.r + dr, g.g + dg, g.b + db};
              if (q.r < 0 || q.g < 0 || q.b < 0 || q.r > 31 || q.g > 31 || q.b > 31) continue;
              if (taken[key(q)]) continue;
              const double d = Dist(GridLab(q), c);
              if (d < bestd) {
                bestd = d;
                best = q;
              }
            }
      }
      g = best;
    }
    taken[key(g)] = true;
    colours.push_back(g);
  }
  return colours;
}

// The order of the colours in the palette: a greedy nearest-neighbour path
// from the darkest colour, then improved by reversing stretches where that
// shortens the path.
std::vector<int> OrderAsPath(const std::vector<Grid>& colours) {
  std::vector<Lab> labs;
  for (const Grid& g : colours) labs.push_back(GridLab(g));
  std::vector<int> order;
  std::vector<bool> used(colours.size());
  int current = 0;
  for (size_t i = 1; i < labs.size(); ++i)
    if (labs[i].l < labs[size_t(current)].l) current = int(i);
  for (size_t n = 0; n < labs.size(); ++n) {
    order.push_back(current);
    used[size_t(current)] = true;
    double bestd = std::numeric_limits<double>::max();
    int next = -1;
    for (size_t j = 0; j < labs.size(); ++j) {
      if (used[j]) continue;
      const double d = Dist(labs[size_t(current)], labs[j]);
      if (d < bestd) {
        bestd = d;
        next = int(j);
      }
    }
    if (next < 0) break;
    current = next;
  }
  auto d = [&](int a, int b) { return std::sqrt(Dist(labs[size_t(order[size_t(a)])], labs[size_t(order[size_t(b)])])); };
  const int n = int(order.size());
  for (int pass = 0; pass < 8; ++pass) {
    bool improved = false;
    for (int i = 0; i + 1 < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        // Reverse order[i+1 .. j]: edges (i, i+1) and (j, j+1) become
        // (i, j) and (i+1, j+1); the open path's end has no edge.
        const double before = d(i, i + 1) + (j + 1 < n ? d(j, j + 1) : 0);
        const double after = d(i, j) + (j + 1 < n ? d(i + 1, j + 1) : 0);
        if (after < before - 1e-9) {
          std::reverse(order.begin() + i + 1, order.begin() + j + 1);
          improved = true;
        }
      }
    if (!improved) break;
  }
  return order;
}

}  // namespace

Palette Quantise(const QuantiseRequest& request) {
  Palette palette{};
  const int first = std::clamp(request.first, 0, 255);
  const int last = std::clamp(request.last, 0, 255);
  std::array<bool, 256> fixed{};
  for (const auto& [index, colour] : request.fixed) {
    if (index < 0 || index > 255) throw std::invalid_argument("fixed palette entry out of range");
    fixed[size_t(index)] = true;
    for (int c = 0; c < 3; ++c) palette[size_t(3 * index + c)] = uint8_t(std::min<int>(colour[size_t(c)], 63));
  }
  std::vector<int> free_entries;
  for (int i = first; i <= last; ++i)
    if (!fixed[size_t(i)]) free_entries.push_back(i);
  if (free_entries.empty()) return palette;
  const int k = int(free_entries.size());

  const std::vector<Sample> samples = Histogram(request.pictures);
  // Fixed entries inside the range are centres too (they never move), so the
  // free entries spend themselves on what the fixed ones do not cover.
  std::vector<Lab> anchors;
  for (int i = first; i <= last; ++i)
    if (fixed[size_t(i)]) anchors.push_back(ToLab(PaletteRgb(palette, i)));
  Rng rng(request.seed * 0x2545f4914f6cdd1dull + 7);
  std::vector<Lab> centres = SeedCentres(samples, anchors, k, rng);
  if (!samples.empty()) Refine(samples, anchors, centres);
  // Fewer distinct colours than entries: the rest become greys and are then
  // made distinct when they are rounded.
  while (int(centres.size()) < k) {
    const double t = double(centres.size()) / k;
    centres.push_back(ToLab(Rgb{uint8_t(255 * t), uint8_t(255 * t), uint8_t(255 * t)}));
  }
  const std::vector<Grid> colours = RoundToGrid(centres, palette, fixed);
  const std::vector<int> order = OrderAsPath(colours);
  for (size_t n = 0; n < order.size(); ++n) {
    const Grid& g = colours[size_t(order[n])];
    const size_t i = size_t(free_entries[n]);
    palette[3 * i] = uint8_t(2 * g.r);
    palette[3 * i + 1] = uint8_t(2 * g.g);
    palette[3 * i + 2] = uint8_t(2 * g.b);
  }
  return palette;
}

// ---- Mapping --------------------------------------------------------------------

std::vector<uint8_t> MapPicture(const Picture& picture, const Palette& palette, int first, int last,
                                bool dither, uint8_t transparent) {
  first = std::clamp(first, 0, 255);
  last = std::clamp(last, first, 255);
  std::vector<Lab> labs;
  for (int i = first; i <= last; ++i) labs.push_back(ToLab(PaletteRgb(palette, i)));
  // Nearest entry per 18-bit colour, found on first use.
  std::vector<int16_t> cache(size_t(1) << 18, -1);
  auto nearest = [&](int r, int g, int b) -> uint8_t {
    const size_t key = size_t(r >> 2) << 12 | size_t(g >> 2) << 6 | size_t(b >> 2);
    if (cache[key] < 0) {
      const Lab p = ToLab(Rgb{Widen6(uint8_t(r >> 2)), Widen6(uint8_t(g >> 2)), Widen6(uint8_t(b >> 2))});
      cache[key] = int16_t(first + Nearest(labs, p));
    }
    return uint8_t(cache[key]);
  };

  const int w = picture.w, h = picture.h;
  std::vector<uint8_t> out(size_t(w) * h, transparent);
  if (!dither) {
    for (size_t i = 0; i < out.size(); ++i)
      if (picture.alpha[i] >= 128) out[i] = nearest(picture.px[i].r, picture.px[i].g, picture.px[i].b);
    return out;
  }
  // Floyd-Steinberg in sRGB, serpentine; transparent pixels take no error.
  std::vector<float> err_now(size_t(w + 2) * 3), err_next(size_t(w + 2) * 3);
  for (int y = 0; y < h; ++y) {
    std::fill(err_next.begin(), err_next.end(), 0.0f);
    const bool ltr = (y & 1) == 0;
    for (int n = 0; n < w; ++n) {
      const int x = ltr ? n : w - 1 - n;
      const size_t i = size_t(y) * w + x;
      if (picture.alpha[i] < 128) continue;
      const Rgb c = picture.px[i];
      float want[3] = {c.r + err_now[size_t(x + 1) * 3], c.g + err_now[size_t(x + 1) * 3 + 1],
                       c.b + err_now[size_t(x + 1) * 3 + 2]};
      int q[3];
      for (int k = 0; k < 3; ++k) q[k] = std::clamp(int(std::lround(want[k])), 0, 255);
      const uint8_t index = nearest(q[0], q[1], q[2]);
      out[i] = index;
      const Rgb got = PaletteRgb(palette, index);
      const float e[3] = {want[0] - got.r, want[1] - got.g, want[2] - got.b};
      const int ahead = ltr ? 1 : -1;
      for (int k = 0; k < 3; ++k) {
        const float ek = std::clamp(e[k], -96.0f, 96.0f);
        err_now[size_t(x + 1 + ahead) * 3 + size_t(k)] += ek * 7 / 16;
        err_next[size_t(x + 1 - ahead) * 3 + size_t(k)] += ek * 3 / 16;
        err_next[size_t(x + 1) * 3 + size_t(k)] += ek * 5 / 16;
        err_next[size_t(x + 1 + ahead) * 3 + size_t(k)] += ek * 1 / 16;
      }
    }
    std::swap(err_now, err_next);
  }
  return out;
}

// ---- Colour-mixing table ----------------------------------------------------------

std::vector<uint8_t> ColourTable(const Palette& palette, int first, int last) {
  first = std::clamp(first, 0, 255);
  last = std::clamp(last, first, 255);
  std::vector<Lab> labs;
  for (int i = first; i <= last; ++i) labs.push_back(ToLab(PaletteRgb(palette, i)));
  std::vector<uint8_t> table(32768);
  for (int r = 0; r < 32; ++r)
    for (int g = 0; g < 32; ++g)
      for (int b = 0; b < 32; ++b)
        table[size_t(r) * 1024 + size_t(g) * 32 + size_t(b)] = uint8_t(first + Nearest(labs, GridLab({r, g, b})));
  return table;
}

}  // namespace material
