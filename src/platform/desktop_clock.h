// The desktop's tick clock: a thread that calls the tick callback to
// absolute deadlines on the steady clock, so ticks never drift.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class DesktopClock {
 public:
  using TickCallback = void (*)();

  DesktopClock() = default;
  ~DesktopClock() { Stop(); }
  DesktopClock(const DesktopClock&) = delete;
  DesktopClock& operator=(const DesktopClock&) = delete;

  // Calls `tick` ticksPerSecond times a second from now on (a running clock
  // is stopped first).
  void Start(TickCallback tick, int ticksPerSecond);
  void Stop();

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};
