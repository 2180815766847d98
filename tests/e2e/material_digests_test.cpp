// The material, made afresh, file by file against digests stored in the
// tree: a change of any file, whether from the generator's code, a library's
// new version or another machine's floating point, is caught and named. When a
// change of the material is meant, store the new digests with
// SEITSEMAN_UPDATE_MATERIAL_DIGESTS=1 and say why in the commit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/digests.h"

namespace {

const char* const kDigestFile = SEITSEMAN_SOURCE_DIR "/tests/e2e/material_digests.txt";

TEST(Material, EveryFileMatchesItsStoredDigest) {
  const auto dir = e2e::TempDir("material");
  const auto r = e2e::Run(SEITSEMAN_MATERIAL_BIN, {dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> now;
  for (const auto& [name, bytes] : e2e::DataFiles(dir)) now[name] = e2e::Hex(e2e::Fnv(bytes));
  ASSERT_FALSE(now.empty()) << "the material generator made nothing";
  if (e2e::Updating("SEITSEMAN_UPDATE_MATERIAL_DIGESTS")) {
    e2e::WriteDigests(kDigestFile, now);
    return;
  }
  const auto stored = e2e::ReadDigests(kDigestFile);
  std::vector<std::string> changed, missing, unknown;
  for (const auto& [name, digest] : stored) {
    const auto it = now.find(name);
    if (it == now.end()) {
      missing.push_back(name);
    } else if (it->second != digest) {
      changed.push_back(name);
    }
  }
  for (const auto& [name, digest] : now)
    if (!stored.count(name)) unknown.push_back(name);
  auto list = [](const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += " " + n;
    return s + "\n(when the change is meant, run with SEITSEMAN_UPDATE_MATERIAL_DIGESTS=1)";
  };
  EXPECT_TRUE(changed.empty()) << "material differs from its stored digests:" << list(changed);
  EXPECT_TRUE(missing.empty()) << "material no longer made:" << list(missing);
  EXPECT_TRUE(unknown.empty()) << "material with no stored digest:" << list(unknown);
}

}  // namespace
