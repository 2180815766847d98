// The output sink of a headless run: the tick range, Ctrl+C, and the capture,
// the recording, the progress and the timing report put together.
#include "output/output.h"

#include <csignal>
#include <cstdio>

#include "output/capture.h"
#include "output/progress.h"
#include "output/timing_report.h"
#include "platform/platform.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnOutputInterrupt(int) {
  g_interrupted = 1;
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl+C ends the program at once
}

}  // namespace

ShowOutput::ShowOutput(OutputOptions options) : options_(std::move(options)) {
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
  if (options_.timedemo) timing_ = std::make_unique<TimingReport>();
  if (Writes()) {
    rgb_.resize(3 * kScreenBytes);
    g_interrupted = 0;
    std::signal(SIGINT, OnOutputInterrupt);
    handles_interrupt_ = true;
  }
}

ShowOutput::~ShowOutput() {
  capture_.reset();
  if (handles_interrupt_) std::signal(SIGINT, SIG_DFL);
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
  if (Writes() && !ended_) {
    if (g_interrupted) {
      // Ctrl+C: the output ends here, complete, and the show ends as after Esc.
      End("stopped by Ctrl+C");
      after = AfterTick::kInterrupted;
    } else {
      Write(tick, screen, palette, samples);
    }
  }
  if (timing_) timing_->Woke(tick);
  return after;
}

void ShowOutput::Write(int tick, const uint8_t* screen, const uint8_t* palette, const int16_t* samples) {
  if (tick > options_.to) {
    End(nullptr);
    return;
  }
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
    if (capture_) capture_->Close();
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
