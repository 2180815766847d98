// Inside the rasterizer: 32-bit wrapping arithmetic, the clip window as the
// fillers see it, and the span fillers as inline templates so that the
// triangle routines expand them in place.
#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/wrap.h"
#include "raster/raster.h"

namespace raster {

using wrap::Add;
using wrap::Div;
using wrap::Mul;
using wrap::Shl16;
using wrap::Sub;
using wrap::Wrap;

// The clip window narrowed to the destination.
struct Window {
  int32_t left, right, up, down, levx;
  bool empty() const { return levx <= 0 || left > right || up > down; }
};

inline Window CurrentWindow() {
  Window w;
  w.levx = LEVX;
  w.left = std::max(LEFTX, 0);
  w.right = std::min(RIGHTX, LEVX - 1);
  w.up = std::max(UPY, 0);
  w.down = std::min(DOWNY, RasterRows - 1);
  return w;
}

enum class Fill {
  Gouraud,  // interpolated palette index
  Tex,      // texel
  TexTR,    // texel, 0 not written
  TexG,     // texel through the light table, light clamped
  TexGZ,    // the same, light taken modulo 256 in a span
};

// Everything one span needs besides its end columns and row.
struct SpanEnds {
  int32_t hc1 = 0, hc2 = 0;  // colour or light level, 16.16
  int32_t tx1 = 0, tx2 = 0;  // texture x, 16.16
  int32_t ty1 = 0, ty2 = 0;  // texture y, 16.16
  int32_t z1 = 0, z2 = 0;    // depth
};

struct SpanTarget {
  uint8_t* where = nullptr;
  const uint8_t* texture = nullptr;
  int twid = 0;
  const uint8_t* precalc = nullptr;
  int32_t* zbuff = nullptr;
};

// The depth of pixel k of a run, z1 + (k * dz) / n with the product wrapped
// to 32 bits and the quotient truncated, walked without a division per pixel
// whenever the product cannot wrap (n = 0 gives z1 throughout).
class DepthWalk {
 public:
  DepthWalk(int32_t z1, int32_t dz, int32_t n, int32_t last_k) : z1_(z1), dz_(dz), n_(n) {
    const int64_t adz = dz < 0 ? -static_cast<int64_t>(dz) : dz;
    exact_ = n > 0 && adz * last_k <= INT32_MAX;
    if (exact_) {
      neg_ = dz < 0;
      const uint32_t a = static_cast<uint32_t>(adz), d = static_cast<uint32_t>(n);
      qs_ = a / d;
      rs_ = a % d;
    }
  }
  // The depth of pixel k; called for k = 0, 1, 2 ... in turn.
  int32_t Next(int32_t k) {
    if (!exact_) return n_ == 0 ? z1_ : Add(z1_, Mul(k, dz_) / n_);
    const int32_t z = Add(z1_, neg_ ? -static_cast<int32_t>(q_) : static_cast<int32_t>(q_));
    q_ += qs_;
    r_ += rs_;
    if (r_ >= static_cast<uint32_t>(n_)) {
      r_ -= static_cast<uint32_t>(n_);
      ++q_;
    }
    return z;
  }

