// The desktop platform: an SDL2 window showing the 320 x 200 screen through
// the palette (aspect-correct 4:3 by default, crisp pixels, letterboxed), the
// keyboard turned into buffered character codes, the music through an SDL2
// audio device and a clock thread that ticks to absolute deadlines.
//
// Keys handled by the window itself and never buffered: Alt+Enter and F11
// toggle full screen, F12 saves a screenshot (seitseman-NNNN.png in the
// current folder). Closing the window, Ctrl+C in the terminal, SIGTERM and
// SIGHUP buffer an Esc, so the show ends the ordinary way.
//
// In study mode the other keys are the player's actions (StudyInput), the
// music is the timeline's, played from where the player stands, and the
// player's overlay is laid over the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/platform.h"

struct DesktopOptions {
  bool fullscreen = false;        // start in (desktop) full screen
  int scale = 0;                  // window size multiple; 0: the largest that fits the desktop
  bool aspect = true;             // show 320 x 200 in 4:3 proportion; false: square pixels
  bool mute = false;              // open no audio device at all
  std::filesystem::path module;   // the music; empty: silent
  int study_ticks = 0;            // study mode over a timeline of this many ticks (0: the show's own keys)
};

class DesktopPlatform : public Platform {
 public:
  // Starts SDL (events, timer, video). Throws std::runtime_error, whose
  // message is one line naming the cause, when there is no display.
  explicit DesktopPlatform(DesktopOptions options);
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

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
  bool StudyInput(StudyAction& action) override;
  void ShowOverlay(const StudyOverlay& overlay) override;
  void StudyMusic(int tick, bool sounding) override;
  void WaitMs(int ms) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
