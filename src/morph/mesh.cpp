// The morph mesh: building, consistency, the default mesh and the file format.
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "driver/driver.h"
#include "files/safe_file.h"
#include "morph/morph.h"

namespace {

bool ValidSlot(int i) { return i >= 0 && i < kMorphSlots; }

// Reads a little-endian 32-bit value, built unsigned and then taken as signed; PutI32 writes the
// same layout.
int32_t ReadI32(const uint8_t* p) {
  const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return static_cast<int32_t>(v);
}

void PutI32(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 24));
}

// Record sizes are counted in 32-bit fields. The header holds maxx, maxy and three counts, and a
// point holds its slot plus x and y for two planes. A line holds its slot and two ends, and a
// triangle holds its slot, three lines, twelve cached x and y values and three corners.
constexpr size_t kHeaderBytes = 20;
constexpr size_t kPointBytes = 20;
constexpr size_t kLineBytes = 12;
constexpr size_t kPolyBytes = 76;

}  // namespace

// Loads the mesh and checks that it was made for pictures of the given size. A missing or damaged
// file, or one of another size, is reported through notice and replaced by the default mesh.
Morph::Morph(const char* tiedosto, int max, int may, const MorphNotice& notice) {
  maxx = max;
  maxy = may;
  std::string problem = Load(tiedosto);
  // FromBytes sets maxx and maxy only on success, so here they hold the file's size and differ
  // from the arguments when the mesh was made for other pictures.
  if (problem.empty() && (maxx != max || maxy != may)) {
    problem = "the mesh is " + std::to_string(maxx) + " x " + std::to_string(maxy) + ", the pictures it morphs " +
              std::to_string(max) + " x " + std::to_string(may);
  }
  if (problem.empty()) return;
  // "missing" is the exact text Load returns when the file cannot be opened.
  if (problem == "missing") {
    notice(std::string("Ei ") + tiedosto + ":ää, luodaan tyhjä...\n\r");
  } else {
    notice(std::string(tiedosto) + ": damaged mesh file: " + problem + "\n");
  }
  Tyhja(max, may);
}

Morph::Morph(int max, int may) { Tyhja(max, may); }

Morph::~Morph() = default;

// Empties every slot; maxx and maxy stay.
void Morph::Clear() {
  for (int i = 0; i < kMorphSlots; i++) {
    for (auto& plane : points[i]) plane.reset();
    lines[i].reset();
    polys[i].reset();
  }
}

// Takes the lowest free point slot, or returns -1 when all are used. Both planes are clamped into
// 0..maxx-1 and 0..maxy-1, so with maxx 320 an x of -3 becomes 0 and 400 becomes 319. Plane 2 gets
// a default record.
int Morph::NewPoint(int x, int y, int x2, int y2) {
  int i = 0;
  while (i < kMorphSlots && points[i][0]) i++;
  if (i == kMorphSlots) return -1;
  auto clamp = [](int v, int bound) {
    if (v < 0) v = 0;
    if (v >= bound) v = bound - 1;
    return v;
  };
  points[i][0] = std::make_unique<M_Point>(M_Point{clamp(x, maxx), clamp(y, maxy)});
  points[i][1] = std::make_unique<M_Point>(M_Point{clamp(x2, maxx), clamp(y2, maxy)});
  points[i][2] = std::make_unique<M_Point>();
  return i;
}

// The ends must be used points; duplicate lines and a line from a point to itself are not refused.
int Morph::NewLine(int p1, int p2) {
  if (!ValidSlot(p1) || !ValidSlot(p2) || !points[p1][0] || !points[p2][0]) return -1;
  int k = 0;
  while (k < kMorphSlots && lines[k]) k++;
  if (k == kMorphSlots) return -1;
  lines[k] = std::make_unique<M_Line>(M_Line{p1, p2});
  return k;
}

// The slot is returned even when UpdatePoly deletes the triangle at once because its lines do not
// make one, so the slot may be empty afterwards.
int Morph::NewPoly(int l1, int l2, int l3) {
  for (int l : {l1, l2, l3}) {
    if (!ValidSlot(l) || !lines[l]) return -1;
  }
  int k = 0;
  while (k < kMorphSlots && polys[k]) k++;
  if (k == kMorphSlots) return -1;
  polys[k] = std::make_unique<M_Poly>();
  polys[k]->l1 = l1;
  polys[k]->l2 = l2;
  polys[k]->l3 = l3;
  UpdatePoly(k);
  return k;
}

