// The keyboard buffer and the rule for which key-downs are presses.
#include "platform/key_buffer.h"

#include "platform/platform.h"

// A press into a buffer already holding kCapacity (32) codes returns false and is dropped; only
// Pop frees a slot.
bool KeyBuffer::Push(int code) {
  if (codes_.size() >= kCapacity) return false;
  codes_.push_back(code);
  return true;
}

void KeyBuffer::PushQuit() {
  // The size check of Push is skipped on purpose, so a quit Esc gets in even when the buffer is
  // full; the flag keeps a second one out until Pop returns an Esc.
  if (quit_pending_) return;
  codes_.push_back(kKeyEsc);
  quit_pending_ = true;
}

int KeyBuffer::Peek() const { return codes_.empty() ? -1 : codes_.front(); }

int KeyBuffer::Pop() {
  if (codes_.empty()) return -1;
  const int code = codes_.front();
  codes_.pop_front();
  // Any Esc popped clears the flag, including one buffered by Push.
  if (code == kKeyEsc) quit_pending_ = false;
  return code;
}

void HeldKeys::Reset(const uint8_t* state, int count, uint32_t now) {
  held_.reset();
  since_ = now;
  if (!state) return;
  for (int i = 0; i < count && i < kKeys; ++i) held_[i] = state[i] != 0;
}

void HeldKeys::Released(int key) {
  if (key >= 0 && key < kKeys) held_[key] = false;
}

bool HeldKeys::Press(int key, bool repeat, uint32_t time) {
  if (repeat) return false;
  // Codes outside the bitset cannot be tracked, so a non-repeat key-down of one always counts as a
  // press.
  if (key < 0 || key >= kKeys) return true;
  if (held_[key]) return false;
  // Example: Reset at since_ = 1000; a key-down at 1100 is 100 < 250 ms, so it is marked held and
  // not counted; one at 1300 (300 ms) counts.
  if (time - since_ < kSettleMs) {  // unsigned: a time before `since_` is long after
    held_[key] = true;
    return false;
  }
  return true;
}
