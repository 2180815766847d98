// The study overlay of the desktop window: a strip along the bottom of the
// window with a line of text (the moment, the show time, the speed,
// "paused") and the timeline bar with its parts marked and named. It is
// painted into a surface of its own and laid over the window's picture, so
// the 320 x 200 screen (and every screenshot of it) stays the show's own.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/platform.h"

class OverlayPainter {
 public:
  OverlayPainter();
  ~OverlayPainter();
  OverlayPainter(const OverlayPainter&) = delete;
  OverlayPainter& operator=(const OverlayPainter&) = delete;

  // The overlay for a window `width` x `height` pixels, or null when it is
  // not shown; the surface (ARGB, with alpha) stays valid until the next call.
  SDL_Surface* Paint(const StudyOverlay& overlay, int width, int height);

 private:
  struct Font {
    TTF_Font* font = nullptr;
    int px = 0;
  };
  static void Text(SDL_Surface* into, TTF_Font* font, const std::string& text, int x, int y, SDL_Color colour);
  // `font` at `px` pixels, opened again when its size changes; null without one.
  TTF_Font* Sized(Font& font, int px);

  SDL_Surface* surface_ = nullptr;
  Font text_;   // the line of text
  Font names_;  // the parts' names
  bool ttf_ = false;           // SDL_ttf was started here
  bool font_missing_ = false;  // said once
};
