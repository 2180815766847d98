// OKLab conversions for the quantiser and the picture mapper.
#include "quantise_lab.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace material {

namespace {

// Builds the table of sRGB byte to linear light once, on the first call, and shares it afterwards.
// Each entry uses the sRGB transfer curve: linear below 0.04045 and a 2.4 power above it. For
// example, 0 maps to 0 and 255 maps to 1.
const std::array<double, 256>& Linear() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

// Inverse of Linear() for a single value. The clamp to [0, 1] comes first, so a channel that
// leaves the gamut in FromLab ends at 0 or 255 instead of wrapping.
uint8_t Encode(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return uint8_t(std::clamp(int(std::lround(c * 255)), 0, 255));
}

}  // namespace

// Linearises each channel through the table, mixes the channels into three cone-like responses,
// takes their cube roots, then mixes those into lightness and two opponent axes.
Lab ToLab(Rgb c) {
  const auto& lin = Linear();
  const double r = lin[c.r], g = lin[c.g], b = lin[c.b];
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Runs ToLab's steps backwards: the Lab values are unmixed into cube-rooted responses, which are
// cubed, and each resulting linear channel is passed to Encode.
Rgb FromLab(const Lab& lab) {
  const double l_ = lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
  const double m_ = lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
  const double s_ = lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
  const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  return {Encode(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
          Encode(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
          Encode(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

}  // namespace material
