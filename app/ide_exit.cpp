#include "app/ide_exit.h"

#include <csignal>
#include <cstdlib>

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
  if (reason != ExitReason::kQuit && ide.Commands.SaveRecoveryCopies) {
    // Not a second time should saving itself end in here.
    auto save = std::move(ide.Commands.SaveRecoveryCopies);
    ide.Commands.SaveRecoveryCopies = nullptr;
    save(ide);
  }
  if (ide.ReleaseTerminal) {
    auto release = std::move(ide.ReleaseTerminal);
    ide.ReleaseTerminal = nullptr;
    release();
  }
  std::exit(ExitStatus(reason));
}

}  // namespace qide