void Morph::UpdateLine(int k) {
  if (!ValidSlot(k) || !lines[k]) return;
  const M_Line& l = *lines[k];
  const bool p1_ok = ValidSlot(l.p1) && points[l.p1][0];
  const bool p2_ok = ValidSlot(l.p2) && points[l.p2][0];
  if (!p1_ok || !p2_ok) lines[k].reset();
}

// Checks that the three lines exist and have exactly three distinct ends between them, deleting
// the triangle otherwise. It then orders the corners and copies their plane 0 and 1 coordinates
// into the cache.
void Morph::UpdatePoly(int k) {
  if (!ValidSlot(k) || !polys[k]) return;
  M_Poly& poly = *polys[k];
  const int32_t ls[3] = {poly.l1, poly.l2, poly.l3};
  // Lines with a lost end are dropped first, so the check below sees them as missing.
  for (int32_t l : ls) UpdateLine(l);
  for (int32_t l : ls) {
    if (!ValidSlot(l) || !lines[l]) {
      polys[k].reset();
      return;
    }
  }
  int32_t corner[3];
  int n = 0;
  for (int32_t l : ls) {
    for (int32_t end : {lines[l]->p1, lines[l]->p2}) {
      bool seen = false;
      for (int c = 0; c < n; c++) seen = seen || corner[c] == end;
      if (seen) continue;
      if (n == 3) {  // a fourth point: not a triangle
        polys[k].reset();
        return;
      }
      corner[n++] = end;
    }
  }
  // Fewer than three ends, as when all three sides are one line.
  if (n < 3) {
    polys[k].reset();
    return;
  }
  // Orientation in plane 0, in wrapping 32-bit arithmetic.
  const M_Point& a = *points[corner[0]][0];
  const M_Point& b = *points[corner[1]][0];
  const M_Point& c = *points[corner[2]][0];
  auto sub = [](int32_t u, int32_t v) { return static_cast<uint32_t>(u) - static_cast<uint32_t>(v); };
  const uint32_t turn = sub(a.y, b.y) * sub(c.x, a.x) - sub(a.x, b.x) * sub(c.y, a.y);
  // A non-positive turn swaps corners 1 and 2, so every stored triangle turns positive in plane 0;
  // collinear corners are swapped but kept. The corners (0,0), (10,0), (0,10) give 100 and stay in
  // that order.
  if (static_cast<int32_t>(turn) <= 0) std::swap(corner[1], corner[2]);
  for (int i = 0; i < 3; i++) {
    poly.p[i] = corner[i];
    for (int plane = 0; plane < 2; plane++) {
      poly.x[i][plane] = points[corner[i]][plane]->x;
      poly.y[i][plane] = points[corner[i]][plane]->y;
    }
  }
}

// Builds four triangles on the four corners and the centre. Points 0..4 and spokes 0..3 land in
// those slots because Clear left every slot free. Each perimeter line is made just before the
// triangle it closes with two spokes.
void Morph::Tyhja(int max, int may) {
  maxx = max;
  maxy = may;
  Clear();
  NewPoint(0, 0, 0, 0);
  NewPoint(maxx - 1, 0, maxx - 1, 0);
  NewPoint(maxx - 1, maxy - 1, maxx - 1, maxy - 1);
  NewPoint(0, maxy - 1, 0, maxy - 1);
  NewPoint(maxx / 2, maxy / 2, maxx / 2, maxy / 2);
  NewLine(0, 4);
  NewLine(1, 4);
  NewLine(2, 4);
  NewLine(3, 4);
  NewLine(0, 1);
  NewPoly(4, 1, 0);
  NewLine(2, 1);
  NewPoly(5, 1, 2);
  NewLine(2, 3);
  NewPoly(6, 3, 2);
  NewLine(3, 0);
  NewPoly(7, 3, 0);
}

namespace {

// Reads at most a little over 1 MiB: a full mesh is under 11 kB, and
// anything far larger is not a mesh file.
std::vector<uint8_t> ReadMeshBytes(std::FILE* f) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t got;
  // The size is checked only after a read, so once 1 MiB is held one more chunk is read and
  // dropped.
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < (1u << 20)) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

}  // namespace

