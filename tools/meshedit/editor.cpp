// The mesh editor's logic and drawing, free of any window.
#include "editor.h"

#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "common.h"
#include "driver/driver.h"
#include "platform/widen.h"

namespace meshedit {

namespace {

// Cap on undo snapshots; Remember and PointerUp drop the oldest entry once the stack grows past
// this many.
constexpr int kUndoDepth = 1000;

// Cairo and fontconfig keep font caches for the life of the process; the
// status line's text fills them. Freed at exit so that leak checkers see a
// clean end.
void ReleaseFontCaches() {
  // Registered with atexit from Draw, so this runs once at process end, after every Draw has
  // destroyed its surface and context.
  cairo_debug_reset_static_data();
  // fontconfig is loaded with Cairo; it is looked up rather than linked.
  if (auto fini = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "FcFini"))) fini();
}

// Palette entries are 6-bit values at pal[3*i], pal[3*i+1] and pal[3*i+2]; anything above 63 is
// clamped, widened to 8 bits and packed as opaque red, green and blue.
uint32_t Argb(const std::array<uint8_t, 768>& pal, uint8_t i) {
  auto w = [](uint8_t v) { return uint32_t(Widen6(std::min<uint8_t>(v, 63))); };
  return 0xFF000000u | w(pal[3 * i]) << 16 | w(pal[3 * i + 1]) << 8 | w(pal[3 * i + 2]);
}

// Paints w x h palette indices at (x, y), each pixel a zoom x zoom square.
void PaintIndexed(cairo_t* cr, const uint8_t* px, int w, int h, int stride, const std::array<uint8_t, 768>& pal,
                  double x, double y, double scale) {
  // The Cairo surface borrows this buffer without copying it, so the surface is destroyed before
  // the vector goes out of scope; the stride w * 4 means rows are packed with no padding.
  std::vector<uint32_t> argb(size_t(w) * h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) argb[size_t(r) * w + c] = Argb(pal, px[size_t(r) * stride + c]);
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(argb.data()),
                                                           CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, s, 0, 0);
  // Nearest-neighbour filtering keeps each picture pixel a sharp square when scaled; the default
  // filter would blur it.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

}  // namespace

// Tries zooms from 8 down to 2 and returns the first whose layout fits; 1 is returned even when
// zoom 1 does not fit.
int Layout::FittingZoom(int w, int h, int avail_w, int avail_h) {
  for (int z = 8; z > 1; --z) {
    const Layout l{z, w, h};
    if (l.width() <= avail_w && l.height() <= avail_h) return z;
  }
  return 1;
}

// When loading fails, problem is set and the constructor returns early, before the triangles,
// saved_, table_ and screen_ are set up, so the caller must check problem before using the editor.
Editor::Editor(Picture first, Picture second, fs::path mesh_file, int zoom, std::string& problem)
    : file_(std::move(mesh_file)) {
  pictures_[0] = std::move(first);
  pictures_[1] = std::move(second);
  const Bitmap& b = *pictures_[0].bitmap;
  // Layout and mesh take their size from the first picture; a zoom below 1 becomes 1.
  layout_ = {std::max(1, zoom), b.w, b.h};
  mesh_ = std::make_unique<Morph>(b.w, b.h);
  std::error_code ec;
  // The error_code overload does not throw; an error here is treated like a missing file, so a new
  // mesh is started.
  if (fs::exists(file_, ec)) {
    const std::string p = mesh_->LoadPath(file_);
    if (!p.empty()) {
      const bool regular = fs::is_regular_file(file_, ec);
      // LoadPath returns an empty string on success and "missing" for an unreadable file; any
      // other text is labelled as damage only when the path is a regular file.
      problem = file_.string() + ": " + (p == "missing" ? "cannot be read" : regular ? "damaged mesh file: " + p : p);
      return;
    }
    message_ = "Opened " + file_.filename().string();
    // A size mismatch is only reported; the mesh keeps its own maxx and maxy.
    if (mesh_->maxx != b.w || mesh_->maxy != b.h) {
      message_ += "; the mesh is " + std::to_string(mesh_->maxx) + " x " + std::to_string(mesh_->maxy) +
                  ", the pictures " + std::to_string(b.w) + " x " + std::to_string(b.h);
    }
  } else {
    message_ = "New mesh: " + file_.filename().string() + " does not exist yet";
  }
  // Runs UpdatePoly on every slot, as Edited and Restore do after each change, so the loaded
  // triangles match their points.
  for (int k = 0; k < kMorphSlots; ++k) mesh_->UpdatePoly(k);
  // Baseline for Dirty, so a freshly opened or new mesh counts as unsaved only after a change.
  saved_ = mesh_->ToBytes();
  // The colour table is built from the first picture's palette and kept in an owned buffer for
  // Ruudulle.
  const auto table = material::ColourTable(pictures_[0].palette);
  table_ = std::make_unique<uint8_t[]>(table.size());
  std::copy(table.begin(), table.end(), table_.get());
  // Destination for the morph preview, cleared again before each render.
  screen_.assign(kMorphDestBytes, 0);
  if (pictures_[0].palette != pictures_[1].palette) {
    message_ += "; the pictures have different palettes: the morph shows both in the first one's";
  }
}

