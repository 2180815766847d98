// The study player: its clock, the first pass, seeking and the keys' actions.
#include "app/study.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/show.h"
#include "app/show_state.h"

namespace {

constexpr int kPlayJump = 5 * kTicksPerSecond;   // Right / Left while playing
constexpr int kLongJump = 10 * kTicksPerSecond;  // with Shift
// A seek forward into a later part further than this starts the show again
// at that part instead of running through to it.
constexpr int kRunThrough = kTicksPerSecond;
// Running through ticks without showing them, the window's events are seen
// to every so many ticks (a tenth of a second or so).
constexpr int kPumpTicks = 256;

std::string SpeedText(double speed) {
  if (speed >= 1) return std::to_string(static_cast<int>(speed)) + "x";
  return "1/" + std::to_string(static_cast<int>(1 / speed + 0.5)) + "x";
}

}  // namespace

TakenState TakeShowState() {
  auto state = std::make_shared<const ShowState>(Capture());
  const size_t bytes = sizeof(ShowState) + state->screen.capacity() + state->depth.capacity() * sizeof(int32_t);
  return {[state] { Restore(*state); }, bytes};
}

StudyPlatform::StudyPlatform(Platform& display, TakeState take_state, StudyOptions options)
    : display_(display), take_state_(std::move(take_state)), options_(options) {
  options_.start_tick = std::clamp(options_.start_tick, 1, TimelineTicks());
}

int StudyPlatform::Run() {
  // The first pass runs through the whole show at once.
  target_ = TimelineTicks();
  int part = 1;
  for (;;) {
    run_part_ = part;
    restoring_ = prepared_;
    try {
      // The parts that load together load as in the whole show.
      return RunShow(part, PartNumbered(part).loads_early ? 1 : part);
    } catch (const Restart& restart) {
      part = restart.part;
    }
  }
}

size_t StudyPlatform::CheckpointBytes() const {
  size_t n = 0;
  for (const auto* set : {&loading_, &started_}) {
    for (const Checkpoint& c : *set) n += c.known ? sizeof(Checkpoint) + c.state.bytes : 0;
  }
  return n;
}

void StudyPlatform::GraphicsMode() { display_.GraphicsMode(); }
void StudyPlatform::TextMode() { display_.TextMode(); }

void StudyPlatform::Present(const uint8_t* screen) { std::memcpy(screen_.data(), screen, kScreenBytes); }

void StudyPlatform::SetPalette(const uint8_t* palette) { std::memcpy(palette_.data(), palette, kPaletteBytes); }

// Only Esc reaches the show: it ends the show the ordinary way.
bool StudyPlatform::KeyWaiting() { return quit_ && !esc_read_; }

int StudyPlatform::ReadKey() {
  if (!quit_ || esc_read_) return 0;
  esc_read_ = true;
  return kKeyEsc;
}

void StudyPlatform::ConsoleText(std::string_view text) { display_.ConsoleText(text); }

void StudyPlatform::StartClock(TickCallback tick, int /*ticksPerSecond*/) {
  tick_callback_ = tick;
  tick_ = 0;
}

void StudyPlatform::Take(Checkpoint& c) {
  c.known = true;
  c.state = take_state_ ? take_state_() : TakenState();
  c.tick = tick_;
  c.screen = screen_;
  c.palette = palette_;
}

void StudyPlatform::Put(const Checkpoint& c) {
  if (c.state.restore) c.state.restore();
  tick_ = c.tick;
  screen_ = c.screen;
  palette_ = c.palette;
}

void StudyPlatform::PartLoading(int part) {
  Checkpoint& c = loading_[part];
  if (!prepared_) {
    if (!c.known) Take(c);
  } else if (restoring_ && c.known) {
    Put(c);
  }
}

void StudyPlatform::PartStarted(int part) {
  Checkpoint& c = started_[part];
  if (!prepared_) {
    if (tick_ != PartStartTick(part)) {
      throw std::logic_error("study: part " + std::to_string(part) + " began at tick " + std::to_string(tick_) +
                             ", not at tick " + std::to_string(PartStartTick(part)) + " as the timeline has it");
    }
    // A part loaded just before it plays starts from its loading point.
    if (!c.known && PartNumbered(part).loads_early) Take(c);
  } else if (restoring_ && part == run_part_) {
    // The parts loaded together got what they inherit at loading; the part
    // to be shown now gets the state the parts before it left.
    if (c.known) Put(c);
    restoring_ = false;
  }
}

// A frame drawn at tick t stands at t + 1 at the earliest. Frames drawn just
// before a part's end are drawn whole too: what they leave is where the next
// part starts from.
bool StudyPlatform::FrameSeen() {
  if (quit_ || tick_ < 1) return true;
  const int part_end = PartStartTick(PartTickOf(tick_ + 1).part + 1);
  return tick_ + 2 >= std::min(target_, part_end);
}

void StudyPlatform::Idle() {
  if (!tick_callback_) return;
  Wait();
  ++tick_;
  tick_callback_();
  // A long run through keeps the window alive; keys wait their turn.
  if (tick_ % kPumpTicks == 0) display_.WaitMs(0);
  if (quit_ || tick_ != target_) return;
  Arrive();
  // The show ends after its last tick: the player stays there.
  if (tick_ >= TimelineTicks()) Wait();
}

