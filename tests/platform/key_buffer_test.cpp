// The shared keyboard buffer: order, the full buffer, the Esc that ends the show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/platform.h"

namespace {

TEST(KeyBuffer, KeepsOrderDropsPressesWhenFullAndAlwaysTakesTheQuit) {
  enum Op { kPush, kQuit, kPeek, kPop };
  struct Step {
    const char* what;
    Op op;
    // Only kPush steps check `pushed`; kQuit, kPeek and kPop steps leave it at its default and
    // ignore it.
    int code;  // kPush: the code; kPeek, kPop: the code expected (-1: none)
    bool pushed = true;
    // Checked after every step, as is Empty(), which must agree with it.
    size_t size_after = 0;
  };
  std::vector<Step> steps = {
      {"empty peek", kPeek, -1, true, 0},
      {"empty pop", kPop, -1, true, 0},
      {"a", kPush, 'a', true, 1},
      {"b", kPush, 'b', true, 2},
      {"peek leaves it", kPeek, 'a', true, 2},
      {"first in, first out", kPop, 'a', true, 1},
  };
  // Fill up: 31 more fit, the next is lost.
  for (int i = 0; i < 31; ++i) steps.push_back({"fill", kPush, 128 + i, true, static_cast<size_t>(2 + i)});
  // The buffer holds 32 presses: 'b' plus the 31 fill codes, so 'x' is refused and the size stays
  // 32.
  steps.push_back({"full: dropped", kPush, 'x', false, 32});
  // PushQuit ignores the limit and takes the size to 33.
  steps.push_back({"the quit goes in all the same", kQuit, 0, true, 33});
  // While a quit is still unread, a second one adds nothing.
  steps.push_back({"one quit at a time", kQuit, 0, true, 33});
  steps.push_back({"b is next", kPop, 'b', true, 32});
  // With 'b' gone the size is back to 32, the waiting quit counting toward the limit, so 'y' is
  // refused.
  steps.push_back({"still full while the quit waits", kPush, 'y', false, 32});
  for (int i = 0; i < 31; ++i) steps.push_back({"drain", kPop, 128 + i, true, static_cast<size_t>(32 - i - 1)});
  // The quit sits behind the 31 fill codes and pops as kKeyEsc.
  steps.push_back({"the quit is an Esc", kPop, kKeyEsc, true, 0});
  // Once read, a quit can be queued again.
  steps.push_back({"a new quit after it was read", kQuit, 0, true, 1});
  // A typed Esc is an ordinary press, accepted beside a waiting quit.
  steps.push_back({"a typed Esc", kPush, kKeyEsc, true, 2});
  steps.push_back({"pops", kPop, kKeyEsc, true, 1});

  KeyBuffer buffer;
  for (const Step& s : steps) {
    switch (s.op) {
      case kPush:
        EXPECT_EQ(buffer.Push(s.code), s.pushed) << s.what;
        break;
      case kQuit:
        buffer.PushQuit();
        break;
      case kPeek:
        EXPECT_EQ(buffer.Peek(), s.code) << s.what;
        break;
      case kPop:
        EXPECT_EQ(buffer.Pop(), s.code) << s.what;
        break;
    }
    EXPECT_EQ(buffer.Size(), s.size_after) << s.what;
    EXPECT_EQ(buffer.Empty(), s.size_after == 0) << s.what;
  }
}

}  // namespace
