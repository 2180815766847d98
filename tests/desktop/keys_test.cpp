// Key events of the window to the show's key codes, and which presses count.
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop_keys.h"

namespace {

// A key with no character gets 128 plus the low seven bits of its scancode, which keeps it above
// Esc (27) and every other control code.
int Own(SDL_Scancode s) { return 128 + (static_cast<int>(s) & 127); }

TEST(DesktopKeys, KeyDownsToCodes) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    bool repeat;
    KeyDecision want;
  };
  // The empty decision means both "wait for the text input event" and "do nothing", as for Shift
  // alone, Caps Lock or an unknown key.
  const KeyDecision text{};  // the character comes as text input
  // Ctrl with a letter gives its control code (a is 1, z is 26) and Ctrl with a digit the own
  // code, but Ctrl together with Alt is taken as AltGr and leaves the character to text input; the
  // keypad digits give text only under Num Lock, and F11, F12 and Alt+Enter act on a first press
  // and never on auto-repeat.
  const Case cases[] = {
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, false, {KeyAction::kBuffer, 27}},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, false, {KeyAction::kBuffer, 13}},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, false, {KeyAction::kBuffer, 13}},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, false, {KeyAction::kBuffer, 8}},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, false, {KeyAction::kBuffer, 9}},
      {"a", SDLK_a, SDL_SCANCODE_A, 0, false, text},
      {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, false, text},
      {"Ctrl+a", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, false, {KeyAction::kBuffer, 1}},
      {"Ctrl+z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, false, {KeyAction::kBuffer, 26}},
      {"Ctrl+Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LCTRL, false, {KeyAction::kBuffer, 32}},
      {"Ctrl+1", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, false, {KeyAction::kBuffer, Own(SDL_SCANCODE_1)}},
      {"AltGr (Ctrl+Alt)+q", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, false, text},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, false, {KeyAction::kBuffer, Own(SDL_SCANCODE_UP)}},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, false, {KeyAction::kBuffer, Own(SDL_SCANCODE_F1)}},
      {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, false, {KeyAction::kBuffer, Own(SDL_SCANCODE_DELETE)}},
      {"keypad 5, Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM, false, text},
      {"keypad 5, no Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, false, {KeyAction::kBuffer, Own(SDL_SCANCODE_KP_5)}},
      {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, false, text},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, {}},
      {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, false, {}},
      {"unknown", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, false, {}},
      {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, false, {KeyAction::kToggleFullscreen, 0}},
      {"F11 repeating", SDLK_F11, SDL_SCANCODE_F11, 0, true, {}},
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false, {KeyAction::kToggleFullscreen, 0}},
      {"Alt+keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, false, {KeyAction::kToggleFullscreen, 0}},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, false, {KeyAction::kScreenshot, 0}},
      {"F12 repeating", SDLK_F12, SDL_SCANCODE_F12, 0, true, {}},
  };
  for (const Case& c : cases) {
    // Comparing whole decisions also checks that the code stays zero for the fullscreen and
    // screenshot actions.
    const KeyDecision got = DecideKeyDown(c.sym, c.scancode, c.mod, c.repeat);
    EXPECT_EQ(got, c.want) << c.what << ": action " << static_cast<int>(got.action) << " code " << got.code;
  }
  // Own codes never collide with Esc or any other control character.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) EXPECT_GE(Own(static_cast<SDL_Scancode>(s)), 128);
}

TEST(DesktopKeys, StudyKeysToActions) {
  using C = StudyCommand;
  struct Case {
    const char* what;
    SDL_Keycode sym;
    uint16_t mod;
    StudyAction want;
  };
  // Digits pick parts 1 to 7 only, the keypad gives a part only under Num Lock, and any Ctrl or
  // Alt cancels a study key except Esc, which quits either way; several keys share Slower and
  // Faster.
  const Case cases[] = {
      {"Space", SDLK_SPACE, 0, {C::kPlayPause, 0}},
      {"Right", SDLK_RIGHT, 0, {C::kForward, 0}},
      {"Left", SDLK_LEFT, 0, {C::kBack, 0}},
      {"Shift+Right", SDLK_RIGHT, KMOD_LSHIFT, {C::kForwardLong, 0}},
      {"Shift+Left", SDLK_LEFT, KMOD_RSHIFT, {C::kBackLong, 0}},
      {"Page Down", SDLK_PAGEDOWN, 0, {C::kNextPart, 0}},
      {"Page Up", SDLK_PAGEUP, 0, {C::kPartBegin, 0}},
      {"Home", SDLK_HOME, 0, {C::kFirst, 0}},
      {"End", SDLK_END, 0, {C::kLast, 0}},
      {"1", SDLK_1, 0, {C::kPart, 1}},
      {"7", SDLK_7, 0, {C::kPart, 7}},
      {"8", SDLK_8, 0, {}},
      {"0", SDLK_0, 0, {}},
      {"keypad 3, Num Lock", SDLK_KP_3, KMOD_NUM, {C::kPart, 3}},
      {"keypad 3 without Num Lock (Page Down)", SDLK_KP_3, 0, {}},
      {"-", SDLK_MINUS, 0, {C::kSlower, 0}},
      {"[", SDLK_LEFTBRACKET, 0, {C::kSlower, 0}},
      {"keypad -", SDLK_KP_MINUS, 0, {C::kSlower, 0}},
      {"+ (Shift+=)", SDLK_EQUALS, KMOD_LSHIFT, {C::kFaster, 0}},
      {"+", SDLK_PLUS, 0, {C::kFaster, 0}},
      {"]", SDLK_RIGHTBRACKET, 0, {C::kFaster, 0}},
      {"keypad +", SDLK_KP_PLUS, KMOD_NUM, {C::kFaster, 0}},
      {"Tab", SDLK_TAB, 0, {C::kOverlay, 0}},
      {"Esc", SDLK_ESCAPE, 0, {C::kQuit, 0}},
      {"Ctrl+Esc", SDLK_ESCAPE, KMOD_LCTRL, {C::kQuit, 0}},
      {"Ctrl+Right", SDLK_RIGHT, KMOD_LCTRL, {}},
      {"Alt+1", SDLK_1, KMOD_LALT, {}},
      {"a", SDLK_a, 0, {}},
      {"Enter", SDLK_RETURN, 0, {}},
  };
  for (const Case& c : cases) {
    const StudyAction got = DecideStudyKey(c.sym, c.mod);
    EXPECT_EQ(got, c.want) << c.what << ": command " << static_cast<int>(got.command) << " value " << got.value;
  }
}

