// Every group of the show's material, each made by its own source file.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

namespace material {

// Each function writes its group's files into dir. main treats any std::exception thrown from one
// as a failure and names the group.
void MakeTunnel(const std::filesystem::path& dir);
void MakeWater(const std::filesystem::path& dir);
void MakeMusic(const std::filesystem::path& dir);
void MakePortraits(const std::filesystem::path& dir);
void MakeYard(const std::filesystem::path& dir);
void MakeFaces(const std::filesystem::path& dir);
void MakeEvolution(const std::filesystem::path& dir);
void MakeCreatures(const std::filesystem::path& dir);

using Generator = void (*)(const std::filesystem::path& dir);
// The names label errors in main. main runs the groups in this order and stops at the first that
// throws, so later groups are not written.
inline std::vector<std::pair<const char*, Generator>> Generators() {
  return {
      {"tunnel", MakeTunnel},
      {"water", MakeWater},
      {"music", MakeMusic},
      {"portraits", MakePortraits},
      {"yard", MakeYard},
      {"faces", MakeFaces},
      {"evolution", MakeEvolution},
      {"creatures", MakeCreatures},
  };
}

}  // namespace material
