// The keyboard buffer every platform with a keyboard shares, what a key-down
// does, and the rule for which key-downs are presses of their own.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>

// What a key-down event does.
enum class KeyAction { kNone, kBuffer, kToggleFullscreen, kScreenshot };

struct KeyDecision {
  KeyAction action = KeyAction::kNone;
  int code = 0;
  friend bool operator==(const KeyDecision&, const KeyDecision&) = default;
};

// Up to 32 character codes in the order they were pressed, as a PC's
// keyboard buffer holds them: a press into a full buffer is dropped.
class KeyBuffer {
 public:
  static constexpr size_t kCapacity = 32;

  // Buffers a press; false when the buffer was full and the press is lost.
  bool Push(int code);
  // An Esc that asks the show to end (the window closed, a signal): it is
  // buffered even into a full buffer, and only once until it is read.
  void PushQuit();
  bool Empty() const { return codes_.empty(); }
  size_t Size() const { return codes_.size(); }
  // The next code, or -1 when the buffer is empty; Pop also removes it.
  int Peek() const;
  int Pop();

 private:
  std::deque<int> codes_;
  bool quit_pending_ = false;  // an Esc of PushQuit is buffered
};

// Keys already down when the window took the keyboard began their press
// before the show could see it: they count only after they were released.
// The window learns of such a key either from the keyboard state it finds
// (modifiers) or from the key's auto-repeat, whose first key-down looks like
// a fresh press and arrives within a few tens of milliseconds; no one
// presses a key on purpose that soon after a window appears. Auto-repeat
// never counts. Keys are numbered 0 .. kKeys - 1 (scancodes).
class HeldKeys {
 public:
  static constexpr int kKeys = 512;
  // How long after taking the keyboard a key-down is taken for a key held
  // since before, in milliseconds.
  static constexpr uint32_t kSettleMs = 250;

  // The window took the keyboard at `now` (ms, as event timestamps): every
  // key whose entry in `state` is not zero is held.
  void Reset(const uint8_t* state, int count, uint32_t now);
  void Released(int key);
  // Whether a key-down at `time` is a press of its own; one that is not
  // leaves its key held until it is released.
  bool Press(int key, bool repeat, uint32_t time);

 private:
  std::bitset<kKeys> held_;
  uint32_t since_ = 0;
};