TEST(DesktopKeys, TextInputToCodes) {
  struct Case {
    const char* text;
    int code;
  };
  // Text is read as UTF-8: a character from U+00A0 to U+00FF gives its Latin-1 code, anything else
  // its first byte, and empty text, DEL and Esc give 0.
  const Case cases[] = {
      {"a", 'a'},         {"Z", 'Z'},           {" ", 32},
      {"\xc3\xa4", 0xE4},  // ä, Latin-1
      {"\xc2\xa0", 0xA0},  // no-break space, the first Latin-1 letter-range code
      {"\xe2\x82\xac", 0xE2},  // € is beyond Latin-1: its first byte
      {"\xc2\x85", 0xC2},      // a C1 control: its first byte
      {"", 0},            {"\x7f", 0},          {"\x1b", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextCode(c.text), c.code) << c.text;
}

TEST(DesktopKeys, OnlyPressesThatBeginWhileTheShowRunsCount) {
  // The window takes the keyboard at 1000 ms and finds Left Ctrl down.
  std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
  state[SDL_SCANCODE_LCTRL] = 1;
  HeldKeys held;
  // Reset takes the keyboard's state when the window gets focus; presses in the next 250 ms count
  // as keys held from before, as 1249 is still ignored and 1250 counts.
  held.Reset(state.data(), static_cast<int>(state.size()), 1000);

  enum Kind { kDown, kRepeat, kUp };
  struct Step {
    uint32_t time;
    Kind kind;
    SDL_Scancode key;
    bool counts;  // for key-downs
  };
  // A key found down or pressed while settling stays held until it is released, so its later
  // key-downs don't count either, and a repeat never counts.
  const Step steps[] = {
      {1010, kDown, SDL_SCANCODE_LCTRL, false},   // found down
      {1040, kDown, SDL_SCANCODE_A, false},       // held since before: its first auto-repeat
      {1080, kRepeat, SDL_SCANCODE_A, false},
      {1249, kDown, SDL_SCANCODE_B, false},       // still settling
      {1250, kDown, SDL_SCANCODE_C, true},        // a fresh press
      {1300, kRepeat, SDL_SCANCODE_C, false},     // auto-repeat never counts
      {1400, kDown, SDL_SCANCODE_A, false},       // A is still held ...
      {1450, kUp, SDL_SCANCODE_A, false},
      {1500, kDown, SDL_SCANCODE_A, true},        // ... and counts once let go and pressed again
      {1500, kUp, SDL_SCANCODE_LCTRL, false},
      {1600, kDown, SDL_SCANCODE_LCTRL, true},
      {900, kDown, SDL_SCANCODE_D, true},         // ticks wrapped around: long after
  };
  // The last step's 900 comes after 1600 only because the millisecond clock wrapped, and the press
  // is still taken as long past settling.
  for (const Step& s : steps) {
    if (s.kind == kUp) {
      held.Released(s.key);
    } else {
      EXPECT_EQ(held.Press(s.key, s.kind == kRepeat, s.time), s.counts)
          << SDL_GetScancodeName(s.key) << (s.kind == kRepeat ? " repeat" : " down") << " at " << s.time;
    }
  }

  // The keyboard taken again (focus back): what was held is forgotten, what
  // is down now is held.
  state.assign(SDL_NUM_SCANCODES, 0);
  state[SDL_SCANCODE_B] = 1;
  // A second Reset drops the old held set, so A counts again, while B, down in the new state, is
  // held.
  held.Reset(state.data(), static_cast<int>(state.size()), 5000);
  EXPECT_TRUE(held.Press(SDL_SCANCODE_A, false, 6000));
  EXPECT_FALSE(held.Press(SDL_SCANCODE_B, false, 6000));
  // A short keyboard state leaves the rest released.
  held.Reset(state.data(), SDL_SCANCODE_B, 7000);
  // Passing SDL_SCANCODE_B as the count leaves B outside the given state, so it is taken as
  // released and its press counts.
  EXPECT_TRUE(held.Press(SDL_SCANCODE_B, false, 8000));
}

}  // namespace