void StudyPlatform::Wait() {
  while (!quit_ && tick_ >= target_) {
    // At the target: its frame is on show until the player moves on.
    StudyAction action;
    bool changed = false;
    while (display_.StudyInput(action)) {
      Apply(action);
      changed = true;
    }
    if (quit_) break;
    if (target_ < tick_ ||
        (target_ > tick_ + kRunThrough && PartTickOf(target_).part > PartTickOf(tick_).part)) {
      throw Restart{PartTickOf(target_).part};
    }
    if (target_ > tick_) break;
    const auto now = std::chrono::steady_clock::now();
    if (!paused_ && tick_ >= TimelineTicks()) {
      paused_ = true;  // the end of the show
      changed = true;
    }
    if (changed) {
      Show();
      if (paused_) Report();
      if (!paused_) deadline_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(1.0 / (kTicksPerSecond * kSpeeds[speed_])));
    }
    if (paused_) {
      display_.WaitMs(10);
      continue;
    }
    if (now >= deadline_) {
      target_ = tick_ + 1;
      played_ = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now).count();
    display_.WaitMs(static_cast<int>(std::clamp<long long>(left, 1, 10)));
  }
}

void StudyPlatform::Arrive() {
  if (!prepared_) {
    // The first pass is through: the player opens where it was asked to.
    prepared_ = true;
    paused_ = options_.paused;
    target_ = options_.start_tick;
    if (target_ < tick_) throw Restart{PartTickOf(target_).part};
  }
  const auto now = std::chrono::steady_clock::now();
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / (kTicksPerSecond * kSpeeds[speed_])));
  // Playing keeps its beat; a frame reached by a seek starts a new one.
  if (played_ && now - deadline_ < 4 * period) {
    deadline_ += period;
  } else {
    deadline_ = now + period;
  }
  played_ = false;
  // The show draws on before the player moves again: the frame of this
  // tick is kept as it stands.
  frame_screen_ = screen_;
  frame_palette_ = palette_;
  Show();
  if (paused_) Report();
}

void StudyPlatform::Show() {
  display_.ShowOverlay(Overlay());
  display_.StudyMusic(tick_, !paused_ && speed_ == kNormalSpeed);
  if (!palette_shown_ || frame_palette_ != shown_palette_) {
    display_.SetPalette(frame_palette_.data());
    shown_palette_ = frame_palette_;
    palette_shown_ = true;
  }
  display_.Present(frame_screen_.data());
}

void StudyPlatform::Seek(int tick) { target_ = std::clamp(tick, 1, TimelineTicks()); }

void StudyPlatform::Apply(const StudyAction& action) {
  switch (action.command) {
    case StudyCommand::kNone: break;
    case StudyCommand::kPlayPause:
      paused_ = !paused_;
      reported_tick_ = 0;
      break;
    case StudyCommand::kForward: Seek(target_ + (paused_ ? 1 : kPlayJump)); break;
    case StudyCommand::kBack: Seek(target_ - (paused_ ? 1 : kPlayJump)); break;
    case StudyCommand::kForwardLong: Seek(target_ + kLongJump); break;
    case StudyCommand::kBackLong: Seek(target_ - kLongJump); break;
    case StudyCommand::kNextPart: Seek(NextPartTick(target_)); break;
    case StudyCommand::kPartBegin: Seek(PartBeginTick(target_)); break;
    case StudyCommand::kFirst: Seek(1); break;
    case StudyCommand::kLast: Seek(TimelineTicks()); break;
    case StudyCommand::kPart:
      if (action.value >= 1 && action.value <= kPartCount) Seek(PartStartTick(action.value) + 1);
      break;
    case StudyCommand::kSeek: Seek(action.value); break;
    case StudyCommand::kSlower: speed_ = std::max(0, speed_ - 1); break;
    case StudyCommand::kFaster: speed_ = std::min(static_cast<int>(kSpeeds.size()) - 1, speed_ + 1); break;
    case StudyCommand::kOverlay: overlay_ = !overlay_; break;
    case StudyCommand::kQuit: quit_ = true; break;
  }
}

void StudyPlatform::Report() {
  // Once for each frame paused at.
  if (!options_.report || reported_tick_ == tick_) return;
  reported_tick_ = tick_;
  std::fprintf(stderr, "paused at %s (%s), tick %d\n", FormatMoment(tick_).c_str(), ShowTime(tick_).c_str(), tick_);
  std::fflush(stderr);
}

StudyOverlay StudyPlatform::Overlay() const {
  StudyOverlay o;
  o.shown = overlay_;
  o.tick = tick_;
  o.ticks = TimelineTicks();
  for (const Part& p : kParts) {
    o.part_starts.push_back(PartStartTick(p.number) + 1);
    o.part_names.push_back(std::to_string(p.number) + " " + std::string(p.name));
  }
  o.text = FormatMoment(tick_) + "  " + ShowTime(tick_) + "  " + SpeedText(kSpeeds[speed_]) +
           (paused_ ? "  paused" : "");
  return o;
}