std::string Morph::Load(std::string_view tiedosto) {
  DataFile f = OpenDataFile(tiedosto);
  if (!f) return "missing";
  return FromBytes(ReadMeshBytes(f.get()));
}

std::string Morph::LoadPath(const std::filesystem::path& file) {
  // A folder, device or FIFO is no mesh; a FIFO would not even end.
  std::error_code ec;
  const auto type = std::filesystem::status(file, ec).type();
  if (type == std::filesystem::file_type::not_found) return "missing";
  if (type == std::filesystem::file_type::directory) return "is a folder, not a mesh file";
  if (type != std::filesystem::file_type::regular) return "is not a regular file, so no mesh file";
  // Opening can still fail, as for a file that cannot be read, and that is reported as missing.
  DataFile f(std::fopen(file.string().c_str(), "rb"));
  if (!f) return "missing";
  return FromBytes(ReadMeshBytes(f.get()));
}

std::string Morph::FromBytes(const std::vector<uint8_t>& bytes) {
  // The mesh is empty from here on, and it stays empty on every failure below.
  Clear();
  if (bytes.size() < kHeaderBytes) {
    return "file of " + std::to_string(bytes.size()) + " bytes is shorter than its header";
  }
  const uint8_t* p = bytes.data();
  const int32_t fmaxx = ReadI32(p), fmaxy = ReadI32(p + 4);
  if (fmaxx < 1 || fmaxy < 1 || fmaxx > kMorphMaxSide || fmaxy > kMorphMaxSide) {
    return "its size " + std::to_string(fmaxx) + " x " + std::to_string(fmaxy) + " is no picture's size";
  }
  const int32_t counts[3] = {ReadI32(p + 8), ReadI32(p + 12), ReadI32(p + 16)};
  const char* kinds[3] = {"points", "lines", "triangles"};
  for (int i = 0; i < 3; i++) {
    if (counts[i] < 0 || counts[i] > kMorphSlots) {
      return "count of " + std::string(kinds[i]) + " is " + std::to_string(counts[i]);
    }
  }
  // The counts are already within 0..kMorphSlots. The default mesh of 5 points, 8 lines and 4
  // triangles needs 20 + 100 + 96 + 304 = 520 bytes.
  const size_t need = kHeaderBytes + kPointBytes * counts[0] + kLineBytes * counts[1] + kPolyBytes * counts[2];
  if (bytes.size() < need) {
    return "file of " + std::to_string(bytes.size()) + " bytes is shorter than the " + std::to_string(need) +
           " its counts say";
  }

  std::string problem;
  // Records the problem and returns false for a slot that is out of range or already filled.
  auto slot_of = [&](const char* kind, int32_t slot, auto& table) {
    if (!ValidSlot(slot)) {
      problem = std::string(kind) + " slot " + std::to_string(slot) + " is out of range";
      return false;
    }
    if (table[slot]) {
      problem = std::string(kind) + " slot " + std::to_string(slot) + " is given twice";
      return false;
    }
    return true;
  };

  p += kHeaderBytes;
  // Points come in their own table with three planes, checked by hand.
  for (int i = 0; i < counts[0]; i++, p += kPointBytes) {
    const int32_t slot = ReadI32(p);
    if (!ValidSlot(slot)) {
      Clear();
      return "point slot " + std::to_string(slot) + " is out of range";
    }
    if (points[slot][0]) {
      Clear();
      return "point slot " + std::to_string(slot) + " is given twice";
    }
    // Coordinates are stored as read, not clamped to the mesh size.
    points[slot][0] = std::make_unique<M_Point>(M_Point{ReadI32(p + 4), ReadI32(p + 8)});
    points[slot][1] = std::make_unique<M_Point>(M_Point{ReadI32(p + 12), ReadI32(p + 16)});
    points[slot][2] = std::make_unique<M_Point>();
  }
  for (int i = 0; i < counts[1]; i++, p += kLineBytes) {
    const int32_t slot = ReadI32(p);
    if (!slot_of("line", slot, lines)) break;
    const int32_t ends[2] = {ReadI32(p + 4), ReadI32(p + 8)};
    for (int32_t end : ends) {
      // Every point is read before any line, so a line may name any point in the file; the problem
      // names the last bad end.
      if (!ValidSlot(end) || !points[end][0]) {
        problem = "line " + std::to_string(slot) + " names point " + std::to_string(end);
      }
    }
    if (!problem.empty()) break;
    lines[slot] = std::make_unique<M_Line>(M_Line{ends[0], ends[1]});
  }
  // Skipped whole when a line has already set a problem; triangles may name only lines read above.
  for (int i = 0; problem.empty() && i < counts[2]; i++, p += kPolyBytes) {
    const int32_t slot = ReadI32(p);
    if (!slot_of("triangle", slot, polys)) break;
    auto poly = std::make_unique<M_Poly>();
    poly->l1 = ReadI32(p + 4);
    poly->l2 = ReadI32(p + 8);
    poly->l3 = ReadI32(p + 12);
    for (int32_t l : {poly->l1, poly->l2, poly->l3}) {
      if (!ValidSlot(l) || !lines[l]) {
        problem = "triangle " + std::to_string(slot) + " names line " + std::to_string(l);
      }
    }
    if (!problem.empty()) break;
    // The stored cache is read but recomputed below.
    for (int c = 0; c < 3; c++) {
      for (int plane = 0; plane < 2; plane++) {
        // The x values of the six corner-plane pairs start 16 bytes in, the y values at 40 and the
        // corners at 64.
        poly->x[c][plane] = ReadI32(p + 16 + 4 * (2 * c + plane));
        poly->y[c][plane] = ReadI32(p + 40 + 4 * (2 * c + plane));
      }
      poly->p[c] = ReadI32(p + 64 + 4 * c);
    }
    polys[slot] = std::move(poly);
  }
  if (!problem.empty()) {
    Clear();
    return problem;
  }
  maxx = fmaxx;
  maxy = fmaxy;
  // Triangles whose lines do not make a triangle are dropped here without a problem, and every
  // cache is rebuilt from the points.
  for (int k = 0; k < kMorphSlots; k++) UpdatePoly(k);
  return {};
}

