// The study overlay: the strip painted with SDL's rectangles and SDL_ttf text.
#include "platform/desktop_overlay.h"

#include <algorithm>
#include <string>

#include "platform/desktop_console.h"

namespace {

// Tried in order; the first file that opens is used.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
};

Uint32 Argb(const SDL_Surface* s, int r, int g, int b, int a) {
  return SDL_MapRGBA(s->format, Uint8(r), Uint8(g), Uint8(b), Uint8(a));
}

}  // namespace

// SDL_ttf is quit in the destructor, and fonts are opened in Sized, only when this init succeeded.
OverlayPainter::OverlayPainter() { ttf_ = TTF_Init() == 0; }

OverlayPainter::~OverlayPainter() {
  if (surface_) SDL_FreeSurface(surface_);
  for (Font* f : {&text_, &names_}) {
    if (f->font) TTF_CloseFont(f->font);
  }
  if (ttf_) TTF_Quit();
}

TTF_Font* OverlayPainter::Sized(Font& f, int px) {
  // A font is reused while its size is unchanged. After a failed open, font stays null, so each
  // later call tries the files again.
  if (f.font && f.px == px) return f.font;
  if (f.font) TTF_CloseFont(f.font);
  f.font = nullptr;
  f.px = px;
  if (!ttf_) return nullptr;
  for (const char* file : kFontFiles) {
    f.font = TTF_OpenFont(file, px);
    if (f.font) return f.font;
  }
  // The missing font is reported only once per painter.
  if (!font_missing_) {
    DesktopNote("no DejaVu Sans font (fonts-dejavu-core): the study overlay shows no text");
    font_missing_ = true;
  }
  return nullptr;
}

void OverlayPainter::Text(SDL_Surface* into, TTF_Font* font, const std::string& text, int x, int y,
                          SDL_Color colour) {
  if (!font || text.empty()) return;
  SDL_Surface* t = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
  if (!t) return;
  SDL_Rect at{x, y, t->w, t->h};
  SDL_BlitSurface(t, nullptr, into, &at);
  SDL_FreeSurface(t);
}

SDL_Surface* OverlayPainter::Paint(const StudyOverlay& o, int width, int height) {
  // Zero ticks is refused because x_of divides by o.ticks.
  if (!o.shown || width <= 0 || height <= 0 || o.ticks <= 0) return nullptr;
  // Text rows and the bar scale with the window.
  const int px = std::clamp(height / 30, 10, 28);
  // For example, height 600 gives px 20 and a strip min(600, 60 + 10 + 8) = 78 pixels high.
  const int h = std::min(height, 3 * px + px / 2 + 8);
  // The surface is kept across frames and remade only when the window size changes.
  if (!surface_ || surface_->w != width || surface_->h != h) {
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return nullptr;
  }
  SDL_Surface* s = surface_;
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  SDL_FillRect(s, nullptr, Argb(s, 0, 0, 0, 170));
  TTF_Font* text_font = Sized(text_, px);
  // The names are three quarters of the text size, at least 8 px; px 20 gives 15.
  TTF_Font* names_font = Sized(names_, std::max(8, px * 3 / 4));

  const SDL_Color white{255, 255, 255, 255};
  const SDL_Color grey{190, 190, 190, 255};
  const int margin = px / 2 + 2;
  Text(s, text_font, o.text, margin, 2, white);

  // The bar: the parts alternately shaded, what is behind the position lit,
  // the position a white mark; each part named above its stretch (by its
  // number where the name does not fit).
  const int bar_x = margin;
  const int bar_w = std::max(1, width - 2 * margin);
  const int bar_h = px / 2 + 2;
  const int bar_y = h - bar_h - 4;
  // Tick 1 maps to bar_x. With bar_w 780 and 1000 ticks, tick 501 maps to bar_x + 390. int64_t
  // keeps the product from overflowing.
  const auto x_of = [&](int tick) { return bar_x + static_cast<int>(int64_t(tick - 1) * bar_w / o.ticks); };
  const size_t parts = o.part_starts.size();
  for (size_t p = 0; p < parts; ++p) {
    const int x0 = x_of(o.part_starts[p]);
    // The last part runs to the end of the bar.
    const int x1 = p + 1 < parts ? x_of(o.part_starts[p + 1]) : bar_x + bar_w;
    const int shade = p % 2 ? 70 : 100;
    // The minus one leaves a one-pixel gap between parts.
    SDL_Rect part{x0, bar_y, std::max(1, x1 - x0 - 1), bar_h};
    SDL_FillRect(s, &part, Argb(s, shade, shade, shade + 20, 255));
    // Parts wholly behind the position are fully lit, parts ahead not at all.
    const int played = std::clamp(x_of(o.tick) - x0, 0, part.w);
    SDL_Rect lit{x0, bar_y, played, bar_h};
    if (played > 0) SDL_FillRect(s, &lit, Argb(s, 200, 120, 40, 255));
    if (p < o.part_names.size() && names_font) {
      const std::string& name = o.part_names[p];
      int tw = 0;
      // A name that is too wide, or cannot be measured, is cut at its first space; a name with no
      // space stays whole.
      const bool fits = TTF_SizeUTF8(names_font, name.c_str(), &tw, nullptr) == 0 && tw <= x1 - x0;
      Text(s, names_font, fits ? name : name.substr(0, name.find(' ')), x0 + 1, bar_y - names_.px - 4, grey);
    }
  }
  // The mark is three pixels wide, centred on the position, and reaches 3 pixels above and below
  // the bar.
  SDL_Rect mark{x_of(o.tick) - 1, bar_y - 3, 3, bar_h + 6};
  SDL_FillRect(s, &mark, Argb(s, 255, 255, 255, 255));
  return s;
}
