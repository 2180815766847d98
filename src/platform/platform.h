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
  // Part n (1..7 in show order) is about to show its first frame.
  virtual void PartStarted(int /*part*/) {}
  // The run is over (ok: without a fatal error); reports (if any) are
  // printed now.
  virtual void Finish(bool /*ok*/) {}
};

// Writes an 8-bit RGB picture as a PNG file through a SafeFile; returns an
// empty string or the reason it could not, naming the file.
std::string WritePng(const std::filesystem::path& file, const uint8_t* rgb, int width, int height);

// Turns a screen of indices into RGB through a 6-bit palette (rgb holds 3 * 64000 bytes).
void ScreenToRgb(const uint8_t* screen, const uint8_t* palette, uint8_t* rgb);
