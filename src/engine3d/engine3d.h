// The 3D engine: triangle-mesh objects with joints, the fixed-point sine
// table and matrices, the camera, and drawing objects in six fill styles
// over the rasterizer.
//
// Number formats: angles are whole numbers with 512 units per turn (kept in
// 0..1023); sines, rotation and scale entries, normals, the light vector and
// SIZER are 1.14 fixed point (16384 = 1.0); coordinates are whole model
// units. Every product with a 1.14 value drops the 7 low bits of both
// factors first, so coordinates want to be in the thousands or more (and
// below about 2^28). All integer arithmetic is signed 32-bit with
// two's-complement wrap, done without undefined behaviour.
//
// Camera space looks toward negative z; the depth passed to the rasterizer
// is camera-space z, so a greater value is nearer.
//
// The names are the show's own, some of them Finnish:
//   Ruudulle      "to the screen": here, project and draw an object
//                 (Bitmap::Ruudulle blits and Morph::Ruudulle draws a morph:
//                 three different operations under one name)
//   kuva          picture;  vari  colour;  pale  palette;  pusk  buffer
//   visable       the show's spelling of "visible"

#pragma once

#include <cstdint>
#include <memory>

#include "image/bitmap.h"

struct Vector {
  int32_t x = 0, y = 0, z = 0;
};

// matrix[row][column]; rows 0-2, columns 0-2 rotation (1.14), column 3 a
// translation in coordinate units, row 3 (0, 0, 0, 16384). Points are column
// vectors: M applied to p is M x p.
struct Matrix {
  int32_t matrix[4][4] = {};
  bool operator==(const Matrix&) const = default;
};

// One triangle.
struct Poly {
  int ends[3] = {0, 0, 0};          // point slots of the corners, in the given order
  std::unique_ptr<Vector> normal[2];  // face normal: [0] model space, [1] after the object's rotation
  int tx[3] = {0, 0, 0};            // texture column per corner (FixTexture)
  int ty[3] = {0, 0, 0};            // texture row per corner
};

inline constexpr int kMaxPoints = 400;
inline constexpr int kMaxPolys = 800;
inline constexpr int kMaxJoints = 10;

// One rigid, optionally jointed triangle mesh and how it is drawn. A slot is
// in use when its pointer is set; the lowest empty slot is taken; slots are
// never emptied.
class Object {
 public:
  int fillstyle = 0;             // 0..5, see the choosers
  const Bitmap* pic = nullptr;   // texture of styles 2 and 3; borrowed
  uint8_t color = 255;           // palette index of styles 0 and 5
  int8_t gcolor[2] = {0, 0};     // unlit and fully lit index of styles 1 and 4
  int lastpoly = 0;              // one more than the highest triangle slot filled
  int lastvector = 0;            // one more than the highest point slot filled
  std::unique_ptr<Poly> polys[kMaxPolys];
  Vector light;                  // 1.14 light vector, compared with the rotated normals
  int32_t SIZER = 16384;         // display scale, 1.14, at most 16384
  const uint8_t* antialia = nullptr;  // 32768-entry colour table (styles 3, 5); borrowed
  const uint8_t* pal = nullptr;       // 768-byte palette (styles 3, 5); borrowed
  // 256 x 256 lit-colour table of style 3, [level * 256 + colour]. Objects
  // lit with the same palette and colour table share one table.
  std::shared_ptr<const uint8_t[]> preenv;
  std::unique_ptr<uint16_t[]> preantis; // reserved beside preenv; never made
  int ambient = 0;               // lowest light level of style 3
  int lightadd = 0;              // light level added in style 3
  std::unique_ptr<Vector> vector[2][kMaxPoints];   // [0] model point, [1] transformed point
  std::unique_ptr<Vector> normals[2][kMaxPoints];  // vertex normals: [0] model space, [1] rotated
  int jointlevel[kMaxPoints] = {};
  int bigjoint = 0;              // highest joint in use
  int drawpoints = 0;            // not read by the engine
  char NormalsNeeded = 0;        // 1 once the vertex normals exist; only then are normals rotated
  std::unique_ptr<Vector> center;               // position, added after the object's own rotation
  std::unique_ptr<Vector> joint[kMaxJoints];    // joint pivots in model space; joint 0 the origin
  std::unique_ptr<Matrix> apu, temp, final;     // work matrices; final is the complete transform
  int x[kMaxJoints] = {};        // rotation angles about x, y and z per joint
  int y[kMaxJoints] = {};
  int z[kMaxJoints] = {};
  uint8_t visible = 1;           // 0: DrawFrame transforms but does not draw it

  Object(int32_t _x, int32_t _y, int32_t _z);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // ---- Mesh building ----
  // Puts a point into the lowest empty slot and returns the slot, or -1 when
  // all are in use. jointlev is 0 or a joint added before.
  int AddPoint(int32_t _x, int32_t _y, int32_t _z, short jointlev);
  // Adds a triangle over existing points and computes its face normal;
  // nothing happens when all slots are in use.
  void AddPoly(int e1, int e2, int e3);
  // Adds or moves joint jnum (1..9; anything else is ignored) and zeroes its angles.
  void AddJoint(int32_t _x, int32_t _y, int32_t _z, short jnum);
  // Multiplies the model points by 1.14 factors: (v >> 7) * (a >> 7).
  void Scale(int32_t a);
  void Scale(int32_t a, int32_t b, int32_t c);
  // Vertex normals: the normalised sum of the face normals at each point.
  void CalculateNormals();

