// The headless platform: no window and no audio device. A virtual clock
// advances one tick on every idle, so every frame is drawn exactly on time
// and a run gives the same pixels on every machine. Scripted keys, capture of
// PNG frames with the music rendered in lockstep, and a timing report.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/music.h"
#include "platform/platform.h"

struct ScriptedKey {
  int tick = 0;  // the key is waiting from this tick on
  int code = 0;  // character code
};

struct HeadlessOptions {
  std::vector<ScriptedKey> keys;
  std::filesystem::path capture_dir;  // empty: no capture
  int capture_from = 1;
  int capture_to = 0x7fffffff;
  bool timedemo = false;
  std::filesystem::path module;  // empty: silent
  bool progress = true;          // progress line on stderr while capturing
};

class HeadlessPlatform : public Platform {
 public:
  static constexpr int kSamplesPerTick = MusicPlayer::kRate / kTicksPerSecond;  // 1470

  explicit HeadlessPlatform(HeadlessOptions options);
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
  void Finish() override;

  // For tests and reports.
  int Ticks() const { return ticks_; }
  int Presents() const { return presents_; }
  const uint8_t* Screen() const { return screen_; }
  const uint8_t* Palette() const { return palette_; }
  bool InGraphicsMode() const { return graphics_; }
  // The first capture error, if any (a capture that cannot be written ends
  // the capture, not the show).
  const std::string& CaptureError() const { return capture_error_; }
  // Text written to the console so far.
  const std::string& Console() const { return console_; }
  // Echo console text to stdout (default) or only keep it.
  void SetEcho(bool echo) { echo_ = echo; }

 private:
  void CaptureTick(int tick);
  void OpenWav();
  void CloseWav();

  HeadlessOptions options_;
  TickCallback tick_ = nullptr;
  int ticks_ = 0;
  int presents_ = 0;
  size_t next_key_ = 0;
  std::vector<ScriptedKey> keys_;
  uint8_t screen_[kScreenBytes] = {};
  uint8_t palette_[kPaletteBytes] = {};
  bool graphics_ = false;
  bool echo_ = true;
  std::string console_;

  // Music and capture.
  std::unique_ptr<MusicPlayer> music_;
  bool music_on_ = false;
  std::FILE* wav_ = nullptr;
  uint32_t wav_frames_ = 0;
  std::string capture_error_;
  std::vector<uint8_t> rgb_;

  // Timing report.
  struct PartTiming {
    int part = 0;
    std::vector<double> frame_ms;
  };
  std::vector<PartTiming> timings_;
  std::chrono::steady_clock::time_point wake_;
  std::chrono::steady_clock::time_point run_start_;
};
