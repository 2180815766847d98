// A screen-sized destination with guard bytes on both sides, the depth
// buffer beside it, and the clip window reset to the whole screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/raster.h"

class RasterTest : public ::testing::Test {
 public:
  static constexpr int kGuard = 4096;
  static constexpr uint8_t kBlank = 0xAA;

 protected:
  void SetUp() override {
    WholeScreen();
    mem.assign(kGuard + 64000 + kGuard, kBlank);
    zmem.assign(kGuard + 64000 + kGuard, INT32_MIN);
  }
  void TearDown() override { WholeScreen(); }
  static void WholeScreen() { ClipWindowWholeScreen(); }
  static void Window(int left, int right, int up, int down) { SetClipBounds(left, right, up, down); }

  uint8_t* screen() { return mem.data() + kGuard; }
  int32_t* depth() { return zmem.data() + kGuard; }
  uint8_t at(int x, int y) { return screen()[y * 320 + x]; }
  int32_t zat(int x, int y) { return depth()[y * 320 + x]; }

  // Nothing before or after the 64000 bytes was touched.
  bool GuardsIntact() const {
    auto blank = [](uint8_t v) { return v == kBlank; };
    auto zblank = [](int32_t v) { return v == INT32_MIN; };
    return std::all_of(mem.begin(), mem.begin() + kGuard, blank) &&
           std::all_of(mem.end() - kGuard, mem.end(), blank) &&
           std::all_of(zmem.begin(), zmem.begin() + kGuard, zblank) &&
           std::all_of(zmem.end() - kGuard, zmem.end(), zblank);
  }
  // Columns written in row y.
  std::vector<int> Written(int y) {
    std::vector<int> cols;
    for (int x = 0; x < 320; ++x)
      if (at(x, y) != kBlank) cols.push_back(x);
    return cols;
  }
  int CountWritten() {
    return static_cast<int>(std::count_if(screen(), screen() + 64000, [](uint8_t v) { return v != kBlank; }));
  }

  std::vector<uint8_t> mem;
  std::vector<int32_t> zmem;
};
