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
  // Closes the device (waiting for a running callback) and frees the module.
  void Stop();

 private:
  std::unique_ptr<MusicPlayer> music_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;  // SDL's audio subsystem was started here
};
