// A painted head-and-shoulders face, drawn from a handful of parameters, and
// the positions of its features (eye corners, brows, nose, mouth, chin, hair,
// ears, neck, shoulders) computed from the same parameters, so that morph
// meshes can put their points exactly on the features of two faces.
#pragma once

#include <cstdint>
#include <vector>

#include "common.h"
#include "mesh_builder.h"

typedef struct _cairo cairo_t;

namespace material {

enum class HairStyle { kShort, kLong, kBun, kCurly, kBob };
enum class Neckline { kRound, kVee, kCollar };

struct FaceLook {
  // Colours.
  Rgb skin, skin_shadow, hair, hair_light, iris, lips, clothes, clothes_light, background, background_light;
  HairStyle hair_style = HairStyle::kShort;
  Neckline neckline = Neckline::kRound;
  bool beard = false;
  bool wrinkles = false;
  bool earrings = false;
  bool necklace = false;
  Rgb jewel{230, 200, 90};
  // Shape, in head half-widths from the face centre (x right, y down).
  double head_h = 1.32;     // half height of the skull above the centre
  double jaw_w = 0.78;      // half width of the jaw at the mouth level
  double chin_y = 1.16;     // chin below the centre
  double eye_y = 0.0;       // eye centres
  double eye_gap = 0.40;    // half distance between the eye centres
  double eye_w = 0.19;      // half width of an eye
  double eye_open = 0.085;  // half height of an open eye
  double brow_lift = 0.22;  // brows above the eyes
  double brow_w = 0.05;     // brow thickness
  double nose_y = 0.44;     // nose tip
  double nose_w = 0.13;     // half width of the nostrils
  double mouth_y = 0.74;    // mouth line
  double mouth_w = 0.27;    // half width of the mouth
  double lip_full = 1.0;    // lip thickness factor
  double smile = 0.02;      // corners raised by this much
  double neck_w = 0.42;     // half width of the neck
  double hairline = -0.72;  // hairline at the middle of the forehead
  double hair_volume = 0.12;
  double shoulder_w = 2.3;
  uint32_t seed = 1;
};

// Where and how large a face is drawn: the face centre in pixels and the
// head half-width in pixels.
struct FaceFrame {
  double cx = 70, cy = 82, unit = 32;
};

struct FacePoint {
  double x = 0, y = 0;
};

// Paints the face over the whole canvas (background included).
void PaintFace(cairo_t* cr, int width, int height, const FaceLook& look, const FaceFrame& frame);

// The features of a face in pixels, always the same list in the same order
// (most important first).
std::vector<FacePoint> FaceFeatures(const FaceLook& look, const FaceFrame& frame);

// Mesh features that carry face a's features onto face b's, leaving out
// those that fall outside a width x height picture in either face.
std::vector<MeshFeature> FaceMeshFeatures(const FaceLook& a, const FaceFrame& fa, const FaceLook& b,
                                          const FaceFrame& fb, int width, int height);

}  // namespace material
