#include "term/signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include "term/input.h"

namespace qide {

// The only state a signal handler may touch: the flags and the write end of
// a pipe whose read end every key wait polls.
volatile std::sig_atomic_t detail::g_end_signal = 0;
volatile std::sig_atomic_t detail::g_resize_pending = 0;

namespace {

int g_signal_pipe_read = -1;
int g_signal_pipe_write = -1;

// The terminal a crash gives back. Written once, before the handlers that
// read it are installed, and never again.
struct TerminalRescue {
  int fd = -1;
  termios mode{};
};
TerminalRescue g_rescue;

// The crashes: the rescue takes them whatever handled them before.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Every other signal whose default action ends the process: what another
// process or a limit may send. Those the IDE handles or ignores itself when
// the rescue is installed (hang-up, termination, the write signals) are left
// to their own handling; the real-time signals are added at installation,
// their numbers being known only then.
constexpr int kOtherEndingSignals[] = {
    SIGQUIT, SIGTRAP, SIGSYS,  SIGXCPU,   SIGXFSZ, SIGINT, SIGHUP, SIGTERM,   SIGPIPE,
    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR, SIGSTKFLT,
};
// The rescue runs on a stack of its own, so that a stack overflow can still
// give the terminal back.
constexpr size_t kRescueStackSize = size_t{64} * 1024;

void wakeWaiters() {
  if (g_signal_pipe_write >= 0) {
    const char byte = 1;
    // Non-blocking: when the pipe is full it is readable already.
    [[maybe_unused]] ssize_t n = write(g_signal_pipe_write, &byte, 1);
  }
}

extern "C" void onEndSignal(int signo) {
  const int saved_errno = errno;
  if (detail::g_end_signal == 0) {
    detail::g_end_signal = signo;
  }
  wakeWaiters();
  errno = saved_errno;
}

extern "C" void onResizeSignal(int /*signo*/) {
  const int saved_errno = errno;
  detail::g_resize_pending = 1;
  wakeWaiters();
  errno = saved_errno;
}

extern "C" void onFatalSignal(int signo) {
  // SA_RESETHAND has already put the default action back.
  if (g_rescue.fd >= 0) {
    WriteFully(g_rescue.fd, kKeyboardModesOff);
    WriteFully(g_rescue.fd, kScreenResetSequence);
    tcsetattr(g_rescue.fd, TCSANOW, &g_rescue.mode);
  }
  // SA_NODEFER: the signal is not blocked here, so this ends the process.
  raise(signo);
}

bool ensurePipe() {
  if (g_signal_pipe_read >= 0) {
    return true;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    return false;
  }
  g_signal_pipe_read = fds[0];
  g_signal_pipe_write = fds[1];
  return true;
}

bool handlerIs(int signo, void (*handler)(int)) {
  struct sigaction current = {};
  return sigaction(signo, nullptr, &current) == 0 && current.sa_handler == handler;
}

bool hasDefaultAction(int signo) {
  struct sigaction current = {};
  return sigaction(signo, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

bool setHandler(int signo, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return sigaction(signo, &action, nullptr) == 0;
}

}  // namespace

bool InstallEndSignals() {
  if (handlerIs(SIGHUP, onEndSignal) && handlerIs(SIGTERM, onEndSignal)) {
    return true;
  }
  if (!ensurePipe()) {
    return false;
  }
  // No SA_RESTART: a blocked read or wait returns and looks at the flag.
  const bool hup = setHandler(SIGHUP, onEndSignal, 0);
  const bool term = setHandler(SIGTERM, onEndSignal, 0);
  return hup && term;
}

bool InstallResizeSignal() {
  if (handlerIs(SIGWINCH, onResizeSignal)) {
    return true;
  }
  if (!ensurePipe()) {
    return false;
  }
  // SA_RESTART: nothing needs interrupting, the pipe wakes the key wait.
  return setHandler(SIGWINCH, onResizeSignal, SA_RESTART);
}

void IgnoreWriteSignals() {
  setHandler(SIGPIPE, SIG_IGN, 0);
  setHandler(SIGXFSZ, SIG_IGN, 0);
}

bool InstallCrashRescue(int tty_fd) {
  if (g_rescue.fd >= 0) {
    return true;
  }
  termios mode{};
  if (tcgetattr(tty_fd, &mode) != 0) {
    return false;
  }
  g_rescue.mode = mode;
  g_rescue.fd = tty_fd;
  alignas(std::max_align_t) static char rescue_stack[kRescueStackSize];
  stack_t stack = {};
  stack.ss_sp = rescue_stack;
  stack.ss_size = sizeof rescue_stack;
  const bool on_stack = sigaltstack(&stack, nullptr) == 0;
  const int flags = SA_RESETHAND | SA_NODEFER | (on_stack ? SA_ONSTACK : 0);
  bool ok = true;
  for (const int signo : kCrashSignals) {
    ok = setHandler(signo, onFatalSignal, flags) && ok;
  }
  const auto rescue = [&ok, flags](int signo) {
    if (hasDefaultAction(signo)) {
      ok = setHandler(signo, onFatalSignal, flags) && ok;
    }
  };
  for (const int signo : kOtherEndingSignals) {
    rescue(signo);
  }
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) {
    rescue(signo);
  }
  return ok;
}

void WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void EndBySignal(int signo) {
  setHandler(signo, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signo);
  // Only a signal whose default is to be ignored gets here.
  _exit(128 + signo);
}

bool TakeResize() {
  if (detail::g_resize_pending == 0) {
    return false;
  }
  detail::g_resize_pending = 0;
  return true;
}

int EndSignalFd() {
  return g_signal_pipe_read;
}

void DrainSignalPipe() {
  if (g_signal_pipe_read < 0) {
    return;
  }
  char bytes[64];
  while (read(g_signal_pipe_read, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace qide
