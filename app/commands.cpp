#include "app/commands.h"

namespace qide {

void InstallCommands(TIde& /*ide*/) {
  // The editor, the windows and dialogs, the menu bar and compile and run
  // register their commands here as they arrive; until then their keys do
  // nothing.
}

}  // namespace qide
