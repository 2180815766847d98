// Key events of the window turned into the show's character codes; which
// presses count is the shared rule of key_buffer.h (HeldKeys).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/key_buffer.h"

// A key-down: Esc 27, Enter 13, Backspace 8, Tab 9, Ctrl+A ... Ctrl+Z 1 ... 26,
// keys without a character a code of their own (128 and up); printable keys
// give nothing here, their character comes as text input (TextCode). F11 and
// Alt+Enter toggle full screen, F12 takes a screenshot.
KeyDecision DecideKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod, bool repeat);

// The code of a text input: its first character when that is below 256
// (Latin-1), otherwise its first byte; 0 for nothing usable.
int TextCode(const char* text);

// Scancodes number the keys of the rule for held keys (HeldKeys).
static_assert(SDL_NUM_SCANCODES <= HeldKeys::kKeys);
