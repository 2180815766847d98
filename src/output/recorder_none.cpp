// The recorder of a build without FFmpeg: every format is unavailable.
#include "output/recorder.h"

VideoSize RecordSize(const RecordOptions& options) {
  // Both sides must be positive to be taken: 640 x 0 falls back to 1280 x 960 with aspect, or 1280
  // x 800 without.
  if (options.width > 0 && options.height > 0) return {options.width, options.height};
  return {1280, options.aspect ? 960 : 800};
}

std::string CheckRecordFormat(const RecordOptions& options) {
  return options.file.filename().string() + ": this build cannot record video; available: none";
}

struct VideoRecorder::Impl {};

// Always throws the check's message, so the members below never run on a constructed recorder.
VideoRecorder::VideoRecorder(const RecordOptions& options) { throw RecordError(CheckRecordFormat(options)); }
VideoRecorder::~VideoRecorder() = default;
void VideoRecorder::AddFrame(const uint8_t*, const int16_t*) {}
void VideoRecorder::Finish() {}
void VideoRecorder::Abandon() {}
int VideoRecorder::Frames() const { return 0; }
bool VideoRecorder::Finished() const { return false; }
const std::filesystem::path& VideoRecorder::File() const {
  // Static, so the returned reference stays valid after the call.
  static const std::filesystem::path none;
  return none;
}
