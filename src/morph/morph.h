// Morphing: a small planar triangle mesh whose points have one position in a
// first image and another in a second, its file format (*.DAT), and the
// renderer that draws the mesh as a shape-interpolated cross-dissolve of the
// two images through a colour-mixing table.
//
// The names are the show's own, some of them Finnish:
//   Ruudulle      "to the screen": here, draw the morph (Bitmap::Ruudulle
//                 blits and Object::Ruudulle draws a 3D object: three
//                 different operations under one name)
//   Tyhja         empty (the default mesh);  tiedosto  file
//   raja          limit (a distance);  puskuri  buffer;  percenti  scale in percent

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/bitmap.h"

// ---- The mesh --------------------------------------------------------------

// Capacity of every slot table of a mesh (points, lines, triangles).
inline constexpr int kMorphSlots = 100;
// The largest side of the pictures a mesh morphs (as in their files' headers).
inline constexpr int32_t kMorphMaxSide = 65536;
// The largest mesh file: its header and every table full.
inline constexpr size_t kMorphMaxFileBytes = 20 + kMorphSlots * (20 + 12 + 76);

struct M_Point {
  int32_t x = 0;  // column in pixels of the plane's image
  int32_t y = 0;  // row
};

// An undirected edge between two point slots.
struct M_Line {
  int32_t p1 = -1;
  int32_t p2 = -1;
};

// A triangle made of three line slots. x, y and p are a cache that
// UpdatePoly() derives from the lines and points: p holds the corner point
// slots in orientation order, x[c][plane] / y[c][plane] their positions in
// planes 0 and 1.
struct M_Poly {
  int32_t l1 = -1, l2 = -1, l3 = -1;
  int32_t x[3][2] = {};
  int32_t y[3][2] = {};
  int32_t p[3] = {-1, -1, -1};
};

// Where the mesh loader's notices go (a missing or damaged mesh file): the
// caller decides; the show passes its console.
using MorphNotice = std::function<void(std::string_view)>;

class Morph {
 public:
  // Nominal image size: new points are clamped into 0 .. maxx-1, 0 .. maxy-1
  // and the renderer mirrors about column maxx / 2.
  int maxx = 0;
  int maxy = 0;
  // points[i][plane]: plane 0 = position in the first image, plane 1 = in
  // the second, plane 2 = working position written by every Ruudulle().
  // A slot is in use exactly when points[i][0] is set (then all three are).
  std::unique_ptr<M_Point> points[kMorphSlots][3];
  std::unique_ptr<M_Line> lines[kMorphSlots];
  std::unique_ptr<M_Poly> polys[kMorphSlots];

  // Loads the mesh file `tiedosto` from the data directory (name matched
  // without regard to case). A missing file gives `notice` a notice, a
  // damaged one (a mesh of another size than max x may among them) a line
  // naming the problem; both then give the default mesh of max x may.
  Morph(const char* tiedosto, int max, int may, const MorphNotice& notice);
  // The default mesh of max x may.
  Morph(int max, int may);
  ~Morph();
  Morph(const Morph&) = delete;
  Morph& operator=(const Morph&) = delete;

  // Mesh building: each returns the new slot (the lowest free one) or -1.
  int NewPoint(int x, int y, int x2, int y2);
  int NewLine(int p1, int p2);
  int NewPoly(int l1, int l2, int l3);

  // Consistency: removes line k when one of its endpoints is gone.
  void UpdateLine(int k);
  // Removes triangle k unless it is a proper triangle of three existing
  // lines over exactly three points; otherwise recomputes its cache.
  void UpdatePoly(int k);

  // Sets the size and builds the default mesh: the image rectangle cut into
  // four triangles meeting at the centre (5 points, 8 lines, 4 triangles).
  void Tyhja(int max, int may);
  // Releases every point, line and triangle; the size stays.
  void Clear();

  // Replaces the mesh with the file's contents and size (1 to kMorphMaxSide
  // each way). Returns an empty string, or the problem when the file is
  // missing ("missing"), not a regular file or damaged; on failure the mesh
  // is left empty (no records) and the size unchanged.
  std::string Load(std::string_view tiedosto);
  // The same for a path of the file system (not looked up in the data
  // directory), and for the bytes of a file.
  std::string LoadPath(const std::filesystem::path& file);
  std::string FromBytes(const std::vector<uint8_t>& bytes);

