// Morph meshes from feature points: every point sits on the same feature in
// both pictures (known from the parameters that drew them), the picture
// rectangle is covered by a Delaunay triangulation of the first picture's
// positions, and nothing folds over on the way to the second picture.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

namespace material {

// One feature: its position in the first picture (plane 0) and in the second
// picture (plane 1), in pixels.
struct MeshFeature {
  double x0 = 0, y0 = 0;
  double x1 = 0, y1 = 0;
};

struct MeshRequest {
  int maxx = 0;
  int maxy = 0;
  // Features in order of importance: when the mesh would grow beyond the
  // slots of a morph file, or a feature would fold a triangle over, the
  // least important ones are left out first. A feature on the rectangle's
  // border must stay on that border in both planes.
  std::vector<MeshFeature> features;
  // Fixed points added along each side between the corners (both planes).
  int border_x = 2;  // on the top and the bottom edge
  int border_y = 1;  // on the left and the right edge
  // Features closer than this (in either plane) to a point already taken
  // are left out.
  double min_spacing = 4.0;
};

// A finished mesh in the terms of the morph file: points with both planes,
// lines between points, triangles made of three lines.
struct Mesh {
  int maxx = 0;
  int maxy = 0;
  std::vector<std::array<int, 4>> points;  // x0, y0, x1, y1
  std::vector<std::array<int, 2>> lines;   // point indices
  std::vector<std::array<int, 3>> polys;   // line indices
  std::vector<std::array<int, 3>> corners; // point indices of each triangle, positively oriented in plane 0
  int dropped = 0;                         // features left out
};

inline constexpr int kMeshSlots = 100;

// Builds the mesh. Throws std::runtime_error if even the bare rectangle
// cannot be built (a size below 2 × 2).
Mesh BuildMesh(const MeshRequest& request);

// Twice the signed area of a triangle of the mesh in the given plane, with
// its corners in the order of `corners` (positive for every triangle in
// plane 0, and in plane 1 unless it folds over).
long long MeshTriangleArea2(const Mesh& mesh, int triangle, int plane);

// Writes the mesh as a morph file through the morph module.
void WriteMesh(const std::filesystem::path& dir, std::string_view name, const Mesh& mesh);

}  // namespace material
