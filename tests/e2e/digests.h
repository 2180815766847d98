// Digests for the end-to-end tests: 64-bit FNV-1a of bytes, the generated
// data files by name, and the "key value" files the digests are stored in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "e2e/e2e_util.h"

namespace e2e {

template <typename Bytes>
uint64_t Fnv(const Bytes& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (auto b : bytes) h = (h ^ static_cast<uint8_t>(b)) * 1099511628211ull;
  return h;
}

inline std::string Hex(uint64_t v) {
  std::ostringstream hex;
  hex << std::hex << v;
  return hex.str();
}

// Every data file in a folder the material generator made, name to bytes.
inline std::map<std::string, std::string> DataFiles(const fs::path& dir = SEITSEMAN_DATA_DIR) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != ".made") files[name] = Slurp(e.path());
  }
  return files;
}

// A stored table of digests, one "key value" pair a line.
inline std::map<std::string, std::string> ReadDigests(const fs::path& file) {
  std::map<std::string, std::string> digests;
  std::ifstream in(file);
  std::string key, value;
  while (in >> key >> value) digests[key] = value;
  return digests;
}

inline void WriteDigests(const fs::path& file, const std::map<std::string, std::string>& digests) {
  std::ofstream out(file);
  for (const auto& [key, value] : digests) out << key << " " << value << "\n";
}

// True when the environment variable `name` asks for the stored digests to
// be written anew.
inline bool Updating(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace e2e
