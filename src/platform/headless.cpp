// The headless platform: virtual clock, scripted keys, capture and timing.
#include "platform/headless.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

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
}  // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  keys_ = options_.keys;
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.tick < b.tick; });
  run_start_ = wake_ = std::chrono::steady_clock::now();
  if (!options_.capture_dir.empty()) rgb_.resize(3 * kScreenBytes);
}

HeadlessPlatform::~HeadlessPlatform() { CloseWav(); }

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
  // Music is only rendered for a capture; a plain headless run is silent.
  if (options_.capture_dir.empty()) return;
  music_ = std::make_unique<MusicPlayer>();
  if (!options_.module.empty()) {
    const std::string problem = music_->Load(options_.module);
    if (!problem.empty()) std::fprintf(stderr, "%s; the capture is silent\n", problem.c_str());
  }
  music_on_ = true;
  OpenWav();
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
  if (!options_.capture_dir.empty()) CaptureTick(ticks_);
  wake_ = std::chrono::steady_clock::now();
}

void HeadlessPlatform::PartStarted(int part) {
  if (options_.timedemo) timings_.push_back({part, {}});
  wake_ = std::chrono::steady_clock::now();
}

void HeadlessPlatform::OpenWav() {
  if (!capture_error_.empty()) return;
  const auto file = options_.capture_dir / "music.wav";
  wav_ = std::fopen(file.c_str(), "wb");
  if (!wav_) {
    capture_error_ = file.string() + ": cannot write";
    return;
  }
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
}

void HeadlessPlatform::CloseWav() {
  if (!wav_) return;
  const uint32_t data = wav_frames_ * 4;
  std::fseek(wav_, 4, SEEK_SET);
  Put32(wav_, 36 + data);
  std::fseek(wav_, 40, SEEK_SET);
  Put32(wav_, data);
  if (std::fclose(wav_) != 0 && capture_error_.empty()) capture_error_ = "music.wav: cannot write";
  wav_ = nullptr;
}

void HeadlessPlatform::CaptureTick(int tick) {
  if (tick > options_.capture_to || !capture_error_.empty()) return;
  // The music runs from the start of the show; only ticks in range are kept.
  int16_t samples[2 * kSamplesPerTick];
  if (music_on_ && music_) {
    music_->Render(samples, kSamplesPerTick);
  } else {
    std::memset(samples, 0, sizeof samples);
  }
  if (tick < options_.capture_from) return;
  if (wav_) {
    // Little-endian 16-bit samples.
    uint8_t bytes[sizeof samples];
    for (int i = 0; i < 2 * kSamplesPerTick; ++i) {
      const uint16_t v = static_cast<uint16_t>(samples[i]);
      bytes[2 * i] = uint8_t(v);
      bytes[2 * i + 1] = uint8_t(v >> 8);
    }
    std::fwrite(bytes, 1, sizeof bytes, wav_);
    wav_frames_ += kSamplesPerTick;
  }
  ScreenToRgb(screen_, palette_, rgb_.data());
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", tick);
  const std::string problem = WritePng(options_.capture_dir / name, rgb_.data(), kScreenWidth, kScreenHeight);
  if (!problem.empty()) {
    capture_error_ = problem;
    std::fprintf(stderr, "\ncapture stopped: %s\n", problem.c_str());
    return;
  }
  if (options_.progress && (tick % 30 == 0 || tick == options_.capture_to)) {
    std::fprintf(stderr, "\rcapturing: tick %d (%d written)", tick, tick - options_.capture_from + 1);
    std::fflush(stderr);
  }
}

void HeadlessPlatform::Finish() {
  CloseWav();
  if (!options_.capture_dir.empty() && options_.progress) std::fprintf(stderr, "\n");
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
