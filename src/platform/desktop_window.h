// The desktop window and the presentation of the screen in it: aspect-correct
// 4:3 by default, crisp pixels, letterboxed; scaled by the GPU where the
// renderer has one, otherwise on the CPU into the window's framebuffer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/layout.h"
#include "platform/desktop_scale.h"

class DesktopWindow {
 public:
  // Opens the window hidden, so that a display that cannot give one is found
  // before anything else happens. `scale` 0 is the largest multiple that fits
  // the desktop; a larger one than fits is brought down to that, with a note.
  // Throws std::runtime_error, one line naming the cause.
  DesktopWindow(int scale, bool aspect, bool fullscreen);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  void Show();
  void Hide();
  bool visible() const { return visible_; }
  void ToggleFullscreen();
  // The renderer lost its textures (a device reset).
  void Reset();
  // Draws the 320 x 200 `screen` through `colours` (ARGB8888) and presents it.
  void Draw(const uint8_t* screen, const uint32_t* colours);

 private:
  bool CreateTextures();
  void DestroyTextures();
  void DrawScaledByGpu(const uint8_t* screen, const uint32_t* colours, int out_w, int out_h);
  void DrawScaledByCpu(const uint8_t* screen, const uint32_t* colours);
  void ApplyFullscreen();

  bool aspect_ = true;
  bool fullscreen_ = false;  // kept across hiding, as toggled last
  bool visible_ = false;
  SDL_Rect windowed_{0, 0, 0, 0};  // the window's place before full screen (w 0: none yet)
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;

  // Scaled by the GPU: the screen as a streaming texture and its whole-number
  // enlargement as a render target.
  SDL_Texture* screen_texture_ = nullptr;
  SDL_Texture* scaled_texture_ = nullptr;
  ViewSize scaled_factors_;
  bool targets_ = false;
  int max_texture_w_ = 0;
  int max_texture_h_ = 0;

  // Scaled on the CPU straight into the window system's framebuffer (no
  // renderer then); a buffer of the picture when that framebuffer has a
  // pixel format of its own.
  bool cpu_scaling_ = false;
  SDL_Surface* surface_ = nullptr;  // the window's, as last drawn into
  int surface_w_ = 0;
  int surface_h_ = 0;
  CpuScaler scaler_;
  std::vector<uint32_t> converted_;
};
