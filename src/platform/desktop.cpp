// The desktop platform: SDL start-up, the event pump feeding the key buffer, and
// the window, music, clock and screenshots put together.
#include "platform/desktop.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/desktop_audio.h"
#include "platform/desktop_clock.h"
#include "platform/desktop_console.h"
#include "platform/desktop_keys.h"
#include "platform/desktop_screenshot.h"
#include "platform/desktop_window.h"

namespace {

// ---------------------------------------------------------------------------
// Ctrl+C in the terminal, SIGTERM and SIGHUP end the show like Esc. The
// handler only counts; the event pump turns the count into a buffered Esc. A
// second signal before the first one was noticed ends the process the
// default way.

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> g_stop_requests{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
  if (g_stop_requests.fetch_add(1) >= 1) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

std::string SdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown error";
}

// Starts SDL's events and video; throws when there is no display.
void StartSdl() {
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
}

}  // namespace

// ---------------------------------------------------------------------------

struct DesktopPlatform::Impl {
  explicit Impl(DesktopOptions o) : options(std::move(o)) {}

  DesktopOptions options;
  std::unique_ptr<DesktopWindow> window;
  DesktopAudio audio;
  DesktopClock clock;

  std::array<uint8_t, kScreenBytes> frame{};  // the last presented frame
  std::array<uint8_t, kPaletteBytes> palette{};
  std::array<uint32_t, 256> colours{};  // the palette as ARGB8888

  // Keyboard.
  KeyBuffer keys;
  bool drop_text = false;     // the text input of the last key-down does not count
  HeldKeys held;
  int screenshots = 0;

  std::array<void (*)(int), std::size(kStopSignals)> previous_handlers{};
  void RestoreSignalHandlers() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) std::signal(kStopSignals[i], previous_handlers[i]);
  }

  void Redraw() { window->Draw(frame.data(), colours.data()); }
  void Pump();
  void Handle(const SDL_Event& e);
  void KeyDown(const SDL_KeyboardEvent& key);
  // Keys down now were pressed before the show could see them.
  void ForgetHeldKeys(uint32_t now) {
    int count = 0;
    const uint8_t* state = SDL_GetKeyboardState(&count);
    held.Reset(state, count, now);
  }
};

void DesktopPlatform::Impl::Pump() {
  if (g_stop_requests.exchange(0) > 0) keys.PushQuit();
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void DesktopPlatform::Impl::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      keys.PushQuit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          keys.PushQuit();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          ForgetHeldKeys(e.window.timestamp);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          Redraw();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      window->Reset();
      Redraw();
      break;
    case SDL_RENDER_TARGETS_RESET:
      Redraw();
      break;
    case SDL_KEYDOWN:
      KeyDown(e.key);
      break;
    case SDL_KEYUP:
      held.Released(e.key.keysym.scancode);
      drop_text = false;
      break;
    case SDL_TEXTINPUT: {
      const int code = TextCode(e.text.text);
      if (code && !drop_text) keys.Push(code);
      break;
    }
    default:
      break;
  }
}

void DesktopPlatform::Impl::KeyDown(const SDL_KeyboardEvent& key) {
  // Auto-repeat and keys held since before the window had the keyboard are
  // no presses of their own (held keys would otherwise end one part after
  // another); the text input that follows them is dropped too.
  const bool counts = held.Press(key.keysym.scancode, key.repeat != 0, key.timestamp);
  drop_text = !counts;
  const KeyDecision d = DecideKeyDown(key.keysym.sym, key.keysym.scancode, key.keysym.mod, !counts);
  switch (d.action) {
    case KeyAction::kBuffer:
      if (counts) keys.Push(d.code);
      break;
    case KeyAction::kToggleFullscreen:
      window->ToggleFullscreen();
      Redraw();
      break;
    case KeyAction::kScreenshot:
      screenshots = SaveScreenshot(frame.data(), palette.data(), screenshots);
      break;
    case KeyAction::kNone:
      break;
  }
}

// ---------------------------------------------------------------------------

DesktopPlatform::DesktopPlatform(DesktopOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  // The handlers come first: a signal while SDL and the window start (which
  // can take seconds on a cold machine) is kept and ends the show at its
  // first frame, like one that comes later.
  g_stop_requests = 0;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    auto previous = std::signal(kStopSignals[i], OnStopSignal);
    impl_->previous_handlers[i] = previous == SIG_ERR ? SIG_DFL : previous;
  }
  try {
    StartSdl();
  } catch (...) {
    impl_->RestoreSignalHandlers();
    throw;
  }
  try {
    impl_->window = std::make_unique<DesktopWindow>(impl_->options.scale, impl_->options.aspect,
                                                    impl_->options.fullscreen);
  } catch (...) {
    SDL_Quit();
    impl_->RestoreSignalHandlers();
    throw;
  }
  impl_->colours.fill(0xFF000000u);
}

DesktopPlatform::~DesktopPlatform() {
  impl_->clock.Stop();
  impl_->audio.Stop();
  impl_->window.reset();
  impl_->RestoreSignalHandlers();
  SDL_Quit();
}

void DesktopPlatform::GraphicsMode() {
  if (impl_->window->visible()) return;
  impl_->frame.fill(0);  // a new mode starts with a clear screen
  impl_->window->Show();
  impl_->ForgetHeldKeys(SDL_GetTicks());
  SDL_StartTextInput();
  impl_->Redraw();
}

void DesktopPlatform::TextMode() {
  if (!impl_->window->visible()) return;
  SDL_StopTextInput();
  impl_->window->Hide();
}

void DesktopPlatform::Present(const uint8_t* screen) {
  std::memcpy(impl_->frame.data(), screen, kScreenBytes);
  impl_->Pump();
  impl_->Redraw();
}

void DesktopPlatform::SetPalette(const uint8_t* palette) {
  std::memcpy(impl_->palette.data(), palette, kPaletteBytes);
  WidenPalette(palette, impl_->colours.data(), kArgb);
  impl_->Redraw();  // recolours the frame on screen at once
}

bool DesktopPlatform::KeyWaiting() {
  impl_->Pump();
  return !impl_->keys.Empty();
}

int DesktopPlatform::ReadKey() {
  impl_->Pump();
  while (impl_->keys.Empty()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 20)) impl_->Handle(e);
    impl_->Pump();
  }
  return impl_->keys.Pop();
}

void DesktopPlatform::ConsoleText(std::string_view text) {
  const std::string plain = PlainLineEnds(text);
  std::fwrite(plain.data(), 1, plain.size(), stdout);
  std::fflush(stdout);
}

void DesktopPlatform::StartMusic() {
  if (impl_->options.mute) return;
  impl_->audio.Start(impl_->options.module);
}

void DesktopPlatform::StopMusic() { impl_->audio.Stop(); }

void DesktopPlatform::StartClock(TickCallback tick, int ticksPerSecond) { impl_->clock.Start(tick, ticksPerSecond); }

void DesktopPlatform::Idle() {
  impl_->Pump();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
