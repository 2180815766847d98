// What a headless run writes out: PNG frames with music.wav in lockstep, a
// video file, a progress line or bar on stderr, and the --timedemo report.
// ShowOutput is the output sink the headless platform hands every tick to.
//
// Output that cannot be written (a frame, music.wav, the video) throws
// OutputError, out of the show's run when it happens during a tick; a file
// size limit counts as a full disk (SIGXFSZ is ignored while the output
// exists). Ctrl+C, SIGTERM and SIGHUP end a capture or a recording there,
// complete and playable, and ask the platform to end the show as after Esc;
// so does the tick after --to, for any run.
#pragma once

#include <climits>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "output/recorder.h"
#include "platform/output_sink.h"

struct OutputOptions {
  std::filesystem::path capture_dir;  // empty: no capture
  RecordOptions record;               // record.file empty: no recording (same tick range as a capture)
  int from = 1;                       // the ticks captured, recorded or timed; the run ends after `to`
  int to = INT_MAX;
  bool timedemo = false;
  bool progress = true;               // progress line on stderr while capturing or recording
  int expected_ticks = 0;             // the run's length as far as known (0: unknown), for the progress
  std::vector<std::string_view> part_names;  // part n's name at n - 1, for the reports
};

struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FrameCapture;
class Progress;
class StopSignals;
class TimingReport;

class ShowOutput : public OutputSink {
 public:
  // Opens music.wav in the (existing) capture folder and the video file;
  // throws OutputError.
  explicit ShowOutput(OutputOptions options);
  ~ShowOutput() override;
  ShowOutput(const ShowOutput&) = delete;
  ShowOutput& operator=(const ShowOutput&) = delete;

  bool WantsSamples() const override;
  void MusicMissing(const std::string& problem) override;
  void PartStarted(int part) override;
  void Presented() override;
  AfterTick Tick(int tick, const uint8_t* screen, const uint8_t* palette, const int16_t* samples) override;
  void Finish(bool ok) override;

 private:
  // A capture or a recording was asked for.
  bool Writes() const;
  void Write(int tick, const uint8_t* screen, const uint8_t* palette, const int16_t* samples);
  void End(const char* why);
  void FinishCapture();
  void FinishRecording();
  void RunFailed();

  OutputOptions options_;
  std::unique_ptr<StopSignals> signals_;  // first in, last out: the handlers outlive the files
  std::unique_ptr<FrameCapture> capture_;
  std::unique_ptr<VideoRecorder> recorder_;
  std::unique_ptr<Progress> progress_;
  std::unique_ptr<TimingReport> timing_;
  std::vector<uint8_t> rgb_;
  bool ended_ = false;        // the output is over: past --to, stopped by a signal, or failed
  bool stop_asked_ = false;   // the platform was asked to end the show
  int last_tick_ = 0;         // the last tick written
};
