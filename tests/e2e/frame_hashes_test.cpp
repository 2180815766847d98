// Frame hashes of chosen ticks of each part guard the pictures against
// unintended change. When a change of the pictures is meant, regenerate them
// with SEITSEMAN_UPDATE_FRAME_HASHES=1 and say why in the commit.
//
// The hashes hold for the material they were made with, whose fingerprint is
// stored beside them. Material drawn on another machine may differ in the
// last bits of its floating point (the maths library, the 2D library's code
// paths); then the frames are not comparable and the test says so and skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "e2e/e2e_util.h"

namespace {

const char* const kHashFile = SEITSEMAN_SOURCE_DIR "/tests/e2e/frame_hashes.txt";

// (part, tick counted from the part's start)
const std::pair<int, int> kChosen[] = {{1, 150}, {1, 700}, {2, 300}, {2, 1830}, {3, 100},  {3, 400},  {4, 150},
                                       {4, 1200}, {5, 300}, {5, 1250}, {6, 300}, {6, 900}, {7, 150}, {7, 330}};

uint64_t Fnv(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::map<std::string, std::string> ReadHashes() {
  std::map<std::string, std::string> hashes;
  std::ifstream in(kHashFile);
  std::string key, value;
  while (in >> key >> value) hashes[key] = value;
  return hashes;
}

std::string Hex(uint64_t v) {
  std::ostringstream hex;
  hex << std::hex << v;
  return hex.str();
}

// A fingerprint of every data file, names and bytes, in name order.
std::string DataFingerprint() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(SEITSEMAN_DATA_DIR)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != ".made") files[name] = e2e::Slurp(e.path());
  }
  std::vector<uint8_t> all;
  for (const auto& [name, bytes] : files) {
    all.insert(all.end(), name.begin(), name.end());
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  return Hex(Fnv(all));
}

TEST(FrameHashes, ChosenTicksOfEachPartAreUnchanged) {
  const bool update = std::getenv("SEITSEMAN_UPDATE_FRAME_HASHES") != nullptr;
  const auto stored = ReadHashes();
  std::map<std::string, std::string> now;
  now["data"] = DataFingerprint();
  if (!update && stored.count("data") && stored.at("data") != now["data"]) {
    GTEST_SKIP() << "the generated material differs from the material the frame hashes were made with "
                    "(floating point of another machine, or a change of the material: then regenerate them)";
  }
  for (const auto& [part, tick] : kChosen) {
    const auto out = e2e::TempDir("hash");
    const auto r = e2e::Show({"--data", SEITSEMAN_DATA_DIR, "--part", std::to_string(part), "--capture",
                              out.string(), "--from", std::to_string(tick), "--to", std::to_string(tick)});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", tick);
    e2e::Png png;
    if (!e2e::ReadPng(out / name, png)) continue;  // the part is not in the show yet
    const std::string key = std::to_string(part) + ":" + std::to_string(tick);
    now[key] = Hex(Fnv(png.rgb));
    if (!update) {
      const auto it = stored.find(key);
      ASSERT_NE(it, stored.end()) << "no stored hash for part " << part << " tick " << tick
                                  << "; run with SEITSEMAN_UPDATE_FRAME_HASHES=1";
      EXPECT_EQ(it->second, now[key]) << "part " << part << " tick " << tick << " changed";
    }
  }
  if (update) {
    std::ofstream outf(kHashFile);
    for (const auto& [key, value] : now) outf << key << " " << value << "\n";
  }
}

}  // namespace
