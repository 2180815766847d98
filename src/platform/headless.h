// The headless platform: no window and no audio device. A virtual clock
// advances one tick on every idle, so every frame is drawn exactly on time
// and a run gives the same pixels on every machine. Scripted keys, capture of
// PNG frames with the music rendered in lockstep, recording to a video file,
// and a timing report.
//
// Output that cannot be written (a frame, music.wav, the video) throws
// OutputError out of the show's run. Ctrl+C during a capture or a recording
// ends the output there, complete and playable, and buffers an Esc.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/music.h"
#include "platform/platform.h"
#include "platform/recorder.h"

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
  RecordOptions record;          // record.file empty: no recording (same tick range as a capture)
  int expected_ticks = 0;        // the run's length as far as known (0: unknown), for the progress
};

struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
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
  // The show ended on an error: the capture says what it holds, a recording
  // not yet complete is removed.
  void RunFailed();
  // Text written to the console so far.
  const std::string& Console() const { return console_; }
  // Echo console text to stdout (default) or only keep it.
  void SetEcho(bool echo) { echo_ = echo; }

 private:
  bool Outputs() const { return !options_.capture_dir.empty() || recorder_; }
  void OutputTick(int tick);
  void CaptureFrame(int tick, const int16_t* samples);
  void EndOutputs(const char* why);
  void FinishRecording();
  void Progress(int tick, bool last);
  void EndProgressLine();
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
  std::vector<uint8_t> rgb_;
  std::unique_ptr<VideoRecorder> recorder_;
  bool outputs_ended_ = false;   // past --to, stopped by Ctrl+C, or failed
  int last_output_tick_ = 0;
  int part_ = 0;
  bool progress_line_open_ = false;  // a progress line waits for its newline
  bool interrupt_seen_ = false;
  bool handles_interrupt_ = false;
  std::chrono::steady_clock::time_point output_start_;
  std::chrono::steady_clock::time_point last_progress_;

  // Timing report.
  struct PartTiming {
    int part = 0;
    std::vector<double> frame_ms;
  };
  std::vector<PartTiming> timings_;
  std::chrono::steady_clock::time_point wake_;
  std::chrono::steady_clock::time_point run_start_;
};
