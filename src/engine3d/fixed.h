// Inside the 3D engine: signed 32-bit arithmetic with two's-complement wrap,
// done without undefined behaviour.
#pragma once

#include <cstdint>

namespace engine3d {

inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// Truncating division; the one quotient that does not fit (INT32_MIN / -1)
// wraps.
inline int32_t Div(int32_t a, int32_t b) { return b == -1 ? Sub(0, a) : a / b; }

}  // namespace engine3d
