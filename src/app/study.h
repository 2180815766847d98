// Study mode: the show under a player that pauses, steps, plays slower or
// faster and seeks to any tick of the timeline (timeline.h), showing there
// exactly the frame a run of the whole show shows at that tick.
//
// StudyPlatform runs the show on a clock of its own, between the show and
// the display platform: the show draws and presents as ever; what reaches
// the display is the frame standing at the tick the player is at. A seek
// forward lets the show run at once, drawing without showing; a seek back
// (or into a later part) starts the show again at the part the target lies
// in, with what that part inherits put back as the first pass found it
// where the part began to load (the parts that load together: where the
// first of them began to load and where the part began to play), and runs
// on from there. The first pass goes through the whole show once at start,
// so that every part's start is known.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/timeline.h"
#include "platform/platform.h"

// What a part inherits from the parts before it: taking it gives back the
// way to put it back as it was, and the bytes that holds.
struct TakenState {
  std::function<void()> restore;
  size_t bytes = 0;
};
using TakeState = std::function<TakenState()>;
// The show's own inherited state, from its owners (app/show_state.h).
TakenState TakeShowState();

struct StudyOptions {
  int start_tick = 1;   // the tick the player opens at
  bool paused = false;  // opens paused there (otherwise it plays)
  bool report = true;   // says on stderr where it paused
};

class StudyPlatform : public Platform {
 public:
  // The speeds, slowest first; kNormalSpeed is 1x, the only one with music.
  static constexpr std::array<double, 5> kSpeeds = {0.125, 0.25, 0.5, 1.0, 2.0};
  static constexpr int kNormalSpeed = 3;

  StudyPlatform(Platform& display, TakeState take_state, StudyOptions options);

  // Runs the show under the player until Esc (or a fatal error); the exit
  // status as RunShow gives it.
  int Run();

  void GraphicsMode() override;
  void TextMode() override;
  void Present(const uint8_t* screen) override;
  void SetPalette(const uint8_t* palette) override;
  bool KeyWaiting() override;
  int ReadKey() override;
  void ConsoleText(std::string_view text) override;
  void StartMusic() override {}
  void StopMusic() override {}
  void StartClock(TickCallback tick, int ticksPerSecond) override;
  void Idle() override;
  void PartLoading(int part) override;
  void PartStarted(int part) override;
  bool FrameSeen() override;

  // The state of the player, for tests and the overlay.
  int Tick() const { return tick_; }
  bool Paused() const { return paused_; }
  int Speed() const { return speed_; }
  // The first pass is over (every part's start is known).
  bool Prepared() const { return prepared_; }
  // Bytes held for the parts' starts and loading points.
  size_t CheckpointBytes() const;

 private:
  // The show's state where a part begins to load or to be shown, with the
  // screen and palette standing then and the tick.
  struct Checkpoint {
    bool known = false;
    TakenState state;
    int tick = 0;
    std::array<uint8_t, kScreenBytes> screen{};
    std::array<uint8_t, kPaletteBytes> palette{};
  };
  struct Restart {
    int part;
  };

  void Take(Checkpoint& c);
  void Put(const Checkpoint& c);
  void Wait();
  void Arrive();
  void Show();
  void Apply(const StudyAction& action);
  void Seek(int tick);
  void Report();
  StudyOverlay Overlay() const;

  Platform& display_;
  TakeState take_state_;
  StudyOptions options_;
  TickCallback tick_callback_ = nullptr;

  int tick_ = 0;    // the tick the show stands at
  int target_ = 0;  // the tick the player goes to
  bool prepared_ = false;
  bool paused_ = false;
  int speed_ = kNormalSpeed;
  bool overlay_ = false;
  bool quit_ = false;        // Esc: the show ends the ordinary way
  bool esc_read_ = false;
  int run_part_ = 1;         // the part the current run started at
  bool restoring_ = false;   // the current run puts back what the first pass took
  bool played_ = false;      // the target was set by the playing clock
  int reported_tick_ = 0;    // the frame last said to be paused at
  std::chrono::steady_clock::time_point deadline_;  // of the next tick while playing

  std::array<uint8_t, kScreenBytes> screen_{};    // as last presented by the show
  std::array<uint8_t, kPaletteBytes> palette_{};  // in force
  std::array<uint8_t, kScreenBytes> frame_screen_{};    // the frame of the tick the player is at
  std::array<uint8_t, kPaletteBytes> frame_palette_{};
  std::array<uint8_t, kPaletteBytes> shown_palette_{};  // last given to the display
  bool palette_shown_ = false;
  // Where the parts begin to load (those that load together: the first of
  // them) and where the parts that load together begin to play.
  std::array<Checkpoint, kPartCount + 1> loading_;
  std::array<Checkpoint, kPartCount + 1> started_;
};
