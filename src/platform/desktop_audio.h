// The desktop's music: an SDL2 audio device (44 100 Hz, stereo, 16-bit)
// whose callback pulls samples from the module player, looped.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "platform/music.h"

class DesktopAudio {
 public:
  DesktopAudio() = default;
  ~DesktopAudio() { Stop(); }
  DesktopAudio(const DesktopAudio&) = delete;
  DesktopAudio& operator=(const DesktopAudio&) = delete;

  // Starts `module`. A missing or unplayable module, or no audio device, is
  // one line on stderr and silence.
  void Start(const std::filesystem::path& module);
  // Study mode: the music of `ticks` ticks of `module`, rendered in the
  // background and played from wherever Follow() puts it.
  void StartTimeline(const std::filesystem::path& module, int ticks);
  void Follow(int tick, bool sounding) {
    if (timeline_) timeline_->Follow(tick, sounding);
  }
  // Closes the device (waiting for a running callback) and frees the module.
  void Stop();

 private:
  // Opens the device with `callback` pulling from `user`; false (said on
  // stderr) without one.
  bool Open(SDL_AudioCallback callback, void* user);

  std::unique_ptr<MusicPlayer> music_;
  std::unique_ptr<MusicTimeline> timeline_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;  // SDL's audio subsystem was started here
};
