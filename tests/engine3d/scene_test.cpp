// A scene of six gear prisms, one per fill style, through a circling camera, kept as a frame hash.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/engine3d.h"
#include "raster/raster.h"
#include "test_hash.h"

// One gear-like prism in each of the six fill styles on a ring, seen
// through a camera that circles them. Set SEITSEMAN_SCENE_DIR to a folder
// to get frames of it as PNG files.

namespace {

// Four ramps of 64: grey, copper, blue and green.
std::vector<uint8_t> ScenePalette() {
  std::vector<uint8_t> pal(768);
  for (int k = 0; k < 64; ++k) {
    const int ramps[4][3] = {{k, k, k}, {k, k * 5 / 8, k * 3 / 8}, {k * 3 / 10, k / 2, k}, {k * 3 / 10, k, k * 2 / 5}};
    for (int r = 0; r < 4; ++r)
      for (int m = 0; m < 3; ++m) pal[3 * (r * 64 + k) + m] = static_cast<uint8_t>(ramps[r][m]);
  }
  return pal;
}

// Every 15-bit colour mapped to the nearest palette entry.
std::vector<uint8_t> NearestTable(const std::vector<uint8_t>& pal) {
  std::vector<uint8_t> table(32768);
  for (int i = 0; i < 32768; ++i) {
    const int r = (i >> 10) * 2, g = ((i >> 5) & 31) * 2, b = (i & 31) * 2;
    int best = 0, bestd = 1 << 30;
    for (int c = 0; c < 256; ++c) {
      const int dr = pal[3 * c] - r, dg = pal[3 * c + 1] - g, db = pal[3 * c + 2] - b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestd) best = c, bestd = d;
    }
    table[i] = static_cast<uint8_t>(best);
  }
  return table;
}

// A 64 x 64 copper plate with rings and scratches.
std::unique_ptr<Bitmap> CopperTexture() {
  std::vector<uint8_t> px(320 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int rings = static_cast<int>(std::hypot(x - 32, y - 32)) % 8;
      const int v = 90 + rings * 4 + ((x * 7 + y * 3) % 5) - ((x ^ y) & 8);
      px[y * 320 + x] = static_cast<uint8_t>(v);
    }
  return std::make_unique<Bitmap>(0, 0, 63, 63, px.data());
}

// Adds triangle a, b, c turned so that its normal points away from `inside`.
void AddFacing(Object& o, int a, int b, int c, const double inside[3]) {
  auto p = [&](int i, int k) {
    const Vector& v = *o.vector[0][i];
    return static_cast<double>(k == 0 ? v.x : k == 1 ? v.y : v.z);
  };
  double u[3], w[3], n[3], out[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = p(b, k) - p(a, k);
    w[k] = p(c, k) - p(a, k);
    out[k] = (p(a, k) + p(b, k) + p(c, k)) / 3 - inside[k];
  }
  n[0] = u[1] * w[2] - u[2] * w[1];
  n[1] = u[2] * w[0] - u[0] * w[2];
  n[2] = u[0] * w[1] - u[1] * w[0];
  if (n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0) std::swap(b, c);
  o.AddPoly(a, b, c);
}

// A prism over a star of `teeth` points: radii r1 and r2, thickness 2h.
std::unique_ptr<Object> GearPrism(int32_t x, int32_t y, int32_t z, int teeth, double r1, double r2, int32_t h) {
  auto o = std::make_unique<Object>(x, y, z);
  const int n = teeth * 2;
  const int top = o->AddPoint(0, 0, h, 0), bottom = o->AddPoint(0, 0, -h, 0);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = i % 2 ? r2 : r1;
    const auto px = static_cast<int32_t>(r * std::cos(a)), py = static_cast<int32_t>(r * std::sin(a));
    o->AddPoint(px, py, h, 0);
    o->AddPoint(px, py, -h, 0);
  }
  const double centre[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const int t0 = 2 + 2 * i, b0 = t0 + 1, t1 = 2 + 2 * ((i + 1) % n), b1 = t1 + 1;
    AddFacing(*o, top, t0, t1, centre);
    AddFacing(*o, bottom, b0, b1, centre);
    AddFacing(*o, t0, b0, t1, centre);
    AddFacing(*o, t1, b0, b1, centre);
  }
  return o;
}

