// Scaling the screen on the CPU with precomputed row and column tables.
#include "platform/desktop_scale.h"

#include <algorithm>
#include <cstring>

#include "platform/layout.h"

namespace {

// w is q's weight in 256ths. Red and blue share one multiply because each 8-bit channel times at
// most 256 stays within its own 16 bits. Alpha is forced opaque.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t iw = 256 - w;
  const uint32_t rb = (((p & 0xFF00FFu) * iw + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const uint32_t g = (((p & 0x00FF00u) * iw + (q & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

}  // namespace

std::vector<ScaleTap> ScaleTaps(int source, int factor, int out) {
  std::vector<ScaleTap> taps;
  if (source <= 0 || out <= 0) return taps;
  factor = std::max(1, factor);
  const int64_t big = int64_t{source} * factor;  // the enlarged axis
  taps.resize(out);
  for (int x = 0; x < out; ++x) {
    // The centre of output pixel x on the enlarged axis, less half a pixel:
    // u = ((2x + 1) * big - out) / (2 * out).
    const int64_t num = (2 * int64_t{x} + 1) * big - out;
    const int64_t den = 2 * int64_t{out};
    int64_t p0 = num >= 0 ? num / den : -1;
    int64_t frac = num - p0 * den;  // 0 .. den-1, the weight of p0 + 1
    // Output centres before the first enlarged pixel's centre clamp to it.
    if (p0 < 0) {
      p0 = 0;
      frac = 0;
    }
    // Rounded to 256ths. A full 256 means p1 alone, so the tap moves to p1.
    int64_t w = (frac * 256 + den / 2) / den;
    // p1 is clamped at the last enlarged pixel at the far edge.
    int64_t p1 = std::min(p0 + 1, big - 1);
    if (w >= 256) {
      p0 = p1;
      w = 0;
    }
    ScaleTap t;
    t.a = static_cast<uint16_t>(p0 / factor);
    t.b = static_cast<uint16_t>(p1 / factor);
    // Two enlarged pixels from the same source pixel make a plain copy. At x = 1 above, p0 0 and
    // p1 1 both halve to 0.
    t.w = static_cast<uint16_t>(t.a == t.b ? 0 : w);
    if (t.w == 0) t.b = t.a;
    taps[x] = t;
  }
  return taps;
}

void CpuScaler::Resize(int w, int h) {
  if (w == w_ && h == h_) return;
  w_ = std::max(0, w);
  h_ = std::max(0, h);
  const ViewSize k = PrescaleFactors(w_, h_);
  columns_ = ScaleTaps(kScreenWidth, k.w, w_);
  rows_ = ScaleTaps(kScreenHeight, k.h, h_);
  // One scaled-across row per screen row, w_ pixels wide.
  wide_.assign(size_t{kScreenHeight} * w_, 0);
}

void CpuScaler::Scale(const uint8_t* screen, const uint32_t* colours, uint32_t* out, int pitch) {
  if (w_ <= 0 || h_ <= 0) return;
  // Only the screen rows some output row uses are scaled across.
  std::vector<bool> used(kScreenHeight, false);
  for (const ScaleTap& t : rows_) used[t.a] = used[t.b] = true;
  for (int sy = 0; sy < kScreenHeight; ++sy) {
    if (!used[sy]) continue;
    const uint8_t* src = screen + sy * kScreenWidth;
    uint32_t* dst = wide_.data() + size_t{static_cast<size_t>(sy)} * w_;
    for (int x = 0; x < w_; ++x) {
      const ScaleTap t = columns_[x];
      dst[x] = t.w ? Blend(colours[src[t.a]], colours[src[t.b]], t.w) : colours[src[t.a]];
    }
  }
  auto* base = reinterpret_cast<uint8_t*>(out);
  for (int y = 0; y < h_; ++y) {
    auto* dst = reinterpret_cast<uint32_t*>(base + size_t{static_cast<size_t>(y)} * pitch);
    const ScaleTap t = rows_[y];
    const uint32_t* a = wide_.data() + size_t{t.a} * w_;
    if (t.w == 0) {
      // Each row is copied separately because pitch may exceed w_ * 4.
      std::memcpy(dst, a, size_t{static_cast<size_t>(w_)} * 4);
    } else {
      const uint32_t* b = wide_.data() + size_t{t.b} * w_;
      for (int x = 0; x < w_; ++x) dst[x] = Blend(a[x], b[x], t.w);
    }
  }
}
