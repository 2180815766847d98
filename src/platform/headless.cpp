// The headless platform: virtual clock, scripted keys, capture and timing.
#include "platform/headless.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace {
void Put16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
const char* PartName(int part) {
  static const char* const names[] = {"",          "yard",  "water",     "evolution",
                                      "portraits", "gears", "creatures", "tunnel"};
  return part >= 1 && part <= 7 ? names[part] : "?";
}
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

volatile std::sig_atomic_t g_interrupted = 0;

void OnOutputInterrupt(int) {
  g_interrupted = 1;
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl+C ends the program at once
}

bool StderrIsTerminal() { return isatty(fileno(stderr)) != 0; }

std::string Clock(double seconds) {
  const int s = static_cast<int>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
  return text;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  keys_ = options_.keys;
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.tick < b.tick; });
  run_start_ = wake_ = output_start_ = last_progress_ = std::chrono::steady_clock::now();
  if (!options_.capture_dir.empty()) OpenWav();
  if (!options_.record.file.empty()) {
    try {
      recorder_ = std::make_unique<VideoRecorder>(options_.record);
    } catch (const RecordError& e) {
      CloseWav();
      throw OutputError(e.what());
    }
  }
  if (Outputs()) {
    rgb_.resize(3 * kScreenBytes);
    g_interrupted = 0;
    std::signal(SIGINT, OnOutputInterrupt);
    handles_interrupt_ = true;
  }
}

HeadlessPlatform::~HeadlessPlatform() {
  try {
    CloseWav();
  } catch (const OutputError&) {
    // Finish() reports; a platform torn down without it has nothing to say.
  }
  if (handles_interrupt_) std::signal(SIGINT, SIG_DFL);
}

void HeadlessPlatform::GraphicsMode() { graphics_ = true; }
void HeadlessPlatform::TextMode() { graphics_ = false; }

void HeadlessPlatform::Present(const uint8_t* screen) {
  std::memcpy(screen_, screen, kScreenBytes);
  ++presents_;
  if (options_.timedemo && !timings_.empty()) {
    const auto now = std::chrono::steady_clock::now();
    timings_.back().frame_ms.push_back(std::chrono::duration<double, std::milli>(now - wake_).count());
  }
}

void HeadlessPlatform::SetPalette(const uint8_t* palette) { std::memcpy(palette_, palette, kPaletteBytes); }

bool HeadlessPlatform::KeyWaiting() { return next_key_ < keys_.size() && keys_[next_key_].tick <= ticks_; }

int HeadlessPlatform::ReadKey() {
  if (next_key_ >= keys_.size()) return 0;  // nothing more will ever be pressed
  while (tick_ && keys_[next_key_].tick > ticks_) Idle();
  return keys_[next_key_++].code;
}

void HeadlessPlatform::ConsoleText(std::string_view text) {
  console_.append(text);
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void HeadlessPlatform::StartMusic() {
  // Music is only rendered for a capture or a recording; a plain headless
  // run is silent.
  if (!Outputs()) return;
  music_ = std::make_unique<MusicPlayer>();
  if (!options_.module.empty()) {
    const std::string problem = music_->Load(options_.module);
    if (!problem.empty())
      std::fprintf(stderr, "%s; the %s is silent\n", problem.c_str(), recorder_ ? "recording" : "capture");
  }
  music_on_ = true;
}

void HeadlessPlatform::StopMusic() { music_on_ = false; }

void HeadlessPlatform::StartClock(TickCallback tick, int /*ticksPerSecond*/) {
  tick_ = tick;
  ticks_ = 0;
}

void HeadlessPlatform::Idle() {
  if (!tick_) return;
  ++ticks_;
  tick_();
  if (Outputs() && !outputs_ended_) {
    if (g_interrupted && !interrupt_seen_) {
      // Ctrl+C: the output ends here, complete, and the show ends as after Esc.
      interrupt_seen_ = true;
      EndOutputs("stopped by Ctrl+C");
      keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(next_key_), ScriptedKey{ticks_, kKeyEsc});
    } else {
      OutputTick(ticks_);
    }
  }
  wake_ = std::chrono::steady_clock::now();
}

void HeadlessPlatform::PartStarted(int part) {
  part_ = part;
  if (options_.timedemo) timings_.push_back({part, {}});
  wake_ = std::chrono::steady_clock::now();
}