  // Writes the mesh to `tiedosto` (a path, not looked up in the data
  // directory) through a SafeFile. Returns false, leaving any old file as it
  // was and the problem (naming the file) in `problem`, when it cannot.
  bool Save(const std::filesystem::path& tiedosto, std::string* problem = nullptr) const;
  // The bytes Save writes.
  std::vector<uint8_t> ToBytes() const;

  // ---- Editing ------------------------------------------------------------
  // A plane argument picks the positions worked on: 0 the first picture,
  // 1 the second. Slot arguments outside 0 .. 99 (such as -1) name nothing.

  // 1 when (x1, y1) lies strictly on the positive side of the edge from
  // (x2, y2) to (x3, y3), in wrapping 32-bit arithmetic; else 0.
  static char visible(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  // The lowest triangle that holds (x, y) strictly inside, in plane 0 or 1
  // (refreshing each triangle's cache first), or -1.
  int FindPoly(int x, int y, int plane);
  // The lowest point within distance raja of (x, y), or -1.
  int PointAt(int x, int y, int plane, int raja) const;
  // The lowest line whose ends A, B satisfy |PA| + |PB| <= |AB| + raja, or -1.
  int LineAt(int x, int y, int plane, float raja) const;

  // A new point at (x, y) in both planes inside the triangle found there,
  // which is split into three. -1, and no change, when no triangle holds the
  // position or the slots for the point, three lines and three triangles
  // are not free.
  int AddPoint(int x, int y, int plane);
  // A new point at (x, y) in both planes that splits `line` and the (at most
  // two) triangles beside it. -1, and no change, when the slots it needs are
  // not free.
  int Cutline(int line, int x, int y);
  // A new triangle from two lines with a common end and the highest line
  // that closes them; its slot, or -1.
  int DualLinePoly(int l1, int l2);
  // Sets point k's position in `plane` as given (no clamping).
  void MovePoint(int k, int x, int y, int plane);
  // Removes point k with every line that ends at it and every triangle that
  // used such a line.
  void DeletePoint(int k);
  // Removes line k and every triangle that used it.
  void DeleteLine(int k);
  void DeletePoly(int k);

  // Drawing the mesh over a picture, in palette index c, into `puskuri`
  // (the rasterizer's destination: rows LEVX bytes apart, RasterRows rows)
  // at the positions of `plane`: 0, 1, or 2 for those of the last
  // Ruudulle(); another plane draws nothing. Lines go through Line() without
  // depth buffer. Before drawing, each sets the rasterizer's clip window to
  // the mesh rectangle 0 .. maxx-1 x 0 .. maxy-1 and leaves it so.

  // Line i from its p1 to its p2. Slot -1 does nothing; any other slot sets
  // the window, even when it is empty and nothing is drawn.
  void DrawLine(uint8_t c, int plane, uint8_t* puskuri, int i);
  // DrawLine for every slot 0 .. 99, so the window is always set.
  void DrawLines(uint8_t c, int plane, uint8_t* puskuri);
  // Point `dot` as a cross: the two diagonals of the 7 x 7 square around
  // it, from (x-3, y-3) to (x+3, y+3) and from (x-3, y+3) to (x+3, y-3).
  // Line() draws an exact diagonal one column to the side, so the arms meet
  // at (x, y-1). Slot -1 or an empty slot does nothing, the window included.
  void DrawDot(uint8_t c, int plane, uint8_t* puskuri, int dot);
  // DrawDot for every used point slot in ascending order.
  void DrawDots(uint8_t c, int plane, uint8_t* puskuri);

  // Not a blit like Bitmap::Ruudulle nor Object::Ruudulle's 3D drawing:
  // draws the mesh into `puskuri` (rows MLEVX bytes apart, 64000 bytes) as a
  // morph from bmp2 (percent 0) to bmp1 (percent 1000), with the mesh origin
  // at (x, y), scaled by percenti percent and mirrored about column maxx / 2
  // when mirror is -1. Colours are mixed through antipal (768 values 0..63)
  // and the colour-mixing table antialia made for it. Overwrites plane 2.
  void Ruudulle(int x, int y, const Bitmap* bmp1, const Bitmap* bmp2, int percent, uint8_t* puskuri,
                const uint8_t* antipal, const uint8_t* antialia, int percenti, int mirror);
};

// True when triangle k of m turns the other way round in the second picture
// than in the first, or is flat in either: the morph folds it over itself on
// the way. Read from the points, so it holds between cache refreshes.
bool Folds(const Morph& m, int k);

// ---- The renderer ----------------------------------------------------------

// The morph clip window: inclusive bounds and the destination's row width.
struct MorphWindow {
  int left = 0, right = 319, up = 0, down = 199;
  int levx = 320;
  bool operator==(const MorphWindow&) const = default;
};
inline constexpr int kMorphDestBytes = 64000;

// The window the renderer clips to, read as MLEFTX, MRIGHTX, MUPY, MDOWNY
// and MLEVX. It starts as the whole 320 x 200 screen and changes only
// through SetMorphWindow(). Whatever it holds, the renderer writes only
// inside a 64000-byte destination.
extern const int& MLEFTX;
extern const int& MRIGHTX;
extern const int& MUPY;
extern const int& MDOWNY;
extern const int& MLEVX;
const MorphWindow& CurrentMorphWindow();
void SetMorphWindow(const MorphWindow& window);
// Opens the morph clip window to the whole 320 x 200 screen.
void MorphWindowWholeScreen();

// The renderer keeps the mixing tables of the last two palettes it drew
// with; this drops them, as at program start.
void ResetMorphTables();
// What the mixing tables hold, as the palettes they were made from: the
// two slots (empty until used) and the slot the next new palette takes.
// The tables only speed drawing up; the pixels never depend on them.
struct MorphTablesState {
  std::array<std::optional<std::array<uint8_t, 768>>, 2> palettes;
  int next = 0;
  bool operator==(const MorphTablesState&) const = default;
};
MorphTablesState CurrentMorphTables();
// Remakes the tables of `state`.
void SetMorphTables(const MorphTablesState& state);

// A chain of pictures cut from one strip, with the meshes between
// neighbours. Picture i is the strip's i-th cell of w x h pixels (side by
// side when `across`, else one below the other); right after it, for every
// picture but the last, mesh i, which morphs it into the next, is loaded
// from "<stem><i + 1>.DAT" (the default w x h mesh when that file is missing;
// the loader's notices go to `notice`).
void CutMorphChain(const Bitmap& strip, int w, int h, bool across, std::string_view stem,
                   std::span<std::unique_ptr<Bitmap>> pictures, std::span<std::unique_ptr<Morph>> meshes,
                   const MorphNotice& notice);

// The stepping state of one texture while one triangle is drawn; all
// increments and running coordinates are 16.16.
struct TextureInfo {
  const Bitmap* texture = nullptr;
  int32_t tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0, tx3 = 0, ty3 = 0;
  int w = 0;
  int32_t itx1 = 0, ity1 = 0;  // per row along the long edge
  int32_t itx2 = 0, ity2 = 0;  // per row along the current short edge
  int32_t dtx1 = 0, dty1 = 0;  // on the long edge at the current row
  int32_t dtx2 = 0, dty2 = 0;  // on the short edge at the current row
};

// One triangle: screen corners (wx, wy), texels in from1 (t1x, t1y) and in
// from2 (t2x, t2y), and the share 0..100 of from1 at each corner (perc2 or
// perc3 of -1000 means the same as perc1). Corners in any order and winding.
// Texel coordinates outside a bitmap are clamped to its edges.
void DrawPolyDualText(int32_t wx1, int32_t wy1, int32_t t1x1, int32_t t1y1, int32_t t2x1, int32_t t2y1,
                      int32_t wx2, int32_t wy2, int32_t t1x2, int32_t t1y2, int32_t t2x2, int32_t t2y2,
                      int32_t wx3, int32_t wy3, int32_t t1x3, int32_t t1y3, int32_t t2x3, int32_t t2y3,
                      uint8_t* where, const Bitmap* from1, const Bitmap* from2, const uint8_t* antialias,
                      const uint8_t* pal, int32_t perc1, int32_t perc2, int32_t perc3);

// One span of row yk from column x1k (texels dtx1/dty1, share perc1) to x2k
// (texels dtx2/dty2, share perc2), both ends included, clipped to the morph
// clip window.
void thlineMorph(int32_t x1k, int32_t x2k, int32_t yk, TextureInfo* tx1, TextureInfo* tx2, uint8_t* where,
                 int32_t perc1, int32_t perc2, const uint8_t* antialias, const uint8_t* pal);
