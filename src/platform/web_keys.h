// A browser's key-down (KeyboardEvent.key, .keyCode, modifiers, repeat)
// turned into what the page does with it and the show's character code.
#pragma once

#include <string_view>

#include "platform/key_buffer.h"
#include "platform/platform.h"

// Modifier bits of a browser key event.
inline constexpr int kWebShift = 1;
inline constexpr int kWebCtrl = 2;
inline constexpr int kWebAlt = 4;
inline constexpr int kWebMeta = 8;

struct WebKeyDown {
  bool taken = false;  // the page keeps the key from the browser
  KeyDecision decision;
  friend bool operator==(const WebKeyDown&, const WebKeyDown&) = default;
};

// Esc 27, Enter 13, Backspace 8, Tab 9; a printable character its code when
// below 256 (Latin-1), otherwise the first byte of its UTF-8; other keys a
// code of their own from 128 up (from the legacy keyCode), so never Esc or
// another control character. F11 and Alt+Enter toggle full screen (not when
// repeating). Modifiers alone, dead keys and F12 stay the browser's, and so
// does everything with Ctrl or Meta (the browser's shortcuts). Whether a
// buffered key counts (auto-repeat does not) is the caller's rule.
WebKeyDown DecideWebKeyDown(std::string_view key, int key_code, int modifiers, bool repeat);

// A key-down in study mode, to the player's action (none for every other
// key, which stays the browser's: Tab moves between the page's controls).
// Esc quits; Space plays or pauses; the arrows step (Shift: 10 seconds);
// Page Down and Page Up, Home and End, 1..7 jump; - and [ slow down, + = and
// ] speed up. Keys with Ctrl, Alt or Meta are the browser's, Esc aside.
// Only the arrows repeat.
StudyAction DecideWebStudyKey(std::string_view key, int modifiers, bool repeat);
