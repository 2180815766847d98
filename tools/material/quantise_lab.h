// OKLab, the perceptual colour space in which the quantiser, the picture
// mapper and the colour-mixing tables measure distances.
#pragma once

#include "common.h"

namespace material {

struct Lab {
  double l = 0, a = 0, b = 0;
};

Lab ToLab(Rgb c);
// The nearest 8-bit sRGB colour (out-of-gamut values clamp).
Rgb FromLab(const Lab& lab);

}  // namespace material
