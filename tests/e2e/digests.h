// Digests for the end-to-end tests: 64-bit FNV-1a of bytes, the generated
// data files by name, and the "key value" files the digests are stored in.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "e2e/e2e_util.h"
#include "test_hash.h"

namespace e2e {

using test_hash::Fnv;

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

// True when the environment variable `name` is exactly "1": the stored
// digests are then written anew.
inline bool Updating(const char* name) {
  const char* v = std::getenv(name);
  return v && std::string(v) == "1";
}

}  // namespace e2e