void HeadlessPlatform::OpenWav() {
  const auto file = options_.capture_dir / "music.wav";
  wav_ = std::fopen(file.c_str(), "wb");
  if (!wav_) throw OutputError(file.string() + ": cannot write (" + std::strerror(errno) + ")");
  std::fwrite("RIFF", 1, 4, wav_);
  Put32(wav_, 36);
  std::fwrite("WAVEfmt ", 1, 8, wav_);
  Put32(wav_, 16);
  Put16(wav_, 1);  // PCM
  Put16(wav_, 2);  // stereo
  Put32(wav_, MusicPlayer::kRate);
  Put32(wav_, MusicPlayer::kRate * 4);
  Put16(wav_, 4);
  Put16(wav_, 16);
  std::fwrite("data", 1, 4, wav_);
  Put32(wav_, 0);
  if (std::ferror(wav_)) {
    std::fclose(wav_);
    wav_ = nullptr;
    throw OutputError(file.string() + ": cannot write (" + std::strerror(errno) + ")");
  }
}

// Writes the sizes into the header and closes the file; an empty string or
// what went wrong.
void HeadlessPlatform::CloseWav() {
  if (!wav_) return;
  const uint32_t data = wav_frames_ * 4;
  std::fseek(wav_, 4, SEEK_SET);
  Put32(wav_, 36 + data);
  std::fseek(wav_, 40, SEEK_SET);
  Put32(wav_, data);
  const bool failed = std::ferror(wav_) != 0;
  const int err = errno;
  const bool closed = std::fclose(wav_) == 0;
  wav_ = nullptr;
  if (failed || !closed) {
    const auto file = options_.capture_dir / "music.wav";
    throw OutputError(file.string() + ": cannot write (" + std::strerror(failed ? err : errno) + ")");
  }
}

void HeadlessPlatform::OutputTick(int tick) {
  if (tick > options_.capture_to) {
    EndOutputs(nullptr);
    return;
  }
  // The music runs from the start of the show; only ticks in range are kept.
  int16_t samples[2 * kSamplesPerTick];
  if (music_on_ && music_) {
    music_->Render(samples, kSamplesPerTick);
  } else {
    std::memset(samples, 0, sizeof samples);
  }
  if (tick < options_.capture_from) return;
  if (tick == options_.capture_from) output_start_ = std::chrono::steady_clock::now();
  ScreenToRgb(screen_, palette_, rgb_.data());
  try {
    if (!options_.capture_dir.empty()) CaptureFrame(tick, samples);
    if (recorder_) recorder_->AddFrame(rgb_.data(), samples);
  } catch (const std::exception& e) {
    // The output stops; what was written so far stays readable.
    outputs_ended_ = true;
    EndProgressLine();
    try {
      CloseWav();
    } catch (const OutputError&) {
    }
    recorder_.reset();  // removes its partial file
    throw OutputError(e.what());
  }
  last_output_tick_ = tick;
  Progress(tick, false);
  if (tick == options_.capture_to) EndOutputs(nullptr);
}

void HeadlessPlatform::CaptureFrame(int tick, const int16_t* samples) {
  // The frame first: music.wav never holds a tick whose frame is missing.
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", tick);
  const std::string problem = WritePng(options_.capture_dir / name, rgb_.data(), kScreenWidth, kScreenHeight);
  if (!problem.empty()) throw OutputError(problem);
  if (wav_) {
    // Little-endian 16-bit samples.
    uint8_t bytes[4 * kSamplesPerTick];
    for (int i = 0; i < 2 * kSamplesPerTick; ++i) {
      const uint16_t v = static_cast<uint16_t>(samples[i]);
      bytes[2 * i] = uint8_t(v);
      bytes[2 * i + 1] = uint8_t(v >> 8);
    }
    if (std::fwrite(bytes, 1, sizeof bytes, wav_) != sizeof bytes)
      throw OutputError((options_.capture_dir / "music.wav").string() + ": cannot write (" + std::strerror(errno) +
                        ")");
    wav_frames_ += kSamplesPerTick;
  }
}

// Ends the capture and the recording (why: nullptr at the end of the range
// or of the show, otherwise said on stderr).
void HeadlessPlatform::EndOutputs(const char* why) {
  if (outputs_ended_) return;
  outputs_ended_ = true;
  if (options_.progress && last_output_tick_ > 0) {
    Progress(last_output_tick_, true);
    EndProgressLine();
  }
  // Both outputs are closed even when one of them fails.
  std::string problem;
  try {
    CloseWav();
  } catch (const OutputError& e) {
    problem = e.what();
  }
  try {
    FinishRecording();
  } catch (const OutputError& e) {
    if (!problem.empty()) std::fprintf(stderr, "seitseman: %s\n", problem.c_str());
    problem = e.what();
  }
  if (why && last_output_tick_ > 0) {
    std::fprintf(stderr, "%s at tick %d: ", why, last_output_tick_);
    if (!options_.capture_dir.empty()) std::fprintf(stderr, "%s", options_.capture_dir.c_str());
    if (!options_.capture_dir.empty() && !options_.record.file.empty()) std::fprintf(stderr, " and ");
    if (!options_.record.file.empty()) std::fprintf(stderr, "%s", options_.record.file.c_str());
    const bool both = !options_.capture_dir.empty() && !options_.record.file.empty();
    std::fprintf(stderr, " %s ticks %d to %d\n", both ? "hold" : "holds", options_.capture_from, last_output_tick_);
  }
  if (!problem.empty()) throw OutputError(problem);
}

