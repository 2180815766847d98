// The music: a tracker module rendered by libxmp, looped, to 16-bit stereo
// at kSampleRate (platform.h). Used by the desktop audio callback and by headless capture.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// The music of a whole timeline rendered once, in the background, so that
// the samples of any tick can be played exactly: tick t (from 1) is frames
// (t - 1) * kSamplesPerTick ... t * kSamplesPerTick of the module played
// from its start, as a capture's music.wav holds them. A player says where
// the music should stand; the audio callback takes the samples from there.
class MusicTimeline {
 public:
  // How far the music may run from where the player stands before it is
  // put back there: a little more than an audio device's buffer.
  static constexpr int kSlackTicks = 4;

  // Starts rendering `ticks` ticks of `module` on a thread of its own; a
  // module that does not load leaves the timeline silent (Problem() says why).
  MusicTimeline(const std::filesystem::path& module, int ticks);
  ~MusicTimeline();
  MusicTimeline(const MusicTimeline&) = delete;
  MusicTimeline& operator=(const MusicTimeline&) = delete;

  std::string Problem();
  // Blocks until the whole timeline is rendered (for tests).
  void WaitRendered();

  // The player stands at tick `tick`: the music goes there when it is not
  // sounding yet or has run more than kSlackTicks away, and keeps on
  // otherwise.
  void Follow(int tick, bool sounding);
  // The next `frames` stereo frames to play (silence while not sounding or
  // not rendered yet); the position moves on.
  void Fill(int16_t* out, int frames);
  // The next frame to play.
  int64_t Position();

 private:
  void Render(std::filesystem::path module);

  std::vector<int16_t> samples_;
  std::atomic<int64_t> rendered_{0};  // frames ready
  std::mutex mutex_;
  std::string problem_;
  int64_t position_ = 0;
  bool sounding_ = false;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};
