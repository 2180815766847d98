// Shared pieces of the fuzz targets: a failed property aborts with its text,
// and a private data folder in which inputs become data files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

namespace fuzz {

// A folder of this process's own (in memory when /dev/shm is there), made the
// data folder on first use.
inline const std::filesystem::path& DataFolder() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    auto d = base / ("seitseman-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Writes the bytes as the data file `name`.
inline void WriteDataFile(const char* name, const uint8_t* data, size_t size) {
  const auto path = DataFolder() / name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  if (size) FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
  std::fclose(f);
}

// Removes the folder when the process ends.
struct FolderCleanup {
  ~FolderCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(DataFolder(), ec);
  }
};

}  // namespace fuzz
