#include "platform/desktop.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/music.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define SEITSEMAN_QUIET_STDERR 1
#endif

namespace {

constexpr const char* kWindowTitle = "Seitsemän";
constexpr size_t kKeyBufferSize = 32;
// Room left for the window's title bar and frame when the default window
// size is chosen from the desktop's usable area.
constexpr int kDecorationAllowance = 32;

// ---------------------------------------------------------------------------
// Ctrl+C in the terminal. The handler only raises a flag; the event pump
// turns it into a buffered Esc. A second Ctrl+C before the first one was
// noticed ends the process the default way.

std::atomic<int> g_interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
  if (g_interrupts.fetch_add(1) >= 1) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
}

// ---------------------------------------------------------------------------
// Key presses to character codes.

// What a key-down event does.
enum class KeyAction { kNone, kBuffer, kToggleFullscreen, kScreenshot };

struct KeyDecision {
  KeyAction action = KeyAction::kNone;
  int code = 0;
};

// A code of its own for a key without a character: 128 and up, so never Esc
// or any other control character.
int OwnCode(SDL_Scancode scancode) { return 128 + (static_cast<int>(scancode) & 127); }

bool IsModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LSHIFT: case SDLK_RSHIFT:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Keys whose character arrives as text input (and so are not buffered from
// the key-down event): the printable keys of the layout.
bool IsTextKey(SDL_Keycode sym) {
  return sym >= 32 && sym != SDLK_DELETE && (sym & SDLK_SCANCODE_MASK) == 0;
}

KeyDecision DecideKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod, bool repeat) {
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
    return {repeat ? KeyAction::kNone : KeyAction::kToggleFullscreen, 0};
  }
  if (sym == SDLK_F12) return {repeat ? KeyAction::kNone : KeyAction::kScreenshot, 0};
  switch (sym) {
    case SDLK_ESCAPE: return {KeyAction::kBuffer, kKeyEsc};
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return {KeyAction::kBuffer, kKeyEnter};
    case SDLK_BACKSPACE: return {KeyAction::kBuffer, 8};
    case SDLK_TAB: return {KeyAction::kBuffer, 9};
    case SDLK_UNKNOWN: return {};
    default: break;
  }
  if (IsModifierKey(sym)) return {};
  if (IsTextKey(sym)) {
    // Ctrl+key gives no text: Ctrl+A ... Ctrl+Z are 1 ... 26 as on a PC
    // keyboard, Ctrl+Space is a space. (Ctrl+Alt is AltGr on some systems
    // and does give text.)
    if (ctrl && !alt) {
      if (sym >= 'a' && sym <= 'z') return {KeyAction::kBuffer, static_cast<int>(sym - 'a' + 1)};
      if (sym == SDLK_SPACE) return {KeyAction::kBuffer, kKeySpace};
      return {KeyAction::kBuffer, OwnCode(scancode)};
    }
    return {};
  }
  switch (sym) {
    // Always text.
    case SDLK_KP_DIVIDE: case SDLK_KP_MULTIPLY: case SDLK_KP_MINUS: case SDLK_KP_PLUS:
      return {};
    // Text while Num Lock is on, otherwise cursor keys.
    case SDLK_KP_0: case SDLK_KP_1: case SDLK_KP_2: case SDLK_KP_3: case SDLK_KP_4:
    case SDLK_KP_5: case SDLK_KP_6: case SDLK_KP_7: case SDLK_KP_8: case SDLK_KP_9:
    case SDLK_KP_PERIOD:
      if (mod & KMOD_NUM) return {};
      break;
    default:
      break;
  }
  return {KeyAction::kBuffer, OwnCode(scancode)};
}

// The code of a text input: its first character when that is below 256
// (Latin-1), otherwise its first byte; 0 for nothing usable.
int TextCode(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if (s[0] == 0) return 0;
  if (s[0] < 0x80) return s[0] < 32 || s[0] == 127 ? 0 : s[0];
  if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
    const int cp = (s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    if (cp >= 0xA0 && cp < 256) return cp;
  }
  return s[0];
}

std::string SdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown error";
}

void Note(const std::string& line) {
  std::fprintf(stderr, "seitseman: %s\n", line.c_str());
  std::fflush(stderr);
}