void HeadlessPlatform::FinishRecording() {
  if (!recorder_) return;
  if (recorder_->Frames() == 0) {
    recorder_.reset();  // removes the empty file
    std::fprintf(stderr, "%s: nothing recorded, the run ended before tick %d\n", options_.record.file.c_str(),
                 options_.capture_from);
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

void HeadlessPlatform::RunFailed() {
  if (!Outputs() || outputs_ended_) return;
  outputs_ended_ = true;
  EndProgressLine();
  if (recorder_) {
    recorder_.reset();
    std::fprintf(stderr, "%s: not written, the show ended on an error\n", options_.record.file.c_str());
  }
  if (!options_.capture_dir.empty()) {
    try {
      CloseWav();
    } catch (const OutputError& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    if (last_output_tick_ > 0) {
      std::fprintf(stderr, "the capture ended on the error at tick %d: %s holds ticks %d to %d only\n",
                   last_output_tick_, options_.capture_dir.c_str(), options_.capture_from, last_output_tick_);
    } else {
      std::fprintf(stderr, "the capture ended on the error before its first tick\n");
    }
  }
}

void HeadlessPlatform::EndProgressLine() {
  if (!progress_line_open_) return;
  std::fprintf(stderr, "\n");
  progress_line_open_ = false;
}

void HeadlessPlatform::Progress(int tick, bool last) {
  if (!options_.progress) return;
  if (!recorder_) {
    if (tick % 30 == 0 || last) {
      std::fprintf(stderr, "\rcapturing: tick %d (%d written)", tick, tick - options_.capture_from + 1);
      std::fflush(stderr);
      progress_line_open_ = true;
    }
    return;
  }
  // The recording: a bar on a terminal, otherwise a line every ten seconds of show.
  const bool terminal = StderrIsTerminal();
  const auto now = std::chrono::steady_clock::now();
  if (terminal ? now - last_progress_ < std::chrono::milliseconds(200) && !last : tick % 300 != 0 && !last) return;
  last_progress_ = now;
  const int done = tick - options_.capture_from + 1;
  const double wall = std::chrono::duration<double>(now - output_start_).count();
  const double speed = wall > 0 ? done / (wall * kTicksPerSecond) : 0.0;
  int end = options_.capture_to;
  if (options_.expected_ticks > 0) end = std::min(end, options_.expected_ticks);
  const bool known = end != 0x7fffffff && end >= tick;
  const double left = known && speed > 0 ? (end - tick) / (speed * kTicksPerSecond) : 0.0;
  const std::string part = std::to_string(part_) + " " + PartName(part_);
  if (terminal) {
    constexpr int kWidth = 24;
    const int total = known ? end - options_.capture_from + 1 : 0;
    const int filled = total > 0 ? std::min(kWidth, done * kWidth / total) : 0;
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '-');
    std::fprintf(stderr, "\r[%s] %d/%s ticks  part %s  %.1fx real time  %s left\x1b[K", bar.c_str(), done,
                 known ? std::to_string(total).c_str() : "?", part.c_str(), speed,
                 known ? Clock(left).c_str() : "?");
    progress_line_open_ = true;
  } else {
    std::fprintf(stderr, "recording: tick %d, %d done, part %s, %.1fx real time", tick, done, part.c_str(), speed);
    if (known) std::fprintf(stderr, ", about %s left", Clock(left).c_str());
    std::fprintf(stderr, "\n");
  }
  std::fflush(stderr);
}

void HeadlessPlatform::Finish() {
  if (Outputs() && !outputs_ended_) EndOutputs(nullptr);
  if (!options_.timedemo) return;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start_).count();
  const double show = double(ticks_) / kTicksPerSecond;
  std::printf("%-5s %-10s %7s %10s %10s %10s\n", "part", "name", "frames", "median ms", "p99 ms", "max ms");
  for (const auto& t : timings_) {
    const double mx = t.frame_ms.empty() ? 0 : *std::max_element(t.frame_ms.begin(), t.frame_ms.end());
    std::printf("%-5d %-10s %7zu %10.3f %10.3f %10.3f\n", t.part, PartName(t.part), t.frame_ms.size(),
                Percentile(t.frame_ms, 0.5), Percentile(t.frame_ms, 0.99), mx);
  }
  std::printf("whole run: %.1f s of show in %.3f s, %.1f times real time\n", show, wall,
              wall > 0 ? show / wall : 0.0);
  std::fflush(stdout);
}
