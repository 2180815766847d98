// Fill styles, lighting and drawing objects over the rasterizer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine3d/engine3d.h"
#include "driver/wrap.h"
#include "raster/raster.h"

using wrap::Add;
using wrap::Mul;
using wrap::Wrap;

namespace {

// The rasterizer walks screen x in 16.16: a column or a difference of
// columns beyond 32767 would wrap. Triangles reaching that far are not
// drawn; all others are drawn exactly.
bool FitsTheRasterizer(int32_t x0, int32_t x1, int32_t x2) {
  constexpr int32_t kLimit = 32767;
  const int32_t lo = std::min({x0, x1, x2}), hi = std::max({x0, x1, x2});
  // The span is taken in 64 bits so it cannot wrap; corners from -20000 to 20000 span 40000 and
  // the triangle is skipped.
  return lo >= -kLimit - 1 && hi <= kLimit && int64_t{hi} - lo <= kLimit;
}

// The 16.16 texture coordinates need the same.
bool FitsTheRasterizer(const Bitmap* pic) { return pic->w <= 32767 && pic->h <= 32767; }

}  // namespace

// Dot product with 16384 as 1: each component is shifted 7, so two parallel unit vectors give 128
// * 128 = 16384.
int32_t LightDot(const Vector& l, const Vector& n) {
  return Add(Add(Mul(l.x >> 7, n.x >> 7), Mul(l.y >> 7, n.y >> 7)), Mul(l.z >> 7, n.z >> 7));
}

uint8_t ShadedColor(int8_t g1, int8_t g2, int32_t dot) {
  if (dot < 0) return static_cast<uint8_t>(g1);
  // Moves from g1 toward g2 by dot / 16384: g1 10, g2 40, dot 8192 gives 10 + (30 * 8192 >> 14) =
  // 25. A surface facing away (negative dot) takes g1.
  return static_cast<uint8_t>(Add(g1, Mul(g2 - g1, dot) >> 14));
}

int ShadedLight(int32_t dot, int lightadd, int ambient) {
  // dot >> 6 maps 0..16384 to 0..256; lightadd is added, ambient is the floor and the result is
  // clamped to a byte, so a fully facing surface with lightadd 0 gives 255.
  int32_t l = Add(dot >> 6, lightadd);
  if (l < ambient) l = ambient;
  return std::clamp(l, 0, 255);
}

char visable(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  // Exact: the differences take 33 bits and their products 66.
  const __int128 a = static_cast<__int128>(static_cast<int64_t>(y1) - y2) * (static_cast<int64_t>(x3) - x1);
  const __int128 b = static_cast<__int128>(static_cast<int64_t>(x1) - x2) * (static_cast<int64_t>(y3) - y1);
  // Only a positive cross product counts as facing the viewer; the other winding and zero-area
  // triangles return 0.
  return a - b > 0 ? 1 : 0;
}

void Object::ChooseFillPlain(uint8_t _color) {
  fillstyle = 0;
  color = _color;
}

void Object::ChooseFillShadedGouraud(uint8_t g1, uint8_t g2, int lx, int ly, int lz) {
  fillstyle = 1;
  gcolor[0] = static_cast<int8_t>(g1);
  gcolor[1] = static_cast<int8_t>(g2);
  // LightSource scales the light to length 16384 and, on the first lit style chosen for this
  // object, works out the point normals.
  LightSource(lx, ly, lz, 16384);
}

void Object::ChooseFillTexture(const Bitmap* kuva, int rx, int ry, int rz) {
  fillstyle = 2;
  FixTexture(kuva, rx, ry, rz);
}

void Object::ChooseFillShadedTexture(const Bitmap* kuva, int rx, int ry, int rz, const uint8_t* _antialia,
                                     const uint8_t* pale, int lx, int ly, int lz) {
  fillstyle = 3;
  pic = kuva;
  pal = pale;
  antialia = _antialia;
  FixTexture(kuva, rx, ry, rz);
  LightSource(lx, ly, lz, 16384);
  // A lit table the object already holds is kept.
  if (!preenv) CountPreenv();
}

void Object::ChooseFillShadedLambert(uint8_t g1, uint8_t g2, int lx, int ly, int lz) {
  ChooseFillShadedGouraud(g1, g2, lx, ly, lz);
  // The style is set after the call because ChooseFillShadedGouraud sets it to 1.
  fillstyle = 4;
}