// The three views sit side by side at the same top margin, each zoom*w by zoom*h; the result is
// the view index and the picture pixel under the cursor. At zoom 4, a cursor 13 pixels right of a
// view's left edge gives x = 3.
Spot Editor::SpotAt(int sx, int sy) const {
  const int z = layout_.zoom;
  for (int v = 0; v < 3; ++v) {
    const int x0 = layout_.ViewX(v), y0 = Layout::kMargin;
    if (sx >= x0 && sx < x0 + z * layout_.w && sy >= y0 && sy < y0 + z * layout_.h) {
      return {v, (sx - x0) / z, (sy - y0) / z};
    }
  }
  return {};
}

// Reach in picture pixels, about 10 screen pixels: zoom 1 gives 10, zoom 4 gives 2, and it never
// drops below 2.
int Editor::HitRadius() const { return std::max(2, 10 / layout_.zoom); }

// Call before changing the mesh: it stores the state being left and clears redo, since a new
// change starts a new branch.
void Editor::Remember() {
  undo_.push_back(mesh_->ToBytes());
  if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
  redo_.clear();
}

// Resets asked_, so closing after a new change warns again.
void Editor::Edited(std::string what) {
  for (int k = 0; k < kMorphSlots; ++k) mesh_->UpdatePoly(k);
  message_ = std::move(what);
  asked_ = false;
}

// Hover and drag indices are cleared because the restored mesh may not have those points.
void Editor::Restore(const std::vector<uint8_t>& bytes) {
  mesh_->FromBytes(bytes);
  for (int k = 0; k < kMorphSlots; ++k) mesh_->UpdatePoly(k);
  hover_ = -1;
  drag_point_ = -1;
}

// Gives the new point the place in the other picture that has the same
// barycentric coordinates in the corresponding triangle (or segment).
void Editor::MapToOtherPlane(int point, int plane, const int32_t from[3][2], const int32_t to[3][2]) {
  // The new point's place in the plane it was clicked in.
  const M_Point& p = *mesh_->points[point][plane];
  const double ax = from[0][0], ay = from[0][1], bx = from[1][0], by = from[1][1], cx = from[2][0],
               cy = from[2][1];
  // d is the shared denominator of the barycentric formula. It is zero for a degenerate triangle,
  // and then u = 1, v = 0 put the point on the first corner of to. A point at the centroid of from
  // gets u = v = w = 1/3 and lands on the centroid of to.
  const double d = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
  double u = 1, v = 0;
  if (d != 0) {
    u = ((by - cy) * (p.x - cx) + (cx - bx) * (p.y - cy)) / d;
    v = ((cy - ay) * (p.x - cx) + (ax - cx) * (p.y - cy)) / d;
  }
  const double w = 1 - u - v;
  const int x = int(std::lround(u * to[0][0] + v * to[1][0] + w * to[2][0]));
  const int y = int(std::lround(u * to[0][1] + v * to[1][1] + w * to[2][1]));
  // The mapped spot is clamped into the picture and applied to the other plane only.
  mesh_->MovePoint(point, std::clamp(x, 0, mesh_->maxx - 1), std::clamp(y, 0, mesh_->maxy - 1), 1 - plane);
}

