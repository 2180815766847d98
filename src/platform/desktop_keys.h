// Key events of the window turned into the show's character codes, and the
// rule for which presses count.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>

#include "platform/platform.h"

// What a key-down event does.
enum class KeyAction { kNone, kBuffer, kToggleFullscreen, kScreenshot };

struct KeyDecision {
  KeyAction action = KeyAction::kNone;
  int code = 0;
  friend bool operator==(const KeyDecision&, const KeyDecision&) = default;
};

// A key-down: Esc 27, Enter 13, Backspace 8, Tab 9, Ctrl+A ... Ctrl+Z 1 ... 26,
// keys without a character a code of their own (128 and up); printable keys
// give nothing here, their character comes as text input (TextCode). F11 and
// Alt+Enter toggle full screen, F12 takes a screenshot.
KeyDecision DecideKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod, bool repeat);

// A key-down in study mode, where F11, Alt+Enter and F12 keep the meaning
// DecideKeyDown gives them and every other key is an action of the player:
// Space pause/play; Right/Left a step (Shift: 10 seconds); Page Down/Up the
// next part/this part's start; Home/End; 1..7 a part; - and [ slower, + (or
// =) and ] faster; Tab the overlay; Esc quits. Anything else: kNone.
StudyAction DecideStudyKey(SDL_Keycode sym, uint16_t mod);

// The code of a text input: its first character when that is below 256
// (Latin-1), otherwise its first byte; 0 for nothing usable.
int TextCode(const char* text);

// Keys already down when the window took the keyboard began their press
// before the show could see it: they count only after they were released.
// The window learns of such a key either from the keyboard state it finds
// (modifiers) or from the key's auto-repeat, whose first key-down looks like
// a fresh press and arrives within a few tens of milliseconds; no one
// presses a key on purpose that soon after a window appears. Auto-repeat
// never counts.
class HeldKeys {
 public:
  // How long after taking the keyboard a key-down is taken for a key held
  // since before, in milliseconds.
  static constexpr uint32_t kSettleMs = 250;

  // The window took the keyboard at `now` (ms, as event timestamps): every
  // key down in `state` (SDL_GetKeyboardState) is held.
  void Reset(const uint8_t* state, int count, uint32_t now);
  void Released(SDL_Scancode scancode);
  // Whether a key-down at `time` is a press of its own; one that is not
  // leaves its key held until it is released.
  bool Press(SDL_Scancode scancode, bool repeat, uint32_t time);

 private:
  std::bitset<SDL_NUM_SCANCODES> held_;
  uint32_t since_ = 0;
};
