// The water part's pictures in true colour, before they meet the palette.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common.h"

namespace material::water {

constexpr int kW = 320;
constexpr int kH = 200;
// The text masks' height: the part reads rows 1..68 of them.
constexpr int kTextRows = 70;
// Coverage (0..255) from which a text pixel counts as text.
constexpr int kTextThreshold = 100;
// The far shore: rows up to this one are land and sky, the lake lies below.
constexpr int kWaterLine = 100;
// The setting sun.
constexpr double kSunX = 200, kSunY = 85, kSunR = 7.5;

// A colour with 0..255 components, free to leave that range while mixing.
struct Col {
  double r = 0, g = 0, b = 0;
  Col operator+(Col o) const { return {r + o.r, g + o.g, b + o.b}; }
  Col operator-(Col o) const { return {r - o.r, g - o.g, b - o.b}; }
  Col operator*(double s) const { return {r * s, g * s, b * s}; }
  Col operator*(Col o) const { return {r * o.r, g * o.g, b * o.b}; }
};
inline Col Mix(Col a, Col b, double t) { return a + (b - a) * t; }
inline Col FromRgb(Rgb c) { return {double(c.r), double(c.g), double(c.b)}; }
inline Rgb ToRgb(Col c) {
  auto q = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); };
  return {q(c.r), q(c.g), q(c.b)};
}

struct Art {
  Picture background;           // 320 x 200, "Alkuk"
  Picture reflection;           // 256 x 256, "Fong"
  std::vector<uint8_t> height;  // 320 x 200 bytes, "Height"
  Picture title, text1, text2;  // 320 x kTextRows; alpha is the text's coverage
};

Art DrawArt();

}  // namespace material::water
