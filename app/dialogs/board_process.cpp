#include "app/dialogs/board_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace qide {
namespace {

// Sets a signal's disposition and keeps the old one to put back.
class SignalDisposition {
 public:
  SignalDisposition(int signo, void (*handler)(int)) : signo_(signo) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    saved_ok_ = sigaction(signo, &action, &saved_) == 0;
  }
  ~SignalDisposition() {
    if (saved_ok_) {
      sigaction(signo_, &saved_, nullptr);
    }
  }
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

 private:
  int signo_;
  struct sigaction saved_ = {};
  bool saved_ok_ = false;
};

// Only async-signal-safe calls between fork and exec. A failed exec sends
// its errno through the close-on-exec pipe; a successful one closes it.
[[noreturn]] void execChild(const char* path, char* const argv[], int report_fd) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  // The IDE ignores these (a failed write is reported, not fatal); an
  // ignored signal would stay ignored across the exec.
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGXFSZ, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(path, argv);
  const int error = errno;
  [[maybe_unused]] ssize_t n = write(report_fd, &error, sizeof error);
  _exit(127);
}

// The exec's outcome: 0 once the pipe closed without a word, else the errno.
int readStartError(int fd) {
  int error = 0;
  size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&error);
  while (got < sizeof error) {
    const ssize_t n = read(fd, bytes + got, sizeof error - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return got == sizeof error ? (error != 0 ? error : EIO) : 0;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A hang-up or termination signal interrupts the wait; the child is
    // waited for all the same, and the IDE's next key wait notices it.
    if (errno != EINTR) {
      return 0;
    }
  }
  return status;
}

// The terminal as the IDE left it: its mode and who is in the foreground.
class TerminalHandOver {
 public:
  explicit TerminalHandOver(int fd) : fd_(fd) {
    if (fd_ < 0) {
      return;
    }
    mode_saved_ = tcgetattr(fd_, &mode_) == 0;
    foreground_ = tcgetpgrp(fd_);
  }
  // A child may leave the terminal in another mode, or (a shell with job
  // control) hand the foreground to a group of its own.
  ~TerminalHandOver() {
    if (fd_ < 0) {
      return;
    }
    // Setting the foreground from the background raises SIGTTOU.
    SignalDisposition ttou(SIGTTOU, SIG_IGN);
    if (foreground_ > 0 && tcgetpgrp(fd_) != foreground_) {
      tcsetpgrp(fd_, foreground_);
    }
    if (mode_saved_) {
      tcsetattr(fd_, TCSANOW, &mode_);
    }
  }
  TerminalHandOver(const TerminalHandOver&) = delete;
  TerminalHandOver& operator=(const TerminalHandOver&) = delete;

 private:
  int fd_;
  termios mode_{};
  bool mode_saved_ = false;
  pid_t foreground_ = -1;
};

}  // namespace

TChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, int tty_fd) {
  // Built before the fork: the child may not allocate.
  std::vector<std::string> owned;
  owned.reserve(arguments.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(owned.size() + 1);
  for (std::string& a : owned) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  TChildRun result;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result.Error = errno;
    return result;
  }
  TerminalHandOver terminal(tty_fd);
  SignalDisposition interrupt(SIGINT, SIG_IGN);
  SignalDisposition quit(SIGQUIT, SIG_IGN);

  // The child stays in the IDE's process group, so it is in the foreground
  // exactly when the IDE is, and the terminal's keys reach it.
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    execChild(owned.front().c_str(), argv.data(), report[1]);
  }
  const int fork_error = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    result.Error = fork_error;
    return result;
  }
  const int start_error = readStartError(report[0]);
  close(report[0]);
  result.WaitStatus = waitFor(pid);
  result.Started = start_error == 0;
  result.Error = start_error;
  return result;
}

std::string ErrorText(int error_number) {
  // The IDE runs on one thread: the shared buffer of strerror is safe here.
  return std::strerror(error_number);
}

}  // namespace qide
