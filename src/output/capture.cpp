// PNG frames and music.wav.
#include "output/capture.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "output/output.h"
#include "platform/platform.h"

namespace {

void Put16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

}  // namespace

FrameCapture::FrameCapture(std::filesystem::path dir) : dir_(std::move(dir)) {
  wav_ = std::fopen((dir_ / "music.wav").c_str(), "wb");
  if (!wav_) WavFailed(errno);
  std::fwrite("RIFF", 1, 4, wav_);
  Put32(wav_, 36);
  std::fwrite("WAVEfmt ", 1, 8, wav_);
  Put32(wav_, 16);
  Put16(wav_, 1);  // PCM
  Put16(wav_, 2);  // stereo
  Put32(wav_, kSampleRate);
  Put32(wav_, kSampleRate * 4);
  Put16(wav_, 4);
  Put16(wav_, 16);
  std::fwrite("data", 1, 4, wav_);
  Put32(wav_, 0);
  if (std::ferror(wav_)) {
    const int err = errno;
    std::fclose(wav_);
    wav_ = nullptr;
    WavFailed(err);
  }
}

FrameCapture::~FrameCapture() {
  try {
    Close();
  } catch (const OutputError&) {
    // Finish() reports; a capture torn down without it has nothing to say.
  }
}

void FrameCapture::WavFailed(int err) const {
  throw OutputError((dir_ / "music.wav").string() + ": cannot write (" + std::strerror(err) + ")");
}

void FrameCapture::Close() {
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
  if (failed || !closed) WavFailed(failed ? err : errno);
}

void FrameCapture::Add(int tick, const uint8_t* rgb, const int16_t* samples) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", tick);
  // Thousands of frames in a row: a lost run is captured again, so no
  // frame waits for the disk.
  const std::string problem = WritePng(dir_ / name, rgb, kScreenWidth, kScreenHeight, Durability::kUnsynced);
  if (!problem.empty()) throw OutputError(problem);
  if (!wav_) return;
  // Little-endian 16-bit samples.
  uint8_t bytes[4 * kSamplesPerTick];
  for (int i = 0; i < 2 * kSamplesPerTick; ++i) {
    const uint16_t v = static_cast<uint16_t>(samples[i]);
    bytes[2 * i] = uint8_t(v);
    bytes[2 * i + 1] = uint8_t(v >> 8);
  }
  if (std::fwrite(bytes, 1, sizeof bytes, wav_) != sizeof bytes) WavFailed(errno);
  wav_frames_ += kSamplesPerTick;
}
