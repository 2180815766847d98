// The show's whole hardware-facing surface: a 320 x 200 display with a
// 256-entry palette of 6-bit components, a buffered keyboard, console text,
// the music and the 30 Hz clock. Three implementations: the desktop one
// (SDL2 + libxmp, desktop.h), the headless one (headless.h) and the web one
// (web.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/safe_file.h"
#include "platform/widen.h"

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
inline constexpr int kPaletteBytes = 768;
inline constexpr int kTicksPerSecond = 30;
// The music: 16-bit stereo at 44 100 Hz, 1470 sample frames to a tick.
inline constexpr int kSampleRate = 44100;
inline constexpr int kSamplesPerTick = kSampleRate / kTicksPerSecond;

// Character codes of the keys the show tests for.
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeySpace = 32;

// Study mode: what a person asks of the player, from the window's keys.
enum class StudyCommand {
  kNone,
  kPlayPause,
  kForward,      // one frame on while paused, 5 seconds while playing
  kBack,
  kForwardLong,  // 10 seconds
  kBackLong,
  kNextPart,     // the next part's first frame
  kPartBegin,    // this part's first frame, again: the previous part's
  kFirst,        // the first and the last frame of the show
  kLast,
  kPart,         // the first frame of part `value`
  kSeek,         // timeline tick `value`
  kSlower,
  kFaster,
  kOverlay,      // the overlay on or off
  kQuit,
};

struct StudyAction {
  StudyCommand command = StudyCommand::kNone;
  int value = 0;  // kPart: 1..7; kSeek: a tick
  friend bool operator==(const StudyAction&, const StudyAction&) = default;
};

// What the study overlay shows over the window, outside the 320 x 200 screen:
// a bar of the timeline with its parts marked and named, and a line of text.
struct StudyOverlay {
  bool shown = false;
  int tick = 0;                     // the position, 1 .. ticks
  int ticks = 0;                    // the timeline's length
  std::vector<int> part_starts;     // each part's first tick
  std::vector<std::string> part_names;
  std::string text;                 // the moment, the show time, the speed, "paused"
};

class Platform {
 public:
  using TickCallback = void (*)();

  virtual ~Platform() = default;

  // Switch to the 320 x 200 x 256 display, and back to the text console.
  virtual void GraphicsMode() = 0;
  virtual void TextMode() = 0;
  // Show 200 rows of 320 palette indices, top row first.
  virtual void Present(const uint8_t* screen) = 0;
  // Replace all 256 entries (768 values 0..63, red, green, blue); the frame
  // already on screen is recoloured at once.
  virtual void SetPalette(const uint8_t* palette) = 0;
  // True while a key press is buffered; the key stays buffered.
  virtual bool KeyWaiting() = 0;
  // Removes and returns the next buffered key; its character code is in the
  // low 8 bits. Waits for one when none is buffered.
  virtual int ReadKey() = 0;
  // Console text, UTF-8.
  virtual void ConsoleText(std::string_view text) = 0;
  // Start the module given to the platform at construction, looped; stop it.
  virtual void StartMusic() = 0;
  virtual void StopMusic() = 0;
  // Call `tick` ticksPerSecond times a second from now on.
  virtual void StartClock(TickCallback tick, int ticksPerSecond) = 0;
  // A brief idle between two polls of the clock and the keyboard.
  virtual void Idle() = 0;
  // Whether the frame being drawn now may be seen. False only while a study
  // player runs through ticks it does not show, and another frame will be
  // presented before it shows one: drawing that the next frame overwrites
  // can then be left out.
  virtual bool FrameSeen() { return true; }
  // Part n (1..7 in show order) is about to be loaded (parts 1 to 4 load
  // together: the first of them loaded is named), and about to show its
  // first frame.
  virtual void PartLoading(int /*part*/) {}
  virtual void PartStarted(int /*part*/) {}
  // The run is over (ok: without a fatal error); reports (if any) are
  // printed now.
  virtual void Finish(bool /*ok*/) {}

  // Study mode, where the player decides what is shown (a platform without
  // it does nothing here). The next action asked for in the window, if any.
  virtual bool StudyInput(StudyAction& /*action*/) { return false; }
  // The overlay to draw over the window from the next present on.
  virtual void ShowOverlay(const StudyOverlay& /*overlay*/) {}
  // The music is to stand at timeline tick `tick` (the samples of that tick
  // are the next to play), sounding or silent.
  virtual void StudyMusic(int /*tick*/, bool /*sounding*/) {}
  // Waits about `ms` milliseconds, keeping the window alive (a platform
  // without a window returns at once).
  virtual void WaitMs(int /*ms*/) {}
};

// Writes an 8-bit RGB picture as a PNG file through a SafeFile; returns an
// empty string or the reason it could not, naming the file. A run of many
// frames passes Durability::kUnsynced (see files/safe_file.h).
std::string WritePng(const std::filesystem::path& file, const uint8_t* rgb, int width, int height,
                     Durability durability = Durability::kSynced);

// Turns a screen of indices into RGB through a 6-bit palette (rgb holds 3 * 64000 bytes).
void ScreenToRgb(const uint8_t* screen, const uint8_t* palette, uint8_t* rgb);
