// The yard as one scene with a time parameter: frame t of the animation is
// the scene at time t, and the moving features (branch tips, the swing seat,
// the cat, the blowing leaves) are computed from the same formulas.
#pragma once

#include <vector>

#include "common.h"
#include "mesh_builder.h"

namespace material {

// Frame t (0 .. 19) of the yard, 320 x 200.
Picture PaintYard(double t);

// The dark foliage in front of the yard (and of the faces that follow it):
// opaque outside columns 10 .. 310 and rows 40 .. 160, with leaves and grass
// reaching into the picture; transparent elsewhere.
Picture YardForeground();

// Mesh features carrying frame a's features to frame b's, most important
// first; features outside the picture in either frame are left out.
std::vector<MeshFeature> YardFeatures(double a, double b);

}  // namespace material
