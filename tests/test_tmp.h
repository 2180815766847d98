// Every test process gets a scratch folder of its own, so that tests running
// side by side never share files; it is removed when the process ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

inline const std::string& SeitsemanTestTmp() {
  // Never destroyed, so it outlives the cleaner below.
  static const std::string* dir =
      new std::string(std::string(SEITSEMAN_TEST_TMP_BASE) + "/" + std::to_string(::getpid()));
  return *dir;
}

inline struct SeitsemanTestTmpCleaner {
  ~SeitsemanTestTmpCleaner() {
    std::error_code ec;
    std::filesystem::remove_all(SeitsemanTestTmp(), ec);
  }
} seitseman_test_tmp_cleaner;

#define SEITSEMAN_TEST_TMP SeitsemanTestTmp()

// An empty folder of that name in the scratch folder, made afresh (a test's
// fixture calls it in SetUp).
inline std::filesystem::path FreshTestDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(SeitsemanTestTmp()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
