// The desktop platform: an SDL2 window showing the 320 x 200 screen through
// the palette (aspect-correct 4:3 by default, crisp pixels, letterboxed), the
// keyboard turned into buffered character codes, the music through an SDL2
// audio device and a clock thread that ticks to absolute deadlines.
//
// Keys handled by the window itself and never buffered: Alt+Enter and F11
// toggle full screen, F12 saves a screenshot (seitseman-NNNN.png in the
// current folder). Closing the window, Ctrl+C in the terminal, SIGTERM and
// SIGHUP buffer an Esc, so the show ends the ordinary way.
//
// In study mode the other keys are the player's actions (StudyInput), the
// music is the timeline's, played from where the player stands, and the
// player's overlay is laid over the window.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/platform.h"

struct DesktopOptions {
  bool fullscreen = false;        // start in (desktop) full screen
  int scale = 0;                  // window size multiple; 0: the largest that fits the desktop
  bool aspect = true;             // show 320 x 200 in 4:3 proportion; false: square pixels
  bool mute = false;              // open no audio device at all
  std::filesystem::path module;   // the music; empty: silent
  int study_ticks = 0;            // study mode over a timeline of this many ticks (0: the show's own keys)
};

class DesktopPlatform : public Platform {
 public:
  // Starts SDL (events, timer, video). Throws std::runtime_error, whose
  // message is one line naming the cause, when there is no display.
  explicit DesktopPlatform(DesktopOptions options);
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  void GraphicsMode() override;
  void TextMode() override;
  void Present(const uint8_t* screen) override;
  void SetPalette(const uint8_t* palette) override;
  bool KeyWaiting() override;
  int ReadKey() override;
  void ConsoleText(std::string_view text) override;
  void StartMusic() override;
  void StopMusic() override;
  void StartClock(TickCallback tick, int ticksPerSecond) override;
  void Idle() override;
  bool StudyInput(StudyAction& action) override;
  void ShowOverlay(const StudyOverlay& overlay) override;
  void StudyMusic(int tick, bool sounding) override;
  void WaitMs(int ms) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// Scaling arithmetic of the window, kept free of SDL.

struct ViewSize {
  int w = 0;
  int h = 0;
  friend bool operator==(const ViewSize&, const ViewSize&) = default;
};

struct ViewRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The proportion the screen is shown in at scale 1: 320 x 240 (a 4:3
// monitor) or 320 x 200 (square pixels).
constexpr ViewSize ShownSize(bool aspect) {
  return {kScreenWidth, aspect ? kScreenWidth * 3 / 4 : kScreenHeight};
}

// The largest whole multiple of the shown size that fits in avail_w x
// avail_h; at least 1.
constexpr int FittingScale(int avail_w, int avail_h, bool aspect) {
  const ViewSize s = ShownSize(aspect);
  return std::max(1, std::min(avail_w / s.w, avail_h / s.h));
}

// The largest rectangle of the shown proportion inside an out_w x out_h
// output, centred (the rest is black bars).
constexpr ViewRect LetterboxRect(int out_w, int out_h, bool aspect) {
  const ViewSize s = ShownSize(aspect);
  if (out_w <= 0 || out_h <= 0) return {};
  const int64_t w = out_w;
  const int64_t h = out_h;
  ViewRect r;
  if (w * s.h <= h * s.w) {  // limited by the width
    r.w = out_w;
    r.h = static_cast<int>(std::max<int64_t>(1, (w * s.h + s.w / 2) / s.w));
  } else {
    r.h = out_h;
    r.w = static_cast<int>(std::max<int64_t>(1, (h * s.w + s.h / 2) / s.h));
  }
  r.x = (out_w - r.w) / 2;
  r.y = (out_h - r.h) / 2;
  return r;
}

// The whole-number pre-scale of the 320 x 200 screen (sharp, nearest
// neighbour) before the smooth final scale to a w x h rectangle: the largest
// factors per axis that do not exceed the rectangle, at least 1, and within
// the largest texture the renderer takes (0: no limit).
constexpr ViewSize PrescaleFactors(int w, int h, int max_texture_w = 0, int max_texture_h = 0) {
  int kx = std::max(1, w / kScreenWidth);
  int ky = std::max(1, h / kScreenHeight);
  if (max_texture_w > 0) kx = std::max(1, std::min(kx, max_texture_w / kScreenWidth));
  if (max_texture_h > 0) ky = std::max(1, std::min(ky, max_texture_h / kScreenHeight));
  return {kx, ky};
}
