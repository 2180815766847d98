// The tick clock thread of the desktop platform.
#include "platform/desktop_clock.h"

#include <chrono>
#include <cstdint>

void DesktopClock::Start(TickCallback tick, int ticksPerSecond) {
  Stop();
  if (!tick || ticksPerSecond <= 0) return;
  stop_ = false;
  thread_ = std::thread([this, tick, ticksPerSecond] {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::unique_lock lock(mutex_);
    for (int64_t n = 1;; ++n) {
      // Deadlines from the start, not from the last tick: no drift.
      const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::nanoseconds(n * 1'000'000'000 / ticksPerSecond));
      if (wake_.wait_until(lock, deadline, [this] { return stop_; })) return;
      lock.unlock();
      tick();
      lock.lock();
    }
  });
}

void DesktopClock::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}
