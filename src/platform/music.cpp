// Module playback through libxmp.
#include "platform/music.h"

#include <xmp.h>

#include <cstring>
#include <system_error>

MusicPlayer::MusicPlayer() : ctx_(xmp_create_context()) {}

MusicPlayer::~MusicPlayer() {
  auto ctx = static_cast<xmp_context>(ctx_);
  if (!ctx) return;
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
  const int err = xmp_load_module(ctx, const_cast<char*>(module.c_str()));
  if (err != 0) {
    const char* why = err == -XMP_ERROR_FORMAT ? "not a module this player knows"
                      : err == -XMP_ERROR_LOAD ? "damaged or truncated module"
                      : err == -XMP_ERROR_SYSTEM ? std::strerror(errno)
                                                 : "cannot load the module";
    return name + ": " + why;
  }
  loaded_ = true;
  if (xmp_start_player(ctx, kSampleRate, 0) != 0) return name + ": cannot start playing the module";
  started_ = true;
  return {};
}

void MusicPlayer::Render(int16_t* out, int frames) {
  if (!started_ || xmp_play_buffer(static_cast<xmp_context>(ctx_), out, frames * 4, 0) != 0) {
    std::memset(out, 0, size_t(frames) * 4);
  }
}
