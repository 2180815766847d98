// The creature family of the creatures group: the shape parameters of
// picture k, the features a mesh ties between pictures, and the drawing.
#pragma once

#include <array>
#include <vector>

#include "common.h"

namespace material::creatures {

struct Shape {
  double body_w = 0, body_h = 0, cy = 0;  // body half-width, half-height, centre row
  double head_r = 0, leg = 0, spread = 0, antenna = 0, tail = 0, eye = 0;
  double hue = 0;  // 0 copper .. 1 verdigris
  int plates = 3;  // shell plates
};

// Head, eye, two antenna tips, tail tip, six body outline points, then knee
// and foot of each leg (left side first), in 100 x 100 picture coordinates.
using Features = std::vector<std::array<double, 2>>;

Shape ShapeOf(int k);
Features FeaturesOf(int k);
// Picture k (0..7) on a transparent background.
Picture DrawCreature(int k);

}  // namespace material::creatures
