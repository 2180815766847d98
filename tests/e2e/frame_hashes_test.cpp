// Frame hashes of chosen ticks of each part guard the pictures against
// unintended change. When a change of the pictures is meant, regenerate them
// with SEITSEMAN_UPDATE_FRAME_HASHES=1 and say why in the commit.
//
// The hashes hold for the material they were made with, whose fingerprint is
// stored beside them. Material drawn on another machine may differ in the
// last bits of its floating point (the maths library, the 2D library's code
// paths); then the frames are not comparable: the test says so at length and
// skips, and the material's own test fails naming the files that differ.
// Under CI (the variable CI set and not empty) it fails instead: there the
// material is the project's own, and frames left unchecked are a fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/digests.h"

namespace {

const char* const kHashFile = SEITSEMAN_SOURCE_DIR "/tests/e2e/frame_hashes.txt";

// (part, tick counted from the part's start)
const std::pair<int, int> kChosen[] = {{1, 150}, {1, 700}, {2, 300}, {2, 1830}, {3, 100},  {3, 400},  {4, 150},
                                       {4, 1200}, {5, 300}, {5, 1250}, {6, 300}, {6, 900}, {7, 150}, {7, 330}};

// A fingerprint of every data file, names and bytes, in name order.
std::string DataFingerprint() {
  std::string all;
  for (const auto& [name, bytes] : e2e::DataFiles()) all += name + bytes;
  return e2e::Hex(e2e::Fnv(all));
}

TEST(FrameHashes, ChosenTicksOfEachPartAreUnchanged) {
  const bool update = e2e::Updating("SEITSEMAN_UPDATE_FRAME_HASHES");
  const auto stored = e2e::ReadDigests(kHashFile);
  std::map<std::string, std::string> now;
  now["data"] = DataFingerprint();
  if (!update && stored.count("data") && stored.at("data") != now["data"]) {
    const std::string why =
        "THE FRAME HASHES WERE NOT CHECKED: the generated material (fingerprint " + now["data"] +
        ") is not the material they were made with (" + stored.at("data") +
        "). Material.EveryFileMatchesItsStoredDigest names the files that differ. If the material was "
        "changed on purpose, regenerate both with SEITSEMAN_UPDATE_MATERIAL_DIGESTS=1 and "
        "SEITSEMAN_UPDATE_FRAME_HASHES=1.";
    std::cerr << "\n*** " << why << "\n\n";
    const char* ci = std::getenv("CI");
    if (ci && *ci) FAIL() << why;
    GTEST_SKIP() << why;
  }
  for (const auto& [part, tick] : kChosen) {
    const auto out = e2e::TempDir("hash");
    const auto r = e2e::Show({"--data", SEITSEMAN_DATA_DIR, "--part", std::to_string(part), "--capture",
                              out.string(), "--from", std::to_string(tick), "--to", std::to_string(tick)});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", tick);
    e2e::Png png;
    ASSERT_TRUE(e2e::ReadPng(out / name, png)) << "part " << part << " tick " << tick << ": no frame was captured";
    const std::string key = std::to_string(part) + ":" + std::to_string(tick);
    now[key] = e2e::Hex(e2e::Fnv(png.rgb));
    if (!update) {
      const auto it = stored.find(key);
      ASSERT_NE(it, stored.end()) << "no stored hash for part " << part << " tick " << tick
                                  << "; run with SEITSEMAN_UPDATE_FRAME_HASHES=1";
      EXPECT_EQ(it->second, now[key]) << "part " << part << " tick " << tick << " changed";
    }
  }
  if (update) e2e::WriteDigests(kHashFile, now);
}

}  // namespace