// The order of tests matters: a point within reach starts a drag, otherwise a nearby line is cut,
// otherwise a click inside a triangle adds a point.
void Editor::PointerDown(int sx, int sy) {
  const Spot s = SpotAt(sx, sy);
  // Only the two picture views take clicks; the morph preview does not.
  if (s.view != 0 && s.view != 1) return;
  const int plane = s.view, other = 1 - plane;
  Morph& m = *mesh_;
  const int p = m.PointAt(s.x, s.y, plane, HitRadius());
  if (p >= 0) {
    // Snapshot taken now but pushed onto undo only in PointerUp, and only if the point moved.
    before_drag_ = m.ToBytes();
    drag_point_ = p;
    drag_plane_ = plane;
    drag_moved_ = false;
    return;
  }
  // The nearest line within reach, measured square to it between its ends.
  int line = -1;
  // Tolerance in picture pixels: zoom 2 gives 2, zoom 4 and above give 1.5. Because the test is
  // <=, a later line at the same distance wins.
  double best = std::max(1.5, 4.0 / layout_.zoom), t_best = 0;
  for (int l = 0; l < kMorphSlots; ++l) {
    if (!m.lines[l]) continue;
    const M_Point& a = *m.points[m.lines[l]->p1][plane];
    const M_Point& b = *m.points[m.lines[l]->p2][plane];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // Zero-length lines would divide by zero below.
    if (len2 == 0) continue;
    const double t = ((s.x - a.x) * dx + (s.y - a.y) * dy) / len2;
    // Only clicks whose projection falls strictly between the ends count, so clicks near an
    // endpoint or beyond it are not treated as cuts.
    if (t <= 0 || t >= 1) continue;
    // Perpendicular distance: the cross product's magnitude divided by the line's length.
    const double dist = std::abs((s.x - a.x) * dy - (s.y - a.y) * dx) / std::sqrt(len2);
    if (dist <= best) best = dist, line = l, t_best = t;
  }
  if (line >= 0) {
    // The ends are copied before Cutline changes the line slots.
    const M_Line ends = *m.lines[line];
    int32_t from[3][2], to[3][2];
    for (int e = 0; e < 2; ++e) {
      const int pt = e == 0 ? ends.p1 : ends.p2;
      from[e][0] = m.points[pt][plane]->x, from[e][1] = m.points[pt][plane]->y;
      to[e][0] = m.points[pt][other]->x, to[e][1] = m.points[pt][other]->y;
    }
    // The new point sits at fraction t_best along the line in the clicked picture.
    const int x = int(std::lround(from[0][0] + t_best * (from[1][0] - from[0][0])));
    const int y = int(std::lround(from[0][1] + t_best * (from[1][1] - from[0][1])));
    // On a very short line the rounded spot can fall on an end; then nothing happens. For example,
    // a line from (10,10) to (11,10) clicked at t = 0.3 rounds to (10,10).
    if ((x == from[0][0] && y == from[0][1]) || (x == from[1][0] && y == from[1][1])) return;
    Remember();
    const int np = m.Cutline(line, x, y);
    // The snapshot Remember pushed is dropped again, so a failed cut leaves no undo entry.
    if (np < 0) {
      undo_.pop_back();
      message_ = "No room in the mesh for another point (100 points, lines and triangles at most)";
      return;
    }
    m.MovePoint(np, x, y, plane);
    // In the other picture the point takes the same fraction along that picture's copy of the
    // line, clamped into the picture.
    const int ox = int(std::lround(to[0][0] + t_best * (to[1][0] - to[0][0])));
    const int oy = int(std::lround(to[0][1] + t_best * (to[1][1] - to[0][1])));
    m.MovePoint(np, std::clamp(ox, 0, m.maxx - 1), std::clamp(oy, 0, m.maxy - 1), other);
    hover_ = np;
    Edited("Cut a line with point " + std::to_string(np));
    return;
  }
  const int k = m.FindPoly(s.x, s.y, plane);
  if (k < 0) {
    message_ = "Outside the mesh: click inside a triangle, on a line or on a point";
    return;
  }
  // Triangle corners are copied before AddPoint changes the mesh, to map the new point afterwards.
  int32_t from[3][2], to[3][2];
  for (int c = 0; c < 3; ++c) {
    from[c][0] = m.polys[k]->x[c][plane], from[c][1] = m.polys[k]->y[c][plane];
    to[c][0] = m.polys[k]->x[c][other], to[c][1] = m.polys[k]->y[c][other];
  }
  Remember();
  const int np = m.AddPoint(s.x, s.y, plane);
  if (np < 0) {
    undo_.pop_back();
    message_ = "No room in the mesh for another point (100 points, lines and triangles at most)";
    return;
  }
  MapToOtherPlane(np, plane, from, to);
  hover_ = np;
  Edited("Added point " + std::to_string(np));
}

