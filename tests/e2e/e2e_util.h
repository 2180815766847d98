// Helpers for the end-to-end tests: run the built programs, scratch folders,
// copies of the data folder, reading PNG and WAV files.
#pragma once

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// status stays −1 when the program did not exit normally, for example when a signal killed it.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps the string in single quotes for /bin/sh. Each quote inside becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q.append("'\\''");
    } else {
      q.push_back(c);
    }
  }
  return q + "'";
}

inline std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  // A file that cannot be opened gives an empty string.
  ss << in.rdbuf();
  return ss.str();
}

// A fresh, empty scratch folder.
inline fs::path TempDir(const std::string& name) {
  const fs::path dir = fs::path(SEITSEMAN_TEST_TMP) / name;
  // Removing first means a reused name starts empty even after an earlier case or run left files
  // there.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs a program with arguments in a folder, collecting its output and status.
inline Result Run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd = {}) {
  static int serial = 0;
  const fs::path scratch = fs::path(SEITSEMAN_TEST_TMP) / "runs";
  fs::create_directories(scratch);
  // The process id and a per-process counter give each run its own output files, within this
  // process and between test processes.
  const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(serial++);
  const fs::path out = scratch / (tag + ".out"), err = scratch / (tag + ".err");
  std::string cmd;
  if (!cwd.empty()) cmd.append("cd ").append(Quote(cwd.string())).append(" && ");
  cmd.append(Quote(program));
  for (const auto& a : args) cmd.append(" ").append(Quote(a));
  // stdin comes from /dev/null so the program cannot wait on input. With "cd … &&", a failed cd
  // keeps the program from starting.
  cmd.append(" >").append(Quote(out.string())).append(" 2>").append(Quote(err.string())).append(" </dev/null");
  const int raw = std::system(cmd.c_str());
  Result r;
  // Only a normal exit gives its code; a death by signal leaves −1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

inline Result Show(const std::vector<std::string>& args, const fs::path& cwd = {}) {
  return Run(SEITSEMAN_BIN, args, cwd);
}

// A private copy of the generated data folder, to damage or thin out.
inline fs::path CopyData(const std::string& name) {
  const fs::path dir = TempDir(name);
  for (const auto& entry : fs::directory_iterator(SEITSEMAN_DATA_DIR))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  return dir;
}

struct Png {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w * h * 3
};

inline bool ReadPng(const fs::path& file, Png& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  // The format is set after the header read, so libpng converts whatever the file holds to 8-bit
  // RGB. PNG_IMAGE_SIZE is then w × h × 3, and a row stride of 0 means packed rows.
  image.format = PNG_FORMAT_RGB;
  png.w = image.width;
  png.h = image.height;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

struct Wav {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
};

inline bool ReadWav(const fs::path& file, Wav& wav) {
  const std::string b = Slurp(file);
  // Only the canonical 44-byte layout is read: format fields at 22, 24 and 34, the data chunk's
  // tag at 36 and its size at 40, samples from 44.
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
  auto u16 = [&](size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  wav.channels = u16(22);
  wav.rate = u32(24);
  wav.bits = u16(34);
  const size_t bytes = u32(40);
  // A data size running past the end of the file is refused.
  if (b.compare(36, 4, "data") != 0 || 44 + bytes > b.size()) return false;
  wav.samples.resize(bytes / 2);
  // Samples are read as 16-bit little-endian whatever bits says, and an odd last byte is dropped.
  for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = int16_t(u16(44 + 2 * i));
  return true;
}

}  // namespace e2e
