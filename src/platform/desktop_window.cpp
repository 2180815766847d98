// The desktop window: opening, full screen, and the presentation of the
// screen by the GPU or, without one, by the CPU.
#include "platform/desktop_window.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/desktop_console.h"

namespace {

constexpr const char* kWindowTitle = "Seitsemän";
// Room left for the window's title bar and frame when the window size is
// fitted to the desktop's usable area.
constexpr int kDecorationAllowance = 32;

std::string SdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown error";
}

// An OpenGL renderer may be drawn by the CPU all the same (llvmpipe and its
// kin): the driver names itself in GL_RENDERER.
bool SoftwareOpenGl(const SDL_RendererInfo& info) {
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get(kGlRenderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, soft)) return true;
  }
  return false;
}

bool Accelerated(const SDL_RendererInfo& info) {
  return (info.flags & SDL_RENDERER_ACCELERATED) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
         !SoftwareOpenGl(info);
}

}  // namespace

DesktopWindow::DesktopWindow(int scale, bool aspect, bool fullscreen) : aspect_(aspect), fullscreen_(fullscreen) {
  const ViewSize shown = ShownSize(aspect_);
  SDL_Rect usable{0, 0, 0, 0};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 || SDL_GetDisplayBounds(0, &usable) == 0;
  const int fits = known ? FittingScale(usable.w, usable.h - kDecorationAllowance, aspect_) : 0;
  if (scale <= 0) {
    scale = fits > 0 ? fits : 1;
  } else if (fits > 0 && scale > fits) {
    DesktopNote("--scale " + std::to_string(scale) + " is larger than the desktop (" + std::to_string(usable.w) +
                " x " + std::to_string(usable.h) + "); the window opens at scale " + std::to_string(fits));
    scale = fits;
  }
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shown.w * scale,
                             shown.h * scale, flags);
  if (!window_) throw std::runtime_error("cannot open a window: " + SdlError());
  SDL_SetWindowMinimumSize(window_, shown.w / 2, shown.h / 2);

  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !Accelerated(info)) {
    // No GPU: the CPU scales the picture straight into the window system's
    // own (shared-memory) framebuffer, shown as it is; not into a texture of
    // a software OpenGL, which would cost a scale and copies more.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_)) {
      cpu_scaling_ = true;
      return;
    }
    // A window system without a framebuffer of its own: whatever renderer
    // there is, scaling as with a GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) {
      const std::string why = SdlError();
      if (renderer_) SDL_DestroyRenderer(renderer_);
      SDL_DestroyWindow(window_);
      throw std::runtime_error("cannot draw into the window: " + why);
    }
  }
  targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  max_texture_w_ = info.max_texture_width;
  max_texture_h_ = info.max_texture_height;
  if (!CreateTextures()) {
    const std::string why = SdlError();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    throw std::runtime_error("cannot make the screen texture: " + why);
  }
}

DesktopWindow::~DesktopWindow() {
  DestroyTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

// Full screen on the desktop's own mode. A window manager honours the
// request; without one nobody does, and the window would keep its size while
// SDL takes it for the display's. So the window is first moved and sized to
// the display by hand (a window manager then makes it full screen all the
// same), and leaving full screen puts it back where and as large as it was.
void DesktopWindow::ApplyFullscreen() {
  const bool now = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (fullscreen_) {
    if (!now) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    if (now && windowed_.w > 0) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  }
}

void DesktopWindow::Show() {
  if (visible_) return;
  ApplyFullscreen();
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  visible_ = true;
}

void DesktopWindow::Hide() {
  if (!visible_) return;
  SDL_HideWindow(window_);
  SDL_ShowCursor(SDL_ENABLE);
  visible_ = false;
}

void DesktopWindow::ToggleFullscreen() {
  if (!visible_) return;
  fullscreen_ = !fullscreen_;
  ApplyFullscreen();
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
}

void DesktopWindow::Reset() { CreateTextures(); }

void DesktopWindow::DestroyTextures() {
  for (SDL_Texture** t : {&scaled_texture_, &screen_texture_}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  scaled_factors_ = {};
  surface_ = nullptr;
}

bool DesktopWindow::CreateTextures() {
  DestroyTextures();
  if (cpu_scaling_) return true;
  screen_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      kScreenWidth, kScreenHeight);
  if (!screen_texture_) return false;
  SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeNearest);
  return true;
}

void DesktopWindow::Draw(const uint8_t* screen, const uint32_t* colours) {
  if (!visible_) return;
  if (cpu_scaling_) {
    DrawScaledByCpu(screen, colours);
    return;
  }
  int out_w = 0;
  int out_h = 0;
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return;
  DrawScaledByGpu(screen, colours, out_w, out_h);
}

void DesktopWindow::DrawScaledByCpu(const uint8_t* screen, const uint32_t* colours) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // remade by SDL after a resize
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  const bool fresh = surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_;
  if (fresh) {
    // The bars are painted once; each frame rewrites only the picture.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    surface_ = surface;
    surface_w_ = surface->w;
    surface_h_ = surface->h;
  }
  const ViewRect r = LetterboxRect(surface->w, surface->h, aspect_);
  scaler_.Resize(r.w, r.h);
  const Uint32 format = surface->format->format;
  const bool native = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  uint8_t* picture = static_cast<uint8_t*>(surface->pixels) + size_t{static_cast<size_t>(r.y)} * surface->pitch +
                     size_t{static_cast<size_t>(r.x)} * surface->format->BytesPerPixel;
  if (native) {
    scaler_.Scale(screen, colours, reinterpret_cast<uint32_t*>(picture), surface->pitch);
  } else {
    converted_.resize(size_t{static_cast<size_t>(r.w)} * r.h);
    scaler_.Scale(screen, colours, converted_.data(), r.w * 4);
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, converted_.data(), r.w * 4, format, picture,
                      surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (fresh) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
}

void DesktopWindow::DrawScaledByGpu(const uint8_t* screen, const uint32_t* colours, int out_w, int out_h) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen_texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* src = screen + y * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[src[x]];
    }
    SDL_UnlockTexture(screen_texture_);
  }
  const ViewRect r = LetterboxRect(out_w, out_h, aspect_);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};

  // Crisp pixels at any size: a whole-number enlargement with the nearest
  // texel into a render target, then a smooth scale of that to the output,
  // so each edge blurs over at most one output pixel.
  SDL_Texture* source = screen_texture_;
  const ViewSize k = PrescaleFactors(r.w, r.h, max_texture_w_, max_texture_h_);
  if (targets_ && !(k == ViewSize{1, 1})) {
    if (!scaled_texture_ || !(k == scaled_factors_)) {
      if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
      scaled_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          kScreenWidth * k.w, kScreenHeight * k.h);
      scaled_factors_ = k;
      if (scaled_texture_) SDL_SetTextureScaleMode(scaled_texture_, SDL_ScaleModeLinear);
    }
    SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeNearest);
    if (scaled_texture_ && SDL_SetRenderTarget(renderer_, scaled_texture_) == 0) {
      SDL_RenderCopy(renderer_, screen_texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = scaled_texture_;
    }
  }
  if (source == screen_texture_) {
    // Straight from the screen: smooth when the output is less than twice
    // its size (nearest would make uneven pixels), nearest when it is 1:1
    // or large.
    const bool one_to_one = r.w == kScreenWidth && r.h == kScreenHeight;
    const bool small = r.w < 2 * kScreenWidth || r.h < 2 * kScreenHeight;
    SDL_SetTextureScaleMode(screen_texture_, small && !one_to_one ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}
