// Music through an SDL2 audio device.
#include "platform/desktop_audio.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "platform/desktop_console.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
// The macro is defined only on Unix-like systems, where dup, dup2 and /dev/null exist; elsewhere
// QuietStderr does nothing.
#define SEITSEMAN_QUIET_STDERR 1
#endif

namespace {

// Keeps stderr quiet while it lives. Sound libraries print pages of their own
// diagnostics when there is no sound card; the show says it in one line.
class QuietStderr {
 public:
  QuietStderr() {
#ifdef SEITSEMAN_QUIET_STDERR
    std::fflush(stderr);
    // Stderr is flushed before being redirected so that pending output reaches the real stream.
    // The saved duplicate is what the destructor restores.
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    // If either the duplicate or /dev/null cannot be had, stderr is left as it was.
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
  // Without the macro nothing reads this field, hence maybe_unused.
  [[maybe_unused]] int saved_ = -1;
};

std::string SdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown error";
}

void AudioCallback(void* user, Uint8* stream, int len) {
  // len counts bytes, and a stereo frame of two 16-bit samples is 4 bytes, so a 4096-byte buffer
  // asks for 1024 frames.
  static_cast<MusicPlayer*>(user)->Render(reinterpret_cast<int16_t*>(stream), len / 4);
}

void TimelineCallback(void* user, Uint8* stream, int len) {
  static_cast<MusicTimeline*>(user)->Fill(reinterpret_cast<int16_t*>(stream), len / 4);
}

bool FoundModule(const std::filesystem::path& module) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(module, ec)) return true;
  DesktopNote("music module " + module.string() + " not found; the show runs silent");
  return false;
}

}  // namespace

// Stopping first lets a second Start replace running music. Every early return leaves the object
// stopped and silent.
void DesktopAudio::Start(const std::filesystem::path& module) {
  Stop();
  if (module.empty() || !FoundModule(module)) return;
  auto music = std::make_unique<MusicPlayer>();
  const std::string error = music->Load(module);
  if (!error.empty()) {
    DesktopNote(error + "; the show runs silent");
    return;
  }
  // The device opens paused. The player is kept only once the device exists; otherwise the
  // unique_ptr frees it here. Sound starts after music_ owns it.
  if (!Open(AudioCallback, music.get())) return;
  music_ = std::move(music);
  SDL_PauseAudioDevice(device_, 0);
}

void DesktopAudio::StartTimeline(const std::filesystem::path& module, int ticks) {
  Stop();
  if (module.empty() || !FoundModule(module)) return;
  auto timeline = std::make_unique<MusicTimeline>(module, ticks);
  if (!Open(TimelineCallback, timeline.get())) return;
  timeline_ = std::move(timeline);
  SDL_PauseAudioDevice(device_, 0);
}

bool DesktopAudio::Open(SDL_AudioCallback callback, void* user) {
  std::string open_error;
  {
    // Only SDL's init and open are silenced; the one-line note is written after this scope ends,
    // so it still reaches stderr.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      open_error = "no audio (" + SdlError() + ")";
    } else {
      // Set at once so that Stop quits the subsystem even when opening the device fails.
      subsystem_ = true;
      SDL_AudioSpec want{};
      want.freq = kSampleRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 1024;
      want.callback = callback;
      want.userdata = user;
      SDL_AudioSpec have{};
      // With no allowed changes, SDL converts to the requested format itself, so the callbacks can
      // assume 16-bit stereo at kSampleRate.
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (!device_) open_error = "no audio device (" + SdlError() + ")";
    }
  }
  if (!open_error.empty()) {
    DesktopNote(open_error + "; the show runs silent");
    Stop();
    return false;
  }
  return true;
}

void DesktopAudio::Stop() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  // The players are freed only after the device is closed, so no callback can still be reading
  // them.
  music_.reset();
  timeline_.reset();
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}
