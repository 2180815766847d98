// The water part's material: a lake at dusk under a gradient sky, the map of
// where the water may show, the water's reflection image, the three text
// masks, the palette swatch and the colour-mixing table of that palette.
//
// How the part uses them decides their layout:
//  - Height: a pixel shows water where the sum of four water heights exceeds
//    2a - 256 (a = the Height byte); 0 always shows, 255 never does. The lake
//    is 0, sky and land 255, and a soft band of values between lies along
//    every shore, so that waves lap over it.
//  - Fong: flat water at screen (i, j) shows Fong pixel (328 - i, 218 - j)
//    (columns clamped to 0..255), ripples move the look-up by their slopes. It
//    holds the mirrored far scenery as seen in the lake, with the setting
//    sun's glitter path.
//  - Alkuk: the background wherever the water does not show; inside the lake
//    it is the calm water itself, so that a trough shows nearly the same.
//  - Otsikko*: 320-wide masks (every non-zero pixel is text), read with a
//    sideways wave of up to 30 pixels: text stays inside rows 1..68 and
//    columns 30..289, so a shifted read never wraps into the next row.
//  - Entries 0 (black), 120 (text colour) and 127 (cloud white) are fixed; the
//    rest are sorted so that neighbouring entries are similar, because the
//    closing smear steps each pixel toward the next palette index.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common.h"
#include "water_art.h"

namespace material {

namespace {

using water::Col;
using water::kH;
using water::kW;

constexpr std::array<uint8_t, 3> kTextColour6 = {62, 54, 38};
constexpr std::array<uint8_t, 3> kCloudColour6 = {62, 62, 62};

Col Six(const std::array<uint8_t, 3>& c) {
  return {double(Widen6(c[0])), double(Widen6(c[1])), double(Widen6(c[2]))};
}

// A down-scaled copy of a picture with every colour pulled toward `toward`
// by the fraction t: the colours clouds and tinted texts make on the screen.
Picture Toward(const Picture& p, Col toward, double t, int step) {
  Picture out((p.w + step - 1) / step, (p.h + step - 1) / step);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      const Col c = water::FromRgb(p.at(x * step, y * step));
      out.at(x, y) = water::ToRgb(c * (1 - t) + toward * t);
    }
  return out;
}

// A text mask: every pixel with enough coverage is text (non-zero); the
// solid inside is entry 120, the anti-aliased rim the palette colours of the
// text colour over black, never entry 0.
std::vector<uint8_t> TextMask(const Picture& coverage, const Palette& palette) {
  const Col text = water::FromRgb(PaletteRgb(palette, 120));
  Picture rim(coverage.w, coverage.h);
  for (size_t i = 0; i < rim.px.size(); ++i) rim.px[i] = water::ToRgb(text * (coverage.alpha[i] / 255.0));
  std::vector<uint8_t> rim_index = MapPicture(rim, palette, 1, 255, false);
  std::vector<uint8_t> out(rim.px.size(), 0);
  for (size_t i = 0; i < out.size(); ++i) {
    const int a = coverage.alpha[i];
    if (a < water::kTextThreshold) continue;
    out[i] = a >= 224 ? 120 : std::max<uint8_t>(rim_index[i], 1);
  }
  return out;
}

// The palette swatch: 16 x 16 cells of 20 x 12 pixels, entry n at row n / 16,
// column n % 16; the eight rows below are black.
std::vector<uint8_t> Swatch() {
  std::vector<uint8_t> px(size_t(kW) * kH, 0);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < kW; ++x) px[size_t(y) * kW + x] = uint8_t((y / 12) * 16 + x / 20);
  return px;
}

}  // namespace

void MakeWater(const fs::path& dir) {
  const water::Art art = water::DrawArt();

  // The palette: the background and the reflection, and the colours the part
  // makes of them: clouds whiten the picture, texts tint it toward entry 120.
  const Col white = Six(kCloudColour6);
  const Col text = Six(kTextColour6);
  const Picture cloud1 = Toward(art.background, white, 0.25, 2);
  const Picture cloud2 = Toward(art.background, white, 0.5, 2);
  const Picture cloud3 = Toward(art.background, white, 0.68, 3);
  const Picture tinted = Toward(art.background, text, 0.5, 3);
  const Picture reflection_cloud = Toward(art.reflection, white, 0.4, 3);
  QuantiseRequest request;
  request.pictures = {&art.background, &art.reflection, &cloud1, &cloud2, &cloud3, &tinted, &reflection_cloud};
  request.fixed = {{0, {0, 0, 0}}, {120, kTextColour6}, {127, kCloudColour6}};
  request.seed = 62;
  const Palette palette = Quantise(request);

  std::vector<uint8_t> background = MapPicture(art.background, palette, 1, 255, false);
  for (int x = 0; x < kW; ++x)
    for (int y : {0, 1, kH - 2, kH - 1}) background[size_t(y) * kW + x] = 0;
  const std::vector<uint8_t> reflection = MapPicture(art.reflection, palette, 1, 255, false);

  WritePzx(dir, "Alkutxt.pzx", Swatch(), kW, kH, palette);
  WritePzx(dir, "Alkuk.pzx", background, kW, kH, palette);
  WritePzx(dir, "Height.pzx", art.height, kW, kH, palette);
  WritePzx(dir, "Fong.pzx", reflection, 256, 256, palette);
  WritePzx(dir, "Otsikko.pzx", TextMask(art.title, palette), kW, water::kTextRows, palette);
  WritePzx(dir, "Otsikko2.pzx", TextMask(art.text1, palette), kW, water::kTextRows, palette);
  WritePzx(dir, "Otsikko3.pzx", TextMask(art.text2, palette), kW, water::kTextRows, palette);
  WriteBytes(dir, "Alkutext.dat", ColourTable(palette));
}

}  // namespace material
