// Signed 32-bit arithmetic with two's complement wrap-around and no undefined
// behaviour, as the show's fixed-point code expects of its numbers.
#pragma once

#include <cstdint>

namespace wrap {

inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// The product of the low 32 bits of a and b.
inline int32_t Mul(int64_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a)) * static_cast<uint32_t>(b));
}
inline int32_t Shl16(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) << 16); }
// Division truncating toward zero, wrapped; a zero divisor gives 0.
inline int32_t Div(int32_t a, int64_t b) {
  if (b > 0 && b <= INT32_MAX) return a / static_cast<int32_t>(b);  // the usual case, a 32-bit division
  return b == 0 ? 0 : Wrap(static_cast<int64_t>(a) / b);
}

}  // namespace wrap
