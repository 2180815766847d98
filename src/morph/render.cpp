// The dual-texture morph renderer: a mesh drawn as a cross-dissolve of two
// images with interpolated shape. Triangle edges step in 16.16 fixed point
// with 32-bit wrapping arithmetic (computed unsigned, so extreme mesh data
// can give odd pictures but never undefined behaviour); spans step exactly
// from end to end. Writes stay inside the destination and texel reads inside
// the bitmaps whatever the data says.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "driver/driver.h"
#include "driver/wrap.h"
#include "morph/morph.h"

namespace {
MorphWindow g_window;
}  // namespace

const int& MLEFTX = g_window.left;
const int& MRIGHTX = g_window.right;
const int& MUPY = g_window.up;
const int& MDOWNY = g_window.down;
const int& MLEVX = g_window.levx;

const MorphWindow& CurrentMorphWindow() { return g_window; }
void SetMorphWindow(const MorphWindow& window) { g_window = window; }
void MorphWindowWholeScreen() { g_window = MorphWindow{}; }

namespace {

using wrap::Add;
using wrap::Div;
using wrap::Mul;
using wrap::Shl16;
using wrap::Sub;

// The clip window as it may be used on a 64000-byte destination.
struct Window {
  int left, right, up, down;
  bool empty() const { return left > right || up > down; }
};

Window ClampedWindow() {
  if (MLEVX <= 0) return {0, -1, 0, -1};
  const int rows = kMorphDestBytes / MLEVX;
  return {std::max(MLEFTX, 0), std::min(MRIGHTX, MLEVX - 1), std::max(MUPY, 0), std::min(MDOWNY, rows - 1)};
}

bool UsableTexture(const Bitmap* b) { return b && b->buf && b->w > 0 && b->h > 0; }

// Largest texel coordinate whose 16.16 value and differences fit in 32 bits.
int32_t TexelLimit(int size) { return std::min(size - 1, 32767); }

int32_t ClampI(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A value stepped exactly from `from` (pixel 0) to `to` (pixel n), starting
// at pixel `skip`: value(k) = from + floor((to - from) * k / n).
struct Stepper {
  int64_t value, q;
  uint64_t r, err, n;
  Stepper(int32_t from, int32_t to, int64_t steps, int64_t skip) {
    const int64_t d = int64_t{to} - from;
    q = d / steps;
    int64_t rem = d - q * steps;
    if (rem < 0) {
      q -= 1;
      rem += steps;
    }
    n = static_cast<uint64_t>(steps);
    r = static_cast<uint64_t>(rem);
    const uint64_t rk = r * static_cast<uint64_t>(skip);  // r < n < 2^32, skip <= n
    value = from + q * skip + static_cast<int64_t>(rk / n);
    err = rk % n;
  }
  void Step() {
    value += q;
    err += r;
    if (err >= n) {
      err -= n;
      value += 1;
    }
  }
};

// The same values for non-negative 16.16 ends and short spans, in 16.32.32
// fixed point: with the step rounded up, the error after k < n steps stays
// below k / 2^32 < 1 / n, too little to move any floor((to - from) * k / n),
// so value(k) is exact, and each step is one addition.
struct FastStepper {
  static constexpr int64_t kMaxSteps = 65535;
  uint64_t acc, step;
  FastStepper(int32_t from, int32_t to, int64_t steps, int64_t skip) {
    const int64_t num = (int64_t{to} - from) * (int64_t{1} << 32);  // |to - from| < 2^31
    int64_t s = num / steps;
    if (num > 0 && num % steps != 0) s += 1;  // round up (truncation already does for num < 0)
    step = static_cast<uint64_t>(s);
    acc = (static_cast<uint64_t>(from) << 32) + step * static_cast<uint64_t>(skip);
  }
  int32_t Whole() const { return static_cast<int32_t>(acc >> 48); }  // (value >> 16)
  void Step() { acc += step; }
};

// Palette components pre-multiplied by every share 0..100, three 16-bit
// lanes to an entry: a mix is then two reads and an addition, with the same
// result as the driver's _mix for shares in 0..100.
constexpr int kMixPaletteBytes = 768;

struct MixTable {
  uint8_t pal[kMixPaletteBytes];
  uint64_t w[101][256];
  void Build(const uint8_t* p) {
    std::memcpy(pal, p, kMixPaletteBytes);
    for (int s = 0; s <= 100; s++)
      for (int c = 0; c < 256; c++)
        w[s][c] = uint64_t(s * pal[3 * c]) | uint64_t(s * pal[3 * c + 1]) << 16 | uint64_t(s * pal[3 * c + 2]) << 32;
  }
  // v / 200 for v in 0..12600 (each lane holds at most 100 * 63 * 2).
  [[gnu::always_inline]] static uint32_t Div200(uint32_t v) { return (v * 5243u) >> 20; }
  [[gnu::always_inline]] uint8_t Mix(int p, uint8_t c1, uint8_t c2, const uint8_t* antialias) const {
    return Mix(w[p], w[100 - p], c1, c2, antialias);
  }
  // The same with the rows of both shares looked up already.
  [[gnu::always_inline]] static uint8_t Mix(const uint64_t* wa, const uint64_t* wb, uint8_t c1, uint8_t c2, const uint8_t* antialias) {
    const uint64_t m = wa[c1] + wb[c2];
    const uint32_t r = Div200(uint32_t(m) & 0xFFFF) & 31;
    const uint32_t g = Div200(uint32_t(m >> 16) & 0xFFFF) & 31;
    const uint32_t b = Div200(uint32_t(m >> 32)) & 31;
    return antialias[r * 1024 + g * 32 + b];
  }
};

// The tables of the last two palettes drawn with (a part may alternate two).
class MixTables {
 public:
  const MixTable& For(const uint8_t* pal) {
    for (auto& t : slots_)
      if (t && std::memcmp(t->pal, pal, kMixPaletteBytes) == 0) return *t;
    auto& t = slots_[next_];
    next_ ^= 1;
    if (!t) t = std::make_unique<MixTable>();
    t->Build(pal);
    return *t;
  }
  void Reset() { *this = MixTables(); }

  MorphTablesState State() const {
    MorphTablesState s;
    for (int i = 0; i < 2; ++i) {
      if (!slots_[i]) continue;
      s.palettes[i].emplace();
      std::memcpy(s.palettes[i]->data(), slots_[i]->pal, kMixPaletteBytes);
    }
    s.next = next_;
    return s;
  }
  void SetState(const MorphTablesState& s) {
    Reset();
    for (int i = 0; i < 2; ++i) {
      if (!s.palettes[i]) continue;
      slots_[i] = std::make_unique<MixTable>();
      slots_[i]->Build(s.palettes[i]->data());
    }
    next_ = s.next & 1;
  }

 private:
  std::unique_ptr<MixTable> slots_[2];
  int next_ = 0;
};
MixTables g_mix_tables;

const MixTable& TableFor(const uint8_t* pal) { return g_mix_tables.For(pal); }

// A triangle corner: screen position, texels in both images, share.
struct Corner {
  int32_t wx, wy;
  int32_t tx[2], ty[2];
  int32_t perc;
};

void Span(int32_t x1k, int32_t x2k, int32_t yk, TextureInfo* tx1, TextureInfo* tx2, uint8_t* where, int32_t perc1,
          int32_t perc2, const uint8_t* antialias, const uint8_t* pal, const MixTable& table, const Window& win) {
  if (!UsableTexture(tx1->texture) || !UsableTexture(tx2->texture)) return;
  if (win.empty() || yk < win.up || yk > win.down) return;
  TextureInfo* tex[2] = {tx1, tx2};
  uint8_t* row = where + static_cast<int64_t>(yk) * MLEVX;

  // The span's ends in 16.16, clamped into the bitmaps: a no-op for texels
  // that lie inside them, and the interior lies between the ends.
  int32_t u[2][2], v[2][2];  // [texture][end]
  for (int t = 0; t < 2; t++) {
    const Bitmap* b = tex[t]->texture;
    const int32_t umax = Shl16(TexelLimit(b->w)) | 0xFFFF;
    const int32_t vmax = Shl16(TexelLimit(b->h)) | 0xFFFF;
    u[t][0] = ClampI(tex[t]->dtx1, 0, umax);
    v[t][0] = ClampI(tex[t]->dty1, 0, vmax);
    u[t][1] = ClampI(tex[t]->dtx2, 0, umax);
    v[t][1] = ClampI(tex[t]->dty2, 0, vmax);
  }
  const uint8_t* buf[2] = {tx1->texture->buf, tx2->texture->buf};
  const int w[2] = {tx1->texture->w, tx2->texture->w};

  if (x1k == x2k) {
    if (x1k < win.left || x1k > win.right) return;
    const int32_t p = static_cast<int32_t>((int64_t{perc1} + perc2) >> 1);
    const uint8_t c1 = buf[0][(u[0][0] >> 16) + (v[0][0] >> 16) * w[0]];
    const uint8_t c2 = buf[1][(u[1][0] >> 16) + (v[1][0] >> 16) * w[1]];
    row[x1k] = show::_mix(p, c1, c2, antialias, pal);
    return;
  }

  int32_t sa = Shl16(perc1), sb = Shl16(perc2);
  int64_t a = x1k, b = x2k;
  int ea = 0, eb = 1;  // which stored end is A (left) and B (right)
  if (a > b) {
    std::swap(a, b);
    std::swap(ea, eb);
    std::swap(sa, sb);
  }
  // Every running value goes from its value at A to exactly its value at
  // B: value(k) = A + floor((B - A) * k / n), stepped with a remainder. So
  // a picture drawn at its own shape comes out pixel for pixel.
  const int64_t n = b - a;
  if (a > win.right || b < win.left) return;
  const int64_t skip = a < win.left ? win.left - a : 0;
  const uint8_t* b0 = buf[0];
  const uint8_t* b1 = buf[1];
  const int64_t w0 = w[0], w1 = w[1];
  const int64_t first = a + skip;
  const int64_t last = std::min<int64_t>(b, win.right);

  // Texels and shares are never negative here; short spans take the fast path.
  if (n <= FastStepper::kMaxSteps && sa >= 0 && sb >= 0 && sa <= (100 << 16) && sb <= (100 << 16)) {
    FastStepper su0(u[0][ea], u[0][eb], n, skip), sv0(v[0][ea], v[0][eb], n, skip);
    FastStepper su1(u[1][ea], u[1][eb], n, skip), sv1(v[1][ea], v[1][eb], n, skip);
    if (sa == sb) {
      // One share along the whole span (every mesh drawn whole has one).
      const uint64_t* wa = table.w[sa >> 16];
      const uint64_t* wb = table.w[100 - (sa >> 16)];
      for (int64_t xx = first; xx <= last; xx++) {
        const uint8_t c1 = b0[su0.Whole() + sv0.Whole() * w0];
        const uint8_t c2 = b1[su1.Whole() + sv1.Whole() * w1];
        row[xx] = MixTable::Mix(wa, wb, c1, c2, antialias);
        su0.Step();
        sv0.Step();
        su1.Step();
        sv1.Step();
      }
      return;
    }
    FastStepper ss(sa, sb, n, skip);
    for (int64_t xx = first; xx <= last; xx++) {
      const uint8_t c1 = b0[su0.Whole() + sv0.Whole() * w0];
      const uint8_t c2 = b1[su1.Whole() + sv1.Whole() * w1];
      row[xx] = table.Mix(ss.Whole(), c1, c2, antialias);
      su0.Step();
      sv0.Step();
      su1.Step();
      sv1.Step();
      ss.Step();
    }
    return;
  }

  Stepper su0(u[0][ea], u[0][eb], n, skip), sv0(v[0][ea], v[0][eb], n, skip);
  Stepper su1(u[1][ea], u[1][eb], n, skip), sv1(v[1][ea], v[1][eb], n, skip);
  Stepper ss(sa, sb, n, skip);
  for (int64_t xx = first; xx <= last; xx++) {
    const int p = static_cast<int>(ss.value >> 16);
    const uint8_t c1 = b0[(su0.value >> 16) + (sv0.value >> 16) * w0];
    const uint8_t c2 = b1[(su1.value >> 16) + (sv1.value >> 16) * w1];
    row[xx] = show::_mix(p, c1, c2, antialias, pal);
    su0.Step();
    sv0.Step();
    su1.Step();
    sv1.Step();
    ss.Step();
  }
}

}  // namespace

void ResetMorphTables() { g_mix_tables.Reset(); }
MorphTablesState CurrentMorphTables() { return g_mix_tables.State(); }
void SetMorphTables(const MorphTablesState& state) { g_mix_tables.SetState(state); }

void thlineMorph(int32_t x1k, int32_t x2k, int32_t yk, TextureInfo* tx1, TextureInfo* tx2, uint8_t* where,
                 int32_t perc1, int32_t perc2, const uint8_t* antialias, const uint8_t* pal) {
  if (!where || !antialias || !pal || !tx1 || !tx2) return;
  Span(x1k, x2k, yk, tx1, tx2, where, perc1, perc2, antialias, pal, TableFor(pal), ClampedWindow());
}

void DrawPolyDualText(int32_t wx1, int32_t wy1, int32_t t1x1, int32_t t1y1, int32_t t2x1, int32_t t2y1,
                      int32_t wx2, int32_t wy2, int32_t t1x2, int32_t t1y2, int32_t t2x2, int32_t t2y2,
                      int32_t wx3, int32_t wy3, int32_t t1x3, int32_t t1y3, int32_t t2x3, int32_t t2y3,
                      uint8_t* where, const Bitmap* from1, const Bitmap* from2, const uint8_t* antialias,
                      const uint8_t* pal, int32_t perc1, int32_t perc2, int32_t perc3) {
  if (!where || !antialias || !pal || !UsableTexture(from1) || !UsableTexture(from2)) return;
  const Window win = ClampedWindow();
  if (win.empty()) return;
  const MixTable& table = TableFor(pal);

  perc1 = ClampI(perc1, 0, 100);
  perc2 = ClampI(perc2 == -1000 ? perc1 : perc2, 0, 100);
  perc3 = ClampI(perc3 == -1000 ? perc1 : perc3, 0, 100);

  const Bitmap* from[2] = {from1, from2};
  Corner c[3] = {{wx1, wy1, {t1x1, t2x1}, {t1y1, t2y1}, perc1},
                 {wx2, wy2, {t1x2, t2x2}, {t1y2, t2y2}, perc2},
                 {wx3, wy3, {t1x3, t2x3}, {t1y3, t2y3}, perc3}};
  // Texels outside a bitmap are taken from its nearest edge.
  for (auto& k : c) {
    for (int t = 0; t < 2; t++) {
      k.tx[t] = ClampI(k.tx[t], 0, TexelLimit(from[t]->w));
      k.ty[t] = ClampI(k.ty[t], 0, TexelLimit(from[t]->h));
    }
  }
  if (c[1].wy > c[2].wy) std::swap(c[1], c[2]);
  if (c[0].wy > c[2].wy) std::swap(c[0], c[2]);
  if (c[0].wy > c[1].wy) std::swap(c[0], c[1]);
  const Corner &k1 = c[0], &k2 = c[1], &k3 = c[2];

  TextureInfo ti[2];
  for (int t = 0; t < 2; t++) {
    ti[t].texture = from[t];
    ti[t].w = from[t]->w;
    ti[t].tx1 = k1.tx[t];
    ti[t].ty1 = k1.ty[t];
    ti[t].tx2 = k2.tx[t];
    ti[t].ty2 = k2.ty[t];
    ti[t].tx3 = k3.tx[t];
    ti[t].ty3 = k3.ty[t];
  }

  // The long edge, corner 1 to corner 3.
  int32_t xinc1 = 0, sinc1 = 0;
  const int64_t dl = int64_t{k3.wy} - k1.wy;
  if (dl != 0) {
    xinc1 = Div(Shl16(Sub(k3.wx, k1.wx)), dl);
    sinc1 = Div(Shl16(k3.perc - k1.perc), dl);
    for (auto& t : ti) {
      t.itx1 = Div(Shl16(t.tx3 - t.tx1), dl);
      t.ity1 = Div(Shl16(t.ty3 - t.ty1), dl);
    }
  }

  int32_t x1 = 0, x2 = 0, s1 = 0, s2 = 0, xinc2 = 0, sinc2 = 0;
  auto advance = [&](int64_t steps) {
    x1 = Add(x1, Mul(steps, xinc1));
    x2 = Add(x2, Mul(steps, xinc2));
    s1 = Add(s1, Mul(steps, sinc1));
    s2 = Add(s2, Mul(steps, sinc2));
    for (auto& t : ti) {
      t.dtx1 = Add(t.dtx1, Mul(steps, t.itx1));
      t.dty1 = Add(t.dty1, Mul(steps, t.ity1));
      t.dtx2 = Add(t.dtx2, Mul(steps, t.itx2));
      t.dty2 = Add(t.dty2, Mul(steps, t.ity2));
    }
  };
  // Rows first .. last; false once the window's bottom has been passed.
  auto rows = [&](int64_t first, int64_t last) {
    if (first < win.up) {
      // Rows above the window are stepped without drawing.
      if (last < win.up) return true;
      advance(win.up - first);
      first = win.up;
    }
    for (int64_t ly = first; ly <= last; ly++) {
      if (ly > win.down) return false;
      Span(x1 >> 16, x2 >> 16, static_cast<int32_t>(ly), &ti[0], &ti[1], where, s1 >> 16, s2 >> 16, antialias,
           pal, table, win);
      advance(1);
    }
    return true;
  };

  if (k2.wy != k1.wy) {
    const int64_t d = int64_t{k2.wy} - k1.wy;
    xinc2 = Div(Shl16(Sub(k2.wx, k1.wx)), d);
    sinc2 = Div(Shl16(k2.perc - k1.perc), d);
    x1 = x2 = Shl16(k1.wx);
    s1 = s2 = Shl16(k1.perc);
    for (auto& t : ti) {
      t.itx2 = Div(Shl16(t.tx2 - t.tx1), d);
      t.ity2 = Div(Shl16(t.ty2 - t.ty1), d);
      t.dtx1 = t.dtx2 = Shl16(t.tx1);
      t.dty1 = t.dty2 = Shl16(t.ty1);
    }
    if (!rows(k1.wy, k2.wy)) return;
  }
  if (k3.wy != k2.wy) {
    const int64_t d = int64_t{k3.wy} - k2.wy;
    const int64_t m1 = int64_t{k2.wy} - k1.wy + 1;
    xinc2 = Div(Shl16(Sub(k3.wx, k2.wx)), d);
    sinc2 = Div(Shl16(k3.perc - k2.perc), d);
    x1 = Add(Shl16(k1.wx), Mul(m1, xinc1));
    s1 = Add(Shl16(k1.perc), Mul(m1, sinc1));
    x2 = Add(Shl16(k2.wx), xinc2);
    s2 = Add(Shl16(k2.perc), sinc2);
    for (auto& t : ti) {
      t.itx2 = Div(Shl16(t.tx3 - t.tx2), d);
      t.ity2 = Div(Shl16(t.ty3 - t.ty2), d);
      t.dtx1 = Add(Shl16(t.tx1), Mul(m1, t.itx1));
      t.dty1 = Add(Shl16(t.ty1), Mul(m1, t.ity1));
      t.dtx2 = Add(Shl16(t.tx2), t.itx2);
      t.dty2 = Add(Shl16(t.ty2), t.ity2);
    }
    rows(int64_t{k2.wy} + 1, k3.wy);
  }
}

void Morph::Ruudulle(int x, int y, const Bitmap* bmp1, const Bitmap* bmp2, int percent, uint8_t* puskuri,
                     const uint8_t* antipal, const uint8_t* antialia, int percenti, int mirror) {
  const uint32_t w0 = static_cast<uint32_t>(percent);
  const uint32_t w1 = 1000u - w0;
  for (int i = 0; i < kMorphSlots; i++) {
    if (!points[i][0] || !points[i][1]) continue;
    if (!points[i][2]) points[i][2] = std::make_unique<M_Point>();
    const M_Point& p0 = *points[i][0];
    const M_Point& p1 = *points[i][1];
    const auto sx = static_cast<int32_t>((w1 * static_cast<uint32_t>(p1.x) + w0 * static_cast<uint32_t>(p0.x)) *
                                         static_cast<uint32_t>(percenti));
    const auto sy = static_cast<int32_t>((w1 * static_cast<uint32_t>(p1.y) + w0 * static_cast<uint32_t>(p0.y)) *
                                         static_cast<uint32_t>(percenti));
    points[i][2]->x = sx / 100000;
    points[i][2]->y = sy / 100000;
  }
  const int32_t b = percent / 10;
  const int32_t h = maxx / 2;
  for (int k = 0; k < kMorphSlots; k++) {
    if (!polys[k]) continue;
    const M_Poly& poly = *polys[k];
    int32_t wx[3], wy[3], t1x[3], t1y[3], t2x[3], t2y[3];
    bool ok = true;
    for (int c = 0; c < 3 && ok; c++) {
      const int32_t pi = poly.p[c];
      if (pi < 0 || pi >= kMorphSlots || !points[pi][0] || !points[pi][1]) {
        ok = false;  // a stale triangle left by an edit: skipped
        break;
      }
      t1x[c] = points[pi][0]->x;
      t1y[c] = points[pi][0]->y;
      t2x[c] = points[pi][1]->x;
      t2y[c] = points[pi][1]->y;
      wx[c] = Add(Add(h, Mul(Sub(points[pi][2]->x, h), mirror)), x);
      wy[c] = Add(y, points[pi][2]->y);
    }
    if (!ok) continue;
    DrawPolyDualText(wx[0], wy[0], t1x[0], t1y[0], t2x[0], t2y[0], wx[1], wy[1], t1x[1], t1y[1], t2x[1], t2y[1],
                     wx[2], wy[2], t1x[2], t1y[2], t2x[2], t2y[2], puskuri, bmp1, bmp2, antialia, antipal, b, b,
                     b);
  }
}
