// The random generator: the C library's unseeded random(), the same numbers
// on every machine.
#include <cstdint>

#include "driver/driver.h"

// glibc's random() in its default state (TYPE_3: x[i] = x[i-3] + x[i-31],
// seeded with 1 through the minimal standard generator, 310 values
// discarded, each output the sum shifted right by one).
namespace {
RandomState g_random;
bool g_random_ready = false;

void Seed(RandomState& a) {
  int32_t r[34];
  r[0] = 1;
  for (int i = 1; i < 31; ++i) {
    const int32_t hi = r[i - 1] / 127773;
    const int32_t lo = r[i - 1] % 127773;
    int32_t word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    r[i] = word;
  }
  for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
  for (int i = 0; i < 34; ++i) a.ring[i] = static_cast<uint32_t>(r[i]);
  a.n = 34;
  for (int i = 34; i < 344; ++i) {
    a.ring[a.n % 34] = a.ring[(a.n - 31) % 34] + a.ring[(a.n - 3) % 34];
    ++a.n;
  }
}
}  // namespace

void RandomReset() {
  Seed(g_random);
  g_random_ready = true;
}

RandomState CurrentRandomState() {
  if (!g_random_ready) RandomReset();
  return g_random;
}

void SetRandomState(const RandomState& state) {
  g_random = state;
  g_random_ready = true;
}

int32_t RandomNext() {
  if (!g_random_ready) RandomReset();
  RandomState& a = g_random;
  const uint32_t v = a.ring[(a.n - 31) % 34] + a.ring[(a.n - 3) % 34];
  a.ring[a.n % 34] = v;
  a.n = 34 + (a.n - 34 + 1) % (34 * 1000000);  // keep the index bounded, a multiple of 34 apart
  return static_cast<int32_t>(v >> 1);
}

int show::random(int k) {
  if (k == 0) return 0;  // no remainder by zero
  return static_cast<int>(RandomNext() % k);
}
