// What the material tests share: fresh scratch folders to make material into,
// reading the files back, and a suite whose group is made once for all its
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/bitmap.h"

// The bytes of a file; none when it cannot be read.
inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The empty folder `name` under the scratch path.
inline std::filesystem::path FreshDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(SEITSEMAN_TEST_TMP) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A suite whose material is made once into dir_ before its first test. Each
// suite calls Make() from its own SetUpTestSuite.
class MaterialTest : public testing::Test {
 protected:
  template <class... Makers>
  static void Make(const std::string& name, Makers... makers) {
    dir_ = new std::filesystem::path(FreshDir(name));
    (makers(*dir_), ...);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // A picture of the material, which must decode; `palette` receives the
  // 768 palette bytes as the file holds them.
  static PzxImage Load(const std::string& name, std::vector<uint8_t>* palette = nullptr) {
    const std::vector<uint8_t> file = ReadAll(*dir_ / name);
    PzxImage image;
    EXPECT_EQ(DecodePzx(file, 1, image), "") << name;
    if (palette && file.size() >= 768) palette->assign(file.end() - 768, file.end());
    return image;
  }

  static inline std::filesystem::path* dir_ = nullptr;
};
