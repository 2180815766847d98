// A display for driving the study player without a window: it hands the
// player one action of a script each time a frame has been shown (kNone:
// once a frame of another tick has been shown), then Esc,
// and keeps the tick and a digest of every frame shown. A digest of the
// whole show's frames, tick by tick, from a plain headless run is the
// reference they are held against.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/show.h"
#include "driver/driver.h"
#include "platform/headless.h"

// The frame as it stands: the screen and the palette in force.
inline uint64_t FrameDigest(const uint8_t* screen, const uint8_t* palette) {
  const std::hash<std::string_view> hash;
  const uint64_t s = hash({reinterpret_cast<const char*>(screen), kScreenBytes});
  const uint64_t p = hash({reinterpret_cast<const char*>(palette), kPaletteBytes});
  return s ^ (p * 0x9E3779B97F4A7C15ull);
}

// digests[t - 1] is the frame of tick t of the whole show run without keys.
inline std::vector<uint64_t> WholeShowDigests() {
  struct Run : HeadlessPlatform {
    Run() : HeadlessPlatform({}) { SetEcho(false); }
    void Idle() override {
      HeadlessPlatform::Idle();
      digests.push_back(FrameDigest(Screen(), Palette()));
    }
    std::vector<uint64_t> digests;
  } run;
  SetPlatform(&run);
  RunShow(1);
  SetPlatform(nullptr);
  return std::move(run.digests);
}

class ScriptedDisplay : public HeadlessPlatform {
 public:
  struct Shown {
    int tick;
    uint64_t digest;
    std::string text;  // the overlay's
    int music_tick;    // where the music stands
    bool sounding;
  };

  explicit ScriptedDisplay(std::deque<StudyAction> script) : HeadlessPlatform({}), script_(std::move(script)) {
    SetEcho(false);
  }

  bool StudyInput(StudyAction& action) override {
    // kNone in the script: wait for a frame of another tick.
    if (!ready_ || (!script_.empty() && script_.front().command == StudyCommand::kNone)) return false;
    ready_ = false;
    if (script_.empty()) {
      action = {StudyCommand::kQuit, 0};
    } else {
      action = script_.front();
      script_.pop_front();
    }
    asked_ = std::chrono::steady_clock::now();
    asked_cpu_ = CpuSeconds();
    return true;
  }
  void ShowOverlay(const StudyOverlay& overlay) override {
    tick_ = overlay.tick;
    text_ = overlay.text;
  }
  void StudyMusic(int tick, bool sounding) override {
    music_tick_ = tick;
    sounding_ = sounding;
  }
  void Present(const uint8_t* screen) override {
    HeadlessPlatform::Present(screen);
    if (!shown.empty() && shown.back().tick != tick_ && !script_.empty() &&
        script_.front().command == StudyCommand::kNone) {
      script_.pop_front();
    }
    shown.push_back({tick_, FrameDigest(Screen(), Palette()), text_, music_tick_, sounding_});
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked_).count());
    cpu_seconds.push_back(CpuSeconds() - asked_cpu_);
    ready_ = true;
  }

  std::vector<Shown> shown;      // every frame shown, in order
  std::vector<double> seconds;   // from the action asked for to its frame shown
  std::vector<double> cpu_seconds;  // the same in this thread's processor time

  static double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  }

 private:
  std::deque<StudyAction> script_;
  bool ready_ = false;
  int tick_ = 0;
  std::string text_;
  int music_tick_ = 0;
  bool sounding_ = false;
  std::chrono::steady_clock::time_point asked_ = std::chrono::steady_clock::now();
  double asked_cpu_ = CpuSeconds();
};
