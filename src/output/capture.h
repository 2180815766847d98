// Frame-exact capture: frame_NNNNNN.png for every tick written and the music
// in lockstep to music.wav (16-bit stereo at kSampleRate), so the frames and
// the sound line up exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

class FrameCapture {
 public:
  // Starts music.wav in the existing folder `dir` (through a symbolic link;
  // a folder, device, FIFO or socket of that name is refused); throws
  // OutputError.
  explicit FrameCapture(std::filesystem::path dir);
  // Closes music.wav if still open; a failure then goes unsaid.
  ~FrameCapture();
  FrameCapture(const FrameCapture&) = delete;
  FrameCapture& operator=(const FrameCapture&) = delete;

  // Tick `tick`: the screen as 320 x 200 RGB and kSamplesPerTick stereo
  // sample frames. The frame is written first, so music.wav never holds a
  // tick whose frame is missing; when the music cannot be written the frame
  // is removed again. Throws OutputError.
  void Add(int tick, const uint8_t* rgb, const int16_t* samples);
  // Cuts music.wav back to the ticks written whole, writes the sizes into its
  // header and closes it (once; later calls do nothing). Throws OutputError.
  void Close();

 private:
  [[noreturn]] void WavFailed(int err) const;

  std::filesystem::path dir_;
  std::FILE* wav_ = nullptr;
  uint32_t wav_frames_ = 0;
};
