// The morph mesh editor without its window: two pictures side by side with
// the mesh over both and a third view playing the morph, the actions of the
// mouse and keys, undo and redo, the fold check, saving, and drawing the
// whole editor into a 32-bit ARGB picture that the window only shows.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "morph/morph.h"

typedef struct _cairo cairo_t;

namespace meshedit {

namespace fs = std::filesystem;

// A picture and the 6-bit palette it is shown in.
struct Picture {
  std::unique_ptr<Bitmap> bitmap;
  std::array<uint8_t, 768> palette{};  // 0..63
};

// Where the three views lie in the editor's picture: view v (0 the first
// picture, 1 the second, 2 the morph) starts at column kMargin + v * (zoom *
// w + kMargin), row kMargin; the status line runs along the bottom.
struct Layout {
  static constexpr int kMargin = 8;
  static constexpr int kStatus = 28;
  int zoom = 1;
  int w = 0, h = 0;  // picture size
  int width() const { return kMargin + 3 * (zoom * w + kMargin); }
  int height() const { return kMargin + zoom * h + kMargin + kStatus; }
  int ViewX(int view) const { return kMargin + view * (zoom * w + kMargin); }
  // The largest zoom (1..8) at which the editor fits in avail_w x avail_h.
  static int FittingZoom(int w, int h, int avail_w, int avail_h);
};

// A position in the editor: which view (-1 none) and the picture pixel.
struct Spot {
  int view = -1;
  int x = 0, y = 0;
};

enum class CloseAnswer { kClose, kAsk };

// One line of the help panel: the key or mouse action, and what it does.
struct HelpLine {
  const char* keys;
  const char* does;
};
// What the window's keys and the mouse do, in the order the panel lists them.
const std::vector<HelpLine>& HelpLines();

class Editor {
 public:
  // Takes both pictures (of one size) and the mesh file's path; the mesh is
  // read from it, or the default mesh of the pictures' size when it is
  // missing. A damaged mesh file is refused: `problem` says why and the
  // editor must not be used.
  Editor(Picture first, Picture second, fs::path mesh_file, int zoom, std::string& problem);

  const Layout& layout() const { return layout_; }
  Spot SpotAt(int sx, int sy) const;

  // The mouse, in editor coordinates. A press on a point grabs it (moves
  // follow in that picture only); on a line, cuts it there; inside a
  // triangle, adds a point. New points get the matching position in the
  // other picture.
  void PointerDown(int sx, int sy);
  void PointerMove(int sx, int sy);
  void PointerUp(int sx, int sy);
  // Removes the point under the pointer.
  void DeleteUnderPointer();
  bool Undo();
  bool Redo();
  // Writes the mesh file (through a temporary file); false when it cannot.
  bool Save();
  // Closing: asks once when there are unsaved changes; asking again closes.
  CloseAnswer RequestClose();
  // Space: the morph view plays, the mix sweeping back and forth.
  void TogglePlay();
  // One tick of the 30 Hz clock.
  void Tick();
  // F1 or ?: the help panel over the views, on and off.
  void ToggleHelp() { help_ = !help_; }
  bool HelpShown() const { return help_; }

  bool Dirty() const;
  bool Playing() const { return playing_; }
  int Mix() const { return mix_; }  // 0 the first picture .. 1000 the second
  int HoverPoint() const { return hover_; }
  int FoldedTriangles() const;
  std::string Status() const;
  Morph& mesh() { return *mesh_; }

  // Draws the editor into argb (layout().width() x height() pixels, rows
  // stride_bytes apart).
  void Draw(uint32_t* argb, int stride_bytes);

 private:
  void Remember();          // the state before an edit, for undo
  void Edited(std::string what);
  void Restore(const std::vector<uint8_t>& bytes);
  int HitRadius() const;
  void MapToOtherPlane(int point, int plane, const int32_t from[3][2], const int32_t to[3][2]);
  void DrawHelp(cairo_t* cr) const;

  Picture pictures_[2];
  fs::path file_;
  std::unique_ptr<Morph> mesh_;
  Layout layout_;
  std::vector<std::vector<uint8_t>> undo_, redo_;
  std::vector<uint8_t> saved_;
  std::vector<uint8_t> before_drag_;
  int drag_point_ = -1, drag_plane_ = 0;
  bool drag_moved_ = false;
  int hover_ = -1;
  bool asked_ = false;
  bool playing_ = false;
  bool help_ = false;
  int mix_ = 500, step_ = 25;
  std::string message_;
  std::unique_ptr<uint8_t[]> table_;  // colour-mixing table of the first picture's palette
  std::vector<uint8_t> screen_;       // the morph view's 320 x 200 indices
};

}  // namespace meshedit
