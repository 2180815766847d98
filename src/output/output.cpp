// The output sink of a headless run: the tick range, Ctrl+C, and the capture,
// the recording, the progress and the timing report put together.
#include "output/output.h"

#include <csignal>
#include <cstdio>
#include <iterator>
#include <string>
#include <system_error>

#include "output/capture.h"
#include "output/progress.h"
#include "output/timing_report.h"
#include "platform/platform.h"

namespace {

// The stop signal caught (0: none yet).
volatile std::sig_atomic_t g_stop_signal = 0;

void OnStopSignal(int signal) {
  g_stop_signal = signal;
  std::signal(signal, SIG_DFL);  // a second one ends the program at once
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl+C";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "SIGHUP";
  }
}

}  // namespace

// While a headless run's output exists: Ctrl+C, SIGTERM and SIGHUP are
// caught, to end the show as after Esc, and SIGXFSZ is ignored, so that a
// write over the file size limit fails (EFBIG) and is reported like a full
// disk. The handlers found are put back at the end.
class StopSignals {
 public:
  StopSignals() {
    g_stop_signal = 0;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) previous_[i] = std::signal(kStopSignals[i], OnStopSignal);
    previous_xfsz_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~StopSignals() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) std::signal(kStopSignals[i], previous_[i]);
    std::signal(SIGXFSZ, previous_xfsz_);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  using Handler = void (*)(int);
  Handler previous_[std::size(kStopSignals)] = {};
  Handler previous_xfsz_ = SIG_DFL;
};

ShowOutput::ShowOutput(OutputOptions options)
    : options_(std::move(options)), signals_(std::make_unique<StopSignals>()) {
  if (!options_.capture_dir.empty()) capture_ = std::make_unique<FrameCapture>(options_.capture_dir);
  if (!options_.record.file.empty()) {
    try {
      recorder_ = std::make_unique<VideoRecorder>(options_.record);
    } catch (const RecordError& e) {
      capture_.reset();
      throw OutputError(e.what());
    }
  }
  progress_ = std::make_unique<Progress>(options_.progress, recorder_ != nullptr,
                                         Progress::Range{options_.from, options_.to, options_.expected_ticks});
  if (options_.timedemo) timing_ = std::make_unique<TimingReport>(options_.from, options_.to);
  if (Writes()) rgb_.resize(3 * kScreenBytes);
}

ShowOutput::~ShowOutput() {
  capture_.reset();
  recorder_.reset();
}

bool ShowOutput::Writes() const { return !options_.capture_dir.empty() || !options_.record.file.empty(); }

bool ShowOutput::WantsSamples() const { return Writes() && !ended_; }

void ShowOutput::MusicMissing(const std::string& problem) {
  std::fprintf(stderr, "%s; the %s is silent\n", problem.c_str(), options_.record.file.empty() ? "capture" : "recording");
}

void ShowOutput::PartStarted(int part) {
  const bool named = part >= 1 && part <= static_cast<int>(options_.part_names.size());
  const std::string_view name = named ? options_.part_names[size_t(part - 1)] : "?";
  progress_->Part(part, name);
  if (timing_) timing_->PartStarted(part, name);
}

void ShowOutput::Presented() {
  if (timing_) timing_->Presented();
}

OutputSink::AfterTick ShowOutput::Tick(int tick, const uint8_t* screen, const uint8_t* palette,
                                       const int16_t* samples) {
  AfterTick after = AfterTick::kGoOn;
  if (!stop_asked_ && (g_stop_signal || tick > options_.to)) {
    // A stop signal or the end of the range: the output ends here, complete,
    // and the show ends as after Esc.
    stop_asked_ = true;
    after = AfterTick::kInterrupted;
    const std::string why = g_stop_signal ? std::string("stopped by ") + SignalName(g_stop_signal) : "";
    if (Writes() && !ended_) {
      End(why.empty() ? nullptr : why.c_str());
    } else if (!why.empty()) {
      std::fprintf(stderr, "%s at tick %d\n", why.c_str(), tick - 1);
    } else if (!Writes()) {
      std::fprintf(stderr, "stopped after tick %d (--to)\n", options_.to);
    }
  } else if (Writes() && !ended_) {
    Write(tick, screen, palette, samples);
  }
  if (timing_) timing_->Woke(tick);
  return after;
}

