// The keyboard's hook before it waits: where the IDE brings the screen up
// to date. It runs only when no input is waiting, so keys that arrive
// together (a paste, typing ahead) are handled without it in between.
#include <gtest/gtest.h>

#include <string>

#include "term/fd_helpers.h"
#include "term/input.h"
#include "term/keys.h"

namespace qide {
namespace {

// A keyboard on a pipe whose hook counts the waits and writes the test's
// next key, so that the wait ends.
class HookedKeyboard {
  testing::InputPipe pipe_;  // first: the keyboard reads its end

 public:
  HookedKeyboard() : keyboard(pipe_.ReadFd()) {
    keyboard.BeforeWait = [this] {
      ++waits;
      if (!after_wait.empty()) {
        Write(after_wait);
      }
    };
  }

  void Write(const std::string& bytes) const { pipe_.Write(bytes); }
  void CloseWriter() { pipe_.CloseWriter(); }

  TInput keyboard;
  int waits = 0;
  std::string after_wait = "z";
};

TEST(BeforeWait, RunsOnlyOnceNothingIsWaiting) {
  HookedKeyboard kb;
  kb.Write("abc");
  for (char c : std::string("abc")) {
    EXPECT_EQ(kb.keyboard.NextKey(), c);
  }
  EXPECT_EQ(kb.waits, 0);
  EXPECT_EQ(kb.keyboard.NextKey(), 'z');
  EXPECT_EQ(kb.waits, 1);
}

TEST(BeforeWait, APasteLongerThanTheRingIsReadWithoutIt) {
  HookedKeyboard kb;
  std::string paste;
  for (int i = 0; i < 1000; ++i) {
    paste += static_cast<char>(i % 79 == 78 ? '\r' : 'a' + i % 26);
  }
  kb.Write(paste);
  for (char c : paste) {
    ASSERT_EQ(kb.keyboard.NextKey(), static_cast<uint8_t>(c));
  }
  EXPECT_EQ(kb.waits, 0);
  EXPECT_EQ(kb.keyboard.NextKey(), 'z');
  EXPECT_EQ(kb.waits, 1);
}

TEST(BeforeWait, NotInsideAnEscapeSequence) {
  HookedKeyboard kb;
  kb.Write("\x1b[Aq");
  EXPECT_EQ(kb.keyboard.NextKey(), kKeyExtended);
  EXPECT_EQ(kb.keyboard.NextKey(), kScanUp);
  EXPECT_EQ(kb.keyboard.NextKey(), 'q');
  EXPECT_EQ(kb.waits, 0);
}

TEST(BeforeWait, NotOnceTheInputHasEnded) {
  HookedKeyboard kb;
  kb.after_wait.clear();
  kb.Write("k");
  kb.CloseWriter();
  EXPECT_EQ(kb.keyboard.NextKey(), 'k');
  EXPECT_EQ(kb.keyboard.NextKey(), 0);
  EXPECT_FALSE(kb.keyboard.InputOpen);
  EXPECT_EQ(kb.waits, 0);
}

}  // namespace
}  // namespace qide
