// Key events of the window to the show's character codes.
#include "platform/desktop_keys.h"

#include "platform/platform.h"

namespace {

// A code of its own for a key without a character: 128 and up, so never Esc
// or any other control character.
int OwnCode(SDL_Scancode scancode) { return 128 + (static_cast<int>(scancode) & 127); }

bool IsModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LSHIFT: case SDLK_RSHIFT:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Keys whose character arrives as text input (and so are not buffered from
// the key-down event): the printable keys of the layout.
bool IsTextKey(SDL_Keycode sym) {
  return sym >= 32 && sym != SDLK_DELETE && (sym & SDLK_SCANCODE_MASK) == 0;
}

}  // namespace

KeyDecision DecideKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod, bool repeat) {
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
    return {repeat ? KeyAction::kNone : KeyAction::kToggleFullscreen, 0};
  }
  if (sym == SDLK_F12) return {repeat ? KeyAction::kNone : KeyAction::kScreenshot, 0};
  switch (sym) {
    case SDLK_ESCAPE: return {KeyAction::kBuffer, kKeyEsc};
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return {KeyAction::kBuffer, kKeyEnter};
    case SDLK_BACKSPACE: return {KeyAction::kBuffer, 8};
    case SDLK_TAB: return {KeyAction::kBuffer, 9};
    case SDLK_UNKNOWN: return {};
    default: break;
  }
  if (IsModifierKey(sym)) return {};
  if (IsTextKey(sym)) {
    // Ctrl+key gives no text: Ctrl+A ... Ctrl+Z are 1 ... 26 as on a PC
    // keyboard, Ctrl+Space is a space. (Ctrl+Alt is AltGr on some systems
    // and does give text.)
    if (ctrl && !alt) {
      if (sym >= 'a' && sym <= 'z') return {KeyAction::kBuffer, static_cast<int>(sym - 'a' + 1)};
      if (sym == SDLK_SPACE) return {KeyAction::kBuffer, kKeySpace};
      return {KeyAction::kBuffer, OwnCode(scancode)};
    }
    return {};
  }
  switch (sym) {
    // Always text.
    case SDLK_KP_DIVIDE: case SDLK_KP_MULTIPLY: case SDLK_KP_MINUS: case SDLK_KP_PLUS:
      return {};
    // Text while Num Lock is on, otherwise cursor keys.
    case SDLK_KP_0: case SDLK_KP_1: case SDLK_KP_2: case SDLK_KP_3: case SDLK_KP_4:
    case SDLK_KP_5: case SDLK_KP_6: case SDLK_KP_7: case SDLK_KP_8: case SDLK_KP_9:
    case SDLK_KP_PERIOD:
      if (mod & KMOD_NUM) return {};
      break;
    default:
      break;
  }
  return {KeyAction::kBuffer, OwnCode(scancode)};
}

int TextCode(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if (s[0] == 0) return 0;
  if (s[0] < 0x80) return s[0] < 32 || s[0] == 127 ? 0 : s[0];
  if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
    const int cp = (s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    if (cp >= 0xA0 && cp < 256) return cp;
  }
  return s[0];
}
