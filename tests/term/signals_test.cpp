/*
 * Checks what signals do to keyboard input, to writes and to the terminal's state, judged by how a
 * child process ends. End signals must make a waiting NextKey stop, either through the
 * OnInputEnded hook or by clearing InputOpen, while a size change must come out of the same call
 * as a key and leave input open. Writes to a closed pipe or past a size limit must come back as
 * errors. A crash must put the terminal's settings and modes back and still die of its own signal.
 * The handlers are installed before a signal is raised or sent, since its default action could
 * otherwise decide the result.
 */
#include "term/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>

#include "term/fd_helpers.h"
#include "term/input.h"
#include "term/keys.h"

namespace qide {
namespace {

// Failed steps leave with 0 to 5, so 7 cannot be mistaken for one of them or for an ordinary clean
// exit.
constexpr int kEndedByHook = 7;

// Each case runs in a child process: the handlers and the flag are the
// process's own, so one case cannot leave them set for another.

// A keyboard on a pipe that stays open: only the signal can end its wait.
struct QuietKeyboard {
  // Both ends stay open in the process: with the write end closed, a read would see end of file
  // and the input could end without a signal.
  int fds[2] = {-1, -1};
  TInput* keyboard = nullptr;
  QuietKeyboard() {
    if (pipe(fds) != 0) {
      std::abort();
    }
    keyboard = new TInput(fds[0]);
    keyboard->OnInputEnded = [] { _exit(kEndedByHook); };
  }
};

// raise returns only after the handler has run, so the signal is already recorded when NextKey is
// called. If NextKey came back instead of running the hook, the child would leave with 0 and fail
// the case.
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

// The hook is removed so that NextKey returns and its result can be looked at. After 'a' is taken,
// 'b' and 'c' are still unread; the signal must win over them, giving 0 with InputOpen false
// rather than 'b'.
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

// Forked by hand because the signal has to come from another process while the child waits. The
// byte on the ready pipe says that the handlers are in place; a SIGTERM sent earlier could kill
// the child by default.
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
    if (write(ready[1], "r", 1) != 1) {
      _exit(1);
    }
    kb.keyboard->NextKey();
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read below
  // return 0 instead of blocking forever.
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

// ---- a change of the terminal's size ----

TEST(ResizeSignal, DeliveredAsAKeyAndTheKeysGoOn) {
  // The resize is read as two values, 0 and then kScanResized. Had the two signals been queued
  // separately, the read after the 'a' is written would give another 0 and the child would leave
  // with 5.
  EXPECT_EXIT(
      {
        if (!InstallResizeSignal()) _exit(1);
        QuietKeyboard kb;
        raise(SIGWINCH);
        raise(SIGWINCH);  // two changes before a read are one
        if (!kb.keyboard->WaitInput(0)) _exit(2);
        if (kb.keyboard->NextKey() != 0 || kb.keyboard->NextKey() != kScanResized) _exit(3);
        if (write(kb.fds[1], "a", 1) != 1) _exit(4);
        if (kb.keyboard->NextKey() != 'a') _exit(5);
        _exit(kEndedByHook);
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
}

TEST(ResizeSignal, ASequenceWaitedForGoesOnAfterIt) {
  // The long EscapeWait keeps the unfinished sequence from timing out during the case. The resize
  // is delivered between "\x1b[" and "B", and the two halves must still join into kScanDown; a
  // lost first half would leave a plain 'B' and status 4.
  EXPECT_EXIT(
      {
        InstallResizeSignal();
        QuietKeyboard kb;
        kb.keyboard->EscapeWait = 600000;
        if (write(kb.fds[1], "\x1b[", 2) != 2) _exit(1);
        raise(SIGWINCH);
        if (kb.keyboard->NextKey() != 0 || kb.keyboard->NextKey() != kScanResized) _exit(2);
        if (write(kb.fds[1], "B", 1) != 1) _exit(3);
        if (kb.keyboard->NextKey() != 0 || kb.keyboard->NextKey() != kScanDown) _exit(4);
        _exit(kEndedByHook);
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
}

TEST(ResizeSignal, ItDoesNotEndTheInput) {
  // The first two NextKey calls use up the 0 and kScanResized, so the third has nothing left to
  // return but the end brought by SIGTERM.
  EXPECT_EXIT(
      {
        InstallEndSignals();
        InstallResizeSignal();
        QuietKeyboard kb;
        raise(SIGWINCH);
        kb.keyboard->NextKey();
        kb.keyboard->NextKey();
        if (!kb.keyboard->InputOpen || EndSignalArrived()) _exit(1);
        raise(SIGTERM);
        kb.keyboard->NextKey();  // the hook ends the process
        _exit(2);
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
}

// ---- writes that fail instead of killing ----

TEST(WriteSignals, AWriteToAClosedPipeFailsWithEpipe) {
  EXPECT_EXIT(
      {
        IgnoreWriteSignals();
        int fds[2];
        if (pipe(fds) != 0) _exit(1);
        close(fds[0]);
        const ssize_t n = write(fds[1], "x", 1);
        _exit(n < 0 && errno == EPIPE ? kEndedByHook : 2);
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
}

// Writes past the file-size limit: the status a caller sees.
int WritePastTheLimit(const char* path) {
  rlimit limit{};
  limit.rlim_cur = 10;
  limit.rlim_max = RLIM_INFINITY;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    return 1;
  }
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return 2;
  }
  const std::string text(100, 'x');
  // Of the 100 bytes only 10 fit, so this write is cut short and returns 10. The next starts
  // exactly at the limit, can store nothing, and so raises SIGXFSZ or, with that ignored, fails
  // with EFBIG.
  const ssize_t first = write(fd, text.data(), text.size());
  const ssize_t second = write(fd, text.data() + 10, text.size() - 10);
  // Kept at once, because close and unlink may change errno.
  const int error = errno;
  close(fd);
  unlink(path);
  return first == 10 && second < 0 && error == EFBIG ? kEndedByHook : 3;
}

TEST(WriteSignals, AWritePastTheFileSizeLimitFailsWithEfbig) {
  const std::string path = ::testing::TempDir() + "qide-fsize-" + std::to_string(getpid());
  EXPECT_EXIT(
      {
        IgnoreWriteSignals();
        _exit(WritePastTheLimit(path.c_str()));
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
  // Without it, the process dies of the write.
  EXPECT_EXIT(_exit(WritePastTheLimit(path.c_str())), ::testing::KilledBySignal(SIGXFSZ), "");
  // The child killed by SIGXFSZ never reaches its own unlink, so the parent removes the file.
  unlink(path.c_str());
}

// ---- a crash gives the terminal back ----

// Deep enough to run off the end of the stack.
int Recurse(int depth, int limit) {
  // Volatile, and read again after the inner call returns, so the frames are really used and the
  // recursion is not turned into a loop. At over 1 KB each, an 8 MB stack is gone in about 8000
  // calls, long before INT_MAX.
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth < limit) {
    return Recurse(depth + 1, limit) + frame[0];
  }
  return frame[0];
}

// signo is the signal the parent must see as the cause of death.
struct CrashCase {
  const char* name;
  int signo;
  void (*crash)();
};

TEST(CrashRescue, TheTerminalIsGivenBackAndTheSignalEndsTheProcess) {
  const CrashCase cases[] = {
      {"SIGSEGV", SIGSEGV, [] { raise(SIGSEGV); }},
      {"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
      {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
      {"SIGILL", SIGILL, [] { raise(SIGILL); }},
      {"abort", SIGABRT, [] { std::abort(); }},
      {"stack overflow", SIGSEGV, [] { _exit(Recurse(0, INT_MAX)); }},
      // Sent from outside or by a limit: their default ends the process too.
      {"SIGQUIT", SIGQUIT, [] { raise(SIGQUIT); }},
      {"SIGTRAP", SIGTRAP, [] { raise(SIGTRAP); }},
      {"SIGSYS", SIGSYS, [] { raise(SIGSYS); }},
      {"SIGXCPU", SIGXCPU, [] { raise(SIGXCPU); }},
      {"SIGINT", SIGINT, [] { raise(SIGINT); }},
      {"SIGUSR1", SIGUSR1, [] { raise(SIGUSR1); }},
      {"SIGALRM", SIGALRM, [] { raise(SIGALRM); }},
      {"SIGPWR", SIGPWR, [] { raise(SIGPWR); }},
      {"SIGRTMIN", SIGRTMIN, [] { raise(SIGRTMIN); }},
      {"SIGRTMAX", SIGRTMAX, [] { raise(SIGRTMAX); }},
  };
  for (const CrashCase& c : cases) {
    testing::PseudoTerminal pty(80, 25);
    const termios before = pty.Settings();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};  // a crash on purpose leaves no core file behind
      setrlimit(RLIMIT_CORE, &no_core);
      if (!InstallCrashRescue(pty.Fd())) {
        _exit(1);
      }
      // Raw mode comes after the rescue is installed, while the terminal still had the settings
      // that the parent compares with afterwards.
      termios raw = before;
      cfmakeraw(&raw);
      if (tcsetattr(pty.Fd(), TCSANOW, &raw) != 0) {
        _exit(2);
      }
      // The terminating NUL is left out; it would break the unbroken run of sequences searched for
      // below.
      if (write(pty.Fd(), kKeyboardModesOn, sizeof kKeyboardModesOn - 1) < 0) {
        _exit(3);
      }
      c.crash();
      // Reached only if the signal did not end the process; the parent then finds a normal exit
      // and reports it.
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signo) << c.name;
    const termios after = pty.Settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag) << c.name;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << c.name;
    EXPECT_EQ(after.c_oflag, before.c_oflag) << c.name;
    const std::string sent = pty.Take();
    // The off and reset sequences must directly follow the modes turned on, in this order with
    // nothing between.
    EXPECT_NE(sent.find(std::string(kKeyboardModesOn) + kKeyboardModesOff + kScreenResetSequence),
              std::string::npos)
        << c.name;
  }
}

// A signal the IDE ignores on purpose stays ignored: a write past the
// file-size limit must fail with EFBIG, not end the process.
TEST(CrashRescue, LeavesIgnoredSignalsIgnored) {
  // The order matters: the signals are already ignored when the rescue is installed, and it must
  // leave them so. Either raise would otherwise end the child before it reaches the expected
  // status.
  EXPECT_EXIT(
      {
        testing::PseudoTerminal pty(80, 25);
        IgnoreWriteSignals();
        InstallCrashRescue(pty.Fd());
        raise(SIGXFSZ);
        raise(SIGPIPE);
        _exit(kEndedByHook);
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
}

// A pipe is not a terminal, so the install must return false.
TEST(CrashRescue, NothingIsInstalledWithoutATerminal) {
  EXPECT_EXIT(
      {
        testing::OutputPipe pipe;
        _exit(InstallCrashRescue(pipe.WriteFd()) ? 1 : kEndedByHook);
      },
      ::testing::ExitedWithCode(kEndedByHook), "");
}

}  // namespace
}  // namespace qide
