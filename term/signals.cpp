#include "term/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qide {

// The only state a signal handler may touch: a flag and the write end of a
// pipe whose read end every key wait polls.
volatile std::sig_atomic_t detail::g_end_signal = 0;

namespace {

int g_signal_pipe_read = -1;
int g_signal_pipe_write = -1;

extern "C" void onEndSignal(int signo) {
  const int saved_errno = errno;
  if (detail::g_end_signal == 0) detail::g_end_signal = signo;
  if (g_signal_pipe_write >= 0) {
    const char byte = 1;
    // Non-blocking: when the pipe is full it is readable already.
    [[maybe_unused]] ssize_t n = write(g_signal_pipe_write, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

bool InstallEndSignals() {
  if (g_signal_pipe_read >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_signal_pipe_read = fds[0];
  g_signal_pipe_write = fds[1];
  struct sigaction action = {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocked read or wait returns and looks at the flag.
  action.sa_flags = 0;
  const bool hup = sigaction(SIGHUP, &action, nullptr) == 0;
  const bool term = sigaction(SIGTERM, &action, nullptr) == 0;
  return hup && term;
}

int EndSignalFd() {
  return g_signal_pipe_read;
}

}  // namespace qide
