#include "app/ide_exit.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include "app/editor/windows.h"
#include "term/signals.h"

namespace qide {

int ExitStatus(ExitReason reason) {
  switch (reason) {
    case ExitReason::kQuit:
      return 0;
    case ExitReason::kInputEnded:
      return 1;
    case ExitReason::kHangUp:
      return 128 + SIGHUP;
    case ExitReason::kTerminated:
      return 128 + SIGTERM;
    case ExitReason::kFailed:
      return 128 + SIGABRT;
  }
  return 1;
}

ExitReason InputEndReason() {
  switch (EndSignalNumber()) {
    case SIGHUP:
      return ExitReason::kHangUp;
    case SIGTERM:
      return ExitReason::kTerminated;
    default:
      return ExitReason::kInputEnded;
  }
}

void IdeExit(TIde& ide, ExitReason reason) {
  // Not a second time should saving itself end in here.
  if (reason != ExitReason::kQuit && !ide.Exiting) {
    ide.Exiting = true;
    SaveRecoveryCopies(ide);
  }
  if (ide.ReleaseTerminal) {
    auto release = std::move(ide.ReleaseTerminal);
    ide.ReleaseTerminal = nullptr;
    release();
  }
  if (reason == ExitReason::kQuit) {
    std::exit(ExitStatus(reason));
  }
  if (reason == ExitReason::kFailed) {
    EndBySignal(SIGABRT);
  }
  // The terminal is gone or the process was told to end: the copies are
  // written and the terminal is given back, so end at once. Exit handlers
  // would run against a terminal that is no longer there (the sanitizer
  // builds' leak check even hangs there, spinning).
  _exit(ExitStatus(reason));
}

void RunGuarded(TIde& ide, const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    IdeExit(ide, ExitReason::kFailed);
  }
}

}  // namespace qide
