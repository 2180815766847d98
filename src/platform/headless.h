// The headless platform: no window and no audio device. A virtual clock
// advances one tick on every idle, so every frame is drawn exactly on time
// and a run gives the same pixels on every machine. Scripted keys; what the
// run writes out (frames, music, video, the timing report) is the business
// of an output sink handed in at construction (src/output/), which this
// platform gives every tick's screen, palette and, when it wants them, the
// music's samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/music.h"
#include "platform/output_sink.h"
#include "platform/platform.h"
#include "platform/virtual_clock.h"

struct ScriptedKey {
  int tick = 0;  // the key is waiting from this tick on
  int code = 0;  // character code
};

struct HeadlessOptions {
  std::vector<ScriptedKey> keys;
  std::filesystem::path module;  // the music for the output; empty: silent
};

class HeadlessPlatform : public Platform {
 public:
  // `output` may be null: then nothing is written and the run is silent.
  explicit HeadlessPlatform(HeadlessOptions options, std::unique_ptr<OutputSink> output = nullptr);
  ~HeadlessPlatform() override;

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
  void PartStarted(int part) override;
  void Finish(bool ok) override;

  // For tests and reports.
  int Ticks() const { return clock_.Ticks(); }
  int Presents() const { return presents_; }
  const uint8_t* Screen() const { return screen_; }
  const uint8_t* Palette() const { return palette_; }
  bool InGraphicsMode() const { return graphics_; }
  // Text written to the console so far.
  const std::string& Console() const { return console_; }
  // Echo console text to stdout (default) or only keep it.
  void SetEcho(bool echo) { echo_ = echo; }

 private:
  HeadlessOptions options_;
  std::unique_ptr<OutputSink> output_;
  VirtualClock clock_;
  int presents_ = 0;
  size_t next_key_ = 0;
  std::vector<ScriptedKey> keys_;
  uint8_t screen_[kScreenBytes] = {};
  uint8_t palette_[kPaletteBytes] = {};
  bool graphics_ = false;
  bool echo_ = true;
  std::string console_;

  std::unique_ptr<MusicPlayer> music_;  // only while an output takes the music
  bool music_on_ = false;
};
