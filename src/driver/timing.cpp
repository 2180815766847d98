// Frame pacing and keys.
#include <cstdint>

#include "driver/driver.h"

// Only counts, so relaxed ordering is enough. Readers take Counter as elapsed ticks.
void TimerCallback() { Counter.fetch_add(1, std::memory_order_relaxed); }

void InitTimer(int tickspersecond) {
  Counter.store(0);
  CurrentPlatform().StartClock(TimerCallback, tickspersecond);
}

// Frame numbers given to WaitUntil() and NeedToSkip() count from the clock value at construction.
Timer::Timer() : tick(Counter.load()) {}

void Timer::WaitUntil(int frame_to_wait_for) {
  Platform& platform = CurrentPlatform();
  while (Counter.load() - tick < frame_to_wait_for) {
    platform.KeyWaiting();
    platform.Idle();
  }
}

int Timer::NeedToSkip(int frame_that_we_are_drawing) {
  // For example, with 12 ticks gone while frame 10 is drawn, the answer is 1: the frame is late.
  return Counter.load() - tick > frame_that_we_are_drawing ? 1 : 0;
}

int GetKey() { return CurrentPlatform().ReadKey(); }

int Nappi() {
  const int key = GetKey();
  // Only the low byte of the key is compared against Esc.
  if ((key & 0xff) == kKeyEsc) ++demoend;
  return key;
}