void Object::ChooseFillMeshonly(uint8_t vari, const uint8_t* _antialia, const uint8_t* pale) {
  fillstyle = 5;
  color = vari;
  antialia = _antialia;
  pal = pale;
}

void Object::LightSource(int lx, int ly, int lz, int intensity) {
  // Squares are summed in 64 bits. Example (3, 0, 4) at intensity 16384: f is 16384 / 5 and the
  // light becomes (9830, 0, 13107).
  const int64_t sum = int64_t{lx} * lx + int64_t{ly} * ly + int64_t{lz} * lz;
  if (sum == 0) {
    // A zero direction gives a zero light, so every LightDot is 0.
    light = Vector{};
  } else {
    const double f = intensity / std::sqrt(static_cast<double>(sum));
    light = Vector{static_cast<int32_t>(f * lx), static_cast<int32_t>(f * ly), static_cast<int32_t>(f * lz)};
  }
  // NormalsNeeded also makes CalcMatrix rotate the face and point normals on every call.
  if (!NormalsNeeded) {
    CalculateNormals();
    NormalsNeeded = 1;
  }
}

void Object::FixTexture(const Bitmap* kuva, int rx, int ry, int rz) {
  pic = kuva;
  if (!kuva) return;
  // Joint 0's angles are borrowed to turn the object to (rx, ry, rz) for the mapping and are put
  // back at the end.
  const int keep[3] = {x[0], y[0], z[0]};
  // Example: rx = -10 gives 1014 and rx = 1030 gives 6.
  x[0] = static_cast<int>((int64_t{rx} + 1024) % 1024);
  y[0] = static_cast<int>((int64_t{ry} + 1024) % 1024);
  z[0] = static_cast<int>((int64_t{rz} + 1024) % 1024);
  // Uses the global camera, and leaves vector[1] and final in this pose until the next CalcMatrix
  // and CalcPoints.
  CalcMatrix(camera);
  CalcPoints(0);
  // The box starts at 0, so it always contains the origin as well as every transformed point.
  int64_t minx = 0, maxx = 0, miny = 0, maxy = 0;
  for (int i = 0; i < lastvector; ++i) {
    if (!vector[0][i]) continue;
    minx = std::min<int64_t>(minx, vector[1][i]->x);
    maxx = std::max<int64_t>(maxx, vector[1][i]->x);
    miny = std::min<int64_t>(miny, vector[1][i]->y);
    maxy = std::max<int64_t>(maxy, vector[1][i]->y);
  }
  // Exact 64-bit arithmetic keeps every coordinate inside the bitmap.
  for (int i = 0; i < lastpoly; ++i) {
    Poly* p = polys[i].get();
    if (!p) continue;
    for (int k = 0; k < 3; ++k) {
      const Vector& v = *vector[1][p->ends[k]];
      // Example minx -100, maxx 99, w 64: x = 99 maps to 199 * 64 / 200 = 63 and x = -100 to 0.
      p->tx[k] = static_cast<int>((v.x - minx) * kuva->w / (maxx - minx + 1));
      p->ty[k] = static_cast<int>((v.y - miny) * kuva->h / (maxy - miny + 1));
    }
  }
  x[0] = keep[0];
  y[0] = keep[1];
  z[0] = keep[2];
}

namespace {

// Lit-colour tables by what they were made from. A table lives while an
// object holds it; its entry is dropped when it is found expired.
struct LitTable {
  // Copies of the palette (256 RGB triples), the 32768-entry colour lookup and the light ramps the
  // table was built from; palette and lookup are empty when the object had none.
  std::vector<uint8_t> pal, antialia;
  std::vector<int> lights;
  // Weak, so the cache never keeps a table alive by itself.
  std::weak_ptr<const uint8_t> table;  // (an element pointer: some standard libraries lack weak_ptr<T[]>)
};
// Shared by every object, so objects built from equal inputs share one table.
std::vector<LitTable> lit_tables;

}  // namespace

