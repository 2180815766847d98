// The music: a tracker module rendered by libxmp, looped, to 16-bit stereo
// at kSampleRate (platform.h). Used by the desktop audio callback and by headless capture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/platform.h"

class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Loads and starts the module; returns an empty string or one line naming
  // the file and the problem.
  std::string Load(const std::filesystem::path& module);
  bool Loaded() const { return loaded_; }
  // Renders `frames` stereo frames (2 * frames samples); silence when no
  // module is loaded. The song loops for ever.
  void Render(int16_t* out, int frames);

 private:
  void* ctx_ = nullptr;
  bool loaded_ = false;
  bool started_ = false;
};
