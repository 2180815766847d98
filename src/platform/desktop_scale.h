// The screen scaled on the CPU, for windows whose renderer has no GPU: the
// picture the GPU path draws (a whole-number enlargement with the nearest
// pixel, then a smooth scale to the output), from per-column and per-row
// tables made once per output size, so a frame is a pass of copies and, where
// the final scale falls between two rows or columns, two-way blends.
#pragma once

#include <cstdint>
#include <vector>

// One output pixel of an axis: source pixels a and b, b weighing w/256.
struct ScaleTap {
  uint16_t a = 0;
  uint16_t b = 0;
  uint16_t w = 0;  // 0: a copy of a
  friend bool operator==(const ScaleTap&, const ScaleTap&) = default;
};

// The taps of an axis of `source` pixels enlarged `factor` times with the
// nearest pixel, then scaled linearly (sampling at pixel centres, as the GPU
// does) to `out` pixels.
std::vector<ScaleTap> ScaleTaps(int source, int factor, int out);

class CpuScaler {
 public:
  // The output is w x h; the tables are rebuilt when that changes.
  void Resize(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  // Scales the 320 x 200 `screen` through `colours` (ARGB8888) into `out`,
  // w x h pixels whose rows are `pitch` bytes apart.
  void Scale(const uint8_t* screen, const uint32_t* colours, uint32_t* out, int pitch);

 private:
  int w_ = 0;
  int h_ = 0;
  std::vector<ScaleTap> columns_;
  std::vector<ScaleTap> rows_;
  std::vector<uint32_t> wide_;  // every screen row, scaled across
};
