// A browser's key-downs to the page's action and the show's codes.
#include <gtest/gtest.h>

#include "platform/web_keys.h"

namespace {

TEST(WebKeys, KeyDownsToActionsAndCodes) {
  struct Case {
    const char* key;
    int key_code;
    int modifiers;
    bool repeat;
    WebKeyDown want;
  };
  // code(c) is a key-down the page takes and buffers as c; F11 and Alt+Enter give the fullscreen
  // toggle instead.
  const auto code = [](int c) { return WebKeyDown{true, {KeyAction::kBuffer, c}}; };
  // Not taken: the browser keeps its own handling of the key.
  const WebKeyDown browser{};  // left to the browser
  const WebKeyDown fullscreen{true, {KeyAction::kToggleFullscreen, 0}};
  // Taken with a default decision, so a held fullscreen key is consumed without toggling again on
  // each repeat.
  const WebKeyDown swallowed{true, {}};
  // A one-character key within Latin-1 is buffered as its code point (ä as 0xE4); beyond it, or a
  // C1 control, as its first UTF-8 byte (€ as 0xE2). Named keys become 128 plus keyCode's low
  // seven bits (ArrowUp 166, F1 240), and "ab" and the empty key, both keyCode 0, give 128. The
  // DEL and ESC characters themselves, modifier keys, dead keys, F12 and Ctrl or Meta chords go to
  // the browser, though Ctrl+F11 still toggles fullscreen.
  const Case cases[] = {
      {"Escape", 27, 0, false, code(27)},
      {"Esc", 27, 0, false, code(27)},
      {"Enter", 13, 0, false, code(13)},
      {"Enter", 13, kWebShift, false, code(13)},
      {"Backspace", 8, 0, false, code(8)},
      {"Tab", 9, 0, false, code(9)},
      {"a", 65, 0, false, code('a')},
      {"A", 65, kWebShift, false, code('A')},
      {" ", 32, 0, false, code(32)},
      {"~", 192, kWebShift, false, code('~')},
      {"\xc3\xa4", 222, 0, false, code(0xE4)},       // ä: Latin-1
      {"\xc2\xa0", 32, kWebAlt, false, code(0xA0)},  // no-break space
      {"\xe2\x82\xac", 69, kWebAlt, false, code(0xE2)},  // €: beyond Latin-1, its first byte
      {"\xc2\x85", 0, 0, false, code(0xC2)},             // a C1 control: its first byte
      {"\xf0\x9f\x98\x80", 0, 0, false, code(0xF0)},     // beyond the basic plane
      {"\x7f", 0, 0, false, browser},
      {"\x1b", 0, 0, false, browser},
      {"ArrowUp", 38, 0, false, code(128 + 38)},
      {"F1", 112, 0, false, code(128 + (112 & 127))},
      {"Delete", 46, 0, false, code(128 + 46)},
      {"ab", 0, 0, false, code(128)},  // several characters: a key of its own
      {"Escape", 27, 0, true, code(27)},  // repeating: buffering is the caller's rule
      {"F11", 122, 0, false, fullscreen},
      {"F11", 122, 0, true, swallowed},
      {"F11", 122, kWebCtrl, false, fullscreen},
      {"Enter", 13, kWebAlt, false, fullscreen},
      {"Enter", 13, kWebAlt, true, swallowed},
      {"a", 65, kWebCtrl, false, browser},
      {"r", 82, kWebMeta, false, browser},
      {"Escape", 27, kWebCtrl, false, browser},
      {"Shift", 16, kWebShift, false, browser},
      {"Control", 17, kWebCtrl, false, browser},
      {"AltGraph", 225, 0, false, browser},
      {"CapsLock", 20, 0, false, browser},
      {"Dead", 192, 0, false, browser},
      {"Unidentified", 0, 0, false, browser},
      {"F12", 123, 0, false, browser},
      {"", 0, 0, false, code(128)},
  };
  for (const Case& c : cases) {
    // The message spells out the result's taken flag, action and code, so a mismatch shows which
    // part differs.
    const WebKeyDown got = DecideWebKeyDown(c.key, c.key_code, c.modifiers, c.repeat);
    EXPECT_EQ(got, c.want) << "key \"" << c.key << "\" keyCode " << c.key_code << " modifiers " << c.modifiers
                           << (c.repeat ? " repeating" : "") << ": taken " << got.taken << " action "
                           << static_cast<int>(got.decision.action) << " code " << got.decision.code;
  }
}

TEST(WebKeys, StudyKeyDownsToActions) {
  using C = StudyCommand;
  struct Case {
    const char* key;
    int modifiers;
    bool repeat;
    StudyAction want;
  };
  // The default StudyAction: the key does nothing on the study page.
  const StudyAction none{};
  // Space, PageDown and Escape are ignored while repeating, but arrows act on every repeat, with
  // Shift making the step long. Only digits 1 to 7 pick a part. Ctrl or Alt chords are left alone,
  // except Ctrl+Escape, which still quits.
  const Case cases[] = {
      {" ", 0, false, {C::kPlayPause, 0}},
      {" ", 0, true, none},  // holding Space does not flicker between play and pause
      {"ArrowRight", 0, false, {C::kForward, 0}},
      {"ArrowRight", 0, true, {C::kForward, 0}},  // holding an arrow steps on
      {"ArrowLeft", 0, false, {C::kBack, 0}},
      {"ArrowRight", kWebShift, false, {C::kForwardLong, 0}},
      {"ArrowLeft", kWebShift, true, {C::kBackLong, 0}},
      {"PageDown", 0, false, {C::kNextPart, 0}},
      {"PageUp", 0, false, {C::kPartBegin, 0}},
      {"PageDown", 0, true, none},
      {"Home", 0, false, {C::kFirst, 0}},
      {"End", 0, false, {C::kLast, 0}},
      {"1", 0, false, {C::kPart, 1}},
      {"7", 0, false, {C::kPart, 7}},
      {"8", 0, false, none},
      {"0", 0, false, none},
      {"-", 0, false, {C::kSlower, 0}},
      {"[", 0, false, {C::kSlower, 0}},
      {"+", kWebShift, false, {C::kFaster, 0}},
      {"=", 0, false, {C::kFaster, 0}},
      {"]", 0, false, {C::kFaster, 0}},
      {"Escape", 0, false, {C::kQuit, 0}},
      {"Escape", kWebCtrl, false, {C::kQuit, 0}},
      {"Escape", 0, true, none},
      {"ArrowRight", kWebCtrl, false, none},  // the browser's shortcuts
      {"1", kWebAlt, false, none},
      {"Tab", 0, false, none},  // moves between the page's controls
      {"a", 0, false, none},
      {"F11", 0, false, none},
  };
  for (const Case& c : cases) {
    // Unlike DecideWebKeyDown, the study decision takes no keyCode, only the key name, modifiers
    // and repeat flag.
    const StudyAction got = DecideWebStudyKey(c.key, c.modifiers, c.repeat);
    EXPECT_EQ(got, c.want) << "key \"" << c.key << "\" modifiers " << c.modifiers << (c.repeat ? " repeating" : "")
                           << ": command " << static_cast<int>(got.command) << " value " << got.value;
  }
}

}  // namespace