// Keeps stderr quiet while it lives. Sound libraries print pages of their own
// diagnostics when there is no sound card; the show says it in one line.
class QuietStderr {
 public:
  QuietStderr() {
#ifdef SEITSEMAN_QUIET_STDERR
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  ~QuietStderr() {
#ifdef SEITSEMAN_QUIET_STDERR
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  [[maybe_unused]] int saved_ = -1;
};

void AudioCallback(void* user, Uint8* stream, int len) {
  static_cast<MusicPlayer*>(user)->Render(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace

// ---------------------------------------------------------------------------

struct DesktopPlatform::Impl {
  explicit Impl(DesktopOptions o) : options(std::move(o)), fullscreen(options.fullscreen) {}

  DesktopOptions options;

  // Display.
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen_texture = nullptr;  // 320 x 200, streaming
  SDL_Texture* scaled_texture = nullptr;  // the integer pre-scale, a render target
  ViewSize scaled_factors;
  bool targets = false;  // the renderer draws into textures
  int max_texture_w = 0;
  int max_texture_h = 0;
  bool visible = false;     // in graphics mode
  bool fullscreen = false;  // kept across text mode, as toggled last

  std::array<uint8_t, kScreenBytes> frame{};  // the last presented frame
  std::array<uint8_t, kPaletteBytes> palette{};
  std::array<uint32_t, 256> colours{};  // the palette as ARGB8888

  // Keyboard.
  std::deque<int> keys;
  bool quit_pending = false;  // an Esc for closing the window is buffered
  bool repeating = false;     // the last key-down was the keyboard's auto-repeat
  int screenshots = 0;

  // Music.
  std::unique_ptr<MusicPlayer> music;
  SDL_AudioDeviceID audio = 0;
  bool audio_started = false;

  // Clock.
  std::thread clock;
  std::mutex clock_mutex;
  std::condition_variable clock_wake;
  bool clock_stop = false;

  void (*previous_interrupt)(int) = SIG_DFL;

  void CreateWindow();
  void DestroyWindow();
  void ShowWindow();
  void HideWindow();
  void DestroyTextures();
  bool CreateTextures();
  void Show();
  void Pump();
  void Handle(const SDL_Event& e);
  void BufferKey(int code);
  void BufferQuit();
  void ToggleFullscreen();
  void Screenshot();
  void StopClock();
  void StopMusic();
};

// The window is made hidden at start-up, so that a display that cannot give
// one is found before anything else happens.
void DesktopPlatform::Impl::CreateWindow() {
  const ViewSize shown = ShownSize(options.aspect);
  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, shown.w, shown.h};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
      usable = {0, 0, shown.w, shown.h};
    }
    scale = FittingScale(usable.w, usable.h - kDecorationAllowance, options.aspect);
  }
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            shown.w * scale, shown.h * scale, flags);
  if (!window) throw std::runtime_error("cannot open a window: " + SdlError());
  SDL_SetWindowMinimumSize(window, shown.w / 2, shown.h / 2);

  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    const std::string why = SdlError();
    DestroyWindow();
    throw std::runtime_error("cannot draw into the window: " + why);
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    max_texture_w = info.max_texture_width;
    max_texture_h = info.max_texture_height;
  }
  if (!CreateTextures()) {
    const std::string why = SdlError();
    DestroyWindow();
    throw std::runtime_error("cannot make the screen texture: " + why);
  }
}

void DesktopPlatform::Impl::ShowWindow() {
  if (!window || visible) return;
  frame.fill(0);  // a new mode starts with a clear screen
  SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  SDL_StartTextInput();
  visible = true;
  Show();
}

void DesktopPlatform::Impl::HideWindow() {
  if (!window || !visible) return;
  SDL_StopTextInput();
  SDL_HideWindow(window);
  SDL_ShowCursor(SDL_ENABLE);
  visible = false;
}

void DesktopPlatform::Impl::DestroyWindow() {
  DestroyTextures();
  if (renderer) SDL_DestroyRenderer(renderer);
  renderer = nullptr;
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  visible = false;
}

void DesktopPlatform::Impl::DestroyTextures() {
  if (scaled_texture) SDL_DestroyTexture(scaled_texture);
  if (screen_texture) SDL_DestroyTexture(screen_texture);
  scaled_texture = screen_texture = nullptr;
  scaled_factors = {};
}

bool DesktopPlatform::Impl::CreateTextures() {
  DestroyTextures();
  screen_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     kScreenWidth, kScreenHeight);
  if (!screen_texture) return false;
  SDL_SetTextureScaleMode(screen_texture, SDL_ScaleModeNearest);
  return true;
}

