// The yard's material: a summer yard in the wind as twenty frames of one
// parameterised scene (a birch swaying, a swing, a cat crossing the lawn,
// leaves blowing), the dark foreground that frames it, five captions, the
// colour table and the nineteen meshes that carry each frame into the next.
#include <cairo.h>

#include <cmath>
#include <string>

#include "common.h"
#include "generators.h"
#include "mesh_builder.h"
#include "portraits_paint.h"
#include "yard_scene.h"

namespace material {
namespace {

using namespace paint;

Picture Caption(const char* text, const char* sub) {
  Canvas c(320, 200);
  cairo_t* cr = c.cr();
  const double size = 20, w = TextWidth(cr, text, size);
  const double x = 160 - w / 2, y = 189;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Dark outline, then the letters lit from above.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_path(cr, text);
    if (pass == 0) {
      Set(cr, Rgb{10, 16, 8});
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
    } else {
      FillLinear(cr, 0, y - 15, 0, y, {{0, Rgb{255, 250, 214}}, {1, Rgb{232, 178, 70}}});
    }
  }
  if (sub) {
    const double s2 = 9, w2 = TextWidth(cr, sub, s2, false);
    cairo_new_path(cr);
    cairo_move_to(cr, 160 - w2 / 2, 196);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, s2);
    cairo_text_path(cr, sub);
    Set(cr, Rgb{10, 16, 8});
    cairo_set_line_width(cr, 2.5);
    cairo_stroke_preserve(cr);
    Set(cr, Rgb{200, 214, 170});
    cairo_fill(cr);
  }
  return c.ToPicture();
}

}  // namespace

void MakeYard(const std::filesystem::path& dir) {
  constexpr int kFrames = 20;
  std::vector<Picture> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(PaintYard(i));
  const Picture fore = YardForeground();
  const std::vector<Picture> captions = {
      Caption("KESÄ", "summer"), Caption("TUULI", "wind"), Caption("LIIKE", "motion"),
      Caption("MUISTO", "memory"), Caption("KASVOT", "faces")};

  QuantiseRequest q;
  for (const Picture& f : frames) q.pictures.push_back(&f);
  for (int k = 0; k < 4; ++k) q.pictures.push_back(&fore);
  for (const Picture& c : captions) q.pictures.push_back(&c);
  q.fixed = {{0, {0, 0, 0}}};
  q.seed = 7;
  const Palette pal = Quantise(q);

  // The frames, stacked. Pixels that do not change from one frame to the
  // next keep their index, so dithering does not shimmer in the still parts.
  std::vector<uint8_t> stack;
  stack.reserve(size_t(320) * 200 * kFrames);
  std::vector<uint8_t> prev;
  for (int i = 0; i < kFrames; ++i) {
    std::vector<uint8_t> px = MapPicture(frames[size_t(i)], pal, 0, 255, true);
    if (i > 0)
      for (size_t k = 0; k < px.size(); ++k)
        if (frames[size_t(i)].px[k] == frames[size_t(i) - 1].px[k]) px[k] = prev[k];
    stack.insert(stack.end(), px.begin(), px.end());
    prev = std::move(px);
  }
  WritePzx(dir, "PIHA.PZX", stack, 320, 200 * kFrames, pal);
  WritePzx(dir, "PIHAPUU1.PZX", MapPicture(fore, pal, 1, 255, true, 0), 320, 200, pal);
  for (int k = 0; k < 5; ++k)
    WritePzx(dir, "PIHAT" + std::to_string(k + 1) + ".PZX", MapPicture(captions[size_t(k)], pal, 1, 255, false, 0),
             320, 200, pal);
  WriteBytes(dir, "eff4al1.dat", ColourTable(pal));

  for (int i = 0; i + 1 < kFrames; ++i) {
    MeshRequest req;
    req.maxx = 320;
    req.maxy = 200;
    req.border_x = 1;
    req.border_y = 0;
    req.features = YardFeatures(i, i + 1);
    WriteMesh(dir, "fram" + std::to_string(i + 1) + ".DAT", BuildMesh(req));
  }
}

}  // namespace material
