// Inside the rasterizer: the skeleton every triangle filler shares. It sorts
// the corners by row, walks a long edge (top to bottom corner) and a short
// edge (top to middle, then middle to bottom) in 16.16, and hands each
// visible row to a span function, long edge first.
//
// Rules the fillers rely on:
// - the middle row belongs to the upper half, so a flat top row is not drawn
//   and a flat bottom row is;
// - rows above the window are stepped over exactly as if they had been
//   walked; the first row below the window ends the triangle;
// - depth is interpolated per row from two counters: i counts every row
//   stepped from the first row handled, j the rows of the lower half.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "raster/spans.h"

namespace raster {

// One corner: screen column and row, depth and N quantities (texture x and
// y, colour, light ...) in whole units.
template <int N>
struct Corner {
  int32_t x = 0, y = 0, z = 0;
  std::array<int32_t, N> q{};
};

// One edge in 16.16: the screen x and the N quantities, with their steps.
template <int N>
struct Edge {
  uint32_t x = 0, dx = 0;
  std::array<uint32_t, N> q{}, dq{};

  void Start(const Corner<N>& from, const Corner<N>& to) {
    const int64_t rows = static_cast<int64_t>(to.y) - from.y;
    x = static_cast<uint32_t>(Shl16(from.x));
    dx = static_cast<uint32_t>(rows == 0 ? 0 : Div(Shl16(Sub(to.x, from.x)), rows));
    for (int n = 0; n < N; ++n) {
      q[n] = static_cast<uint32_t>(Shl16(from.q[n]));
      dq[n] = static_cast<uint32_t>(rows == 0 ? 0 : Div(Shl16(Sub(to.q[n], from.q[n])), rows));
    }
  }
  // Advances by `rows` rows, wrapping exactly as that many single steps.
  void Step(int64_t rows = 1) {
    const uint32_t r = static_cast<uint32_t>(static_cast<uint64_t>(rows));
    x += dx * r;
    for (int n = 0; n < N; ++n) q[n] += dq[n] * r;
  }
  int32_t X() const { return static_cast<int32_t>(x); }
  int32_t Q(int n) const { return static_cast<int32_t>(q[n]); }
};

// What a span function receives: the row, the two edges (long first) and,
// with depth, the depth of each edge in that row.
template <int N>
struct Row {
  int32_t y;
  const Edge<N>& longe;
  const Edge<N>& shorte;
  int32_t zlong, zshort;
};

// Draws the triangle a, b, c row by row through span(const Row<N>&); the
// span function usually calls Span<>() of spans.h with the edges' values
// (X() is 16.16: shift it for the texture fillers, pass it whole to the
// Gouraud ones). N may be 0 for a triangle of one colour.
// kDepth: compute the edge depths. kLowerPlusOne: the lower short edge
// spreads its depth over one row more than it has (the textured triangles).
template <int N, bool kDepth, bool kLowerPlusOne, class SpanFn>
inline void Triangle(Corner<N> a, Corner<N> b, Corner<N> c, const Window& w, SpanFn&& span) {
  if (b.y > c.y) std::swap(b, c);
  if (a.y > c.y) std::swap(a, c);
  if (a.y > b.y) std::swap(a, b);
  if (w.empty()) return;

  int64_t i = 0, j = 0;
  const int64_t h13 = static_cast<int64_t>(c.y) - a.y;
  const int64_t h12 = static_cast<int64_t>(b.y) - a.y;
  const int64_t h23 = static_cast<int64_t>(c.y) - b.y;
  const int32_t dz13 = Sub(c.z, a.z), dz12 = Sub(b.z, a.z), dz23 = Sub(c.z, b.z);

  Edge<N> longe, shorte;
  longe.Start(a, c);

  // Walks rows y0..y1 of one half; false once a row below the window ends
  // the triangle.
  auto half = [&](int64_t y0, int64_t y1, bool lower) {
    if (y0 < w.up) {
      const int64_t skip = std::min<int64_t>(y1, w.up - 1) - y0 + 1;
      longe.Step(skip);
      shorte.Step(skip);
      i += skip;
      if (lower) j += skip;
      y0 += skip;
    }
    for (int64_t y = y0; y <= y1; ++y) {
      if (y > w.down) return false;
      int32_t zl = 0, zs = 0;
      if constexpr (kDepth) {
        zl = Add(a.z, Div(Mul(Wrap(i), dz13), h13 + 1));
        zs = lower ? Add(b.z, Div(Mul(Wrap(j), dz23), kLowerPlusOne ? h23 + 1 : h23))
                   : Add(a.z, Div(Mul(Wrap(i), dz12), h12));
      }
      span(Row<N>{static_cast<int32_t>(y), longe, shorte, zl, zs});
      longe.Step();
      shorte.Step();
      ++i;
      if (lower) ++j;
    }
    return true;
  };

  if (h12 != 0) {
    shorte.Start(a, b);
    if (!half(a.y, b.y, false)) return;
  }
  if (h23 != 0) {
    shorte.Start(b, c);
    shorte.Step();
    longe.Start(a, c);
    longe.Step(h12 + 1);
    half(static_cast<int64_t>(b.y) + 1, c.y, true);
  }
}

// A textured triangle: quantities 0 and 1 are the texel column and row, a
// third (when N is 3) the light level; each row goes to the span filler of
// `kind` with the window it was walked in.
template <Fill kind, bool kDepth, int N>
void TexturedTriangle(const Corner<N>& a, const Corner<N>& b, const Corner<N>& c, const SpanTarget& t) {
  static_assert(N == 2 || N == 3);
  const Window w = CurrentWindow();
  Triangle<N, kDepth, true>(a, b, c, w, [&](const Row<N>& r) {
    SpanEnds e;
    e.tx1 = r.longe.Q(0);
    e.ty1 = r.longe.Q(1);
    e.tx2 = r.shorte.Q(0);
    e.ty2 = r.shorte.Q(1);
    if constexpr (N == 3) {
      e.hc1 = r.longe.Q(2);
      e.hc2 = r.shorte.Q(2);
    }
    e.z1 = r.zlong;
    e.z2 = r.zshort;
    Span<kind, kDepth>(r.longe.X() >> 16, r.shorte.X() >> 16, r.y, e, t, w);
  });
}

}  // namespace raster