// While dragging, the cursor is converted to pixels of the drag plane even outside its view, and
// clamped so the point stays pinned at the picture border; drag_moved_ is set only when the
// position actually changes.
void Editor::PointerMove(int sx, int sy) {
  // Checks that the dragged point still exists.
  if (drag_point_ >= 0 && mesh_->points[drag_point_][0]) {
    const int z = layout_.zoom;
    const int x = std::clamp((sx - layout_.ViewX(drag_plane_)) / z, 0, mesh_->maxx - 1);
    const int y = std::clamp((sy - Layout::kMargin) / z, 0, mesh_->maxy - 1);
    const M_Point& p = *mesh_->points[drag_point_][drag_plane_];
    if (p.x != x || p.y != y) {
      mesh_->MovePoint(drag_point_, x, y, drag_plane_);
      drag_moved_ = true;
    }
    hover_ = drag_point_;
    return;
  }
  const Spot s = SpotAt(sx, sy);
  // Hover works only over the two picture views; anywhere else it is cleared.
  hover_ = s.view == 0 || s.view == 1 ? mesh_->PointAt(s.x, s.y, s.view, HitRadius()) : -1;
}

void Editor::PointerUp(int sx, int sy) {
  if (drag_point_ < 0) return;
  // Applies the final cursor position before deciding whether the drag counts as an edit.
  PointerMove(sx, sy);
  // A click on a point without moving it adds no undo entry; otherwise this repeats Remember's cap
  // and redo clearing with the pre-drag snapshot.
  if (drag_moved_) {
    undo_.push_back(std::move(before_drag_));
    if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
    redo_.clear();
    Edited("Moved point " + std::to_string(drag_point_) + " in the " + (drag_plane_ ? "second" : "first") +
           " picture");
  }
  drag_point_ = -1;
}

void Editor::DeleteUnderPointer() {
  // Nothing is deleted while dragging or when no live point is under the pointer.
  if (hover_ < 0 || !mesh_->points[hover_][0] || drag_point_ >= 0) return;
  Remember();
  mesh_->DeletePoint(hover_);
  Edited("Deleted point " + std::to_string(hover_));
  // Cleared only after the message has used the index.
  hover_ = -1;
}

bool Editor::Undo() {
  // Blocked while dragging, since the drag keeps its own snapshot in before_drag_.
  if (undo_.empty() || drag_point_ >= 0) return false;
  redo_.push_back(mesh_->ToBytes());
  Restore(undo_.back());
  undo_.pop_back();
  message_ = "Undone";
  asked_ = false;
  return true;
}

// Mirror of Undo: the current state moves to undo and the top of redo is restored.
bool Editor::Redo() {
  if (redo_.empty() || drag_point_ >= 0) return false;
  undo_.push_back(mesh_->ToBytes());
  Restore(redo_.back());
  redo_.pop_back();
  message_ = "Redone";
  asked_ = false;
  return true;
}

bool Editor::Save() {
  // On failure the message reports the problem and saved_ keeps the old baseline.
  if (std::string problem; !mesh_->Save(file_, &problem)) {
    message_ = "Not saved: " + problem;
    return false;
  }
  saved_ = mesh_->ToBytes();
  message_ = "Saved " + file_.filename().string();
  return true;
}

// Compares serialised bytes, so undoing back to the saved state counts as clean again.
bool Editor::Dirty() const { return mesh_->ToBytes() != saved_; }

// The first close with unsaved changes only warns; a second close goes through, unless an edit,
// undo or redo in between has reset asked_.
CloseAnswer Editor::RequestClose() {
  if (!Dirty() || asked_) return CloseAnswer::kClose;
  asked_ = true;
  message_ = "Unsaved changes: Ctrl+S saves them, closing again quits without saving";
  return CloseAnswer::kAsk;
}

void Editor::TogglePlay() { playing_ = !playing_; }

// mix_ bounces between 0 and 1000 by step_. With a step of 30, 990 becomes 1020, is clamped to
// 1000, and the step becomes -30.
void Editor::Tick() {
  if (!playing_) return;
  mix_ += step_;
  if (mix_ >= 1000 || mix_ <= 0) {
    mix_ = std::clamp(mix_, 0, 1000);
    step_ = -step_;
  }
}

// Number of triangle slots that Folds reports, the same ones Draw fills in red.
int Editor::FoldedTriangles() const {
  int n = 0;
  for (int k = 0; k < kMorphSlots; ++k) n += Folds(*mesh_, k);
  return n;
}

