// Recording the show to a video file in-process with FFmpeg's libraries: one
// video frame per tick at 30 frames per second, the 320 x 200 screen scaled
// crisply (whole-number nearest pre-scale, then a smooth final scale) to 4:3,
// and the music tick by tick, so frame k and its kSamplesPerTick samples
// belong together.
// Nothing of FFmpeg shows through this header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

struct RecordOptions {
  std::filesystem::path file;  // the container comes from the extension
  int width = 0;               // 0 x 0: 1280 x 960 (4:3) or 1280 x 800 (square pixels)
  int height = 0;
  bool aspect = true;          // the show's 4:3 picture; false: square pixels
  bool lossless = false;       // .mkv only: FFV1 + FLAC
  int quality = -1;            // the encoder's constant quality (CRF); -1: the format's default
};

// The size of the video: the one asked for, or the default of the proportion.
struct VideoSize {
  int w = 0;
  int h = 0;
};
VideoSize RecordSize(const RecordOptions& options);

// An empty string when the container of `options.file` and its codecs are
// available and `options.quality` is in the encoder's range, otherwise one
// line naming the problem (and what is available).
std::string CheckRecordFormat(const RecordOptions& options);

// A file that could not be written, with the reason; the partial file is
// already removed when this is thrown.
struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class VideoRecorder {
 public:
  // Opens FILE.part beside the file FILE leads to (symbolic links are
  // followed) for writing; throws RecordError, also when FILE is a folder,
  // a device, a FIFO or a socket.
  explicit VideoRecorder(const RecordOptions& options);
  // A recording not finished is removed.
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // One tick: the screen as 320 x 200 RGB (8 bits per component) and its
  // kSamplesPerTick stereo sample frames (interleaved, 16-bit). Throws
  // RecordError.
  void AddFrame(const uint8_t* rgb, const int16_t* samples);
  // Drains the encoders, finalises the container and renames FILE.part to
  // the file FILE leads to. Throws RecordError.
  void Finish();
  // Removes the partial file.
  void Abandon();

  int Frames() const;
  bool Finished() const;
  const std::filesystem::path& File() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