void Object::CountPreenv() {
  if (!g_lights_on) CountBasicLights();
  LitTable key;
  if (pal && antialia) {
    key.pal.assign(pal, pal + 768);
    key.antialia.assign(antialia, antialia + 32768);
  }
  key.lights.assign(&g_lights[0][0], &g_lights[0][0] + 3 * 257);
  // Entries whose tables no object holds any more are dropped before the search.
  std::erase_if(lit_tables, [](const LitTable& t) { return t.table.expired(); });
  for (const LitTable& t : lit_tables) {
    if (t.pal == key.pal && t.antialia == key.antialia && t.lights == key.lights) {
      if (auto shared = t.table.lock()) {
        // The aliasing constructor shares ownership with the cached table while giving the array
        // type.
        preenv = std::shared_ptr<const uint8_t[]>(shared, shared.get());
        return;
      }
    }
  }
  // 256 x 256 entries, indexed by light level * 256 + colour.
  std::shared_ptr<uint8_t[]> table(new uint8_t[65536]);
  if (!pal || !antialia) {
    // Nothing to light with: every level shows the colour itself.
    for (int l = 0; l < 256; ++l)
      for (int j = 0; j < 256; ++j) table[l * 256 + j] = static_cast<uint8_t>(j);
  } else {
    for (int j = 0; j < 256; ++j)
      for (int l = 0; l < 256; ++l) {
        int c[3];
        // Each channel is the palette value times l / 32 plus that level's light, capped at 255; a
        // value of 32 at level 128 gives 128 plus the light.
        for (int m = 0; m < 3; ++m) c[m] = std::min(((pal[3 * j + m] * l) >> 5) + g_lights[m][l], 255);
        // The top 5 bits of each channel form a 15-bit index: (255, 128, 0) gives (31 << 10) + (16
        // << 5) = 32256.
        table[l * 256 + j] = antialia[((c[0] >> 3) << 10) + ((c[1] >> 3) << 5) + (c[2] >> 3)];
      }
  }
  preenv = table;
  // The cache's weak pointer follows preenv's ownership, so the entry expires when the last object
  // holding this table lets it go.
  key.table = std::shared_ptr<const uint8_t>(preenv, preenv.get());
  lit_tables.push_back(std::move(key));
}

