// The web platform: the show in a browser page, compiled to WebAssembly. The
// page's own JavaScript layer (web/page.js) owns the canvas, the
// keyboard events, the module player and the clock; this side converts the
// screen through the palette, decides what each key event is and buffers
// it (the page forwards the events as they come), and yields to
// the browser from the show's wait loop (the build uses Asyncify, so the
// show's blocking loops run unchanged).
//
// In study mode a study player (app/study.h) stands between the show and
// this platform: the page's keys and controls become the player's actions,
// the overlay's state goes to the page's controls (not into the picture),
// and the page's module player is told where the music stands.
//
// The deterministic mode does what --headless does on the desktop: a virtual
// clock that advances one tick per idle, no sound. With a stop tick, the run
// halts at that tick and the page shows the screen as it stands then,
// unscaled, so the canvas is the frame a capture writes for that tick.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/platform.h"
#include "platform/virtual_clock.h"

// The page's keyboard and taps, called from web/page.js (see web.cpp).
extern "C" {
char* web_key_name();
int web_key_down(const char* key, int key_code, int modifiers, int repeat);
void web_tap();
int web_keys_waiting();
void web_study(int command, int value);
}

struct WebOptions {
  bool headless = false;          // virtual clock, no sound
  int stop_tick = 0;              // headless: halt at this tick (0: run to the end)
  bool mute = false;              // no music
  std::filesystem::path module;   // the music; empty: silent
  bool study = false;             // the page's keys and controls drive a study player
  // The parts, for the page's seek bar and its way into study mode: each
  // one's name, the timeline tick of its first frame and its length.
  struct Part {
    std::string name;
    int first_tick = 0;
    int ticks = 0;
  };
  std::vector<Part> parts;
  int timeline_ticks = 0;
};

class WebPlatform : public Platform {
 public:
  explicit WebPlatform(WebOptions options);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  void GraphicsMode() override;
  void TextMode() override;
  void Present(const uint8_t* screen) override;
  void SetPalette(const uint8_t* palette) override;
  bool KeyWaiting() override;
  int ReadKey() override;
  void ConsoleText(std::string_view text) override;
  void StartMusic() override;
  void StopMusic() override;
  void StartClock(TickCallback tick, int ticksPerSecond) override;
  void Idle() override;
  void PartStarted(int part) override;
  void Finish(bool ok) override;
  bool StudyInput(StudyAction& action) override;
  void ShowOverlay(const StudyOverlay& overlay) override;
  void StudyMusic(int tick, bool sounding) override;
  void WaitMs(int ms) override;

 private:
  void Show();  // the last presented frame through the palette into the canvas
  void Halt();  // the stop tick is reached: show it and never return
  // The module's bytes; empty (and said why) when there is none to play.
  std::vector<char> ReadModule() const;

  WebOptions options_;
  VirtualClock clock_;                    // stepped by the page's clock, or on every idle when headless
  bool graphics_ = false;
  uint8_t screen_[kScreenBytes] = {};
  uint8_t palette_[kPaletteBytes] = {};
  uint32_t colours_[256] = {};            // the palette as RGBA bytes in memory order
  std::vector<uint32_t> rgba_;            // the screen through the palette
  double wake_ms_ = 0;                    // when the wait loop last handed back control
  KeyBuffer keys_;                        // filled by the page's key events
  std::deque<StudyAction> actions_;       // study mode: from the page's keys and controls
  bool study_music_given_ = false;        // the page's player has the module for study mode

  friend int web_key_down(const char*, int, int, int);
  friend void web_tap();
  friend int web_keys_waiting();
  friend void web_study(int, int);
void web_study(int command, int value);
};