 private:
  int32_t z1_, dz_, n_;
  bool exact_ = false, neg_ = false;
  uint32_t q_ = 0, r_ = 0, qs_ = 0, rs_ = 0;
};

inline uint8_t Texel(const uint8_t* texture, int twid, int32_t u, int32_t v) {
  return texture[static_cast<int64_t>(u >> 16) + static_cast<int64_t>(v >> 16) * twid];
}

inline int32_t ClampLight(int32_t l) { return std::clamp(l, 0, 255); }

// One span from column x1 to column x2 (either order) in row yk.
template <Fill kind, bool depth>
inline void Span(int32_t x1, int32_t x2, int32_t yk, SpanEnds e, const SpanTarget& t, const Window& w) {
  constexpr bool textured = kind != Fill::Gouraud;
  if (yk < 0 || yk >= RasterRows) return;
  const int64_t row = static_cast<int64_t>(yk) * w.levx;

  if (x1 == x2) {
    if (x1 < w.left || x1 > w.right) return;
    if constexpr (kind == Fill::Gouraud || kind == Fill::TexGZ) {
      if (yk < w.up || yk > w.down) return;
    }
    const int64_t p = row + x1;
    uint8_t value;
    if constexpr (kind == Fill::Gouraud) {
      value = static_cast<uint8_t>(Add(e.hc1, e.hc2) >> 17);
    } else {
      value = Texel(t.texture, t.twid, e.tx1, e.ty1);
      if constexpr (kind == Fill::TexTR) {
        if (value == 0) return;
      }
      if constexpr (kind == Fill::TexG || kind == Fill::TexGZ) {
        value = t.precalc[ClampLight(Add(e.hc1, e.hc2) >> 17) * 256 + value];
      }
    }
    if constexpr (depth) {
      const int32_t zm = Add(e.z1, e.z2) >> 1;
      if (t.zbuff[p] >= zm) return;
      t.zbuff[p] = zm;
    }
    t.where[p] = value;
    return;
  }

  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(e.hc1, e.hc2);
    std::swap(e.tx1, e.tx2);
    std::swap(e.ty1, e.ty2);
    std::swap(e.z1, e.z2);
  }
  const int64_t n = static_cast<int64_t>(x2) - x1;
  const int32_t dhc = Div(Sub(e.hc2, e.hc1), n);
  const int32_t dtx = textured ? Div(Sub(e.tx2, e.tx1), n) : 0;
  const int32_t dty = textured ? Div(Sub(e.ty2, e.ty1), n) : 0;

  if (x1 > w.right || x2 < w.left) return;
  if (x2 > w.right) x2 = w.right;
  if (x1 < w.left) {
    const int32_t skip = Wrap(static_cast<int64_t>(w.left) - x1);
    e.hc1 = Add(e.hc1, Mul(dhc, skip));
    e.tx1 = Add(e.tx1, Mul(dtx, skip));
    e.ty1 = Add(e.ty1, Mul(dty, skip));
    x1 = w.left;
  }

  uint8_t* dst = t.where + row;
  // Interpolants run in unsigned arithmetic so that their wrap is defined.
  uint32_t hc = static_cast<uint32_t>(e.hc1);
  uint32_t u = static_cast<uint32_t>(e.tx1);
  uint32_t v = static_cast<uint32_t>(e.ty1);
  [[maybe_unused]] int32_t* zrow = depth ? t.zbuff + row : nullptr;
  [[maybe_unused]] const int32_t dz = Sub(e.z2, e.z1);
  // Depth spreads over the clipped run: one step less for the Gouraud span.
  [[maybe_unused]] const int32_t zn = kind == Fill::Gouraud ? x2 - x1 : x2 - x1 + 1;

  [[maybe_unused]] DepthWalk zwalk(e.z1, dz, zn, x2 - x1);

  for (int32_t x = x1, k = 0; x <= x2; ++x, ++k) {
    if constexpr (depth) {
      const int32_t z = zwalk.Next(k);
      if (zrow[x] >= z) {
        hc += static_cast<uint32_t>(dhc);
        u += static_cast<uint32_t>(dtx);
        v += static_cast<uint32_t>(dty);
        continue;
      }
      zrow[x] = z;
    }
    if constexpr (kind == Fill::Gouraud) {
      dst[x] = static_cast<uint8_t>(static_cast<int32_t>(hc) >> 16);
    } else {
      uint8_t texel = Texel(t.texture, t.twid, static_cast<int32_t>(u), static_cast<int32_t>(v));
      if constexpr (kind == Fill::Tex) {
        dst[x] = texel;
      } else if constexpr (kind == Fill::TexTR) {
        if (texel != 0) dst[x] = texel;
      } else if constexpr (kind == Fill::TexG) {
        dst[x] = t.precalc[ClampLight(static_cast<int32_t>(hc) >> 16) * 256 + texel];
      } else {
        dst[x] = t.precalc[((static_cast<int32_t>(hc) >> 16) & 255) * 256 + texel];
      }
    }
    hc += static_cast<uint32_t>(dhc);
    u += static_cast<uint32_t>(dtx);
    v += static_cast<uint32_t>(dty);
  }
}

}  // namespace raster
