// Fuzz target of the morph mesh loader: a file is taken whole or refused
// whole, a loaded mesh is consistent, saving and loading it again gives the
// same mesh, and drawing it writes only inside the destination.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/driver.h"
#include "fuzz/fuzz_util.h"
#include "morph/morph.h"

namespace {

fuzz::FolderCleanup cleanup;

bool Empty(const Morph& m) {
  for (int i = 0; i < kMorphSlots; ++i) {
    if (m.points[i][0] || m.points[i][1] || m.points[i][2] || m.lines[i] || m.polys[i]) return false;
  }
  return true;
}

bool PointUsed(const Morph& m, int32_t i) { return i >= 0 && i < kMorphSlots && m.points[i][0]; }
bool LineUsed(const Morph& m, int32_t i) { return i >= 0 && i < kMorphSlots && m.lines[i]; }

void CheckConsistent(const Morph& m) {
  for (int i = 0; i < kMorphSlots; ++i) {
    const bool used = m.points[i][0] != nullptr;
    FUZZ_CHECK((m.points[i][1] != nullptr) == used && (m.points[i][2] != nullptr) == used);
    if (m.lines[i]) FUZZ_CHECK(PointUsed(m, m.lines[i]->p1) && PointUsed(m, m.lines[i]->p2));
    if (!m.polys[i]) continue;
    const M_Poly& p = *m.polys[i];
    int32_t corners[6];
    int n = 0;
    for (int32_t l : {p.l1, p.l2, p.l3}) {
      FUZZ_CHECK(LineUsed(m, l));
      corners[n++] = m.lines[l]->p1;
      corners[n++] = m.lines[l]->p2;
    }
    FUZZ_CHECK(p.p[0] != p.p[1] && p.p[1] != p.p[2] && p.p[0] != p.p[2]);
    for (int c = 0; c < 3; ++c) {
      FUZZ_CHECK(PointUsed(m, p.p[c]));
      FUZZ_CHECK(std::count(corners, corners + 6, p.p[c]) >= 1);
      for (int plane = 0; plane < 2; ++plane) {
        FUZZ_CHECK(p.x[c][plane] == m.points[p.p[c]][plane]->x);
        FUZZ_CHECK(p.y[c][plane] == m.points[p.p[c]][plane]->y);
      }
    }
    // The three lines use no point beyond the corners.
    for (int32_t v : corners) FUZZ_CHECK(v == p.p[0] || v == p.p[1] || v == p.p[2]);
  }
}

void CheckSame(const Morph& a, const Morph& b) {
  FUZZ_CHECK(a.maxx == b.maxx && a.maxy == b.maxy);
  for (int i = 0; i < kMorphSlots; ++i) {
    for (int plane = 0; plane < 2; ++plane) {
      FUZZ_CHECK((a.points[i][plane] != nullptr) == (b.points[i][plane] != nullptr));
      if (a.points[i][plane]) {
        FUZZ_CHECK(a.points[i][plane]->x == b.points[i][plane]->x && a.points[i][plane]->y == b.points[i][plane]->y);
      }
    }
    FUZZ_CHECK((a.lines[i] != nullptr) == (b.lines[i] != nullptr));
    if (a.lines[i]) FUZZ_CHECK(a.lines[i]->p1 == b.lines[i]->p1 && a.lines[i]->p2 == b.lines[i]->p2);
    FUZZ_CHECK((a.polys[i] != nullptr) == (b.polys[i] != nullptr));
    if (a.polys[i]) FUZZ_CHECK(std::memcmp(a.polys[i].get(), b.polys[i].get(), sizeof(M_Poly)) == 0);
  }
}

// Byte i of the input's last 12 (0 for an input shorter than that).
uint8_t Tail(const uint8_t* data, size_t size, int i) { return size >= 12 ? data[size - 12 + i] : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetDataDir(fuzz::DataFolder());
  fuzz::WriteDataFile("MESH.DAT", data, size);
  Morph m(40, 30);
  const std::string problem = m.Load("mesh.dat");
  if (!problem.empty()) {
    FUZZ_CHECK(problem != "missing");
    FUZZ_CHECK(Empty(m));
    FUZZ_CHECK(m.maxx == 40 && m.maxy == 30);
    return 0;
  }
  CheckConsistent(m);

  FUZZ_CHECK(m.Save(fuzz::DataFolder() / "AGAIN.DAT"));
  Morph again(1, 1);
  FUZZ_CHECK(again.Load("AGAIN.DAT").empty());
  CheckSame(m, again);

  // Drawing: two small textures, a table, and the clip window, row width,
  // placement, progress, scale and mirroring from the input's last 12 bytes
  // (which the loader does not read when the mesh ends before them).
  static std::vector<uint8_t> screen = [] {
    std::vector<uint8_t> s(64000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i * 7 + i / 320);
    return s;
  }();
  static Bitmap tex1(0, 0, 31, 23, screen.data());
  static Bitmap tex2(5, 9, 44, 38, screen.data());
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(kColourTableBytes);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i >> 7);
    return t;
  }();
  static uint8_t pal[768];
  for (int i = 0; i < 768; ++i) pal[i] = static_cast<uint8_t>(i % 64);
  std::vector<uint8_t> dest(kMorphDestBytes);  // exactly: the sanitizer sees one byte past it
  auto t = [&](int i) { return Tail(data, size, i); };
  SetMorphWindow({.left = static_cast<int8_t>(t(0)) * 4,
                  .right = static_cast<int8_t>(t(1)) * 4,
                  .up = static_cast<int8_t>(t(2)) * 4,
                  .down = static_cast<int8_t>(t(3)) * 4,
                  .levx = (t(4) & 1) ? static_cast<int16_t>(t(5) | t(6) << 8) : 320});
  const int x = static_cast<int8_t>(t(7)) * 4, y = static_cast<int8_t>(t(8)) * 4;
  // Scales up to 32 %: the paths are those of any scale, the pixels fewer.
  const int percent = (t(9) | t(10) << 8) % 1001, percenti = (t(11) & 0x1f) + 1;
  m.Ruudulle(x, y, &tex1, &tex2, percent, dest.data(), pal, table.data(), percenti, (t(11) & 0x80) ? -1 : 1);
  MorphWindowWholeScreen();
  // Plane 2 holds the working positions of every used point.
  for (int i = 0; i < kMorphSlots; ++i) FUZZ_CHECK((m.points[i][2] != nullptr) == (m.points[i][0] != nullptr));
  return 0;
}