// Draws the last presented frame through the current palette.
void DesktopPlatform::Impl::Show() {
  if (!visible || !renderer || !screen_texture) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen_texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* src = frame.data() + y * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[src[x]];
    }
    SDL_UnlockTexture(screen_texture);
  }

  int out_w = 0;
  int out_h = 0;
  if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0) return;
  const ViewRect r = LetterboxRect(out_w, out_h, options.aspect);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};

  // Crisp pixels at any size: a whole-number enlargement with the nearest
  // texel into a render target, then a smooth scale of that to the output,
  // so each edge blurs over at most one output pixel.
  SDL_Texture* source = screen_texture;
  const ViewSize k = PrescaleFactors(r.w, r.h, max_texture_w, max_texture_h);
  if (targets && !(k == ViewSize{1, 1})) {
    if (!scaled_texture || !(k == scaled_factors)) {
      if (scaled_texture) SDL_DestroyTexture(scaled_texture);
      scaled_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         kScreenWidth * k.w, kScreenHeight * k.h);
      scaled_factors = k;
      if (scaled_texture) SDL_SetTextureScaleMode(scaled_texture, SDL_ScaleModeLinear);
    }
    SDL_SetTextureScaleMode(screen_texture, SDL_ScaleModeNearest);
    if (scaled_texture && SDL_SetRenderTarget(renderer, scaled_texture) == 0) {
      SDL_RenderCopy(renderer, screen_texture, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      source = scaled_texture;
    }
  }
  if (source == screen_texture) {
    // Straight from the screen: smooth when the output is less than twice
    // its size (nearest would make uneven pixels), nearest when it is 1:1
    // or large.
    const bool one_to_one = r.w == kScreenWidth && r.h == kScreenHeight;
    const bool small = r.w < 2 * kScreenWidth || r.h < 2 * kScreenHeight;
    SDL_SetTextureScaleMode(screen_texture, small && !one_to_one ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, source, nullptr, &dst);
  SDL_RenderPresent(renderer);
}

void DesktopPlatform::Impl::Pump() {
  if (g_interrupts.exchange(0) > 0) BufferQuit();
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void DesktopPlatform::Impl::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      BufferQuit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          BufferQuit();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          Show();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (renderer) CreateTextures();
      Show();
      break;
    case SDL_RENDER_TARGETS_RESET:
      Show();
      break;
    case SDL_KEYDOWN: {
      // Auto-repeat is no key press of its own (held keys would otherwise
      // end one part after another); its text input follows it and is
      // dropped too.
      repeating = e.key.repeat != 0;
      const KeyDecision d = DecideKeyDown(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod,
                                          e.key.repeat != 0);
      switch (d.action) {
        case KeyAction::kBuffer: if (!repeating) BufferKey(d.code); break;
        case KeyAction::kToggleFullscreen: ToggleFullscreen(); break;
        case KeyAction::kScreenshot: Screenshot(); break;
        case KeyAction::kNone: break;
      }
      break;
    }
    case SDL_KEYUP:
      repeating = false;
      break;
    case SDL_TEXTINPUT: {
      const int code = TextCode(e.text.text);
      if (code && !repeating) BufferKey(code);
      break;
    }
    default:
      break;
  }
}

void DesktopPlatform::Impl::BufferKey(int code) {
  if (keys.size() < kKeyBufferSize) keys.push_back(code);  // a full buffer drops the key, as a PC does
}

void DesktopPlatform::Impl::BufferQuit() {
  if (quit_pending) return;
  keys.push_back(kKeyEsc);
  quit_pending = true;
}

void DesktopPlatform::Impl::ToggleFullscreen() {
  if (!visible) return;
  fullscreen = !fullscreen;
  SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
  Show();
}

void DesktopPlatform::Impl::Screenshot() {
  namespace fs = std::filesystem;
  for (int n = screenshots + 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "seitseman-%04d.png", n);
    std::error_code ec;
    if (fs::exists(name, ec) || ec) continue;
    std::vector<uint8_t> rgb(3 * kScreenBytes);
    ScreenToRgb(frame.data(), palette.data(), rgb.data());
    const std::string error = WritePng(name, rgb.data(), kScreenWidth, kScreenHeight);
    if (error.empty()) {
      screenshots = n;
      Note(std::string("screenshot saved as ") + name);
    } else {
      Note(std::string("no screenshot: ") + error);
    }
    return;
  }
  Note("no screenshot: seitseman-0001.png ... seitseman-9999.png all exist");
}

void DesktopPlatform::Impl::StopClock() {
  if (!clock.joinable()) return;
  {
    std::lock_guard lock(clock_mutex);
    clock_stop = true;
  }
  clock_wake.notify_all();
  clock.join();
}

void DesktopPlatform::Impl::StopMusic() {
  if (audio) {
    SDL_CloseAudioDevice(audio);  // waits for a running callback
    audio = 0;
  }
  music.reset();
  if (audio_started) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_started = false;
  }
}

