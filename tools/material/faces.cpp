// The faces' material: two close-up faces (eyes, nose and mouth between rows
// 40 and 160), the yard's foliage in their palette, the colour table and the
// mesh that carries the first face's features onto the second's.
#include <cairo.h>

#include "common.h"
#include "generators.h"
#include "mesh_builder.h"
#include "portraits_face.h"
#include "portraits_paint.h"
#include "yard_scene.h"

namespace material {
namespace {

using namespace paint;

// Young look: long hair, a round neckline and seed 21. Any field not set here keeps whatever value
// FaceLook starts with.
FaceLook Young() {
  FaceLook f;
  f.skin = {242, 204, 176}, f.skin_shadow = {182, 122, 100}, f.hair = {206, 160, 72}, f.hair_light = {250, 224, 140};
  f.iris = {70, 120, 190}, f.lips = {206, 96, 104}, f.clothes = {200, 70, 60}, f.clothes_light = {250, 140, 110};
  f.background = {60, 110, 50}, f.background_light = {220, 220, 140};
  f.hair_style = HairStyle::kLong, f.neckline = Neckline::kRound;
  f.head_h = 1.3, f.jaw_w = 0.74, f.chin_y = 1.13, f.eye_w = 0.2, f.eye_open = 0.095, f.lip_full = 1.15;
  f.mouth_w = 0.25, f.nose_w = 0.11, f.smile = 0.045, f.hairline = -0.74, f.brow_w = 0.04, f.neck_w = 0.38;
  f.seed = 21;
  return f;
}

// Differs from Young by beard, wrinkles and collar, and it also sets nose_y, eye_gap and
// hair_volume, which Young leaves at their starting values.
FaceLook Elder() {
  FaceLook f;
  f.skin = {214, 160, 122}, f.skin_shadow = {142, 92, 64}, f.hair = {112, 100, 90}, f.hair_light = {200, 192, 182};
  f.iris = {96, 70, 40}, f.lips = {170, 102, 92}, f.clothes = {60, 90, 70}, f.clothes_light = {120, 160, 120};
  f.background = {50, 90, 60}, f.background_light = {200, 210, 150};
  f.hair_style = HairStyle::kShort, f.neckline = Neckline::kCollar, f.beard = true, f.wrinkles = true;
  f.head_h = 1.26, f.jaw_w = 0.86, f.chin_y = 1.2, f.eye_open = 0.072, f.eye_w = 0.18, f.mouth_w = 0.29;
  f.lip_full = 0.8, f.hairline = -0.56, f.brow_w = 0.075, f.nose_y = 0.47, f.nose_w = 0.15, f.neck_w = 0.5;
  f.hair_volume = 0.1, f.eye_gap = 0.41, f.seed = 22;
  return f;
}

// Both faces are painted with this one frame, and FaceMeshFeatures below gets it for both, so the
// mesh features land where PaintFace drew them.
FaceFrame CloseUp() { return {160, 94, 62}; }

// Paints on a 320 x 200 canvas, the size that every file below is written with.
Picture Face(const FaceLook& look) {
  Canvas c(320, 200);
  PaintFace(c.cr(), 320, 200, look, CloseUp());
  return c.ToPicture();
}

}  // namespace

void MakeFaces(const std::filesystem::path& dir) {
  const FaceLook a = Young(), b = Elder();
  const Picture one = Face(a), two = Face(b);
  const Picture fore = YardForeground();

  // One palette is quantised from all three pictures, so both faces and the foreground share one
  // colour table. Index 0 is fixed to black.
  QuantiseRequest q;
  q.pictures = {&one, &two, &fore};
  q.fixed = {{0, {0, 0, 0}}};
  q.seed = 9;
  const Palette pal = Quantise(q);

  WritePzx(dir, "NAAMA1.PZX", MapPicture(one, pal, 0, 255, true), 320, 200, pal);
  WritePzx(dir, "NAAMA2.PZX", MapPicture(two, pal, 0, 255, true), 320, 200, pal);
  WritePzx(dir, "PIHAPUU2.PZX", MapPicture(fore, pal, 1, 255, true, 0), 320, 200, pal);
  // The colour table comes from the same shared palette as the three pictures.
  WriteBytes(dir, "eff4al2.dat", ColourTable(pal));

  // BuildMesh turns border_x 2 into points at x = round(319/3) = 106 and 213 on the top and bottom
  // edges. It turns border_y 1 into y = round(199/2) = 100 on the left and right edges.
  MeshRequest req;
  req.maxx = 320;
  req.maxy = 200;
  req.border_x = 2;
  req.border_y = 1;
  // The young face's features are plane 0 and the elder's are plane 1, so the morph runs from
  // NAAMA1 toward NAAMA2.
  req.features = FaceMeshFeatures(a, CloseUp(), b, CloseUp(), 320, 200);
  WriteMesh(dir, "FACETRAN.DAT", BuildMesh(req));
}

}  // namespace material
