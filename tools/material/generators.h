// Every group of the show's material, each made by its own source file.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

namespace material {

void MakeTunnel(const std::filesystem::path& dir);

using Generator = void (*)(const std::filesystem::path& dir);
inline std::vector<std::pair<const char*, Generator>> Generators() {
  return {
      {"tunnel", MakeTunnel},
  };
}

}  // namespace material