// ---------------------------------------------------------------------------

DesktopPlatform::DesktopPlatform(DesktopOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error("cannot start SDL: " + SdlError());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string why = SdlError();
    SDL_Quit();
    throw std::runtime_error("no display for the window (" + why + "); --headless runs without one");
  }
  // Without any display SDL falls back to drawing nowhere; only take that
  // when it was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_Quit();
    throw std::runtime_error("no display for the window (neither X11 nor Wayland answered); --headless runs without one");
  }
  try {
    impl_->CreateWindow();
  } catch (...) {
    SDL_Quit();
    throw;
  }
  g_interrupts = 0;
  impl_->previous_interrupt = std::signal(SIGINT, OnInterrupt);
  if (impl_->previous_interrupt == SIG_ERR) impl_->previous_interrupt = SIG_DFL;
  for (int i = 0; i < 256; ++i) impl_->colours[i] = 0xFF000000u;
}

DesktopPlatform::~DesktopPlatform() {
  impl_->StopClock();
  impl_->StopMusic();
  impl_->DestroyWindow();
  std::signal(SIGINT, impl_->previous_interrupt);
  SDL_Quit();
}

void DesktopPlatform::GraphicsMode() { impl_->ShowWindow(); }

void DesktopPlatform::TextMode() { impl_->HideWindow(); }

void DesktopPlatform::Present(const uint8_t* screen) {
  std::memcpy(impl_->frame.data(), screen, kScreenBytes);
  impl_->Pump();
  impl_->Show();
}

void DesktopPlatform::SetPalette(const uint8_t* palette) {
  std::memcpy(impl_->palette.data(), palette, kPaletteBytes);
  for (int i = 0; i < 256; ++i) {
    const uint32_t r = Widen6(palette[3 * i]);
    const uint32_t g = Widen6(palette[3 * i + 1]);
    const uint32_t b = Widen6(palette[3 * i + 2]);
    impl_->colours[i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  impl_->Show();  // recolours the frame on screen at once
}

bool DesktopPlatform::KeyWaiting() {
  impl_->Pump();
  return !impl_->keys.empty();
}

int DesktopPlatform::ReadKey() {
  impl_->Pump();
  while (impl_->keys.empty()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 20)) impl_->Handle(e);
    impl_->Pump();
  }
  const int code = impl_->keys.front();
  impl_->keys.pop_front();
  if (code == kKeyEsc) impl_->quit_pending = false;
  return code;
}

void DesktopPlatform::ConsoleText(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void DesktopPlatform::StartMusic() {
  StopMusic();
  if (impl_->options.mute || impl_->options.module.empty()) return;
  const std::filesystem::path& module = impl_->options.module;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(module, ec)) {
    Note("music module " + module.string() + " not found; the show runs silent");
    return;
  }
  auto music = std::make_unique<MusicPlayer>();
  const std::string error = music->Load(module);
  if (!error.empty()) {
    Note(error + "; the show runs silent");
    return;
  }
  std::string open_error;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      open_error = "no audio (" + SdlError() + ")";
    } else {
      impl_->audio_started = true;
      SDL_AudioSpec want{};
      want.freq = MusicPlayer::kRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 1024;
      want.callback = AudioCallback;
      want.userdata = music.get();
      SDL_AudioSpec have{};
      impl_->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (!impl_->audio) open_error = "no audio device (" + SdlError() + ")";
    }
  }
  if (!open_error.empty()) {
    Note(open_error + "; the show runs silent");
    impl_->StopMusic();
    return;
  }
  impl_->music = std::move(music);
  SDL_PauseAudioDevice(impl_->audio, 0);
}

void DesktopPlatform::StopMusic() { impl_->StopMusic(); }

void DesktopPlatform::StartClock(TickCallback tick, int ticksPerSecond) {
  impl_->StopClock();
  if (!tick || ticksPerSecond <= 0) return;
  impl_->clock_stop = false;
  Impl* impl = impl_.get();
  impl_->clock = std::thread([impl, tick, ticksPerSecond] {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::unique_lock lock(impl->clock_mutex);
    for (int64_t n = 1;; ++n) {
      // Deadlines from the start, not from the last tick: no drift.
      const auto deadline =
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(n * 1'000'000'000 / ticksPerSecond));
      if (impl->clock_wake.wait_until(lock, deadline, [impl] { return impl->clock_stop; })) return;
      lock.unlock();
      tick();
      lock.lock();
    }
  });
}

void DesktopPlatform::Idle() {
  impl_->Pump();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
