// Key events of the window turned into the show's character codes; which
// presses count is the shared rule of key_buffer.h (HeldKeys).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/key_buffer.h"
#include "platform/platform.h"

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

// Scancodes number the keys of the rule for held keys (HeldKeys).
static_assert(SDL_NUM_SCANCODES <= HeldKeys::kKeys);
