#pragma once

#include <csignal>
#include <string_view>

// The signals the IDE handles. Hang-up and termination end the input of
// every keyboard, and a change of the terminal's size is delivered by the
// keyboard as a key: their handlers only raise a flag and write a byte into
// a pipe that every key wait also watches, so a signal arriving just before
// a wait still ends or wakes it at once.
namespace qide {

// Installs the SIGHUP and SIGTERM handlers; the IDE calls it once at start.
// Further calls do nothing. Returns false when the pipe or a handler could
// not be set up.
bool InstallEndSignals();

// Installs the SIGWINCH handler (on the same pipe). Calls after the first do
// nothing. Returns false when the pipe or the handler could not be set up.
bool InstallResizeSignal();

// Ignores SIGPIPE and SIGXFSZ, so that a write to a closed pipe or past the
// file-size limit fails with its error (EPIPE, EFBIG) and is reported like
// any other failed write, instead of ending the process with changes unsaved.
// A child started afterwards must set them back to their defaults.
void IgnoreWriteSignals();

// Gives the terminal on tty_fd back when the process dies of a signal: a
// crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, which is also how an
// exception that nothing catches ends) or any other signal whose default
// action ends the process (SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGINT, the
// user and timer signals, the real-time ones, ...). The terminal's settings
// as they are now are put back and the modes the IDE switched on (bracketed
// paste, mouse reports) are reset, with async-signal-safe calls only; then
// the signal takes its default action, so the process ends with the
// signal's status. A signal other than a crash that already has a handler
// or is ignored when the rescue is installed keeps it: hang-up and
// termination take the exit path, and the write signals stay ignored. Called once at start, after
// those are set up and before the screen puts the terminal into raw mode.
// Returns false when tty_fd is no terminal (nothing is installed then).
bool InstallCrashRescue(int tty_fd);

// What the rescue writes to the terminal: the keyboard's modes off, colours,
// scroll region and cursor as a shell expects them, on a fresh last line.
inline constexpr char kScreenResetSequence[] = "\x1b[0m\x1b[r\x1b[999;1H\x1b[?25h\r\n";

// Writes all of bytes to fd, going on after partial writes and interrupted
// calls; stops at the first failure. Async-signal-safe.
void WriteFully(int fd, std::string_view bytes);

// Ends the process by the signal with its default action (a core dump or
// termination, with the status a shell shows for it).
[[noreturn]] void EndBySignal(int signo);

namespace detail {
extern volatile std::sig_atomic_t g_end_signal;      // the signal's number; set once, never cleared
extern volatile std::sig_atomic_t g_resize_pending;  // set by SIGWINCH, cleared by TakeResize
}  // namespace detail

// A hang-up or termination signal has arrived since installation.
inline bool EndSignalArrived() {
  return detail::g_end_signal != 0;
}

// The number of the first such signal, 0 when none arrived.
inline int EndSignalNumber() {
  return static_cast<int>(detail::g_end_signal);
}

// The terminal changed size since the last TakeResize.
inline bool ResizeArrived() {
  return detail::g_resize_pending != 0;
}

// Whether the terminal changed size since the last call; clears the flag.
// Several changes before a call count as one.
bool TakeResize();

// The descriptor that becomes readable once such a signal arrived; -1 before
// InstallEndSignals or InstallResizeSignal.
int EndSignalFd();

// Empties the pipe once a wait has seen it readable. The flags stay as they
// are, so the waiter looks at them after this, never before.
void DrainSignalPipe();

}  // namespace qide
