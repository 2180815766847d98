// The virtual clock of the deterministic runs (headless, and the web page's
// headless mode): it advances only when stepped, one tick at a time, so
// every frame is drawn exactly on time however fast the machine is.
#pragma once

#include "platform/platform.h"

class VirtualClock {
 public:
  // From now on every step calls `tick`; the count starts again at 0.
  void Start(Platform::TickCallback tick) {
    tick_ = tick;
    ticks_ = 0;
  }
  bool Running() const { return tick_ != nullptr; }
  // Ticks stepped since Start.
  int Ticks() const { return ticks_; }
  // One tick: the count advances, then the callback runs. Only while running.
  void Step() {
    ++ticks_;
    tick_();
  }

 private:
  Platform::TickCallback tick_ = nullptr;
  int ticks_ = 0;
};
