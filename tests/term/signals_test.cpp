#include "term/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "term/input.h"

namespace qide {
namespace {

constexpr int kEndedByHook = 7;

// Each case runs in a child process: the handlers and the flag are the
// process's own, so one case cannot leave them set for another.

// A keyboard on a pipe that stays open: only the signal can end its wait.
struct QuietKeyboard {
  int fds[2] = {-1, -1};
  TInput* keyboard = nullptr;
  QuietKeyboard() {
    if (pipe(fds) != 0) std::abort();
    keyboard = new TInput(fds[0]);
    keyboard->OnInputEnded = [] { _exit(kEndedByHook); };
  }
};

TEST(EndSignals, SignalBeforeTheWaitEndsItAtOnce) {
  for (int signo : {SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          ASSERT_TRUE(InstallEndSignals());
          QuietKeyboard kb;
          raise(signo);
          EXPECT_TRUE(EndSignalArrived());
          kb.keyboard->NextKey();
          _exit(0);
        },
        ::testing::ExitedWithCode(kEndedByHook), "")
        << signo;
  }
}

TEST(EndSignals, SignalEndsAPastedBlockMidway) {
  EXPECT_EXIT(
      {
        InstallEndSignals();
        QuietKeyboard kb;
        kb.keyboard->OnInputEnded = nullptr;
        if (write(kb.fds[1], "abc", 3) != 3) _exit(1);
        if (kb.keyboard->NextKey() != 'a') _exit(2);
        raise(SIGTERM);
        const uint8_t key = kb.keyboard->NextKey();
        _exit(key == 0 && !kb.keyboard->InputOpen ? kEndedByHook : 3);
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
}

TEST(EndSignals, SignalWhileBlockedInTheWait) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    InstallEndSignals();
    QuietKeyboard kb;
    // Whether the signal comes before or during the wait, the wait ends.
    if (write(ready[1], "r", 1) != 1) _exit(1);
    kb.keyboard->NextKey();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kEndedByHook);
}

TEST(EndSignals, InstallingTwiceIsHarmless) {
  EXPECT_EXIT(
      {
        const bool first = InstallEndSignals();
        const int fd = EndSignalFd();
        const bool second = InstallEndSignals();
        _exit(first && second && fd >= 0 && EndSignalFd() == fd && !EndSignalArrived() ? kEndedByHook : 1);
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
}

}  // namespace
}  // namespace qide
