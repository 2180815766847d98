// The layout arithmetic of the shown screen.
#include "platform/layout.h"

#include <algorithm>
#include <cstdint>

// With aspect, 320 * 3 / 4 = 240, giving 320 x 240; without it, 320 x 200.
ViewSize ShownSize(bool aspect) { return {kScreenWidth, aspect ? kScreenWidth * 3 / 4 : kScreenHeight}; }

int FittingScale(int avail_w, int avail_h, bool aspect) {
  const ViewSize s = ShownSize(aspect);
  // Example: 1920 x 1080 with aspect gives min(1920/320 = 6, 1080/240 = 4) = 4; a too-small area
  // still gets 1.
  return std::max(1, std::min(avail_w / s.w, avail_h / s.h));
}

ViewRect LetterboxRect(int out_w, int out_h, bool aspect) {
  const ViewSize s = ShownSize(aspect);
  if (out_w <= 0 || out_h <= 0) return {};
  const int64_t w = out_w;
  const int64_t h = out_h;
  ViewRect r;
  // Compares the proportions by cross-multiplying in 64 bits. Adding half the divisor rounds to
  // nearest. Example: 1920 x 1080 with aspect has 460800 > 345600, so the height limits: w =
  // (1080*320 + 120) / 240 = 1440 and x = 240.
  if (w * s.h <= h * s.w) {  // limited by the width
    r.w = out_w;
    r.h = static_cast<int>(std::max<int64_t>(1, (w * s.h + s.w / 2) / s.w));
  } else {
    r.h = out_h;
    r.w = static_cast<int>(std::max<int64_t>(1, (h * s.w + s.h / 2) / s.h));
  }
  r.x = (out_w - r.w) / 2;
  r.y = (out_h - r.h) / 2;
  return r;
}

ViewSize PrescaleFactors(int w, int h, int max_texture_w, int max_texture_h) {
  int kx = std::max(1, w / kScreenWidth);
  int ky = std::max(1, h / kScreenHeight);
  // A texture limit caps the factor, e.g. 2048 / 320 gives at most 6, but never below 1.
  if (max_texture_w > 0) kx = std::max(1, std::min(kx, max_texture_w / kScreenWidth));
  if (max_texture_h > 0) ky = std::max(1, std::min(ky, max_texture_h / kScreenHeight));
  return {kx, ky};
}
