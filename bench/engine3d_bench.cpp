// One frame of 30 lit, textured, depth-buffered tori of 150 triangles each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "app/show_state.h"
#include "engine3d/engine3d.h"
#include "raster/raster.h"

namespace {

// A torus of 15 x 5 points and 150 triangles, faces turned outward.
std::unique_ptr<Object> Torus(int32_t x, int32_t y, int32_t z, double big, double small) {
  auto o = std::make_unique<Object>(x, y, z);
  constexpr int kAround = 15, kTube = 5;
  // Point i * kTube + j sits at angle a round the ring and angle b round the tube, and its
  // coordinates are truncated to whole units.
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kTube; ++j) {
      const double a = 2 * M_PI * i / kAround, b = 2 * M_PI * j / kTube;
      // Distance from the ring's axis: with big 12000 and small 5000 it runs from 17000 at j 0
      // down to about 7955 at j 2 and 3.
      const double r = big + small * std::cos(b);
      o->AddPoint(static_cast<int32_t>(r * std::cos(a)), static_cast<int32_t>(r * std::sin(a)),
                  static_cast<int32_t>(small * std::sin(b)), 0);
    }
  // The modulo joins the seams: i + 1 == 15 wraps to ring 0 and j + 1 == 5 wraps to tube point 0,
  // so the surface closes.
  auto id = [&](int i, int j) { return (i % kAround) * kTube + j % kTube; };
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kTube; ++j) {
      // Each of the 15 x 5 quads becomes two triangles, 150 in all.
      o->AddPoly(id(i, j), id(i + 1, j), id(i + 1, j + 1));
      o->AddPoly(id(i, j), id(i + 1, j + 1), id(i, j + 1));
    }
  return o;
}

struct Bench {
  // The palette, the table and the texture are declared before objects, so they are destroyed
  // after the objects that were handed pointers to them.
  std::vector<uint8_t> pal = std::vector<uint8_t>(768);
  std::vector<uint8_t> table = std::vector<uint8_t>(32768);
  std::unique_ptr<Bitmap> texture;
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<Object*> list;
  std::vector<uint8_t> screen = std::vector<uint8_t>(64000);
  std::vector<int32_t> zbuffer = std::vector<int32_t>(64000);

  Bench() {
    ResetShowState();
    for (int c = 0; c < 256; ++c)
      for (int m = 0; m < 3; ++m) pal[3 * c + m] = static_cast<uint8_t>((c * (m + 2) / 4) & 63);
    // The product wraps in 32-bit unsigned arithmetic and only its top byte is kept, which gives a
    // fixed spread of bytes.
    for (int i = 0; i < 32768; ++i) table[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    std::vector<uint8_t> px(320 * 128);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    texture = std::make_unique<Bitmap>(0, 0, 127, 127, px.data());
    // Six columns and five rows of tori filling the screen.
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 6; ++col) {
        // Columns sit from -85000 (col 0) to 85000 (col 5) and rows from -68000 to 68000, centred
        // on the origin.
        objects.push_back(Torus((col - 2) * 34000 - 17000, (row - 2) * 34000, 0, 12000, 5000));
        Object& o = *objects.back();
        o.x[0] = (row * 90 + col * 30) % 1024;
        o.ChooseFillShadedTexture(texture.get(), 0, 0, 0, table.data(), pal.data(), 1, -2, 3);
        o.ambient = 20;
        // list holds borrowed pointers into objects, in the array form DrawFrame takes.
        list.push_back(&o);
      }
  }

  void Frame(int f) {
    TurnCameraAbs(0, 0, f & 1023);
    PlaceCamera(0, 0, -130000);
    MakeCamera();
    // Each torus gets its own phase, offset by 37 per index and kept in 0..1023 by the mask.
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->y[0] = (f * 5 + static_cast<int>(i) * 37) & 1023;
    std::fill(screen.begin(), screen.end(), 0);
    // Both buffers are reset every frame, so nothing drawn or stored in the previous frame is
    // left.
    std::fill(zbuffer.begin(), zbuffer.end(), INT32_MIN);
    DrawFrame(list.data(), static_cast<int>(list.size()), screen.data(), zbuffer.data(), nullptr, 160, 100, 16384,
              0, 0, 319, 199);
  }
};

double ThreadMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Times every frame of a 256-frame turn of the camera in processor time of
// this thread (other programs on the machine do not count); reports the
// median and the 99th percentile in milliseconds besides the mean.
void BM_ThirtyLitObjects(benchmark::State& state) {
  // Built before the loop, so the setup is not timed.
  Bench bench;
  std::vector<double> ms;
  int f = 0;
  for (auto _ : state) {
    const double t0 = ThreadMs();
    // Taking f % 256 times 4 gives 0, 4, ..., 1020, which covers the camera's 0..1023 range in
    // steps of 4.
    bench.Frame(4 * (f++ % 256));
    benchmark::DoNotOptimize(bench.screen.data());
    ms.push_back(ThreadMs() - t0);
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    // With 1000 samples the p99 index is 990.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  int64_t covered = 0;
  // After the timed loop, a pass over the same 256 frames counts non-zero pixels; pixels_per_frame
  // is their mean per frame.
  for (int i = 0; i < 256; ++i) {
    bench.Frame(4 * i);
    covered += std::count_if(bench.screen.begin(), bench.screen.end(), [](uint8_t v) { return v != 0; });
  }
  state.counters["pixels_per_frame"] = static_cast<double>(covered) / 256;
}

}  // namespace

// Runs frames until at least two seconds have been measured.
BENCHMARK(BM_ThirtyLitObjects)->Unit(benchmark::kMillisecond)->MinTime(2.0);
