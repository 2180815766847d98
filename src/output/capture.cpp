// PNG frames and music.wav.
#include "output/capture.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "files/safe_file.h"
#include "output/output.h"
#include "platform/platform.h"

namespace {

constexpr off_t kWavHeaderBytes = 44;  // a file offset, as ftruncate takes it

void Put16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* at, uint32_t v) {
  Put16(at, uint16_t(v));
  Put16(at + 2, uint16_t(v >> 16));
}

// Writes all of `bytes` at `offset`; false with errno set otherwise.
bool WriteAt(std::FILE* f, long offset, const uint8_t* bytes, size_t size) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, size, f) == size;
}

}  // namespace

FrameCapture::FrameCapture(std::filesystem::path dir) : dir_(std::move(dir)) {
  // Written in place (its header is rewritten at the end), through a
  // symbolic link; anything but a regular file is refused.
  std::filesystem::path target;
  if (const std::string problem = OutputTarget(dir_ / "music.wav", target); !problem.empty())
    throw OutputError(problem);
  wav_ = std::fopen(target.c_str(), "wb");
  if (!wav_) WavFailed(errno);
  // Unbuffered: a tick's samples are on disk, or their write failed, before
  // the next tick; so a failure is known at the tick it belongs to.
  std::setvbuf(wav_, nullptr, _IONBF, 0);
  uint8_t header[kWavHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(header + 4, 36);
  Put32(header + 16, 16);
  Put16(header + 20, 1);  // PCM
  Put16(header + 22, 2);  // stereo
  Put32(header + 24, kSampleRate);
  Put32(header + 28, kSampleRate * 4);
  Put16(header + 32, 4);
  Put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, 0);
  if (std::fwrite(header, 1, sizeof header, wav_) != sizeof header) {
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
  // A tick written only in part is cut off; the header counts the whole ones.
  bool ok = ftruncate(fileno(wav_), kWavHeaderBytes + off_t(data)) == 0;
  uint8_t size[4];
  Put32(size, 36 + data);
  ok = ok && WriteAt(wav_, 4, size, 4);
  Put32(size, data);
  ok = ok && WriteAt(wav_, 40, size, 4);
  const int err = errno;
  const bool closed = std::fclose(wav_) == 0;
  wav_ = nullptr;
  if (!ok || !closed) WavFailed(!ok ? err : errno);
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
  for (int i = 0; i < 2 * kSamplesPerTick; ++i) Put16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
  if (std::fwrite(bytes, 1, sizeof bytes, wav_) != sizeof bytes) {
    const int err = errno;
    // The frame goes too: the frames and the music keep the same ticks.
    std::error_code ec;
    std::filesystem::remove(dir_ / name, ec);
    WavFailed(err);
  }
  wav_frames_ += kSamplesPerTick;
}