void Object::Ruudulle(uint8_t* pusk, int32_t* zbuff, int origx, int origy, int scale, int Xb1, int Yb1, int Xb2,
                      int Yb2) {
  int R = 0, G = 0, B = 0;
  // The mesh colour is the palette colour at half strength.
  if (fillstyle == 5 && pal) {
    R = pal[3 * color] >> 1;
    G = pal[3 * color + 1] >> 1;
    B = pal[3 * color + 2] >> 1;
  }
  // A divisor of 0 is raised to 1 so the perspective division below is defined.
  int32_t s = scale >> 7;
  if (s == 0) s = 1;
  SetClipBounds(Xb1, Xb2, Yb1, Yb2);

  // Every point is projected once.
  struct Projected {
    int32_t x, y, z;
  };
  // Filled only for slots that hold a point; AddPoly lets triangles use nothing else.
  Projected proj[kMaxPoints];
  for (int i = 0; i < lastvector; ++i) {
    if (!vector[1][i]) continue;
    const Vector& v = *vector[1][i];
    // Perspective: scale 16384 gives s = 128; a point at z = -12800 has d = -100, so x = 5000
    // lands at origx - 50.
    int32_t d = wrap::Div(v.z, s);
    if (d == 0) d = 1;
    proj[i] = Projected{Wrap(int64_t{wrap::Div(v.x, d)} + origx), Wrap(int64_t{wrap::Div(v.y, d)} + origy),
                        v.z};
  }
  // Texture coordinates stay inside the texture even if it was swapped for
  // a smaller one after FixTexture.
  auto tex = [&](int v, int size) { return std::clamp(v, 0, std::max(size - 1, 0)); };
  const bool textured =
      (fillstyle == 2 || fillstyle == 3) && pic && pic->buf && pic->w > 0 && pic->h > 0 && FitsTheRasterizer(pic);

  for (int n = 0; n < lastpoly; ++n) {
    const Poly* p = polys[n].get();
    if (!p) continue;
    const Projected& a = proj[p->ends[0]];
    const Projected& b = proj[p->ends[1]];
    const Projected& c = proj[p->ends[2]];
    // Back faces go first; then a triangle with any corner at z >= 0 is skipped, so drawn
    // triangles lie wholly at negative z.
    if (!visable(a.x, a.y, b.x, b.y, c.x, c.y)) continue;
    if (a.z >= 0 || b.z >= 0 || c.z >= 0) continue;
    // Kept when some corner lies within the x bounds and some corner, not necessarily the same
    // one, within the y bounds.
    const bool inx = (a.x >= LEFTX && a.x <= RIGHTX) || (b.x >= LEFTX && b.x <= RIGHTX) ||
                     (c.x >= LEFTX && c.x <= RIGHTX);
    const bool iny = (a.y >= UPY && a.y <= DOWNY) || (b.y >= UPY && b.y <= DOWNY) || (c.y >= UPY && c.y <= DOWNY);
    if (!inx || !iny) continue;
    if (!FitsTheRasterizer(a.x, b.x, c.x)) continue;

    switch (fillstyle) {
      case 0:
        // The plain fill ignores the z-buffer.
        DrawPoly(a.x, a.y, b.x, b.y, c.x, c.y, color, pusk, nullptr, 0, 0, 0);
        break;
      case 1: {
        uint8_t col[3];
        for (int k = 0; k < 3; ++k) {
          const Vector* nv = normals[1][p->ends[k]].get();
          // A point without a normal counts as dot 0, which gives g1.
          col[k] = ShadedColor(gcolor[0], gcolor[1], nv ? LightDot(light, *nv) : 0);
        }
        DrawPolyGour(a.x, a.y, col[0], b.x, b.y, col[1], c.x, c.y, col[2], pusk, zbuff, a.z, b.z, c.z);
        break;
      }
      case 2:
        // Without a usable picture this triangle is not drawn.
        if (!textured) break;
        DrawPolyText(a.x, a.y, tex(p->tx[0], pic->w), tex(p->ty[0], pic->h), b.x, b.y, tex(p->tx[1], pic->w),
                     tex(p->ty[1], pic->h), c.x, c.y, tex(p->tx[2], pic->w), tex(p->ty[2], pic->h), pusk, pic, 0,
                     zbuff, a.z, b.z, c.z);
        break;
      case 3: {
        if (!textured || !preenv) break;
        uint8_t l[3];
        for (int k = 0; k < 3; ++k) {
          const Vector* nv = normals[1][p->ends[k]].get();
          l[k] = static_cast<uint8_t>(ShadedLight(nv ? LightDot(light, *nv) : 0, lightadd, ambient));
        }
        DrawPolyTextGouraud(a.x, a.y, tex(p->tx[0], pic->w), tex(p->ty[0], pic->h), l[0], b.x, b.y,
                            tex(p->tx[1], pic->w), tex(p->ty[1], pic->h), l[1], c.x, c.y, tex(p->tx[2], pic->w),
                            tex(p->ty[2], pic->h), l[2], pusk, pic, antialia, pal, preenv.get(), preantis.get(),
                            zbuff, a.z, b.z, c.z);
        break;
      }
      case 4: {
        // Lambert uses the rotated face normal: one colour for the whole triangle.
        const uint8_t col = ShadedColor(gcolor[0], gcolor[1], LightDot(light, *p->normal[1]));
        DrawPoly(a.x, a.y, b.x, b.y, c.x, c.y, col, pusk, zbuff, a.z, b.z, c.z);
        break;
      }
      case 5: {
        if (!pal || !antialia) break;
        const Projected* e[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k) {
          const Projected& from = *e[k];
          const Projected& to = *e[(k + 1) % 3];
          // Only edges running up the screen (start y greater than end y) are drawn, so an edge
          // shared by two triangles of the same winding, run opposite ways in each, is drawn once.
          if (from.y > to.y) SmoothLine(from.x, from.y, to.x, to.y, R, G, B, antialia, pal, pusk);
        }
        break;
      }
      default:
        // An unknown style fills with colour 255.
        DrawPoly(a.x, a.y, b.x, b.y, c.x, c.y, 255, pusk, nullptr, 0, 0, 0);
        break;
    }
  }
}

void DrawFrame(Object** obj, int numobj, uint8_t* puskuri, int32_t* zbuff, Matrix* cam, int origx, int origy,
               int scale, int Xb1, int Yb1, int Xb2, int Yb2) {
  // A null camera means the global one.
  if (!cam) cam = camera;
  if (!obj) return;
  for (int i = 0; i < numobj; ++i) {
    Object* o = obj[i];
    if (!o) continue;
    // CalcMatrix comes first: it moves the points on joints above 0 and sets the matrix
    // CalcPoints(0) applies.
    o->CalcMatrix(cam);
    o->CalcPoints(0);
    if (o->visible) o->Ruudulle(puskuri, zbuff, origx, origy, scale, Xb1, Yb1, Xb2, Yb2);
  }
}