void ShowOutput::Write(int tick, const uint8_t* screen, const uint8_t* palette, const int16_t* samples) {
  // The music runs from the start of the show; only ticks in range are kept.
  if (tick < options_.from) return;
  if (tick == options_.from) progress_->Started();
  ScreenToRgb(screen, palette, rgb_.data());
  try {
    if (capture_) capture_->Add(tick, rgb_.data(), samples);
    if (recorder_) recorder_->AddFrame(rgb_.data(), samples);
  } catch (const std::exception& e) {
    // The output stops; what was written so far stays readable.
    ended_ = true;
    progress_->EndLine();
    try {
      if (capture_) capture_->Close();
    } catch (const OutputError&) {
    }
    recorder_.reset();  // removes its partial file
    throw OutputError(e.what());
  }
  last_tick_ = tick;
  progress_->Show(tick, false);
  if (tick == options_.to) End(nullptr);
}

// Ends the capture and the recording (why: nullptr at the end of the range
// or of the show, otherwise said on stderr).
void ShowOutput::End(const char* why) {
  if (ended_) return;
  ended_ = true;
  if (options_.progress && last_tick_ > 0) {
    progress_->Show(last_tick_, true);
    progress_->EndLine();
  }
  // Both outputs are closed even when one of them fails.
  std::string problem;
  try {
    FinishCapture();
  } catch (const OutputError& e) {
    problem = e.what();
  }
  try {
    FinishRecording();
  } catch (const OutputError& e) {
    if (!problem.empty()) std::fprintf(stderr, "seitseman: %s\n", problem.c_str());
    problem = e.what();
  }
  if (why && last_tick_ > 0) {
    const bool capture = !options_.capture_dir.empty();
    const bool record = !options_.record.file.empty();
    std::fprintf(stderr, "%s at tick %d: ", why, last_tick_);
    if (capture) std::fprintf(stderr, "%s", options_.capture_dir.c_str());
    if (capture && record) std::fprintf(stderr, " and ");
    if (record) std::fprintf(stderr, "%s", options_.record.file.c_str());
    std::fprintf(stderr, " %s ticks %d to %d\n", capture && record ? "hold" : "holds", options_.from, last_tick_);
  }
  if (!problem.empty()) throw OutputError(problem);
}

void ShowOutput::FinishCapture() {
  if (!capture_) return;
  capture_->Close();
  if (last_tick_ > 0) return;
  // Nothing in the range was shown: no music.wav without frames.
  std::error_code ec;
  std::filesystem::remove(options_.capture_dir / "music.wav", ec);
  std::fprintf(stderr, "%s: nothing captured, the run ended before tick %d; music.wav removed\n",
               options_.capture_dir.c_str(), options_.from);
}

void ShowOutput::FinishRecording() {
  if (!recorder_) return;
  if (recorder_->Frames() == 0) {
    recorder_.reset();  // removes the empty file
    std::fprintf(stderr, "%s: nothing recorded, the run ended before tick %d\n", options_.record.file.c_str(),
                 options_.from);
    return;
  }
  try {
    recorder_->Finish();
  } catch (const RecordError& e) {
    recorder_.reset();
    throw OutputError(e.what());
  }
  if (options_.progress) {
    const VideoSize size = RecordSize(options_.record);
    std::fprintf(stderr, "recorded %s: %d frames at %d x %d\n", options_.record.file.c_str(), recorder_->Frames(),
                 size.w, size.h);
  }
  recorder_.reset();
}

// The show ended on an error: the capture says what it holds, a recording
// not yet complete is removed.
void ShowOutput::RunFailed() {
  if (!Writes() || ended_) return;
  ended_ = true;
  progress_->EndLine();
  if (recorder_) {
    recorder_.reset();
    std::fprintf(stderr, "%s: not written, the show ended on an error\n", options_.record.file.c_str());
  }
  if (capture_) {
    try {
      capture_->Close();
    } catch (const OutputError& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    if (last_tick_ > 0) {
      std::fprintf(stderr, "the capture ended on the error at tick %d: %s holds ticks %d to %d only\n", last_tick_,
                   options_.capture_dir.c_str(), options_.from, last_tick_);
    } else {
      std::fprintf(stderr, "the capture ended on the error before its first tick\n");
    }
  }
}

void ShowOutput::Finish(bool ok) {
  if (!ok) RunFailed();
  if (Writes() && !ended_) End(nullptr);
  if (timing_) timing_->Print();
}
