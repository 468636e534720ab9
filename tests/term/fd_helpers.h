#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "term/output.h"

// Descriptors that stand in for the terminal in the screen and keyboard tests.
namespace qide::testing {

// Everything that can be read from a non-blocking descriptor right now.
inline std::string Drain(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// A pipe: the screen writes into one end, the test reads what it sent.
class OutputPipe {
 public:
  OutputPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      std::abort();
    }
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    fcntl(read_fd_, F_SETFL, O_NONBLOCK);
    fcntl(write_fd_, F_SETPIPE_SZ, 1 << 20);
  }
  ~OutputPipe() {
    close(read_fd_);
    close(write_fd_);
  }
  OutputPipe(const OutputPipe&) = delete;
  OutputPipe& operator=(const OutputPipe&) = delete;

  int WriteFd() const { return write_fd_; }

  // Everything written so far and not yet taken.
  std::string Take() const { return Drain(read_fd_); }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// A pipe the test writes into, for a keyboard to read its other end.
class InputPipe {
 public:
  InputPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      std::abort();
    }
    read_fd_ = fds[0];
    write_fd_ = fds[1];
  }
  ~InputPipe() {
    CloseWriter();
    close(read_fd_);
  }
  InputPipe(const InputPipe&) = delete;
  InputPipe& operator=(const InputPipe&) = delete;

  int ReadFd() const { return read_fd_; }

  void Write(const std::string& bytes) const {
    ASSERT_EQ(write(write_fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The input ends once the keyboard has read what was written.
  void CloseWriter() {
    if (write_fd_ >= 0) {
      close(write_fd_);
    }
    write_fd_ = -1;
  }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// A pseudo-terminal pair: the screen works on the subordinate side as on a
// real terminal; the test sets its size and reads its output on the other.
class PseudoTerminal {
 public:
  PseudoTerminal(unsigned short cols, unsigned short rows) {
    main_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (main_fd_ < 0 || grantpt(main_fd_) != 0 || unlockpt(main_fd_) != 0) {
      std::abort();
    }
    sub_fd_ = open(ptsname(main_fd_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (sub_fd_ < 0) {
      std::abort();
    }
    fcntl(main_fd_, F_SETFL, O_NONBLOCK);
    SetSize(cols, rows);
  }
  ~PseudoTerminal() {
    close(sub_fd_);
    close(main_fd_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  void SetSize(unsigned short cols, unsigned short rows) {
    winsize ws{};
    ws.ws_col = cols;
    ws.ws_row = rows;
    ioctl(main_fd_, TIOCSWINSZ, &ws);
  }
  int Fd() const { return sub_fd_; }
  termios Settings() const {
    termios t{};
    tcgetattr(sub_fd_, &t);
    return t;
  }
  std::string Take() const { return Drain(main_fd_); }

 private:
  int main_fd_ = -1;
  int sub_fd_ = -1;
};

// A screen of a chosen size whose bytes go into a pipe; the first update
// (the construction's clear) is taken away so each test sees only its own
// output.
struct PipedScreen {
  OutputPipe pipe;
  TOutput screen;
  explicit PipedScreen(int cols = 80, int rows = 25) : screen(true, cols, rows, pipe.WriteFd()) {
    screen.UpdateScreen();
    pipe.Take();
  }
  std::string Take() { return pipe.Take(); }
};

}  // namespace qide::testing
