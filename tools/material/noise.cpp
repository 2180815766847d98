// The material's deterministic random generator and tileable value noise.
#include <algorithm>
#include <cmath>

#include "common.h"

namespace material {

// ---- Rng -----------------------------------------------------------------------

uint32_t Rng::Next() {
  // splitmix64
  s_ += 0x9e3779b97f4a7c15ull;
  // The state advances by a fixed constant on each call, so a given seed always yields the same
  // sequence.
  uint64_t z = s_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // The high 32 bits of the mixed 64-bit value are returned.
  return uint32_t(z >> 32);
}

// The largest result is (2^32 − 1) / 2^32, so the value lies in [0, 1).
double Rng::Uniform() { return Next() * (1.0 / 4294967296.0); }

double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

// Both bounds are inclusive, and hi <= lo returns lo. The span is computed in 64 bits so that hi −
// lo + 1 cannot overflow int. Multiplying by the span and shifting right by 32 maps the draw into
// [0, span); for 0..9, span 10 gives 0..9.
int Rng::Int(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t span = uint64_t(int64_t(hi) - lo) + 1;
  return int(int64_t(lo) + int64_t((uint64_t(Next()) * span) >> 32));
}

// ---- Noise -----------------------------------------------------------------------

static uint32_t Hash3(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9e3779b1u ^ x * 0x85ebca6bu ^ y * 0xc2b2ae35u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

double TileNoise(double x, double y, int period, uint32_t seed) {
  if (period < 1) period = 1;
  const double fx = std::floor(x), fy = std::floor(y);
  const double tx = x - fx, ty = y - fy;
  auto wrap = [period](double v) {
    // The remainder is made non-negative so that -1 with period 4 wraps to cell 3.
    int64_t i = int64_t(v) % period;
    if (i < 0) i += period;
    return uint32_t(i);
  };
  const uint32_t x0 = wrap(fx), y0 = wrap(fy);
  // The far corner wraps too, so cell period − 1 blends back into cell 0 and the noise repeats
  // every period units.
  const uint32_t x1 = (x0 + 1) % uint32_t(period), y1 = (y0 + 1) % uint32_t(period);
  // The top 24 bits are scaled to [0, 1].
  auto value = [seed](uint32_t i, uint32_t j) { return (Hash3(i, j, seed) >> 8) * (1.0 / 16777215.0); };
  // Smoothstep weights remove the visible creases at cell edges.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double top = value(x0, y0) + (value(x1, y0) - value(x0, y0)) * sx;
  const double bottom = value(x0, y1) + (value(x1, y1) - value(x0, y1)) * sx;
  return top + (bottom - top) * sy;
}

double TileFbm(double x, double y, int period, int octaves, uint32_t seed) {
  double sum = 0, amplitude = 1, total = 0, scale = 1;
  int p = std::max(period, 1);
  for (int o = 0; o < std::max(octaves, 1); ++o) {
    // Each octave doubles both the frequency and the period, so every octave repeats over the same
    // span.
    sum += amplitude * TileNoise(x * scale, y * scale, p, seed + uint32_t(o) * 1013u);
    total += amplitude;
    amplitude *= 0.5;
    scale *= 2;
    p *= 2;
  }
  // Dividing by the summed amplitudes keeps the result in [0, 1]; for four octaves the total is
  // 1.875.
  return sum / total;
}

}  // namespace material
