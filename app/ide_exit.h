#pragma once

#include <functional>

#include "app/ide.h"

// The one way out of the IDE, whatever ends it.
namespace qide {

enum class ExitReason {
  kQuit,        // Alt-X or File/Exit: the windows are closed already
  kInputEnded,  // the keyboard's input ended or failed (the terminal went away)
  kHangUp,      // SIGHUP
  kTerminated,  // SIGTERM
  kFailed,      // an exception escaped: ends by SIGABRT, as if nothing had caught it
};

// The status the program ends with: 0 for a quit, non-zero otherwise.
int ExitStatus(ExitReason reason);

// The reason the keyboard's input is gone: a signal that arrived, or else
// the end of the input itself.
ExitReason InputEndReason();

// Keeps changed windows (on the abnormal ways out), gives the terminal back
// and ends the program.
[[noreturn]] void IdeExit(TIde& ide, ExitReason reason);

// Runs the IDE's body; an exception that escapes it takes the exit path with
// kFailed, so the changed windows are kept and the terminal is given back.
void RunGuarded(TIde& ide, const std::function<void()>& body);

}  // namespace qide
