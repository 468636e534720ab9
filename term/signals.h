#pragma once

#include <csignal>

// Hang-up and termination end the input of every keyboard: the handlers only
// raise a flag and write a byte into a pipe that every key wait also watches,
// so a signal arriving just before a wait still ends it at once.
namespace qide {

// Installs the SIGHUP and SIGTERM handlers; the IDE calls it once at start.
// Further calls do nothing. Returns false when the pipe or a handler could
// not be set up.
bool InstallEndSignals();

namespace detail {
extern volatile std::sig_atomic_t g_end_signal;  // the signal's number; set once, never cleared
}

// A hang-up or termination signal has arrived since installation.
inline bool EndSignalArrived() {
  return detail::g_end_signal != 0;
}

// The number of the first such signal, 0 when none arrived.
inline int EndSignalNumber() {
  return static_cast<int>(detail::g_end_signal);
}

// The descriptor that becomes readable once such a signal arrived; -1 before
// InstallEndSignals.
int EndSignalFd();

}  // namespace qide
