// A browser's key-down to the page's action and the show's character code.
#include "platform/web_keys.h"

#include <algorithm>
#include <array>

#include "platform/platform.h"

namespace {

// DecideWebKeyDown gives these keys back to the browser untaken and unbuffered, whatever the
// modifiers; "Dead" keeps accent keys from producing a character here.
constexpr std::array<std::string_view, 18> kBrowserKeys = {
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper", "Fn",
    "FnLock", "CapsLock", "NumLock", "ScrollLock", "Dead", "Unidentified", "Process", "Compose", "F12"};

struct Named {
  std::string_view key;
  int code;
};
// Checked before the one-character test, so these names get fixed control codes; "Esc" and
// "Escape" both give kKeyEsc.
constexpr Named kNamedKeys[] = {{"Escape", kKeyEsc}, {"Esc", kKeyEsc}, {"Enter", kKeyEnter},
                                {"Backspace", 8},    {"Tab", 9}};

// The code point of `key` when it is exactly one UTF-8 character, else -1.
int SingleCodePoint(std::string_view key) {
  if (key.empty()) return -1;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(key[i]); };
  const unsigned char lead = b(0);
  size_t length = 1;
  int cp = lead;
  // The lead byte gives the sequence length and its low bits; for "é" (C3 A9) the length is 2 and
  // cp starts at 3, then 3 << 6 | 0x29 = 233.
  if (lead >= 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  }
  // A multi-letter name such as "Enter" has an ASCII lead, so the expected length is 1 and the
  // name's 5 bytes give -1.
  if (key.size() != length) return -1;
  for (size_t i = 1; i < length; ++i) cp = cp << 6 | (b(i) & 0x3F);
  return cp;
}

}  // namespace

WebKeyDown DecideWebKeyDown(std::string_view key, int key_code, int modifiers, bool repeat) {
  // Checked before the Ctrl and Meta test, so F11 still toggles with those held.
  if (key == "F11" || ((modifiers & kWebAlt) && key == "Enter")) {
    return {true, {repeat ? KeyAction::kNone : KeyAction::kToggleFullscreen, 0}};
  }
  if (modifiers & (kWebCtrl | kWebMeta)) return {};
  if (std::find(kBrowserKeys.begin(), kBrowserKeys.end(), key) != kBrowserKeys.end()) return {};
  for (const Named& n : kNamedKeys) {
    if (key == n.key) return {true, {KeyAction::kBuffer, n.code}};
  }
  const int cp = SingleCodePoint(key);
  if (cp >= 0) {
    // Control characters and DEL are neither buffered nor taken.
    if (cp < 32 || cp == 127) return {};
    if (cp < 127 || (cp >= 0xA0 && cp < 256)) return {true, {KeyAction::kBuffer, cp}};
    // Above Latin-1 only the first UTF-8 byte is kept: "€" (E2 82 AC) buffers 226.
    return {true, {KeyAction::kBuffer, static_cast<unsigned char>(key[0])}};
  }
  // Named keys such as "ArrowLeft" (keyCode 37) buffer 128 + 37 = 165; the mask keeps every such
  // code within 128..255.
  return {true, {KeyAction::kBuffer, 128 + (key_code & 127)}};
}

StudyAction DecideWebStudyKey(std::string_view key, int modifiers, bool repeat) {
  using C = StudyCommand;
  // Checked before the modifier test, so Esc quits even with Ctrl, Alt or Meta held.
  if (key == "Escape" || key == "Esc") return {repeat ? C::kNone : C::kQuit, 0};
  if (modifiers & (kWebCtrl | kWebAlt | kWebMeta)) return {};
  const bool shift = (modifiers & kWebShift) != 0;
  if (key == "ArrowRight" || key == "Right") return {shift ? C::kForwardLong : C::kForward, 0};
  if (key == "ArrowLeft" || key == "Left") return {shift ? C::kBackLong : C::kBack, 0};
  // Only the arrow cases above answer a repeat; every key below ignores it.
  if (repeat) return {};
  if (key == " " || key == "Spacebar") return {C::kPlayPause, 0};
  if (key == "PageDown") return {C::kNextPart, 0};
  if (key == "PageUp") return {C::kPartBegin, 0};
  if (key == "Home") return {C::kFirst, 0};
  if (key == "End") return {C::kLast, 0};
  if (key == "-" || key == "[") return {C::kSlower, 0};
  if (key == "+" || key == "=" || key == "]") return {C::kFaster, 0};
  // The digit becomes the value, so "3" asks for part 3.
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '7') return {C::kPart, key[0] - '0'};
  return {};
}