struct Scene {
  std::vector<uint8_t> pal = ScenePalette();
  std::vector<uint8_t> table = NearestTable(pal);
  std::unique_ptr<Bitmap> copper = CopperTexture();
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<uint8_t> frame = std::vector<uint8_t>(64000);
  std::vector<int32_t> zbuffer = std::vector<int32_t>(64000);

  Scene() {
    show::_3DInit();
    for (int s = 0; s < 6; ++s) {
      const double a = 2 * M_PI * s / 6;
      objects.push_back(GearPrism(static_cast<int32_t>(52000 * std::cos(a)), 0,
                                  static_cast<int32_t>(52000 * std::sin(a)), 8 + s, 14000, 19000, 5000));
      Object& o = *objects.back();
      o.x[0] = 100 + s * 40;
      switch (s) {
        case 0: o.ChooseFillPlain(100); break;
        case 1: o.ChooseFillShadedGouraud(140, 190, 1, -2, 2); break;
        case 2: o.ChooseFillTexture(copper.get(), 0, 0, 0); break;
        case 3:
          o.ChooseFillShadedTexture(copper.get(), 0, 0, 0, table.data(), pal.data(), 1, -2, 2);
          o.ambient = 40;
          break;
        case 4: o.ChooseFillShadedLambert(195, 250, 1, -2, 2); break;
        case 5: o.ChooseFillMeshonly(120, table.data(), pal.data()); break;
      }
    }
  }

  void Draw(int f) {
    TurnCameraAbs(60, f * 12, 0);
    PlaceCamera(0, 0, -95000);
    MakeCamera();
    for (size_t s = 0; s < objects.size(); ++s) {
      objects[s]->y[0] = (f * 6 + static_cast<int>(s) * 50) % 1024;
      objects[s]->z[0] = (f * 3) % 1024;
    }
    std::fill(frame.begin(), frame.end(), 8);
    std::fill(zbuffer.begin(), zbuffer.end(), INT32_MIN);
    std::vector<Object*> list;
    for (auto& o : objects) list.push_back(o.get());
    DrawFrame(list.data(), static_cast<int>(list.size()), frame.data(), zbuffer.data(), nullptr, 160, 100, 16384, 0,
              0, 319, 199);
  }

  // The frame at twice the size, through the palette.
  bool WritePng(const std::string& path) const {
    std::vector<uint8_t> rgb(640 * 400 * 3);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x)
        for (int m = 0; m < 3; ++m) {
          const int v = pal[3 * frame[(y / 2) * 320 + x / 2] + m];
          rgb[(y * 640 + x) * 3 + m] = static_cast<uint8_t>(v * 4 + v / 16);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 640;
    image.height = 400;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  }
};


}  // namespace

TEST(Scene, SixFillStylesThroughATurningCamera) {
  ClipWindowWholeScreen();
  Scene scene;
  const char* dir = std::getenv("SEITSEMAN_SCENE_DIR");
  uint64_t hash = 0;
  for (int f = 0; f <= 32; f += 4) {
    scene.Draw(f);
    // Every style leaves something on the screen in every frame.
    const auto drawn = std::count_if(scene.frame.begin(), scene.frame.end(), [](uint8_t v) { return v != 8; });
    EXPECT_GT(drawn, 6000) << f;
    if (f == 12) hash = test_hash::Fnv(scene.frame, test_hash::kSceneSeed);
    if (dir) {
      char name[64];
      std::snprintf(name, sizeof name, "/scene_%02d.png", f);
      EXPECT_TRUE(scene.WritePng(dir + std::string(name)));
    }
  }
  // The picture of frame 12; a change of the engine's pixels shows here.
  EXPECT_EQ(hash, 0xe6b6d7dc6bdbf3abull) << std::hex << hash;
}