// Points are counted by their first-plane entry; lines and triangles by occupied slots.
std::string Editor::Status() const {
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < kMorphSlots; ++i) {
    counts[0] += mesh_->points[i][0] != nullptr;
    counts[1] += mesh_->lines[i] != nullptr;
    counts[2] += mesh_->polys[i] != nullptr;
  }
  char mix[16];
  // Shows mix_ as a fraction with two decimals: 1000 gives "1.00" and 455 gives "0.45".
  std::snprintf(mix, sizeof mix, "%d.%02d", mix_ / 1000, (mix_ % 1000) / 10);
  std::string s = file_.filename().string() + (Dirty() ? " (unsaved)" : "") + " | " + std::to_string(counts[0]) +
                  " points, " + std::to_string(counts[1]) + " lines, " + std::to_string(counts[2]) + " triangles";
  if (const int f = FoldedTriangles()) s += ", " + std::to_string(f) + " folded";
  s += " | mix " + std::string(mix) + (playing_ ? " playing" : "");
  if (!message_.empty()) s += " | " + message_;
  return s + (help_ ? " | F1: hide help" : " | F1: help");
}

// Built once; the order here is the order shown in the panel.
const std::vector<HelpLine>& HelpLines() {
  static const std::vector<HelpLine> lines = {
      {"click inside a triangle", "adds a point, placed to match in the other picture"},
      {"click on a line", "cuts the line with a new point"},
      {"drag a point", "moves it in that picture only"},
      {"Delete, Backspace", "removes the point under the pointer"},
      {"Ctrl+Z", "undoes the last change"},
      {"Ctrl+Y, Ctrl+Shift+Z", "redoes it"},
      {"Ctrl+S", "saves the mesh file"},
      {"Space", "plays the morph back and forth, and stops it"},
      {"F12", "saves a screenshot meshedit-NNNN.png in the current folder"},
      {"F1, ?", "shows or hides this help"},
      {"Esc", "hides this help; else closes (asking once when unsaved)"},
      {"red triangles", "turn over between the pictures: move their points until the red is gone"},
  };
  return lines;
}

// The help panel: a dark box over the views, the keys in one column and
// what they do in the next, the font made smaller until the box fits.
void Editor::DrawHelp(cairo_t* cr) const {
  const Layout& l = layout_;
  const auto& lines = HelpLines();
  // The room excludes the side margins, the status bar and the top margin.
  const double room_w = l.width() - 2 * Layout::kMargin, room_h = l.height() - Layout::kStatus - Layout::kMargin;
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  auto width_of = [&](const char* text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    return e.x_advance;
  };
  double size = 15, keys_w = 0, does_w = 0, pad = 0, line_h = 0;
  // The font shrinks from size 15 in steps of 0.5 until the box fits; at size 6 it stops even if
  // the box is still too large. The width holds both columns plus three pads, and the height holds
  // the title and every line.
  for (;; size -= 0.5) {
    cairo_set_font_size(cr, size);
    keys_w = does_w = 0;
    for (const HelpLine& h : lines) keys_w = std::max(keys_w, width_of(h.keys)), does_w = std::max(does_w, width_of(h.does));
    pad = size, line_h = size * 1.45;
    const double box_w = keys_w + does_w + 3 * pad, box_h = line_h * (lines.size() + 1) + pad;
    if ((box_w <= room_w && box_h <= room_h) || size <= 6) break;
  }
  // Recomputed from the values the loop stopped at.
  const double box_w = keys_w + does_w + 3 * pad, box_h = line_h * (lines.size() + 1) + pad;
  // Centred, but never placed above or left of the origin, so a box that is too large still shows
  // its top-left corner.
  const double x = std::max(0.0, (l.width() - box_w) / 2), y = std::max(0.0, (room_h + Layout::kMargin - box_h) / 2);
  cairo_rectangle(cr, x, y, box_w, box_h);
  cairo_set_source_rgba(cr, 0.05, 0.05, 0.07, 0.92);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  double base = y + pad + size;
  cairo_set_source_rgb(cr, 1, 0.85, 0.25);
  cairo_move_to(cr, x + pad, base);
  cairo_show_text(cr, "Mesh editor: keys and mouse");
  for (const HelpLine& h : lines) {
    base += line_h;
    cairo_set_source_rgb(cr, 0.2, 0.9, 1.0);
    cairo_move_to(cr, x + pad, base);
    cairo_show_text(cr, h.keys);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    // The description column starts one pad past the widest key.
    cairo_move_to(cr, x + 2 * pad + keys_w, base);
    cairo_show_text(cr, h.does);
  }
}