  // ---- Transforms ----
  // Builds final = cam x translate(center) x R(joint 0), turning the points
  // of joint levels 1 and above on the way; call CalcPoints(0) after it.
  void CalcMatrix(Matrix* cam);
  // Transforms every point of joint level jl or deeper with final about joint jl.
  void CalcPoints(int jl);

  // ---- Fill styles ----
  void ChooseFillPlain(uint8_t _color);
  void ChooseFillShadedGouraud(uint8_t g1, uint8_t g2, int lx, int ly, int lz);
  void ChooseFillTexture(const Bitmap* kuva, int rx, int ry, int rz);
  void ChooseFillShadedTexture(const Bitmap* kuva, int rx, int ry, int rz, const uint8_t* _antialia,
                               const uint8_t* pale, int lx, int ly, int lz);
  void ChooseFillShadedLambert(uint8_t g1, uint8_t g2, int lx, int ly, int lz);
  void ChooseFillMeshonly(uint8_t vari, const uint8_t* _antialia, const uint8_t* pale);
  // Sets light to the direction scaled to length `intensity`; a zero
  // direction gives no light (0, 0, 0). Computes the vertex normals once.
  void LightSource(int lx, int ly, int lz, int intensity);
  // Texture coordinates by planar projection through the current camera
  // with the object turned to (rx, ry, rz).
  void FixTexture(const Bitmap* kuva, int rx, int ry, int rz);
  // Makes preenv from pal, antialia and the highlight curve (or takes the
  // table another object made from the same ones).
  void CountPreenv();

  // Not a blit like Bitmap::Ruudulle nor Morph::Ruudulle's morph: projects
  // the transformed points and draws the visible triangles into
  // pusk (rows LEVX apart) with depth buffer zbuff (or null), screen centre
  // (origx, origy), projection scale `scale` (1.14) and clip window
  // Xb1..Xb2 x Yb1..Yb2, which it leaves set as the global window.
  void Ruudulle(uint8_t* pusk, int32_t* zbuff, int origx, int origy, int scale, int Xb1, int Yb1, int Xb2,
                int Yb2);
};

// A new object on the heap; the caller owns it.
Object* AddObject(int32_t x, int32_t y, int32_t z);

// ---- Sine table and camera ----

// f3dsin[i] = trunc(16384 * sin(3.141592653 * i / 256)), four full turns.
extern int32_t f3dsin[2048];
extern Matrix* const camera;        // rebuilt by MakeCamera
extern int cx, cy, cz;              // camera angles, 0..1023
extern int32_t camx, camy, camz;    // camera translation, added after its rotation

// Fills the sine table, zeroes the camera and builds `camera`. Run once first.
// In namespace show: a name that begins with an underscore is reserved only
// at global scope (an underscore and a digit is not the everywhere-reserved
// underscore and capital).
namespace show {
void _3DInit();
}  // namespace show

// The camera whole: its angles, its translation and the matrix last built
// from them (a turn or move shows in the matrix only after MakeCamera).
struct CameraState {
  int cx = 0, cy = 0, cz = 0;
  int32_t camx = 0, camy = 0, camz = 0;
  Matrix matrix;
  bool operator==(const CameraState&) const = default;
};
CameraState CurrentCamera();
void SetCamera(const CameraState& state);
// The camera at rest: angles and translation zero, the matrix built.
void ResetCamera();
void TurnCamera(int _x, int _y, int _z);
void TurnCameraAbs(int _x, int _y, int _z);
void PlaceCamera(int32_t _x, int32_t _y, int32_t _z);
void MoveCamera(int32_t _x, int32_t _y, int32_t _z);
// camera = flip(x, y) + translation  x  R(cx, cy, cz).
void MakeCamera();

// The engine's matrix arithmetic.
// R(a, b, c) = Rz(c) x Ry(b) x Rx(a) in 1.14.
void RotationMatrix(int a, int b, int c, Matrix& out);
// out = A x B with both factors shifted right by 7.
void MatrixProduct(const Matrix& a, const Matrix& b, Matrix& out);
// M x p with the point shifted right by 7, plus the translation.
Vector TransformPoint(const Matrix& m, const Vector& p);

// ---- Drawing ----

// 1 when the projected corners run clockwise on the screen (rows grow
// downward); 0 for the other winding and for zero area.
char visable(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

// For each non-null object in order: CalcMatrix(cam or the global camera),
// CalcPoints(0), and Ruudulle when it is visible.
void DrawFrame(Object** obj, int numobj, uint8_t* puskuri, int32_t* zbuff, Matrix* cam, int origx, int origy,
               int scale, int Xb1, int Yb1, int Xb2, int Yb2);

// The shading of one normal against a light (as Ruudulle computes it).
int32_t LightDot(const Vector& l, const Vector& n);
// Palette index between g1 (dot <= 0) and g2 (dot = 16384), low 8 bits.
uint8_t ShadedColor(int8_t g1, int8_t g2, int32_t dot);
// Light level (dot >> 6) + lightadd, at least ambient, within 0..255.
int ShadedLight(int32_t dot, int lightadd, int ambient);
