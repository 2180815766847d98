// Mesh builder: feature points → Delaunay triangulation of plane 0 over the
// whole rectangle → lines and triangles in morph-file terms.
//
// The triangulation is Bowyer–Watson started from the rectangle itself (two
// triangles), with exact integer predicates, so points on the rectangle's
// edges split the edge instead of making flat triangles.
#include "mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "morph/morph.h"

namespace material {
namespace {

struct P {
  long long x, y;
};

long long Orient(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// > 0 when d lies strictly inside the circumcircle of a, b, c (Orient > 0).
long long InCircle(P a, P b, P c, P d) {
  const long long adx = a.x - d.x, ady = a.y - d.y;
  const long long bdx = b.x - d.x, bdy = b.y - d.y;
  const long long cdx = c.x - d.x, cdy = c.y - d.y;
  const long long ad = adx * adx + ady * ady;
  const long long bd = bdx * bdx + bdy * bdy;
  const long long cd = cdx * cdx + cdy * cdy;
  return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
}

using Tri = std::array<int, 3>;  // point indices, Orient > 0

// Triangulates pts (the first four are the rectangle's corners in order
// top-left, top-right, bottom-right, bottom-left). Returns false when an
// insertion went wrong (which only a duplicate point could cause).
bool Triangulate(const std::vector<P>& pts, std::vector<Tri>& tris) {
  tris.clear();
  auto add = [&](int a, int b, int c) {
    if (Orient(pts[a], pts[b], pts[c]) < 0) std::swap(b, c);
    tris.push_back({a, b, c});
  };
  add(0, 1, 2);
  add(0, 2, 3);
  for (int n = 4; n < int(pts.size()); ++n) {
    const P d = pts[n];
    std::vector<char> bad(tris.size(), 0);
    bool any = false;
    for (size_t t = 0; t < tris.size(); ++t) {
      if (InCircle(pts[tris[t][0]], pts[tris[t][1]], pts[tris[t][2]], d) > 0) {
        bad[t] = 1;
        any = true;
      }
    }
    if (!any) return false;
    // Edges of the cavity: directed edges of bad triangles whose reverse is
    // not in another bad triangle.
    std::map<std::pair<int, int>, int> edges;
    for (size_t t = 0; t < tris.size(); ++t) {
      if (!bad[t]) continue;
      for (int k = 0; k < 3; ++k) edges[{tris[t][k], tris[t][(k + 1) % 3]}]++;
    }
    std::vector<Tri> next;
    for (size_t t = 0; t < tris.size(); ++t)
      if (!bad[t]) next.push_back(tris[t]);
    for (const auto& [e, count] : edges) {
      if (edges.count({e.second, e.first})) continue;
      const long long o = Orient(pts[e.first], pts[e.second], d);
      if (o == 0) continue;  // the new point lies on this (outer) edge
      if (o < 0) return false;
      next.push_back({e.first, e.second, n});
    }
    tris.swap(next);
  }
  return true;
}

long long Orient2(const std::array<int, 4>& a, const std::array<int, 4>& b, const std::array<int, 4>& c,
                  double t) {
  // Orientation at interpolation t between plane 0 (t = 0) and plane 1 (t = 1),
  // scaled by 16 so the middle steps stay integral.
  const int s = int(std::lround(t * 16));
  auto at = [&](const std::array<int, 4>& p, int k) { return ((16 - s) * p[k] + s * p[k + 2]); };
  P pa{at(a, 0), at(a, 1)}, pb{at(b, 0), at(b, 1)}, pc{at(c, 0), at(c, 1)};
  return Orient(pa, pb, pc);
}

}  // namespace

Mesh BuildMesh(const MeshRequest& req) {
  const int mx = req.maxx, my = req.maxy;
  if (mx < 2 || my < 2) throw std::runtime_error("mesh smaller than 2 x 2");
  const int right = mx - 1, bottom = my - 1;

  // Fixed points: corners, then the border points.
  std::vector<std::array<int, 4>> fixed;
  auto fix = [&](int x, int y) { fixed.push_back({x, y, x, y}); };
  fix(0, 0);
  fix(right, 0);
  fix(right, bottom);
  fix(0, bottom);
  for (int k = 1; k <= req.border_x; ++k) {
    const int x = int(std::lround(double(right) * k / (req.border_x + 1)));
    if (x <= 0 || x >= right) continue;
    fix(x, 0);
    fix(x, bottom);
  }
  for (int k = 1; k <= req.border_y; ++k) {
    const int y = int(std::lround(double(bottom) * k / (req.border_y + 1)));
    if (y <= 0 || y >= bottom) continue;
    fix(0, y);
    fix(right, y);
  }

  // Candidate features, rounded and made consistent with the border rule.
  std::vector<std::array<int, 4>> cand;
  for (const MeshFeature& f : req.features) {
    auto clampi = [](double v, int lo, int hi) { return std::clamp(int(std::lround(v)), lo, hi); };
    std::array<int, 4> p{clampi(f.x0, 0, right), clampi(f.y0, 0, bottom), clampi(f.x1, 0, right),
                         clampi(f.y1, 0, bottom)};
    const bool left_b = p[0] == 0, right_b = p[0] == right, top_b = p[1] == 0, bottom_b = p[1] == bottom;
    if ((left_b || right_b) && (top_b || bottom_b)) continue;  // a corner: already there
    if (left_b || right_b) {
      p[2] = p[0];
      p[3] = std::clamp(p[3], 1, bottom - 1);
    } else if (top_b || bottom_b) {
      p[3] = p[1];
      p[2] = std::clamp(p[2], 1, right - 1);
    } else {
      p[2] = std::clamp(p[2], 1, std::max(1, right - 1));
      p[3] = std::clamp(p[3], 1, std::max(1, bottom - 1));
    }
    cand.push_back(p);
  }

  std::vector<char> use(cand.size(), 1);
  int dropped = 0;
  auto too_close = [&](const std::array<int, 4>& a, const std::array<int, 4>& b) {
    const double d0 = std::hypot(a[0] - b[0], a[1] - b[1]);
    const double d1 = std::hypot(a[2] - b[2], a[3] - b[3]);
    return d0 < req.min_spacing || d1 < req.min_spacing || (a[0] == b[0] && a[1] == b[1]);
  };
  {
    std::vector<std::array<int, 4>> taken = fixed;
    for (size_t i = 0; i < cand.size(); ++i) {
      bool ok = true;
      for (const auto& q : taken)
        if (too_close(cand[i], q)) ok = false;
      if (ok) {
        taken.push_back(cand[i]);
      } else {
        use[i] = 0;
        ++dropped;
      }
    }
  }

  for (;;) {
    std::vector<std::array<int, 4>> all = fixed;
    std::vector<int> origin(fixed.size(), -1);  // candidate index, -1 for fixed
    for (size_t i = 0; i < cand.size(); ++i) {
      if (!use[i]) continue;
      all.push_back(cand[i]);
      origin.push_back(int(i));
    }
    std::vector<P> pts;
    for (const auto& p : all) pts.push_back({p[0], p[1]});

    auto drop_last_feature = [&]() {
      for (int i = int(cand.size()) - 1; i >= 0; --i) {
        if (use[i]) {
          use[i] = 0;
          ++dropped;
          return true;
        }
      }
      return false;
    };

    std::vector<Tri> tris;
    if (!Triangulate(pts, tris)) {
      if (!drop_last_feature()) throw std::runtime_error("cannot triangulate the rectangle");
      continue;
    }

    // Lines: each undirected edge once.
    std::map<std::pair<int, int>, int> line_of;
    std::vector<std::array<int, 2>> lines;
    for (const Tri& t : tris) {
      for (int k = 0; k < 3; ++k) {
        int a = t[k], b = t[(k + 1) % 3];
        if (a > b) std::swap(a, b);
        if (!line_of.count({a, b})) {
          line_of[{a, b}] = int(lines.size());
          lines.push_back({a, b});
        }
      }
    }
    if (all.size() > size_t(kMeshSlots) || lines.size() > size_t(kMeshSlots) ||
        tris.size() > size_t(kMeshSlots)) {
      if (!drop_last_feature()) throw std::runtime_error("too many fixed points for one mesh");
      continue;
    }

    // Folds: every triangle must keep its orientation all the way to plane 1.
    int worst = -1;
    for (const Tri& t : tris) {
      bool folds = false;
      for (double s : {0.25, 0.5, 0.75, 1.0})
        if (Orient2(all[t[0]], all[t[1]], all[t[2]], s) <= 0) folds = true;
      if (!folds) continue;
      for (int k = 0; k < 3; ++k) worst = std::max(worst, origin[t[k]]);
    }
    if (worst >= 0) {
      use[worst] = 0;
      ++dropped;
      continue;
    }

    Mesh mesh;
    mesh.maxx = mx;
    mesh.maxy = my;
    mesh.points = all;
    mesh.lines = lines;
    mesh.dropped = dropped;
    for (const Tri& t : tris) {
      std::array<int, 3> ls{};
      for (int k = 0; k < 3; ++k) {
        int a = t[k], b = t[(k + 1) % 3];
        if (a > b) std::swap(a, b);
        ls[k] = line_of[{a, b}];
      }
      mesh.polys.push_back(ls);
      mesh.corners.push_back(t);
    }
    return mesh;
  }
}

long long MeshTriangleArea2(const Mesh& mesh, int triangle, int plane) {
  const auto& c = mesh.corners[size_t(triangle)];
  auto pt = [&](int k) {
    const auto& p = mesh.points[size_t(c[k])];
    return P{p[size_t(2 * plane)], p[size_t(2 * plane + 1)]};
  };
  return Orient(pt(0), pt(1), pt(2));
}

void WriteMesh(const std::filesystem::path& dir, std::string_view name, const Mesh& mesh) {
  Morph morph(mesh.maxx, mesh.maxy);
  morph.Clear();
  for (const auto& p : mesh.points)
    if (morph.NewPoint(p[0], p[1], p[2], p[3]) < 0) throw std::runtime_error("mesh point slots full");
  for (const auto& l : mesh.lines)
    if (morph.NewLine(l[0], l[1]) < 0) throw std::runtime_error("mesh line slots full");
  for (const auto& t : mesh.polys)
    if (morph.NewPoly(t[0], t[1], t[2]) < 0) throw std::runtime_error("mesh triangle slots full");
  if (std::string problem; !morph.Save(dir / std::string(name), &problem)) throw std::runtime_error(problem);
}

}  // namespace material