// Renders the whole window into the caller's ARGB buffer, which must be layout width by layout
// height with the given stride.
void Editor::Draw(uint32_t* argb, int stride_bytes) {
  // The static initialiser registers the cache cleanup with atexit only once, on the first Draw.
  static const bool registered = [] { return std::atexit(ReleaseFontCaches) == 0; }();
  (void)registered;
  const Layout& l = layout_;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(argb),
                                                                 CAIRO_FORMAT_ARGB32, l.width(), l.height(),
                                                                 stride_bytes);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.13, 0.13, 0.15);
  cairo_paint(cr);
  const double z = l.zoom, top = Layout::kMargin;
  const Morph& m = *mesh_;
  // Each picture view is clipped to its own area, so overlays near the edges do not spill into the
  // next view.
  for (int v = 0; v < 2; ++v) {
    const Bitmap& b = *pictures_[v].bitmap;
    const double left = l.ViewX(v);
    PaintIndexed(cr, b.buf, b.w, b.h, b.w, pictures_[v].palette, left, top, z);
    auto at = [&](int point) {
      const M_Point& p = *m.points[point][v];
      return std::pair<double, double>{left + (p.x + 0.5) * z, top + (p.y + 0.5) * z};
    };
    cairo_save(cr);
    cairo_rectangle(cr, left, top, z * l.w, z * l.h);
    cairo_clip(cr);
    // All folded triangles go into one path and are filled red together.
    for (int k = 0; k < kMorphSlots; ++k) {
      if (!Folds(m, k)) continue;
      for (int c = 0; c < 3; ++c) {
        const auto [x, y] = at(m.polys[k]->p[c]);
        c == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
      }
      cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 0.95, 0.05, 0.05, 0.55);
    cairo_fill(cr);
    for (int i = 0; i < kMorphSlots; ++i) {
      if (!m.lines[i]) continue;
      const auto [x1, y1] = at(m.lines[i]->p1);
      const auto [x2, y2] = at(m.lines[i]->p2);
      cairo_move_to(cr, x1, y1);
      cairo_line_to(cr, x2, y2);
    }
    cairo_set_source_rgba(cr, 1.0, 0.85, 0.25, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    for (int i = 0; i < kMorphSlots; ++i) {
      if (!m.points[i][0]) continue;
      const auto [x, y] = at(i);
      cairo_rectangle(cr, x - 2.5, y - 2.5, 5, 5);
    }
    cairo_set_source_rgb(cr, 0.2, 0.9, 1.0);
    cairo_fill(cr);
    // A black ring under a white one keeps the hover mark visible on both light and dark pixels.
    if (hover_ >= 0 && m.points[hover_][0]) {
      const auto [x, y] = at(hover_);
      cairo_arc(cr, x, y, 7, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 4);
      cairo_stroke_preserve(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }

  // The morph through the show's own renderer, scaled down to fit its
  // 320 x 200 screen when the pictures are larger.
  const int percenti = std::clamp(std::min(100 * kScreenWidth / l.w, 100 * kScreenHeight / l.h), 1, 100);
  const int rw = std::max(1, l.w * percenti / 100), rh = std::max(1, l.h * percenti / 100);
  std::fill(screen_.begin(), screen_.end(), 0);
  MorphWindowWholeScreen();
  // Passes 1000 - mix_, so this weight falls as mix_ rises.
  mesh_->Ruudulle(0, 0, pictures_[0].bitmap.get(), pictures_[1].bitmap.get(), 1000 - mix_, screen_.data(),
                  pictures_[0].palette.data(), table_.get(), percenti, 1);
  // Stretches the rw-wide result to the same screen width as the picture views. A 640-wide picture
  // at zoom 1 with rw 320 gets a scale of 2.
  PaintIndexed(cr, screen_.data(), rw, rh, kScreenWidth, pictures_[0].palette, l.ViewX(2), top,
               z * l.w / double(rw));

  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_move_to(cr, Layout::kMargin, l.height() - 9);
  cairo_show_text(cr, Status().c_str());
  if (help_) DrawHelp(cr);
  cairo_destroy(cr);
  // Flushes before destroying the surface, so the caller's buffer holds every drawn pixel.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

}  // namespace meshedit
