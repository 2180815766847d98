// The tests' one hash: 64-bit FNV-1a of bytes, from a starting value given
// by the caller, since the stored tables were made from two.
#pragma once

#include <cstddef>
#include <cstdint>

namespace test_hash {

// The starting value of the frame and material digest tables and of the
// in-process frame comparisons.
inline constexpr uint64_t kSeed = 1469598103934665603ull;
// The starting value of the 3D scene's stored picture hash.
inline constexpr uint64_t kSceneSeed = 1469598143022311003ull;

inline uint64_t Fnv(const void* data, size_t n, uint64_t seed = kSeed) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Any contiguous container of bytes (std::string, std::vector<uint8_t>).
template <typename Bytes>
  requires requires(const Bytes& b) { b.data(); b.size(); }
uint64_t Fnv(const Bytes& bytes, uint64_t seed = kSeed) {
  return Fnv(bytes.data(), bytes.size(), seed);
}

}  // namespace test_hash
