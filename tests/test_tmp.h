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
