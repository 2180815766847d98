// Module playback through libxmp.
#include "platform/music.h"

#include <xmp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

// The context may be null; Load, Render and the destructor each cope with that through ctx_ or
// started_.
MusicPlayer::MusicPlayer() : ctx_(xmp_create_context()) {}

MusicPlayer::~MusicPlayer() {
  auto ctx = static_cast<xmp_context>(ctx_);
  if (!ctx) return;
  // Teardown runs in reverse of Load: stop playing, release the module, then free the context.
  if (started_) xmp_end_player(ctx);
  if (loaded_) xmp_release_module(ctx);
  xmp_free_context(ctx);
}

std::string MusicPlayer::Load(const std::filesystem::path& module) {
  auto ctx = static_cast<xmp_context>(ctx_);
  const std::string name = module.filename().string();
  if (!ctx) return "cannot start the module player";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(module, ec)) return name + ": no such file";
  // libxmp reports failures as negated error codes, hence the comparisons with -XMP_ERROR_*.
  const int err = xmp_load_module(ctx, const_cast<char*>(module.c_str()));
  if (err != 0) {
    const char* why = err == -XMP_ERROR_FORMAT ? "not a module this player knows"
                      : err == -XMP_ERROR_LOAD ? "damaged or truncated module"
                      : err == -XMP_ERROR_SYSTEM ? std::strerror(errno)
                                                 : "cannot load the module";
    return name + ": " + why;
  }
  // Set before starting, so the module is released even when starting fails.
  loaded_ = true;
  if (xmp_start_player(ctx, kSampleRate, 0) != 0) return name + ": cannot start playing the module";
  started_ = true;
  return {};
}

void MusicPlayer::Render(int16_t* out, int frames) {
  // A stereo frame is 4 bytes (2 channels x 16 bits). On any failure the whole buffer is silenced.
  if (!started_ || xmp_play_buffer(static_cast<xmp_context>(ctx_), out, frames * 4, 0) != 0) {
    std::memset(out, 0, size_t(frames) * 4);
  }
}

MusicTimeline::MusicTimeline(const std::filesystem::path& module, int ticks)
    : samples_(size_t(std::max(0, ticks)) * kSamplesPerTick * 2) {
  worker_ = std::thread(&MusicTimeline::Render, this, module);
}

MusicTimeline::~MusicTimeline() {
  // The loop checks stop_ once per tick, so join waits at most one tick's render.
  stop_ = true;
  worker_.join();
}

void MusicTimeline::Render(std::filesystem::path module) {
  MusicPlayer player;
  const std::string problem = player.Load(module);
  // Rendering still goes on after a failed load: MusicPlayer::Render writes silence, so rendered_
  // reaches the end and WaitRendered returns.
  if (!problem.empty()) {
    std::lock_guard lock(mutex_);
    problem_ = problem;
  }
  // Tick by tick, as a capture renders it.
  const int64_t frames = int64_t(samples_.size() / 2);
  for (int64_t at = 0; at < frames && !stop_; at += kSamplesPerTick) {
    player.Render(samples_.data() + 2 * at, kSamplesPerTick);
    // The release store publishes the samples written so far to the acquire loads of Fill and
    // WaitRendered.
    rendered_.store(at + kSamplesPerTick, std::memory_order_release);
  }
  rendered_.store(frames, std::memory_order_release);
}

std::string MusicTimeline::Problem() {
  std::lock_guard lock(mutex_);
  return problem_;
}

void MusicTimeline::WaitRendered() {
  while (rendered_.load(std::memory_order_acquire) < int64_t(samples_.size() / 2)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void MusicTimeline::Follow(int tick, bool sounding) {
  std::lock_guard lock(mutex_);
  // Tick 1 maps to frame 0, and ticks below 1 are taken as 1. Example: tick 31 maps to frame
  // 44100, one second in.
  const int64_t at = int64_t(std::max(tick, 1) - 1) * kSamplesPerTick;
  // A jump happens only on starting to sound or on a drift above 4 * 1470 = 5880 frames; otherwise
  // Fill's own advance keeps the position.
  if (sounding && (!sounding_ || std::abs(position_ - at) > int64_t(kSlackTicks) * kSamplesPerTick)) position_ = at;
  sounding_ = sounding;
}

void MusicTimeline::Fill(int16_t* out, int frames) {
  std::lock_guard lock(mutex_);
  const int64_t ready = rendered_.load(std::memory_order_acquire);
  int done = 0;
  if (sounding_) {
    // A position at or past the rendered frames (or past the end) gives n = 0, so silence.
    const int64_t n = std::clamp<int64_t>(ready - position_, 0, frames);
    if (n > 0) std::memcpy(out, samples_.data() + 2 * position_, size_t(n) * 4);
    done = static_cast<int>(n);
    position_ += frames;  // the music keeps time even where it is not rendered yet
  }
  // Zeroes whatever was not copied, which is the whole buffer while not sounding.
  std::memset(out + 2 * done, 0, size_t(frames - done) * 4);
}

int64_t MusicTimeline::Position() {
  std::lock_guard lock(mutex_);
  return position_;
}