// Writes the layout FromBytes reads, each table in ascending slot order; plane 2 of a point is not
// stored.
std::vector<uint8_t> Morph::ToBytes() const {
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < kMorphSlots; i++) {
    counts[0] += points[i][0] != nullptr;
    counts[1] += lines[i] != nullptr;
    counts[2] += polys[i] != nullptr;
  }
  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + kPointBytes * counts[0] + kLineBytes * counts[1] + kPolyBytes * counts[2]);
  PutI32(out, maxx);
  PutI32(out, maxy);
  // The counts come first, so a reader can check the length before reading any records.
  for (int c : counts) PutI32(out, c);
  for (int i = 0; i < kMorphSlots; i++) {
    if (!points[i][0]) continue;
    PutI32(out, i);
    for (int plane = 0; plane < 2; plane++) {
      // A used slot always has its plane 1 record; guard anyway.
      const M_Point pt = points[i][plane] ? *points[i][plane] : *points[i][0];
      PutI32(out, pt.x);
      PutI32(out, pt.y);
    }
  }
  for (int i = 0; i < kMorphSlots; i++) {
    if (!lines[i]) continue;
    PutI32(out, i);
    PutI32(out, lines[i]->p1);
    PutI32(out, lines[i]->p2);
  }
  for (int i = 0; i < kMorphSlots; i++) {
    if (!polys[i]) continue;
    const M_Poly& poly = *polys[i];
    PutI32(out, i);
    PutI32(out, poly.l1);
    PutI32(out, poly.l2);
    PutI32(out, poly.l3);
    // All x values come first, then all y values, matching the offsets FromBytes reads.
    for (int c = 0; c < 3; c++) {
      for (int plane = 0; plane < 2; plane++) PutI32(out, poly.x[c][plane]);
    }
    for (int c = 0; c < 3; c++) {
      for (int plane = 0; plane < 2; plane++) PutI32(out, poly.y[c][plane]);
    }
    for (int c = 0; c < 3; c++) PutI32(out, poly.p[c]);
  }
  return out;
}

bool Morph::Save(const std::filesystem::path& tiedosto, std::string* problem) const {
  // An empty text from WriteFileSafely means success; the text is passed on when asked for.
  std::string p = WriteFileSafely(tiedosto, ToBytes());
  if (problem) *problem = p;
  return p.empty();
}
